// Stand-in for the game's dedicated server, for tests and the demo directory.
//
// It checks its command line the way Tarnwick builds it: every word that starts with "/" must be a known
// switch, followed by as many values as the switch takes (numbers where numbers belong), and the words after
// the last switch are the map rotation, in triples of map code and two ticket texts. A command line it cannot
// understand makes it print why on stderr and exit with code 2. Otherwise it prints one line naming the session
// and what it parsed, then runs until it is terminated.
//
// Environment, for tests (read in one place, ReadKnobs):
//   SKIRMORA_ARGS_FILE=<path>         first writes every word it received (argv[0] included), one per line,
//                                     then its working directory as the last line; the file appears complete.
//   SKIRMORA_EXIT_AFTER_MS=<ms>:<code> exits with <code> after <ms> milliseconds instead of running on.
//   SKIRMORA_WRITE_BYTES=<n>          after its first line, writes <n> bytes of filler lines to stdout as fast as
//                                     it can, then the line "wrote <n> bytes".
//   SKIRMORA_FORK_CHILD=<kind>        starts a helper that runs until it is ended, also after the server exits:
//                                       1       in the server's group; both ignore SIGTERM
//                                       group   in the server's group
//                                       setsid  in a session (and group) of its own
//                                       daemon  through a child that puts it in a session of its own and exits
//   SKIRMORA_TERM_DELAY_MS=<ms>|never on SIGTERM, ends only <ms> later (or never), helpers alike; without it,
//                                     SIGTERM ends it at once.
//   SKIRMORA_PIDS_FILE=<path>         each helper appends its process id, one line each.
//   SKIRMORA_EXIT_NOTE=<path>         written when the server ends by itself, or after SIGTERM, with the reason.
//   SKIRMORA_STDIN_FILE=<path>        reads its standard input to the end while it runs, then writes what it read
//                                     there; the file appears complete.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CommandLineCheck.h"

namespace {

using namespace standin;

std::string WorkingDirectory() {
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "?";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Written beside the target and renamed, so a reader never sees half a file.
bool WriteArgsFile(const std::string& path, int argc, char** argv) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < argc; ++i)
            out << argv[i] << '\n';
        out << WorkingDirectory() << '\n';
        if (!out.flush())
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

enum class ChildKind { None, IgnoringTerm, InGroup, NewSession, Daemon };

// Everything the environment can ask of the stand-in, checked before anything runs.
struct Knobs {
    std::string argsFile;
    std::optional<ExitAfter> exitAfter;
    ChildKind child = ChildKind::None;
    std::optional<long long> termDelayMs; // none: SIGTERM ends it at once; negative: never
    std::string pidsFile;
    std::string exitNote;
    std::string stdinFile;
    std::optional<long long> writeBytes;
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// An empty text when every knob is understood, else what is wrong.
std::string ReadKnobs(Knobs& knobs) {
    knobs.argsFile = Env("SKIRMORA_ARGS_FILE");
    knobs.pidsFile = Env("SKIRMORA_PIDS_FILE");
    knobs.exitNote = Env("SKIRMORA_EXIT_NOTE");
    knobs.stdinFile = Env("SKIRMORA_STDIN_FILE");
    if (const std::string text = Env("SKIRMORA_EXIT_AFTER_MS"); !text.empty()) {
        knobs.exitAfter = ParseExitAfter(text, 255);
        if (!knobs.exitAfter)
            return "SKIRMORA_EXIT_AFTER_MS must be <ms>:<code>";
    }
    if (const std::string text = Env("SKIRMORA_WRITE_BYTES"); !text.empty()) {
        knobs.writeBytes = ParseNumber(text);
        if (!knobs.writeBytes || *knobs.writeBytes < 0)
            return "SKIRMORA_WRITE_BYTES must be a byte count";
    }
    if (const std::string text = Env("SKIRMORA_FORK_CHILD"); !text.empty()) {
        static const std::map<std::string, ChildKind> kinds = {{"1", ChildKind::IgnoringTerm},
                                                               {"group", ChildKind::InGroup},
                                                               {"setsid", ChildKind::NewSession},
                                                               {"daemon", ChildKind::Daemon}};
        const auto kind = kinds.find(text);
        if (kind == kinds.end())
            return "SKIRMORA_FORK_CHILD must be 1, group, setsid or daemon";
        knobs.child = kind->second;
    }
    if (const std::string text = Env("SKIRMORA_TERM_DELAY_MS"); !text.empty()) {
        const auto ms = text == "never" ? std::optional<long long>(-1) : ParseNumber(text);
        if (!ms || (*ms < 0 && text != "never"))
            return "SKIRMORA_TERM_DELAY_MS must be <ms> or never";
        knobs.termDelayMs = ms;
    }
    return {};
}

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_termRequested = 0;

extern "C" void OnTerm(int) {
    g_termRequested = 1;
}

// Full-speed output, to show that a busy or absent reader never holds the server up.
bool WriteFiller(long long bytes) {
    std::string chunk;
    for (int i = 0; i < 1024; ++i)
        chunk += std::string(63, static_cast<char>('a' + i % 26)) + '\n';
    long long left = bytes;
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(chunk.size())));
        if (std::fwrite(chunk.data(), 1, n, stdout) != n)
            return false;
        left -= static_cast<long long>(n);
    }
    std::printf("wrote %lld bytes\n", bytes);
    return std::fflush(stdout) == 0;
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    if (path.empty())
        return;
    const std::string temp = path + ".part." + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::rename(temp.c_str(), path.c_str());
}

