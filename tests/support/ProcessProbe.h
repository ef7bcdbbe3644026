#pragma once

// Helpers for tests that start real processes, on every system: environment changes that undo themselves,
// waiting for a condition, and the stand-in server's argument record.

#include "support/Environment.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace probe {

// Sets an environment variable for the scope; started servers inherit it.
class ScopedEnv final {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        m_old = GetEnvironment(name);
        SetEnvironment(name, value);
    }
    ~ScopedEnv() {
        if (m_old)
            SetEnvironment(m_name.c_str(), *m_old);
        else
            UnsetEnvironment(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Polls until the condition holds; false if it never did within the deadline.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A UTF-8 path as the file system takes it on every system.
inline std::filesystem::path Utf8Path(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(Utf8Path(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The stand-in server writes its argv and working directory here; the file appears complete.
// A file that is there but cannot be read yet (Windows may hold it briefly while the rename settles) is waited for.
inline std::vector<std::string> WaitForArgsFile(const std::string& path) {
    std::vector<std::string> lines;
    WaitUntil([&] { return std::filesystem::exists(Utf8Path(path)) && !(lines = ReadLines(path)).empty(); });
    return lines;
}

} // namespace probe
