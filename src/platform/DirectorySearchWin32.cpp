/*
 * Win32 directory listing: one FindFirstFileExW and FindNextFileW pass over "dir\*", in which
 * reparse points are opened by name to learn what they lead to.
 */
#include "platform/DirectorySearch.h"

#include "platform/CurrentDirectory.h"
#include "platform/WideText.h"

#include <windows.h>

namespace platform {

namespace {

// A symbolic link or junction counts as what it points to: opening the name follows it.
bool PointsToDirectory(const std::wstring& path) {
    const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isDirectory =
        ::GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    ::CloseHandle(handle);
    return isDirectory;
}

} // namespace

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    // JoinPath with an empty name leaves a trailing separator, so appending "*" gives "logs\*" for
    // "logs", or ".\*" for an empty path.
    const std::wstring dir = Widen(JoinPath(path.empty() ? "." : path, ""));
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileExW((dir + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND; // an empty drive root has not even "." and ".."
    do {
        bool isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The search's attributes describe the link itself, not its target, so a reparse point is
        // opened to follow it; a dangling one counts as no directory.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            isDirectory = PointsToDirectory(dir + data.cFileName);
        entries.push_back(DirectoryEntry{Narrow(data.cFileName), isDirectory});
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
    return true;
}

} // namespace platform
