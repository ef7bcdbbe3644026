#include "platform/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a request; losing this byte changes nothing.
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool SetFlags(int fd) {
    const int fl = fcntl(fd, F_GETFL);
    const int fd_flags = fcntl(fd, F_GETFD);
    return fl != -1 && fd_flags != -1 && fcntl(fd, F_SETFL, fl | O_NONBLOCK) != -1 &&
           fcntl(fd, F_SETFD, fd_flags | FD_CLOEXEC) != -1;
}

} // namespace

int InstallTerminationSignalPipe() {
    if (g_signalPipe[0] != -1)
        return g_signalPipe[0];
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    if (!SetFlags(fds[0]) || !SetFlags(fds[1])) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    g_signalPipe[0] = fds[0];
    g_signalPipe[1] = fds[1];

    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // A write past the file-size limit (a log, the event log on a redirected stderr) then fails with EFBIG,
    // which every writer takes as a refused write, instead of killing us and leaving the servers unwatched.
    // Servers get the default back at their start.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    return g_signalPipe[0];
}

SignalsReceived WaitForSignals(int fd, int timeoutMs, long long control) {
    SignalsReceived received;
    pollfd entries[2] = {{fd, POLLIN, 0}, {static_cast<int>(control), POLLIN, 0}};
    // An interrupted wait returns early; the caller's loop works out how long is left.
    if (::poll(entries, control >= 0 ? 2 : 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0)
        return received;
    received.control = control >= 0 && (entries[1].revents & POLLIN) != 0;
    unsigned char buffer[64];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            received.terminate = received.terminate || buffer[i] == SIGINT || buffer[i] == SIGTERM;
            received.reload = received.reload || buffer[i] == SIGHUP;
            received.childEnded = received.childEnded || buffer[i] == SIGCHLD;
        }
    }
    return received;
}

void WatchChildEnds() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Only ends matter, not a server stopped or continued by job control.
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
}

int ReadTerminationSignals(int fd) {
    int last = 0;
    unsigned char buffer[64];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        last = buffer[n - 1];
    return last;
}

} // namespace platform
