#include "platform/ProcessTree.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// The rest of an open /proc file, which is then closed.
std::string ReadAndClose(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// A small /proc file in one read; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? std::string() : ReadAndClose(fd);
}

std::vector<long> ParseIds(const std::string& text) {
    std::vector<long> ids;
    const char* p = text.c_str();
    for (;;) {
        char* end = nullptr;
        const long id = std::strtol(p, &end, 10);
        if (end == p)
            return ids;
        if (id > 0)
            ids.push_back(id);
        p = end;
    }
}

std::vector<long> NumericEntries(const std::string& dirPath) {
    std::vector<long> ids;
    DIR* dir = ::opendir(dirPath.c_str());
    if (dir == nullptr)
        return ids;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (id > 0 && *end == '\0')
            ids.push_back(id);
    }
    ::closedir(dir);
    return ids;
}

// Without the per-thread children lists (a kernel built without them) every process is asked for its parent.
std::vector<long> ChildrenByScanning(long parent) {
    std::vector<long> children;
    for (long pid : NumericEntries("/proc")) {
        if (const auto info = ReadProcessInfo(pid); info && info->parent == parent)
            children.push_back(pid);
    }
    return children;
}

bool Contains(const std::vector<long>& ids, long id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The process and everything below it, parents before children.
std::vector<ProcessIdentity> Subtree(long pid) {
    std::vector<ProcessIdentity> found;
    const auto root = ReadProcessInfo(pid);
    if (!root)
        return found;
    found.push_back(root->identity);
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (long child : ChildrenOf(found[i].pid)) {
            const auto info = ReadProcessInfo(child);
            if (info && std::none_of(found.begin(), found.end(), [&](const auto& p) { return p.pid == child; }))
                found.push_back(info->identity);
        }
    }
    return found;
}

} // namespace

std::optional<ProcessInfo> ReadProcessInfo(long pid) {
    if (pid <= 0)
        return std::nullopt;
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name, field 2, is in parentheses and may hold blanks and parentheses itself.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return std::nullopt;
    // From field 3 on: state, parent, group, session, then up to the start time, field 22.
    std::vector<std::string> fields;
    std::size_t pos = close + 2;
    while (fields.size() < 20 && pos < stat.size()) {
        const std::size_t end = stat.find(' ', pos);
        fields.push_back(stat.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    if (fields.size() < 20 || fields[0].empty())
        return std::nullopt;
    ProcessInfo info;
    info.identity.pid = pid;
    info.identity.startTime = std::strtoull(fields[19].c_str(), nullptr, 10);
    info.parent = std::strtol(fields[1].c_str(), nullptr, 10);
    info.group = std::strtol(fields[2].c_str(), nullptr, 10);
    info.session = std::strtol(fields[3].c_str(), nullptr, 10);
    info.ended = fields[0][0] == 'Z' || fields[0][0] == 'X';
    return info;
}

std::string ReadProcessExecutable(long pid) {
    std::string target(4096, '\0');
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n <= 0)
        return {};
    target.resize(static_cast<std::size_t>(n));
    // A server whose file was upgraded in place while it ran is still that server.
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.size() > kDeleted.size() && target.ends_with(kDeleted))
        target.resize(target.size() - kDeleted.size());
    return target;
}

bool IsRunning(const ProcessIdentity& identity) {
    const auto info = ReadProcessInfo(identity.pid);
    return info && !info->ended && info->identity.startTime == identity.startTime;
}

std::vector<long> ChildrenOf(long pid) {
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    const std::vector<long> tasks = NumericEntries(taskDir);
    std::vector<long> children;
    bool listed = false;
    for (long task : tasks) {
        const std::string path = taskDir + "/" + std::to_string(task) + "/children";
        if (::access(path.c_str(), R_OK) != 0)
            continue;
        listed = true;
        for (long child : ParseIds(ReadSmallFile(path)))
            children.push_back(child);
    }
    if (!listed && !tasks.empty())
        return ChildrenByScanning(pid);
    return children;
}

std::optional<std::vector<long>> MainThreadChildrenOf(long pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A process that has gone has no list either, and no children to report.
        if (errno == ENOENT && ::kill(static_cast<pid_t>(pid), 0) != 0)
            return std::vector<long>{};
        return std::nullopt;
    }
    return ParseIds(ReadAndClose(fd));
}

long OwnProcessId() {
    return ::getpid();
}

bool BecomeChildSubreaper() {
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
}

void ReapEndedChildren(const std::vector<long>& keep) {
    // Most ticks nothing has ended: one look, without reaping, spares the walk through /proc.
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
        return;
    for (long child : ChildrenOf(::getpid())) {
        if (Contains(keep, child))
            continue;
        const auto info = ReadProcessInfo(child);
        if (info && info->ended)
            ::waitpid(static_cast<pid_t>(child), nullptr, WNOHANG);
    }
}

void KillOtherChildren(const std::vector<long>& keep) {
    // A killed child's own children become ours as it dies, so this goes on until none is left (or a process
    // stuck in the kernel keeps us no longer than a moment).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        bool anyLeft = false;
        for (long child : ChildrenOf(::getpid())) {
            if (Contains(keep, child))
                continue;
            anyLeft = true;
            for (const ProcessIdentity& p : Subtree(child)) {
                if (IsRunning(p))
                    ::kill(static_cast<pid_t>(p.pid), SIGKILL);
            }
            ::waitpid(static_cast<pid_t>(child), nullptr, WNOHANG);
        }
        if (!anyLeft || std::chrono::steady_clock::now() >= deadline)
            return;
        ::usleep(1000);
    }
}

} // namespace platform
