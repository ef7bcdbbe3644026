#include "platform/AccessListWin32.h"
#include "platform/ControlChannel.h"
#include "platform/CurrentDirectory.h"
#include "platform/WideText.h"

#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

constexpr DWORD kBufferBytes = 4096;
constexpr std::size_t kMaxReplyBytes = 1 << 20;

// One name per directory, as a socket in the directory is on Linux: the directory's full path, folded to one
// spelling (case, separators), hashed, since a pipe's name cannot hold the path itself.
std::wstring PipeName() {
    std::string dir = CurrentDirectory();
    for (char& c : dir) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    while (dir.size() > 3 && dir.back() == '\\')
        dir.pop_back();
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : dir) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char text[64];
    std::snprintf(text, sizeof text, "\\\\.\\pipe\\tarnwick-%016llx", static_cast<unsigned long long>(hash));
    return Widen(text);
}

} // namespace

// One pipe instance, served a step at a time: wait for a client, read its line, write the answer, wait for it
// to hang up, and again. A client that dawdles past the deadline is cut off at the next call.
struct ControlListener::State {
    enum class Phase { Connecting, Reading, Writing, Draining };
    HANDLE pipe = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    Phase phase = Phase::Connecting;
    bool pending = false;
    char buffer[kBufferBytes];
    std::string in;
    std::string out;
    std::chrono::steady_clock::time_point deadline;

    bool Listen();
    void Restart() {
        ::CancelIo(pipe);
        ::DisconnectNamedPipe(pipe);
        Listen();
    }
};

ControlListener::ControlListener() : m_state(std::make_unique<State>()) {}

ControlListener::~ControlListener() {
    Close();
}

bool ControlListener::State::Listen() {
    phase = Phase::Connecting;
    in.clear();
    out.clear();
    ::ResetEvent(overlapped.hEvent);
    if (::ConnectNamedPipe(pipe, &overlapped)) {
        pending = false;
        ::SetEvent(overlapped.hEvent);
        return true;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING) {
        pending = true;
        return true;
    }
    if (error == ERROR_PIPE_CONNECTED) {
        pending = false;
        ::SetEvent(overlapped.hEvent);
        return true;
    }
    return false;
}

bool ControlListener::Open(std::string& error) {
    Close();
    State& s = *m_state;
    // Only the user who runs the supervisor may open the pipe, as the socket's mode 0600 does on Linux.
    const std::vector<BYTE> user = CurrentUserSid();
    wchar_t* userText = nullptr;
    if (user.empty() || !::ConvertSidToStringSidW(const_cast<BYTE*>(user.data()), &userText)) {
        error = "cannot tell which user this is: " + ErrorText(::GetLastError());
        return false;
    }
    const std::wstring sddl = std::wstring(L"D:P(A;;GA;;;") + userText + L")";
    ::LocalFree(userText);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        error = "cannot make the channel's access list: " + ErrorText(::GetLastError());
        return false;
    }
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    // The first instance of the name, so that no other process can have taken it before us.
    s.pipe = ::CreateNamedPipeW(PipeName().c_str(),
                                PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                kBufferBytes, kBufferBytes, 0, &attributes);
    const DWORD createError = ::GetLastError();
    ::LocalFree(descriptor);
    if (s.pipe == INVALID_HANDLE_VALUE) {
        error = "cannot make the control channel: " + ErrorText(createError);
        return false;
    }
    s.overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (s.overlapped.hEvent == nullptr || !s.Listen()) {
        error = "cannot listen on the control channel: " + ErrorText(::GetLastError());
        Close();
        return false;
    }
    return true;
}

bool ControlListener::IsOpen() const {
    return m_state->pipe != INVALID_HANDLE_VALUE;
}

long long ControlListener::Handle() const {
    return IsOpen() ? static_cast<long long>(reinterpret_cast<std::intptr_t>(m_state->overlapped.hEvent)) : -1;
}

void ControlListener::Close() {
    State& s = *m_state;
    if (s.pipe != INVALID_HANDLE_VALUE) {
        ::CancelIo(s.pipe);
        ::CloseHandle(s.pipe);
        s.pipe = INVALID_HANDLE_VALUE;
    }
    if (s.overlapped.hEvent != nullptr) {
        ::CloseHandle(s.overlapped.hEvent);
        s.overlapped.hEvent = nullptr;
    }
}

