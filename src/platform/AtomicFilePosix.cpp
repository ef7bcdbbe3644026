#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// Closes the descriptor on every way out of a function.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    // Closes now, so that a failing close (a delayed write error) can be seen.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The file a write must replace: the target of a symbolic link, the path itself otherwise.
bool ResolveTarget(const std::string& path, std::string& target) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return true;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return false; // a dangling link: replacing it would silently turn it into a plain file
    target = resolved;
    std::free(resolved);
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporaries are hidden files beside their target, named after it and after the process writing them:
// ".<name>.<pid>-<n>.tmp". RemoveStaleTemporaries depends on this form.
std::string TemporaryPrefix(const std::string& target) {
    return "." + BaseNameOf(target) + ".";
}
constexpr std::string_view kTemporarySuffix = ".tmp";

// Creates a fresh temporary file next to `target`; the name is unique per process and call.
int CreateTemporary(const std::string& target, std::string& tempPath, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const std::string dir = DirectoryOf(target);
    const std::string stem = (dir == "/" ? "" : dir) + "/" + TemporaryPrefix(target) + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem + "-" + std::to_string(counter.fetch_add(1)) + std::string(kTemporarySuffix);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Makes the rename itself durable; some file systems cannot sync a directory, which costs nothing but durability.
void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The fallback when no temporary file can be made beside `target` (its directory is not writable, though the
// file is): the new contents go into the file itself, which keeps its inode, owner and hard links. Space for a
// longer text is reserved first and the file is cut to length only after the write, so a full disk cannot
// leave it empty or half-written, and a refused write leaves it as it was.
bool OverwriteInPlace(const std::string& target, const struct stat& old, std::string_view contents) {
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0)
        return false;
    struct stat now {};
    if (::fstat(fd.Get(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != old.st_dev || now.st_ino != old.st_ino)
        return false; // replaced under us: not the file that was checked
    const auto newSize = static_cast<off_t>(contents.size());
    if (newSize > now.st_size && ::posix_fallocate(fd.Get(), 0, newSize) != 0) {
        [[maybe_unused]] const int ignored = ::ftruncate(fd.Get(), now.st_size);
        return false;
    }
    bool ok = ::lseek(fd.Get(), 0, SEEK_SET) == 0 && WriteAll(fd.Get(), contents);
    ok = ok && ::ftruncate(fd.Get(), newSize) == 0;
    ok = ok && ::fsync(fd.Get()) == 0;
    return fd.Close() && ok;
}

// The writer's process id in the name of one of `target`'s temporaries; 0 for any other name.
long WriterOfTemporary(std::string_view name, const std::string& prefix) {
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (name.size() <= prefix.size() + kTemporarySuffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix)
        return 0;
    name = name.substr(prefix.size(), name.size() - prefix.size() - kTemporarySuffix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !digits(name.substr(0, dash)) || !digits(name.substr(dash + 1)))
        return 0;
    const long long pid = std::strtoll(std::string(name.substr(0, dash)).c_str(), nullptr, 10);
    return pid <= std::numeric_limits<pid_t>::max() ? static_cast<long>(pid) : 0;
}

// When the process now holding `pid` started, in seconds since the epoch, never later than it really did
// (the boot time is kept in whole seconds). Nothing when that cannot be told.
std::optional<double> ProcessStartedAt(long pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(statFile, line))
        return std::nullopt;
    const std::size_t close = line.rfind(')'); // the command name may hold blanks and parentheses
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int n = 3; n < 22 && fields >> field; ++n) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks))
        return std::nullopt;

    std::ifstream system("/proc/stat");
    unsigned long long bootTime = 0;
    for (std::string key; system >> key;) {
        if (key == "btime") {
            system >> bootTime;
            break;
        }
        system.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (bootTime == 0 || ticksPerSecond <= 0)
        return std::nullopt;
    return static_cast<double>(bootTime) + static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
}

// The process that wrote a temporary is gone when no process has its id, or when the one that has it now
// started after the file was last written: the id was used again, perhaps by this very process.
bool WriterIsGone(long pid, const struct stat& st) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    const std::optional<double> started = ProcessStartedAt(pid);
    const double written = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return started && *started > written;
}

ReadStatus ReadOpened(int fd, std::string& contents, std::size_t maxBytes) {
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return ReadStatus::Ok;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            contents.clear();
            return ReadStatus::Failed;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
        if (contents.size() > maxBytes) { // grew while being read
            contents.clear();
            contents.shrink_to_fit();
            return ReadStatus::TooLarge;
        }
    }
}

constexpr mode_t kPrivateMode = 0600;

std::string PrivacyText(const std::string& path, mode_t mode) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
    return "The file \"" + path + "\" may be read or changed by other users (permissions " + octal +
           "), so it is not used. Allow its owner alone to use it (chmod 600).";
}

