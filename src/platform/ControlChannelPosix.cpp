/*
 * Serves the control channel on Linux as a Unix stream socket named in the current directory. Open
 * binds it for the owner alone and registers it, together with a timerfd, in one epoll set; that
 * epoll descriptor is the handle the caller waits on. Each Serve call drains what is ready without
 * blocking: it accepts clients, reads one line from each, calls `answer`, sends the reply, and
 * drops any client past its deadline. ArmTimer then points the timer at the earliest remaining
 * deadline, so the handle wakes the caller again even when no client moves. CallControl is the
 * blocking client side: it checks the peer's user, sends one line, and reads until the supervisor
 * closes.
 */
#include "platform/ControlChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Relative to the supervisor's directory, which is current on both sides: a long directory name cannot
// overflow the socket address, and a client reaches the channel of the directory it was pointed at.
constexpr const char* kChannelName = "tarnwick.ctl";
// Clients served at once; more are turned away at once, so a flood costs a file descriptor each for a moment.
constexpr std::size_t kMaxClients = 8;
// An answer larger than this is cut: status of two sessions is far below it.
constexpr std::size_t kMaxReplyBytes = 1 << 20;

// Copied into a string at once, because strerror may reuse its buffer on the next call.
std::string ErrorText(int error) {
    return std::strerror(error);
}

// The zeroed struct and the `- 1` bound keep `sun_path` null-terminated for a name of any length.
sockaddr_un ChannelAddress() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, kChannelName, sizeof address.sun_path - 1);
    return address;
}

// Whether the other end of a connected socket runs as the same user as this process.
bool PeerIsOurUser(int fd, uid_t& peerUid) {
    // SO_PERCRED gives the user of the process at the other end; on failure `peerUid` keeps the
    // caller's value and the peer counts as foreign.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    peerUid = credentials.uid;
    return credentials.uid == geteuid();
}

// This is a best-effort note to a client being turned away. MSG_DONTWAIT never blocks, and
// MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. A short or failed send is
// ignored.
void SendWithoutWaiting(int fd, const std::string& text) {
    [[maybe_unused]] const ssize_t n = send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

} // namespace

struct ControlListener::State {
    // `in` gathers request bytes, `out` holds the answer, and `sent` is how much of it has gone.
    // `answering` marks that reading is over and only writing remains. `deadline` is fixed at
    // accept time.
    struct Client {
        std::string in;
        std::string out;
        std::size_t sent = 0;
        bool answering = false;
        std::chrono::steady_clock::time_point deadline;
    };
    int listenFd = -1;
    int epollFd = -1;
    int timerFd = -1;
    // Keyed by descriptor; every key is also registered in `epollFd`.
    std::map<int, Client> clients;

    // The descriptor leaves epoll before it is closed. Erasing it invalidates any `Client&` the
    // caller holds.
    void Drop(int fd) {
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
        clients.erase(fd);
    }
    void Accept(const std::function<void(const std::string&)>& refused);
    // Reads what the client sent; true once the request is complete (or cannot be).
    bool Read(int fd, Client& client);
    // Sends what is left of the answer; true once it is all sent or the client is gone.
    bool Write(int fd, Client& client);
    // Sets the timer to the earliest client deadline, or disarms it when there are no clients.
    void ArmTimer();
};

ControlListener::ControlListener() : m_state(std::make_unique<State>()) {}

ControlListener::~ControlListener() {
    Close();
}

bool ControlListener::Open(std::string& error) {
    // Releases anything from an earlier Open, so Open can be called again.
    Close();
    // A name left by a supervisor that died is replaced: we hold the directory's lock, so no other one lives.
    // A link is removed, never followed; anything else is not ours to remove.
    struct stat info {};
    // lstat rather than stat, so a symlink is judged as a link and not by its target.
    if (lstat(kChannelName, &info) == 0) {
        if (!S_ISSOCK(info.st_mode) && !S_ISLNK(info.st_mode)) {
            error = std::string(kChannelName) + " is in the way and is not a control channel; remove it";
            return false;
        }
        if (unlink(kChannelName) != 0) {
            error = "cannot replace " + std::string(kChannelName) + ": " + ErrorText(errno);
            return false;
        }
    }
    State& s = *m_state;
    s.listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.listenFd < 0) {
        error = "cannot make a socket: " + ErrorText(errno);
        return false;
    }
    const sockaddr_un address = ChannelAddress();
    // Made readable and writable by its owner alone from the start; the peer check stands behind it.
    const mode_t oldMask = umask(0177);
    const int bound = bind(s.listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    umask(oldMask);
    if (bound != 0) {
        error = "cannot make " + std::string(kChannelName) + ": " + ErrorText(bindError);
        close(s.listenFd);
        s.listenFd = -1;
        return false;
    }
    s.epollFd = epoll_create1(EPOLL_CLOEXEC);
    s.timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = s.listenFd;
    // Readiness of the listener means a client waits; readiness of the timer means a deadline has
    // passed. On any failure here, Close also unlinks the socket that was just bound.
    const bool watched = s.epollFd >= 0 && s.timerFd >= 0 && listen(s.listenFd, 16) == 0 &&
                         epoll_ctl(s.epollFd, EPOLL_CTL_ADD, s.listenFd, &event) == 0;
    event.data.fd = s.timerFd;
    if (!watched || epoll_ctl(s.epollFd, EPOLL_CTL_ADD, s.timerFd, &event) != 0) {
        error = "cannot listen on " + std::string(kChannelName) + ": " + ErrorText(errno);
        Close();
        return false;
    }
    return true;
}