void ControlListener::Serve(const std::function<std::string(const std::string&)>& answer,
                            const std::function<void(const std::string&)>& /*refused*/) {
    State& s = *m_state;
    if (s.pipe == INVALID_HANDLE_VALUE)
        return;
    // Steps that finish at once are taken one after another; one that waits leaves the event to say when.
    for (int step = 0; step < 64; ++step) {
        if (s.phase != State::Phase::Connecting && std::chrono::steady_clock::now() > s.deadline) {
            s.Restart();
            return;
        }
        DWORD transferred = 0;
        bool broken = false;
        if (s.pending) {
            if (::WaitForSingleObject(s.overlapped.hEvent, 0) != WAIT_OBJECT_0)
                return;
            if (!::GetOverlappedResult(s.pipe, &s.overlapped, &transferred, FALSE))
                broken = true;
            s.pending = false;
        }
        ::ResetEvent(s.overlapped.hEvent);
        switch (s.phase) {
        case State::Phase::Connecting:
            if (broken) {
                s.Restart();
                return;
            }
            s.phase = State::Phase::Reading;
            s.deadline = std::chrono::steady_clock::now() + kControlDeadline;
            break;
        case State::Phase::Reading:
            if (broken) {
                s.Restart();
                return;
            }
            s.in.append(s.buffer, transferred);
            if (s.in.find('\n') != std::string::npos || s.in.size() > kMaxRequestBytes) {
                const std::size_t end = s.in.find('\n');
                if (end == std::string::npos && s.in.size() > kMaxRequestBytes) {
                    s.out = "error\nrequest too long (more than " + std::to_string(kMaxRequestBytes) + " bytes)\n";
                } else {
                    std::string request = s.in.substr(0, end);
                    if (!request.empty() && request.back() == '\r')
                        request.pop_back();
                    s.out = answer(request);
                }
                s.phase = State::Phase::Writing;
            }
            break;
        case State::Phase::Writing:
            if (broken) {
                s.Restart();
                return;
            }
            s.phase = State::Phase::Draining;
            break;
        case State::Phase::Draining:
            // The client has read its answer and hung up (or sent more, which is not read).
            if (broken) {
                s.Restart();
                return;
            }
            break;
        }
        BOOL done = FALSE;
        if (s.phase == State::Phase::Writing) {
            const DWORD size = static_cast<DWORD>(std::min<std::size_t>(s.out.size(), kMaxReplyBytes));
            done = ::WriteFile(s.pipe, s.out.data(), size, nullptr, &s.overlapped);
        } else {
            done = ::ReadFile(s.pipe, s.buffer, kBufferBytes, nullptr, &s.overlapped);
        }
        if (!done) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_IO_PENDING) {
                s.pending = true;
                continue;
            }
            // Hung up: nobody is left to answer.
            s.Restart();
            return;
        }
        // Done at once: the event is set, and the next step reads the result.
        s.pending = true;
    }
}

ControlCallResult CallControl(const std::string& request, std::string& reply, std::string& error) {
    reply.clear();
    const std::wstring name = PipeName();
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 2 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE)
            break;
        const DWORD reason = ::GetLastError();
        if (reason == ERROR_FILE_NOT_FOUND)
            return ControlCallResult::NoSupervisor;
        if (reason != ERROR_PIPE_BUSY || attempt == 1 ||
            !::WaitNamedPipeW(name.c_str(), static_cast<DWORD>(kControlDeadline.count()))) {
            error = reason == ERROR_ACCESS_DENIED ? "refused: the supervisor in this directory runs as another user"
                                                  : "cannot reach the supervisor: " + ErrorText(reason);
            return ControlCallResult::Failed;
        }
    }
    const std::string line = request + "\n";
    DWORD written = 0;
    if (!::WriteFile(pipe, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
        error = "cannot send the request: " + ErrorText(::GetLastError());
        ::CloseHandle(pipe);
        return ControlCallResult::Failed;
    }
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) || n == 0)
            break;
        reply.append(buffer, n);
        if (reply.size() > kMaxReplyBytes)
            break;
        // The answer is whole once the supervisor has written it; it hangs up only after we do.
        DWORD left = 0;
        if (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &left, nullptr) && left == 0 && !reply.empty() &&
            reply.back() == '\n')
            break;
    }
    ::CloseHandle(pipe);
    if (reply.empty()) {
        error = "the supervisor closed the channel without an answer";
        return ControlCallResult::Failed;
    }
    return ControlCallResult::Answered;
}

} // namespace platform
