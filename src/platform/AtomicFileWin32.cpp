#include "platform/AtomicFile.h"

#include "platform/AccessListWin32.h"
#include "platform/WideText.h"

#include <atomic>
#include <vector>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace platform {

namespace {

// Closes the handle on every way out of a function.
class FileHandle final {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (Valid())
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    // Closes now, so that a failing close can be seen.
    bool Close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

bool WriteAll(HANDLE handle, std::string_view data) {
    while (!data.empty()) {
        const DWORD chunk = data.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (!::WriteFile(handle, data.data(), chunk, &written, nullptr) || written == 0)
            return false;
        data.remove_prefix(written);
    }
    return true;
}

std::wstring::size_type LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

// The file a write must replace: the target of a symbolic link, the path itself otherwise.
bool ResolveTarget(const std::wstring& path, DWORD attributes, std::wstring& target) {
    target = path;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return true;
    FileHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false; // a dangling link: replacing it would silently turn it into a plain file
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file.Get(), resolved.data(),
                                                         static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return false;
        if (length < resolved.size()) {
            resolved.resize(length);
            target = resolved;
            return true;
        }
        resolved.resize(length + 1);
    }
}

// A symbolic link, junction or other reparse point at the path itself.
bool IsLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Creates a fresh temporary file next to `target`; the name is unique per process and call.
HANDLE CreateTemporary(const std::wstring& target, std::wstring& tempPath, SECURITY_ATTRIBUTES* security) {
    static std::atomic<unsigned> counter{0};
    const auto slash = LastSeparator(target);
    const std::wstring dir = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
    const std::wstring stem = dir + L"." + base + L"." + std::to_wstring(::GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem + L"-" + std::to_wstring(counter.fetch_add(1)) + L".tmp";
        const HANDLE handle =
            ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return handle;
    }
    return INVALID_HANDLE_VALUE;
}

// The process id in a temporary's name ".<base>.<pid>-<n>.tmp", or 0 when the name is not of that form.
DWORD WriterOfTemporary(const std::wstring& name, const std::wstring& prefix) {
    const std::wstring suffix = L".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::wstring middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const auto dash = middle.find(L'-');
    if (dash == 0 || dash == std::wstring::npos || dash + 1 == middle.size())
        return 0;
    unsigned long long pid = 0;
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (i == dash)
            continue;
        if (middle[i] < L'0' || middle[i] > L'9')
            return 0;
        if (i < dash)
            pid = pid * 10 + static_cast<unsigned>(middle[i] - L'0');
        if (pid > 0xffffffffULL)
            return 0;
    }
    return static_cast<DWORD>(pid);
}

bool ProcessIsGone(DWORD pid) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr)
        return ::GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

// Reads the rest of an opened file; TooLarge, with nothing kept, once it holds more than `maxBytes`.
ReadStatus ReadOpened(HANDLE file, std::string& contents, std::size_t maxBytes) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size))
        return ReadStatus::Failed;
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return ReadStatus::TooLarge;
    char buffer[8192];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            contents.clear();
            return ReadStatus::Failed;
        }
        if (n == 0)
            return ReadStatus::Ok;
        contents.append(buffer, n);
        if (contents.size() > maxBytes) { // grew while being read
            contents.clear();
            contents.shrink_to_fit();
            return ReadStatus::TooLarge;
        }
    }
}

// True when no one but the current user (and the system's administrators) may use the opened file; the reason
// otherwise. The handle needs READ_CONTROL.
bool CheckPrivate(HANDLE file, const std::string& path, std::string& error) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result = ::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                           nullptr, &descriptor);
    if (result != ERROR_SUCCESS) {
        error = "The file \"" + path + "\" cannot be read: " + ErrorText(result) + ".";
        return false;
    }
    std::vector<BYTE> user = CurrentUserSid();
    const std::vector<std::string> others = OthersWithAccess(dacl, user.empty() ? nullptr : user.data());
    ::LocalFree(descriptor);
    if (others.empty())
        return true;
    std::string names;
    for (const std::string& name : others)
        names += (names.empty() ? "" : ", ") + name;
    error = "The file \"" + path + "\" may be read or changed by other users (access granted to " + names +
            "), so it is not used. Allow its owner alone to use it (the file's Security properties).";
    return false;
}

