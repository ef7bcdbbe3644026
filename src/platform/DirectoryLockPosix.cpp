#include "platform/DirectoryLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

long ReadHolder(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    return n > 0 ? std::strtol(buffer, nullptr, 10) : 0;
}

} // namespace

DirectoryLock::~DirectoryLock() {
    Release();
}

void DirectoryLock::Release() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor of the open file releases the lock
    m_fd = -1;
}

DirectoryLock::Result DirectoryLock::Acquire(const std::string& path, long& holderPid, std::string& error) {
    Release();
    holderPid = 0;
    error.clear();
    // O_CLOEXEC keeps the lock out of the servers we start: they must not hold it once we have gone.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = std::generic_category().message(errno);
        return Result::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int reason = errno;
        if (reason == EWOULDBLOCK) {
            // The holder writes its id just after it takes the lock; give it a moment to do so.
            for (int attempt = 0; attempt < 50 && (holderPid = ReadHolder(fd)) == 0; ++attempt)
                ::usleep(2000);
            ::close(fd);
            return Result::HeldByOther;
        }
        ::close(fd);
        error = std::generic_category().message(reason);
        return Result::Failed;
    }
    const std::string text = std::to_string(::getpid()) + "\n";
    // Should this fail, the lock holds all the same; only a second instance's message would lack the id.
    [[maybe_unused]] const bool written =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    m_fd = fd;
    return Result::Acquired;
}

} // namespace platform
