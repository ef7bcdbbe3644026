/*
 * Win32 directory lock: the file is opened sharing only reads, locked over its whole range, and
 * its content replaced with this process's id. A second instance is stopped either by the share
 * refusal or by the lock refusal, and in both cases reads the id through a read-only open that the
 * holder's share mode admits.
 */
#include "platform/DirectoryLock.h"

#include "platform/WideText.h"

#include <cstdlib>
#include <string>
#include <windows.h>

namespace platform {

namespace {

long ReadHolder(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    char buffer[32] = {};
    DWORD n = 0;
    ::ReadFile(file, buffer, sizeof buffer - 1, &n, nullptr);
    ::CloseHandle(file);
    // strtol stops at the newline; empty or unread content gives 0, the unknown-holder value.
    return std::strtol(buffer, nullptr, 10);
}

} // namespace

DirectoryLock::~DirectoryLock() {
    Release();
}

DirectoryLock::Result DirectoryLock::Acquire(const std::string& path, long& holderPid, std::string& error) {
    Release();
    holderPid = 0;
    const std::wstring widePath = Widen(path);
    // Others may read who holds it; the system drops the lock with the handle, however we end.
    const HANDLE file = ::CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_SHARING_VIOLATION) {
            holderPid = ReadHolder(widePath);
            return Result::HeldByOther;
        }
        error = ErrorText(code);
        return Result::Failed;
    }
    OVERLAPPED whole{};
    // MAXDWORD for both length halves covers every byte offset, and failing at once turns a held
    // lock into HeldByOther instead of a wait.
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        ::CloseHandle(file);
        holderPid = ReadHolder(widePath);
        return Result::HeldByOther;
    }
    // The id replaces the whole content: rewinding and truncating first keeps a longer id from an
    // earlier holder from leaving trailing digits.
    const std::string pid = std::to_string(::GetCurrentProcessId()) + "\n";
    DWORD written = 0;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
    m_handle = file;
    return Result::Acquired;
}

void DirectoryLock::Release() {
    if (m_handle != nullptr) {
        ::CloseHandle(m_handle);
        m_handle = nullptr;
    }
}

} // namespace platform
