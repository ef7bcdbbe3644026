#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The local channel through which `tarnwickd status|start|stop|...` reaches the supervisor of a directory.
// Only the user who runs the supervisor may use it. A request is one line of at most kMaxRequestBytes; each
// connection carries one request and its answer, and must be done within kDeadline, so that a slow or hostile
// client costs the supervisor no more than a few reads and never holds up its tick.
inline constexpr std::size_t kMaxRequestBytes = 4096;
inline constexpr std::chrono::milliseconds kControlDeadline{2000};

class ControlListener final {
public:
    ControlListener();
    ~ControlListener();
    ControlListener(const ControlListener&) = delete;
    ControlListener& operator=(const ControlListener&) = delete;

    // Opens the channel of the current directory. The caller holds the directory's lock, so a channel left
    // by a supervisor that died is replaced. False, with the reason, when it cannot be opened.
    bool Open(std::string& error);
    bool IsOpen() const;
    // One handle that becomes ready (readable on Linux, signalled on Windows) whenever Serve has work: a
    // client to accept, a request to read, an answer to send, a deadline passed. -1 when not open.
    long long Handle() const;
    // Does that work without blocking. `answer` is called once per complete request, on the caller's thread,
    // with the request line (no line end); what it returns is sent back. `refused` is told of each client
    // turned away (another user, too many at once) for the log.
    void Serve(const std::function<std::string(const std::string&)>& answer,
               const std::function<void(const std::string&)>& refused = {});
    // Closes the channel and removes its name.
    void Close();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The client's side: sends `request` to the supervisor of the current directory and waits, up to the
// deadline, for its whole answer.
enum class ControlCallResult {
    Answered,     // `reply` holds the answer
    NoSupervisor, // nothing listens in this directory
    Failed,       // the channel is there but could not be used; `error` says why
};
ControlCallResult CallControl(const std::string& request, std::string& reply, std::string& error);

} // namespace platform
