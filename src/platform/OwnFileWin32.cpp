/*
 * Opens a file with CreateFileW, keeping the HANDLE as an integer, and refuses anything that is
 * not a disk file or that is a reparse point or a directory. Open, Size, ReadAt, Write and
 * Truncate all work on that one handle, and m_use decides how writes are placed. Reads are
 * positioned ReadFile calls of at most 2^30 bytes each. Appending writes pass an all-ones offset,
 * so each one lands at the current end; Rewrite writes go at the handle's own pointer. Truncate
 * sets the end of file to zero, and for Rewrite it moves the pointer back to the start.
 */
#include "platform/OwnFile.h"

#include "platform/WideText.h"

#include <windows.h>

namespace platform {

namespace {

std::string Quoted(const std::string& path) {
    return "The file \"" + path + "\"";
}

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

bool OwnFile::Open(const std::string& path, Use use, std::string& error) {
    Close();
    error.clear();
    // An empty name never reaches CreateFileW; it gets the invalid-name text, so the message reads
    // "The file "" cannot be opened: …".
    if (path.empty()) {
        error = Quoted(path) + " cannot be opened: " + ErrorText(ERROR_INVALID_NAME) + ".";
        return false;
    }
    // Appending alone (no FILE_WRITE_DATA) makes the system put every write of the child at the end.
    const DWORD access = use == Use::AppendForChild ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_READ | GENERIC_WRITE;
    // Only an AppendForChild handle is made inheritable, since that handle is the one given to a
    // child process as its output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // The reparse point itself is opened, never what it points to, so that it can be refused.
    const HANDLE handle =
        ::CreateFileW(Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      use == Use::AppendForChild ? &inherit : nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = Quoted(path) + " cannot be opened: " + ErrorText(::GetLastError()) + ".";
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isDisk = ::GetFileType(handle) == FILE_TYPE_DISK;
    // Short-circuiting means a handle that is not a disk never has its information read, and info
    // stays zero-filled.
    if (!isDisk || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        // A link is named only for a disk handle whose attributes carry the reparse flag; every
        // other refusal reads as not a regular file.
        const bool link = isDisk && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        ::CloseHandle(handle);
        error =
            Quoted(path) + (link ? " is a link; Tarnwick writes no file through a link." : " is not a regular file.");
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    m_use = use;
    // Truncate uses m_handle and m_use, so both must be set first; on failure Close releases the
    // handle again.
    if (use == Use::Rewrite && !Truncate()) {
        error = Quoted(path) + " cannot be written: " + ErrorText(::GetLastError()) + ".";
        Close();
        return false;
    }
    return true;
}

bool OwnFile::IsOpen() const {
    return m_handle != -1;
}

void OwnFile::Close() {
    if (m_handle != -1)
        ::CloseHandle(AsHandle(m_handle));
    m_handle = -1;
}

std::uintmax_t OwnFile::Size() const {
    LARGE_INTEGER size{};
    if (m_handle == -1 || !::GetFileSizeEx(AsHandle(m_handle), &size) || size.QuadPart < 0)
        return 0;
    return static_cast<std::uintmax_t>(size.QuadPart);
}

bool OwnFile::ReadAt(std::uintmax_t offset, std::size_t count, std::string& bytes) const {
    bytes.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        OVERLAPPED at{};
        const std::uintmax_t position = offset + got;
        // The position is split into two halves, for example 0x100000010 gives an Offset of 0x10
        // and an OffsetHigh of 1.
        at.Offset = static_cast<DWORD>(position & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const std::size_t left = count - got;
        // ReadFile takes a DWORD length, so a larger count is read in 1 GiB rounds.
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!::ReadFile(AsHandle(m_handle), bytes.data() + got, chunk, &n, &at)) {
            // A positioned read at or past the end fails with ERROR_HANDLE_EOF; that ends the loop
            // and keeps the bytes read so far.
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return true;
}

bool OwnFile::Write(std::string_view data) {
    while (!data.empty()) {
        const DWORD chunk = data.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(data.size());
        DWORD written = 0;
        // Both offsets all ones: at the end of the file as it is at the moment of the write.
        OVERLAPPED atEnd{};
        atEnd.Offset = 0xffffffffu;
        atEnd.OffsetHigh = 0xffffffffu;
        const bool append = m_use != Use::Rewrite;
        if (!::WriteFile(AsHandle(m_handle), data.data(), chunk, &written, append ? &atEnd : nullptr) || written == 0)
            return false;
        data.remove_prefix(written);
    }
    return true;
}

bool OwnFile::Truncate() {
    if (m_handle == -1)
        return false;
    FILE_END_OF_FILE_INFO end{};
    // The zero-filled structure sets the end of file to offset 0.
    if (!::SetFileInformationByHandle(AsHandle(m_handle), FileEndOfFileInfo, &end, sizeof end))
        return false;
    LARGE_INTEGER start{};
    // Appending uses need no seek, because every write they make goes to the end.
    return m_use != Use::Rewrite || ::SetFilePointerEx(AsHandle(m_handle), start, nullptr, FILE_BEGIN);
}

} // namespace platform
