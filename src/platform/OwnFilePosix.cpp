#include "platform/OwnFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

std::string Quoted(const std::string& path) {
    return "The file \"" + path + "\"";
}

} // namespace

bool OwnFile::Open(const std::string& path, Use use, std::string& error) {
    Close();
    error.clear();
    // Looked at first, so that a device is never opened at all (some act on an open); the check after the open
    // closes the gap in which the name could be replaced.
    struct stat before {};
    if (!path.empty() && ::lstat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        error = Quoted(path) + (S_ISLNK(before.st_mode) ? " is a symbolic link; Tarnwick writes no file through a link."
                                                        : " is not a regular file.");
        return false;
    }
    // O_NOFOLLOW refuses a link at the name itself; O_NONBLOCK keeps a FIFO from holding the open until some
    // reader comes (a writer alone gets ENXIO at once), and the type check below refuses it all the same.
    int flags = O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    flags |= use == Use::AppendForChild ? O_WRONLY : O_RDWR;
    if (use != Use::Rewrite)
        flags |= O_APPEND;
    const int fd = path.empty() ? -1 : ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        const int reason = path.empty() ? ENOENT : errno;
        struct stat st {};
        if (reason == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            error = Quoted(path) + " is a symbolic link; Tarnwick writes no file through a link.";
        else if (reason == ENXIO)
            error = Quoted(path) + " is not a regular file.";
        else
            error = Quoted(path) + " cannot be opened: " + std::generic_category().message(reason) + ".";
        return false;
    }
    struct stat st {};
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = Quoted(path) + " is not a regular file.";
        return false;
    }
    // A server handed this descriptor shares its flags; a regular file never blocks anyway.
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    m_handle = fd;
    m_use = use;
    if (use == Use::Rewrite && ::ftruncate(fd, 0) != 0) {
        error = Quoted(path) + " cannot be written: " + std::generic_category().message(errno) + ".";
        Close();
        return false;
    }
    return true;
}

bool OwnFile::IsOpen() const {
    return m_handle >= 0;
}

void OwnFile::Close() {
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

std::uintmax_t OwnFile::Size() const {
    struct stat st {};
    if (m_handle < 0 || ::fstat(static_cast<int>(m_handle), &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<std::uintmax_t>(st.st_size);
}

bool OwnFile::ReadAt(std::uintmax_t offset, std::size_t count, std::string& bytes) const {
    bytes.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n =
            ::pread(static_cast<int>(m_handle), bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

bool OwnFile::Write(std::string_view data) {
    // EFBIG past the file-size limit (SIGXFSZ is ignored), ENOSPC on a full disk: a refused write, no more.
    while (!data.empty()) {
        const ssize_t n = ::write(static_cast<int>(m_handle), data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OwnFile::Truncate() {
    if (m_handle < 0 || ::ftruncate(static_cast<int>(m_handle), 0) != 0)
        return false;
    // A descriptor of ours that writes at an offset would otherwise leave a hole up to its old position.
    return m_use != Use::Rewrite || ::lseek(static_cast<int>(m_handle), 0, SEEK_SET) == 0;
}

} // namespace platform
