#pragma once

// What /proc says about a process (Linux), on top of the helpers every system has.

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

#include "support/ProcessProbe.h"

namespace probe {

struct ProcStat {
    char state = '?';
    long ppid = 0;
    long pgrp = 0;
    long session = 0;
    unsigned long long startTime = 0;
};

// Fields 3-6 and 22 of /proc/<pid>/stat; nothing once the process has been reaped.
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
    rest >> stat.state >> stat.ppid >> stat.pgrp >> stat.session;
    std::string skipped;
    for (int field = 7; field < 22; ++field)
        rest >> skipped;
    rest >> stat.startTime;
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

} // namespace probe
