#pragma once

// Helpers for tests that start real processes: environment changes that undo themselves, and what /proc says
// about a process.

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace probe {

// Sets an environment variable for the scope; started servers inherit it.
class ScopedEnv final {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

struct ProcStat {
    char state = '?';
    long ppid = 0;
    long pgrp = 0;
};

// Fields 3-5 of /proc/<pid>/stat; nothing once the process has been reaped.
inline std::optional<ProcStat> ReadProcStat(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    const auto close = line.rfind(')'); // the command name may hold blanks and parentheses
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    ProcStat stat;
    rest >> stat.state >> stat.ppid >> stat.pgrp;
    return stat;
}

// A zombie of ours: ended, but never waited for.
inline bool IsOurZombie(long pid) {
    const auto stat = ReadProcStat(pid);
    return stat && stat->state == 'Z' && stat->ppid == ::getpid();
}

// Still alive as far as anyone can tell: present and not yet dead.
inline bool IsAlive(long pid) {
    const auto stat = ReadProcStat(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

// The id of a process that has ended and been reaped: nothing runs under it now.
inline long EndedProcessId() {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

inline std::vector<long> ChildrenOf(long parent) {
    std::vector<long> children;
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr)
        return children;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        if (const auto stat = ReadProcStat(pid); stat && stat->ppid == parent)
            children.push_back(pid);
    }
    ::closedir(dir);
    return children;
}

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

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The stand-in server writes its argv and working directory here; the file appears complete.
inline std::vector<std::string> WaitForArgsFile(const std::string& path) {
    if (!WaitUntil([&] { return std::filesystem::exists(path); }))
        return {};
    return ReadLines(path);
}

} // namespace probe