// A security descriptor that lets the current user alone use a new file (with the system and the
// administrators), whatever its directory would hand down.
class PrivateAccess final {
public:
    PrivateAccess() {
        std::vector<BYTE> user = CurrentUserSid();
        wchar_t* userText = nullptr;
        if (user.empty() || !::ConvertSidToStringSidW(user.data(), &userText))
            return;
        const std::wstring sddl = std::wstring(L"D:P(A;;FA;;;") + userText + L")(A;;FA;;;SY)(A;;FA;;;BA)";
        ::LocalFree(userText);
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &m_descriptor, nullptr);
    }
    ~PrivateAccess() {
        if (m_descriptor != nullptr)
            ::LocalFree(m_descriptor);
    }
    PrivateAccess(const PrivateAccess&) = delete;
    PrivateAccess& operator=(const PrivateAccess&) = delete;

    bool Valid() const { return m_descriptor != nullptr; }
    PSECURITY_DESCRIPTOR Descriptor() const { return m_descriptor; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

} // namespace

ReadStatus ReadFileContents(const std::string& path, std::string& contents, std::size_t maxBytes) {
    contents.clear();
    if (path.empty())
        return ReadStatus::Missing;
    FileHandle file(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = ::GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? ReadStatus::Missing
                                                                                : ReadStatus::Failed;
    }
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK)
        return ReadStatus::Failed;
    return ReadOpened(file.Get(), contents, maxBytes);
}

