#include "platform/AtomicFile.h"

#include "platform/WideText.h"

#include <atomic>
#include <windows.h>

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

// Creates a fresh temporary file next to `target`; the name is unique per process and call.
HANDLE CreateTemporary(const std::wstring& target, std::wstring& tempPath) {
    static std::atomic<unsigned> counter{0};
    const auto slash = LastSeparator(target);
    const std::wstring dir = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
    const std::wstring stem = dir + L"." + base + L"." + std::to_wstring(::GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem + L"-" + std::to_wstring(counter.fetch_add(1)) + L".tmp";
        const HANDLE handle = ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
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
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size))
        return ReadStatus::Failed;
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return ReadStatus::TooLarge;
    char buffer[8192];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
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

bool ReplaceFileContents(const std::string& path, std::string_view contents, Durability durability) {
    if (path.empty())
        return false;
    const std::wstring widePath = Widen(path);
    const DWORD linkAttributes = ::GetFileAttributesW(widePath.c_str());
    std::wstring target;
    if (!ResolveTarget(widePath, linkAttributes, target))
        return false;

    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!existed) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            return false; // also a missing directory: nothing to create the file in
    }
    if (existed && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    // A file the operator made read-only keeps its contents, as an in-place write would; the rename below
    // would replace it all the same.
    if (existed && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;

    std::wstring tempPath;
    FileHandle file(CreateTemporary(target, tempPath));
    if (!file.Valid())
        return false;

    bool ok = WriteAll(file.Get(), contents);
    ok = ok && (durability == Durability::Cached || ::FlushFileBuffers(file.Get()));
    ok = file.Close() && ok;
    // Hidden, system or archive marks stay with the file.
    if (ok && existed) {
        const DWORD keep = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        ok = ::SetFileAttributesW(tempPath.c_str(), keep != 0 ? keep : FILE_ATTRIBUTE_NORMAL);
    }
    // A file another program holds open without letting others delete it is not replaced: the move fails
    // and the old file stays as it was.
    const DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | (durability == Durability::Flushed ? MOVEFILE_WRITE_THROUGH : 0);
    ok = ok && ::MoveFileExW(tempPath.c_str(), target.c_str(), moveFlags);
    if (!ok) {
        ::SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(tempPath.c_str());
        return false;
    }
    return true;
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

// The file gets the access its directory hands down: on Windows that is the user's profile, which others
// cannot read. Access lists are not checked further here.
ReadStatus ReadPrivateFileContents(const std::string& path, std::string& contents, std::size_t maxBytes,
                                   std::string& error) {
    const ReadStatus status = ReadFileContents(path, contents, maxBytes);
    if (status == ReadStatus::Failed)
        error = "\"" + path + "\" cannot be read";
    else if (status == ReadStatus::TooLarge)
        error = "\"" + path + "\" is too large";
    return status;
}

bool ReplacePrivateFileContents(const std::string& path, std::string_view contents, std::string& error) {
    if (ReplaceFileContents(path, contents))
        return true;
    error = "\"" + path + "\" cannot be written";
    return false;
}

} // namespace platform
