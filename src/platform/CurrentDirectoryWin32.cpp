/*
 * Win32 forms of the current-directory helpers: text goes to and from the wide calls through Widen
 * and Narrow, and either separator is accepted when paths are joined or tested.
 */
#include "platform/CurrentDirectory.h"

#include "platform/WideText.h"

#include <windows.h>

namespace platform {

std::string CurrentDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return ".";
        // A length below the buffer size is the path itself, without its zero; otherwise it is the
        // size needed, zero included. For example, a 300-character path against MAX_PATH (260)
        // returns 301, the buffer grows to 301, and the next call returns 300.
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        buffer.resize(length); // the size needed, its terminating zero included
    }
}

std::string CurrentDirectoryIdentity() {
    // A directory opens only with backup semantics; no access is asked for, so nothing else is kept out.
    const HANDLE dir = ::CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(dir, &info) != 0;
    ::CloseHandle(dir);
    if (!known)
        return {};
    // The 64-bit file index, with its high half above the low one, is paired with the volume's
    // serial number, so the directory is named the same by any path to it.
    const unsigned long long index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

bool ChangeCurrentDirectory(const std::string& dir, std::string& error) {
    if (::SetCurrentDirectoryW(Widen(dir).c_str()))
        return true;
    error = ErrorText(::GetLastError());
    return false;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += kPathSeparator;
    path += name;
    return path;
}

std::string AbsolutePath(const std::string& path) {
    // "C:\..." or "C:/...", and "\\server\share\..." (also "\\?\...").
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && path[1] == ':' && separator(path[2]))
        return path;
    if (path.size() >= 2 && separator(path[0]) && separator(path[1]))
        return path;
    return JoinPath(CurrentDirectory(), path);
}

} // namespace platform