namespace {

// Replaces the file through a temporary made with `security` (null: what its directory hands down). False with
// the system's reason on failure; the old file is then untouched.
bool Replace(const std::string& path, std::string_view contents, Durability durability, SECURITY_ATTRIBUTES* security,
             DWORD& reason) {
    reason = ERROR_INVALID_NAME;
    if (path.empty())
        return false;
    const std::wstring widePath = Widen(path);
    const DWORD linkAttributes = ::GetFileAttributesW(widePath.c_str());
    std::wstring target;
    if (!ResolveTarget(widePath, linkAttributes, target)) {
        reason = ERROR_PATH_NOT_FOUND;
        return false;
    }

    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!existed) {
        reason = ::GetLastError();
        if (reason != ERROR_FILE_NOT_FOUND)
            return false; // also a missing directory: nothing to create the file in
    }
    reason = ERROR_ACCESS_DENIED;
    if (existed && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    // A file the operator made read-only keeps its contents, as an in-place write would; the rename below
    // would replace it all the same.
    if (existed && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;

    std::wstring tempPath;
    FileHandle file(CreateTemporary(target, tempPath, security));
    if (!file.Valid()) {
        reason = ::GetLastError();
        return false;
    }

    bool ok = WriteAll(file.Get(), contents);
    ok = ok && (durability == Durability::Cached || ::FlushFileBuffers(file.Get()));
    reason = ::GetLastError();
    ok = file.Close() && ok;
    // Hidden, system or archive marks stay with the file.
    if (ok && existed) {
        const DWORD keep = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        ok = ::SetFileAttributesW(tempPath.c_str(), keep != 0 ? keep : FILE_ATTRIBUTE_NORMAL);
    }
    // A file another program holds open without letting others delete it is not replaced: the move fails
    // and the old file stays as it was. A moved file keeps its own access list, not the target's.
    const DWORD moveFlags =
        MOVEFILE_REPLACE_EXISTING | (durability == Durability::Flushed ? MOVEFILE_WRITE_THROUGH : 0);
    ok = ok && ::MoveFileExW(tempPath.c_str(), target.c_str(), moveFlags);
    if (!ok) {
        if (::GetLastError() != ERROR_SUCCESS)
            reason = ::GetLastError();
        ::SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(tempPath.c_str());
        return false;
    }
    return true;
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents, Durability durability, Links links) {
    DWORD reason = 0;
    if (links == Links::Refuse && IsLink(path))
        return false;
    return Replace(path, contents, durability, nullptr, reason);
}

int RemoveStaleTemporaries(const std::string& path) {
    if (path.empty())
        return 0;
    const std::wstring widePath = Widen(path);
    std::wstring target;
    if (!ResolveTarget(widePath, ::GetFileAttributesW(widePath.c_str()), target))
        return 0;
    const auto slash = LastSeparator(target);
    const std::wstring dir = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring prefix = L"." + (slash == std::wstring::npos ? target : target.substr(slash + 1)) + L".";
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileExW((dir + prefix + L"*.tmp").c_str(), FindExInfoBasic, &data,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int removed = 0;
    do {
        // Only plain files whose writer has ended; a writer that still runs keeps its file.
        const DWORD pid = WriterOfTemporary(data.cFileName, prefix);
        if (pid == 0 || (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            pid == ::GetCurrentProcessId() || !ProcessIsGone(pid))
            continue;
        if (::DeleteFileW((dir + data.cFileName).c_str()))
            ++removed;
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
    return removed;
}

ReadStatus ReadPrivateFileContents(const std::string& path, std::string& contents, std::size_t maxBytes,
                                   std::string& error) {
    contents.clear();
    error.clear();
    if (path.empty())
        return ReadStatus::Missing;
    // READ_CONTROL, so that the access list is read from the very file whose bytes are read.
    FileHandle file(::CreateFileW(Widen(path).c_str(), GENERIC_READ | READ_CONTROL,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD reason = ::GetLastError();
        if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND)
            return ReadStatus::Missing;
        error = "The file \"" + path + "\" cannot be read: " + ErrorText(reason) + ".";
        return ReadStatus::Failed;
    }
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        error = "The file \"" + path + "\" is not a regular file.";
        return ReadStatus::Failed;
    }
    if (!CheckPrivate(file.Get(), path, error))
        return ReadStatus::Failed;
    const ReadStatus status = ReadOpened(file.Get(), contents, maxBytes);
    if (status == ReadStatus::TooLarge)
        error = "The file \"" + path + "\" is too large to be read.";
    else if (status != ReadStatus::Ok)
        error = "The file \"" + path + "\" cannot be read.";
    return status;
}

bool ReplacePrivateFileContents(const std::string& path, std::string_view contents, std::string& error,
                                Exposed exposed) {
    error.clear();
    const auto fail = [&](DWORD reason) {
        error = "The file \"" + path + "\" cannot be written: " + ErrorText(reason) + ".";
        return false;
    };
    if (path.empty())
        return fail(ERROR_INVALID_NAME);
    if (IsLink(path)) {
        error = "The file \"" + path + "\" is a link; Tarnwick writes no file through a link.";
        return false;
    }
    // An existing file that others may use is refused, never replaced by a private one: the operator learns
    // that the secret it held may already be known.
    FileHandle existing(::CreateFileW(Widen(path).c_str(), READ_CONTROL,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (existing.Valid()) {
        if (exposed == Exposed::Refuse && !CheckPrivate(existing.Get(), path, error))
            return false;
    } else if (const DWORD reason = ::GetLastError(); reason != ERROR_FILE_NOT_FOUND) {
        return fail(reason);
    }
    if (existing.Valid())
        existing.Close();

    // Private from its creation: there is no moment in which another user could open the new file.
    PrivateAccess access;
    if (!access.Valid())
        return fail(::GetLastError());
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = access.Descriptor();
    DWORD reason = 0;
    return Replace(path, contents, Durability::Flushed, &attributes, reason) || fail(reason);
}

} // namespace platform
