#include "platform/ControlChannel.h"

namespace platform {

struct ControlListener::State {};

ControlListener::ControlListener() : m_state(std::make_unique<State>()) {}
ControlListener::~ControlListener() = default;

bool ControlListener::Open(std::string& error) {
    error = "not available on this system yet";
    return false;
}

bool ControlListener::IsOpen() const {
    return false;
}

long long ControlListener::Handle() const {
    return -1;
}

void ControlListener::Serve(const std::function<std::string(const std::string&)>& /*answer*/,
                            const std::function<void(const std::string&)>& /*refused*/) {}

void ControlListener::Close() {}

ControlCallResult CallControl(const std::string& /*request*/, std::string& reply, std::string& /*error*/) {
    reply.clear();
    return ControlCallResult::NoSupervisor;
}

} // namespace platform
