#pragma once

// What Windows says about a process, for the Windows test files.

#include <vector>
#include <windows.h>

#include <tlhelp32.h>

namespace probe {

// Present and not yet ended.
inline bool IsAlive(long pid) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return false;
    const bool alive = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return alive;
}

// The live processes whose parent is `parent`.
inline std::vector<long> ChildrenOf(long parent) {
    std::vector<long> children;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == static_cast<DWORD>(parent) && IsAlive(static_cast<long>(entry.th32ProcessID)))
            children.push_back(static_cast<long>(entry.th32ProcessID));
    }
    ::CloseHandle(snapshot);
    return children;
}

} // namespace probe