bool Replace(const std::string& path, std::string_view contents, bool isPrivate, Durability durability, Links links,
             std::string& error, Exposed exposed = Exposed::Refuse) {
    struct stat link {};
    if (links == Links::Refuse && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        error = "The file \"" + path + "\" is a symbolic link; Tarnwick writes no file through a link.";
        return false;
    }
    std::string target;
    if (path.empty() || !ResolveTarget(path, target)) {
        error = "The file \"" + path + "\" cannot be resolved.";
        return false;
    }

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    const auto fail = [&](int reason) {
        error = "The file \"" + path + "\" cannot be written: " + std::generic_category().message(reason) + ".";
        return false;
    };
    if (!existed && errno != ENOENT)
        return fail(errno);
    if (existed && !S_ISREG(old.st_mode)) {
        error = "The file \"" + path + "\" is not a regular file.";
        return false;
    }
    if (isPrivate && existed && (old.st_mode & 077) != 0 && exposed == Exposed::Refuse) {
        error = PrivacyText(path, old.st_mode);
        return false;
    }
    // A file the operator made read-only keeps its contents, as an in-place write would; renaming over it
    // would bypass the protection (and root passes every access check, so the mode bits decide too).
    if (existed && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return fail(EACCES);

    std::string tempPath;
    // A private file is private from its creation: no moment in which another user could open it.
    FileDescriptor fd(CreateTemporary(target, tempPath, isPrivate ? kPrivateMode : 0666));
    if (fd.Get() < 0) {
        // A private file is never written in place: its old permissions may be what we refuse.
        if (existed && !isPrivate && OverwriteInPlace(target, old, contents))
            return true;
        return fail(errno);
    }

    bool ok = true;
    // A file others could use hands its owner and mode on to no secret.
    if (existed && !(isPrivate && (old.st_mode & 077) != 0)) {
        struct stat fresh {};
        // Owner first: changing it may clear set-id bits that the chmod then restores. Only a privileged
        // process may give a file away, so a refusal is expected and harmless for a plain user.
        if (::fstat(fd.Get(), &fresh) == 0 && (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)) {
            [[maybe_unused]] const int ignored = ::fchown(fd.Get(), old.st_uid, old.st_gid);
        }
        ok = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
    } else if (isPrivate) {
        // The umask may have taken even the owner's bits away.
        ok = ::fchmod(fd.Get(), kPrivateMode) == 0;
    }
    ok = ok && WriteAll(fd.Get(), contents);
    ok = ok && (durability == Durability::Cached || ::fsync(fd.Get()) == 0);
    const int reason = errno;
    ok = fd.Close() && ok;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int failure = errno != 0 ? errno : reason;
        ::unlink(tempPath.c_str());
        return fail(failure);
    }
    if (durability == Durability::Flushed)
        SyncDirectory(DirectoryOf(target));
    return true;
}

} // namespace

ReadStatus ReadFileContents(const std::string& path, std::string& contents, std::size_t maxBytes) {
    contents.clear();
    // O_NONBLOCK keeps a FIFO at this path from hanging the open; it does not affect regular files.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadStatus::Failed;
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return ReadStatus::TooLarge;
    return ReadOpened(fd.Get(), contents, maxBytes);
}

bool ReplaceFileContents(const std::string& path, std::string_view contents, Durability durability, Links links) {
    std::string error;
    return Replace(path, contents, false, durability, links, error);
}

ReadStatus ReadPrivateFileContents(const std::string& path, std::string& contents, std::size_t maxBytes,
                                   std::string& error) {
    contents.clear();
    error.clear();
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadStatus::Missing;
        error = "The file \"" + path + "\" cannot be read: " + std::generic_category().message(errno) + ".";
        return ReadStatus::Failed;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "The file \"" + path + "\" is not a regular file.";
        return ReadStatus::Failed;
    }
    if ((st.st_mode & 077) != 0) {
        error = PrivacyText(path, st.st_mode);
        return ReadStatus::Failed;
    }
    const ReadStatus status = static_cast<std::uintmax_t>(st.st_size) > maxBytes
                                  ? ReadStatus::TooLarge
                                  : ReadOpened(fd.Get(), contents, maxBytes);
    if (status == ReadStatus::TooLarge)
        error = "The file \"" + path + "\" is too large to be read.";
    else if (status != ReadStatus::Ok)
        error = "The file \"" + path + "\" cannot be read.";
    return status;
}

bool ReplacePrivateFileContents(const std::string& path, std::string_view contents, std::string& error,
                                Exposed exposed) {
    return Replace(path, contents, true, Durability::Flushed, Links::Refuse, error, exposed);
}

int RemoveStaleTemporaries(const std::string& path) {
    std::string target;
    if (path.empty() || !ResolveTarget(path, target))
        return 0;
    const std::string dir = DirectoryOf(target);
    const std::string prefix = TemporaryPrefix(target);
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const long pid = WriterOfTemporary(entry->d_name, prefix);
        if (pid <= 0)
            continue;
        struct stat st {};
        // Only our own plain files: never a link, a directory, or what another user left there.
        if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || !WriterIsGone(pid, st))
            continue;
        if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace platform
