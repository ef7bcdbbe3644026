/*
 * Answers the process-tree questions on Windows from a Toolhelp snapshot of process and parent
 * ids, plus a process handle for everything else. A process is identified by its id together with
 * its creation time, so a reused id with a later start does not match. ReadProcessInfo reads the
 * start time and whether the process has ended through a handle, then takes the parent from a
 * fresh snapshot. Group and session are never filled in and stay 0.
 */
#include "platform/ProcessTree.h"

#include "platform/WideText.h"

#include <algorithm>
#include <windows.h>

#include <tlhelp32.h>

namespace platform {

namespace {

// One process as the snapshot lists it: its id and the id of the process that started it.
struct Entry {
    long pid;
    long parent;
};

// Every process at a single moment; empty when no snapshot can be taken. Each call takes a new
// snapshot, so separate callers never share a view.
std::vector<Entry> Snapshot() {
    std::vector<Entry> entries;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return entries;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
        entries.push_back({static_cast<long>(entry.th32ProcessID), static_cast<long>(entry.th32ParentProcessID)});
    ::CloseHandle(snapshot);
    return entries;
}

// The creation time, in 100 ns since 1601; 0 when it cannot be read.
unsigned long long CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    // The two 32-bit halves joined: high 1 and low 5 give 4294967301.
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

} // namespace

std::optional<ProcessInfo> ReadProcessInfo(long pid) {
    // SYNCHRONIZE is what lets the zero-timeout wait below test for an end.
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return std::nullopt;
    ProcessInfo info;
    info.identity = {pid, CreationTime(process)};
    info.ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    // If the process is missing from this later snapshot, parent stays 0.
    for (const Entry& entry : Snapshot()) {
        if (entry.pid == pid)
            info.parent = entry.parent;
    }
    return info;
}

std::string ReadProcessExecutable(long pid) {
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return {};
    std::wstring name(32768, L'\0');
    // In and out: on success, size holds the number of characters written, without the terminator.
    DWORD size = static_cast<DWORD>(name.size());
    const bool ok = ::QueryFullProcessImageNameW(process, 0, name.data(), &size);
    ::CloseHandle(process);
    if (!ok)
        return {};
    name.resize(size);
    return Narrow(name);
}

bool IsRunning(const ProcessIdentity& identity) {
    const auto info = ReadProcessInfo(identity.pid);
    return info && !info->ended && info->identity.startTime == identity.startTime;
}

std::vector<long> ChildrenOf(long pid) {
    std::vector<long> children;
    for (const Entry& entry : Snapshot()) {
        // Skips an entry that names itself as its own parent.
        if (entry.parent == pid && entry.pid != pid)
            children.push_back(entry.pid);
    }
    return children;
}

std::optional<std::vector<long>> MainThreadChildrenOf(long pid) {
    // A single snapshot is already one read, so this is never empty-handed.
    return ChildrenOf(pid);
}

long OwnProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

// Windows hands orphans to nobody; our servers' helpers stay in their server's job instead.
bool BecomeChildSubreaper() {
    return false;
}

// Nothing to reap: an ended process goes away with its last handle.
void ReapEndedChildren(const std::vector<long>&) {}

void KillOtherChildren(const std::vector<long>& keep) {
    // Only direct children are terminated; their descendants are not walked, and nothing waits for
    // them to end.
    for (const long child : ChildrenOf(OwnProcessId())) {
        if (std::find(keep.begin(), keep.end(), child) != keep.end())
            continue;
        const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(child));
        if (process != nullptr) {
            ::TerminateProcess(process, 1);
            ::CloseHandle(process);
        }
    }
}

} // namespace platform