void AppendLine(const std::string& path, const std::string& line) {
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size()); // one write: lines never mix
    ::close(fd);
}

// Waits for the earliest of: the exit time, a SIGTERM (then the configured delay). Returns the exit code.
int RunUntilEnded(const Knobs& knobs, std::optional<Clock::time_point> exitAt, int exitCode, bool isServer) {
    std::optional<Clock::time_point> termAt;
    for (;;) {
        if (g_termRequested && !termAt)
            termAt = Clock::now() + std::chrono::milliseconds(knobs.termDelayMs.value_or(0));
        const auto now = Clock::now();
        if (termAt && now >= *termAt) {
            if (isServer)
                WriteWholeFile(knobs.exitNote, "terminated\n");
            return 0;
        }
        if (exitAt && now >= *exitAt) {
            if (isServer)
                WriteWholeFile(knobs.exitNote, "exited " + std::to_string(exitCode) + "\n");
            return exitCode;
        }
        std::optional<Clock::time_point> wake = termAt;
        if (exitAt && (!wake || *exitAt < *wake))
            wake = exitAt;
        if (!wake) {
            ::pause();
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*wake - now);
        timespec ts{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
        ::nanosleep(&ts, nullptr); // a signal cuts it short, and the loop looks again
    }
}

// The helper's life: it records itself and runs until it is ended.
[[noreturn]] void RunHelper(const Knobs& knobs) {
    AppendLine(knobs.pidsFile, std::to_string(::getpid()));
    ::_exit(RunUntilEnded(knobs, std::nullopt, 0, false));
}

void StartHelper(const Knobs& knobs) {
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("Skirmora dedicated server: fork");
        return;
    }
    if (child > 0) {
        if (knobs.child == ChildKind::Daemon)
            ::waitpid(child, nullptr, 0); // its only job is to start the daemon and go
        return;
    }
    if (knobs.child == ChildKind::NewSession)
        ::setsid();
    if (knobs.child == ChildKind::Daemon) {
        const pid_t daemon = ::fork();
        if (daemon == 0) {
            ::setsid();
            RunHelper(knobs);
        }
        ::_exit(daemon < 0 ? 1 : 0);
    }
    RunHelper(knobs);
}

// Reads standard input to its end on a thread of its own, so the server runs on meanwhile.
void StartReadingStdin(const std::string& path) {
    std::thread([path] {
        std::string text;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        WriteWholeFile(path, text);
    }).detach();
}

} // namespace

int main(int argc, char** argv) {
    Knobs knobs;
    if (const std::string problem = ReadKnobs(knobs); !problem.empty()) {
        std::fprintf(stderr, "Skirmora dedicated server: %s\n", problem.c_str());
        return 2;
    }
    if (!knobs.argsFile.empty() && !WriteArgsFile(knobs.argsFile, argc, argv))
        std::fprintf(stderr, "Skirmora dedicated server: cannot write %s\n", knobs.argsFile.c_str());

    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParsedLine parsed;
    const std::string problem = ParseLine(words, parsed);
    if (!problem.empty()) {
        std::fprintf(stderr, "Skirmora dedicated server: cannot understand the command line: %s\n", problem.c_str());
        return 2;
    }
    std::printf("%s\n", Describe(parsed).c_str());
    std::fflush(stdout);

    if (knobs.writeBytes && !WriteFiller(*knobs.writeBytes))
        std::perror("Skirmora dedicated server: write");

    if (knobs.child == ChildKind::IgnoringTerm || (knobs.termDelayMs && *knobs.termDelayMs < 0)) {
        std::signal(SIGTERM, SIG_IGN);
    } else {
        struct sigaction action {};
        action.sa_handler = OnTerm;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    if (knobs.child != ChildKind::None)
        StartHelper(knobs);
    if (!knobs.stdinFile.empty())
        StartReadingStdin(knobs.stdinFile);

    std::optional<Clock::time_point> exitAt;
    if (knobs.exitAfter)
        exitAt = Clock::now() + std::chrono::milliseconds(knobs.exitAfter->ms);
    return RunUntilEnded(knobs, exitAt, knobs.exitAfter ? knobs.exitAfter->code : 0, true);
}
