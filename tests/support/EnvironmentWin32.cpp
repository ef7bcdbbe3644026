#include "support/Environment.h"

#include "platform/WideText.h"

#include <windows.h>

namespace probe {

// The system's environment block, which CreateProcess hands on; the C runtime's copy does not matter here.
std::optional<std::string> GetEnvironment(const char* name) {
    const std::wstring wideName = platform::Widen(name);
    const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(length);
    return platform::Narrow(value);
}

void SetEnvironment(const char* name, const std::string& value) {
    ::SetEnvironmentVariableW(platform::Widen(name).c_str(), platform::Widen(value).c_str());
}

void UnsetEnvironment(const char* name) {
    ::SetEnvironmentVariableW(platform::Widen(name).c_str(), nullptr);
}

} // namespace probe
