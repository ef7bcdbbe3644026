#include "platform/TerminationSignals.h"

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace platform {

namespace {

int g_signalPipe[2] = {-1, -1};
// Set with each byte written, so that a waiting loop wakes at once; anonymous pipes cannot be waited on.
HANDLE g_signalEvent = nullptr;

// The console's control events, as the signal a POSIX system would send for them: Ctrl+C is SIGINT,
// Ctrl+Break SIGBREAK, and closing the console, logging off and shutting down are SIGTERM.
int SignalFor(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    default:
        return SIGTERM;
    }
}

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI OnConsoleControl(DWORD event) {
    const unsigned char byte = static_cast<unsigned char>(SignalFor(event));
    DWORD written = 0;
    ::WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(g_signalPipe[1])), &byte, 1, &written, nullptr);
    ::SetEvent(g_signalEvent);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Returning would end the process at once; holding the event gives the main loop the few seconds the
        // system allows to end the servers in order. The process ends when the main loop exits.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

int InstallTerminationSignalPipe() {
    if (g_signalPipe[0] != -1)
        return g_signalPipe[0];
    int fds[2];
    // Not inherited, so that no server holds our pipe open.
    if (_pipe(fds, 256, _O_BINARY | _O_NOINHERIT) != 0)
        return -1;
    g_signalPipe[0] = fds[0];
    g_signalPipe[1] = fds[1];
    g_signalEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (g_signalEvent == nullptr || !::SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
        _close(fds[0]);
        _close(fds[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return -1;
    }
    return g_signalPipe[0];
}

namespace {

// What one byte on the pipe asks for. Windows has no request to re-read settings: a service is restarted instead.
void Note(unsigned char byte, SignalsReceived& received) {
    received.terminate = received.terminate || byte == SIGINT || byte == SIGTERM || byte == SIGBREAK;
}

// Hands each byte waiting on the pipe to `take`. Anonymous pipes do not do non-blocking reads: only what is
// there is read.
template <typename Take> void ReadWaiting(int fd, Take take) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    for (;;) {
        DWORD available = 0;
        if (handle == INVALID_HANDLE_VALUE || !::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) ||
            available == 0)
            return;
        unsigned char buffer[64];
        DWORD n = 0;
        if (!::ReadFile(handle, buffer, available < sizeof buffer ? available : sizeof buffer, &n, nullptr) || n == 0)
            return;
        for (DWORD i = 0; i < n; ++i)
            take(buffer[i]);
    }
}

} // namespace

SignalsReceived WaitForSignals(int fd, int timeoutMs, long long control) {
    SignalsReceived received;
    const DWORD wait = timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs);
    HANDLE handles[2] = {g_signalEvent, reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(control))};
    if (g_signalEvent != nullptr && control != -1) {
        received.control = ::WaitForMultipleObjects(2, handles, FALSE, wait) == WAIT_OBJECT_0 + 1;
    } else if (g_signalEvent != nullptr) {
        ::WaitForSingleObject(g_signalEvent, wait);
    }
    ReadWaiting(fd, [&](unsigned char byte) { Note(byte, received); });
    return received;
}

// A server's end raises no signal on Windows; the supervisor's periodic check finds it.
void WatchChildEnds() {}

int ReadTerminationSignals(int fd) {
    int last = 0;
    ReadWaiting(fd, [&](unsigned char byte) { last = byte; });
    return last;
}

} // namespace platform
