/*
 * Reads one line of standard input, with terminal echo off around the read when input is a
 * terminal. The saved settings live in a file-wide variable because the signal handler must
 * restore them, so they are saved before any handler goes in. Handlers for four signals stay only
 * during the read, and the previous ones are put back afterwards.
 */
#include "platform/Terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct termios g_savedTerminal {};

// Puts echo back before the signal ends the process as it would have.
extern "C" void RestoreEchoAndRaise(int signalNumber) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

bool ReadLine(std::string& line) {
    line.clear();
    bool any = false;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        // A signal that does not end the process interrupts read; retry it.
        if (n < 0 && errno == EINTR)
            continue;
        // End of input or an error: true only when a last line without a line break was read.
        if (n <= 0)
            return any;
        any = true;
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

bool StandardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool ReadLineWithoutEcho(const std::string& prompt, std::string& line) {
    if (!StandardInputIsTerminal() || ::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
        return ReadLine(line);
    struct termios quiet = g_savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Enter still echoes its newline, so later output starts on a fresh line.
    quiet.c_lflag |= ECHONL;
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction restore {};
    restore.sa_handler = RestoreEchoAndRaise;
    struct sigaction previous[std::size(signals)]{};
    for (std::size_t i = 0; i < std::size(signals); ++i)
        ::sigaction(signals[i], &restore, &previous[i]);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    // Only once echo is off: what is typed on seeing the prompt must not show.
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    const bool read = ReadLine(line);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    for (std::size_t i = 0; i < std::size(signals); ++i)
        ::sigaction(signals[i], &previous[i], nullptr);
    return read;
}

} // namespace platform