bool ControlListener::IsOpen() const {
    return m_state->listenFd >= 0;
}

long long ControlListener::Handle() const {
    // Level-triggered epoll makes this descriptor readable while any client, the listener or the
    // timer has work.
    return m_state->epollFd;
}

void ControlListener::Close() {
    State& s = *m_state;
    // No EPOLL_CTL_DEL is needed, since the epoll set is closed just below.
    for (auto& [fd, client] : s.clients)
        close(fd);
    s.clients.clear();
    // Every descriptor is reset to -1, so Close can run more than once, for example from Open and
    // again from the destructor.
    for (int* fd : {&s.timerFd, &s.epollFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (s.listenFd >= 0) {
        close(s.listenFd);
        s.listenFd = -1;
        // Ours as long as we hold the lock; only a socket is removed.
        struct stat info {};
        if (lstat(kChannelName, &info) == 0 && S_ISSOCK(info.st_mode))
            unlink(kChannelName);
    }
}

void ControlListener::State::Accept(const std::function<void(const std::string&)>& refused) {
    for (;;) {
        // The listener is non-blocking, so the loop ends with EAGAIN once the backlog is empty;
        // any other accept error also ends it.
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        uid_t peerUid = 0;
        // The user is checked before capacity, so another user's client is told it was refused
        // even when the supervisor is full.
        if (!PeerIsOurUser(fd, peerUid)) {
            SendWithoutWaiting(fd, "error\nrefused: the supervisor answers only the user it runs as\n");
            close(fd);
            if (refused)
                refused("refused a control request from user " + std::to_string(peerUid));
            continue;
        }
        if (clients.size() >= kMaxClients) {
            SendWithoutWaiting(fd, "error\nbusy: too many requests at once; try again\n");
            close(fd);
            if (refused)
                refused("refused a control request: too many at once");
            continue;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            continue;
        }
        // operator[] creates the client entry; its deadline counts from acceptance, not from its
        // first byte.
        clients[fd].deadline = std::chrono::steady_clock::now() + kControlDeadline;
    }
}

bool ControlListener::State::Read(int fd, Client& client) {
    // The limit is checked only after each append. `in` can therefore reach kMaxRequestBytes +
    // 1024 bytes, at most 5120.
    char buffer[1024];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            client.in.append(buffer, static_cast<std::size_t>(n));
            if (client.in.find('\n') != std::string::npos || client.in.size() > kMaxRequestBytes)
                return true;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return means the client closed its side. Whatever arrived is answered, even
        // without a line end.
        return true; // the end of what it sends, or an error: answer what came
    }
}

bool ControlListener::State::Write(int fd, Client& client) {
    while (client.sent < client.out.size()) {
        const ssize_t n =
            send(fd, client.out.data() + client.sent, client.out.size() - client.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            client.sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // False only when the socket buffer is full. A gone peer (EPIPE, ECONNRESET) returns true,
        // so the client is dropped.
        return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    return true;
}

void ControlListener::State::ArmTimer() {
    itimerspec due{};
    if (!clients.empty()) {
        auto first = clients.begin()->second.deadline;
        for (const auto& [fd, client] : clients)
            first = std::min(first, client.deadline);
        // The value is clamped to at least 1 ns, because an all-zero `it_value` would disarm the
        // timer instead of firing it for a deadline already past.
        const auto left =
            std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(first - std::chrono::steady_clock::now()),
                     std::chrono::nanoseconds(1));
        // For example, 1,500,000,000 ns left becomes 1 s plus 500,000,000 ns.
        due.it_value.tv_sec = static_cast<time_t>(left.count() / 1000000000);
        due.it_value.tv_nsec = static_cast<long>(left.count() % 1000000000);
    }
    timerfd_settime(timerFd, 0, &due, nullptr);
}

void ControlListener::Serve(const std::function<std::string(const std::string&)>& answer,
                            const std::function<void(const std::string&)>& refused) {
    State& s = *m_state;
    if (s.epollFd < 0)
        return;
    std::uint64_t expirations = 0;
    // Reading clears the timer's readiness, so the handle stops being ready until the timer next
    // expires. When it has not expired, the non-blocking read just fails.
    [[maybe_unused]] const ssize_t n = read(s.timerFd, &expirations, sizeof expirations);
    epoll_event events[16];
    // A zero timeout means this never waits. Events beyond 16 stay ready and make the handle wake
    // the caller again.
    const int ready = epoll_wait(s.epollFd, events, 16, 0);
    for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        if (fd == s.listenFd) {
            s.Accept(refused);
            continue;
        }
        const auto found = s.clients.find(fd);
        // Skips an event whose client was already dropped earlier in this batch.
        if (found == s.clients.end())
            continue;
        State::Client& client = found->second;
        bool done = false;
        if (!client.answering) {
            if (!s.Read(fd, client))
                continue;
            // When the read ended at EOF without a newline, `end` is npos and substr takes
            // everything. Bytes after the first newline are ignored.
            const std::size_t end = client.in.find('\n');
            if (end == std::string::npos && client.in.size() > kMaxRequestBytes) {
                client.out = "error\nrequest too long (more than " + std::to_string(kMaxRequestBytes) + " bytes)\n";
            } else {
                std::string request = client.in.substr(0, end);
                // One trailing CR is removed, so a client that sends CRLF is understood.
                if (!request.empty() && request.back() == '\r')
                    request.pop_back();
                client.out = answer(request);
                if (client.out.size() > kMaxReplyBytes)
                    client.out.resize(kMaxReplyBytes);
            }
            client.answering = true;
            // Nothing more is read from this client once the request has been taken.
            shutdown(fd, SHUT_RD);
            done = s.Write(fd, client);
            if (!done) {
                epoll_event event{};
                event.events = EPOLLOUT;
                event.data.fd = fd;
                // Interest switches to EPOLLOUT, so the client wakes Serve only when its socket
                // can take more of the answer.
                epoll_ctl(s.epollFd, EPOLL_CTL_MOD, fd, &event);
            }
        } else {
            done = s.Write(fd, client);
        }
        if (done)
            s.Drop(fd);
    }
    // A client that neither finishes its request nor takes its answer in time is dropped.
    const auto now = std::chrono::steady_clock::now();
    for (auto it = s.clients.begin(); it != s.clients.end();) {
        const int fd = it->first;
        // The iterator moves on before Drop erases the entry it pointed at.
        ++it;
        if (s.clients[fd].deadline <= now)
            s.Drop(fd);
    }
    s.ArmTimer();
}

ControlCallResult CallControl(const std::string& request, std::string& reply, std::string& error) {
    reply.clear();
    struct stat info {};
    // A missing name means no supervisor has run here, or it closed cleanly.
    if (lstat(kChannelName, &info) != 0)
        return ControlCallResult::NoSupervisor;
    if (!S_ISSOCK(info.st_mode)) {
        error = std::string(kChannelName) + " is not a control channel";
        return ControlCallResult::Failed;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = "cannot make a socket: " + ErrorText(errno);
        return ControlCallResult::Failed;
    }
    // 2000 ms becomes 2,000,000 µs, which is a timeval of {2, 0}. The timeout applies to each
    // blocking send and recv separately, not to the whole exchange.
    const auto deadline = std::chrono::duration_cast<std::chrono::microseconds>(kControlDeadline);
    timeval timeout{static_cast<time_t>(deadline.count() / 1000000),
                    static_cast<suseconds_t>(deadline.count() % 1000000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const sockaddr_un address = ChannelAddress();
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int connectError = errno;
        close(fd);
        // A name without a listener is what a supervisor that died leaves behind.
        if (connectError == ECONNREFUSED || connectError == ENOENT)
            return ControlCallResult::NoSupervisor;
        error = "cannot reach the supervisor: " + ErrorText(connectError);
        return ControlCallResult::Failed;
    }
    // Nobody else's process is told our commands, nor believed.
    uid_t peerUid = 0;
    // Checking the peer stops a socket left by another user from receiving our request or feeding
    // us an answer.
    if (!PeerIsOurUser(fd, peerUid)) {
        close(fd);
        error = "the supervisor in this directory runs as user " + std::to_string(peerUid) + ", not as you";
        return ControlCallResult::Failed;
    }
    const std::string line = request + "\n";
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        error = "cannot send the request: " + ErrorText(errno);
        close(fd);
        return ControlCallResult::Failed;
    }
    // Closing the write side gives the supervisor end-of-stream; its Read treats that as a
    // complete request too.
    shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reply.append(buffer, static_cast<std::size_t>(n));
            // Reading stops once the reply passes kMaxReplyBytes, so it may overshoot by up to
            // 4095 bytes and is still reported as Answered.
            if (reply.size() > kMaxReplyBytes)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno == EAGAIN || errno == EWOULDBLOCK ? std::string("the supervisor did not answer in time")
                                                            : "cannot read the answer: " + ErrorText(errno);
            close(fd);
            return ControlCallResult::Failed;
        }
        break;
    }
    close(fd);
    // A supervisor that drops the client at its deadline without sending anything ends up here.
    if (reply.empty()) {
        error = "the supervisor closed the channel without an answer";
        return ControlCallResult::Failed;
    }
    return ControlCallResult::Answered;
}

} // namespace platform
