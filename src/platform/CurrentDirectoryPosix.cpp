/*
 * Posix forms of the current-directory helpers: getcwd in a growing buffer, stat of "." for
 * identity, chdir, and paths joined or anchored on '/'.
 */
#include "platform/CurrentDirectory.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return std::string(buffer.data());
        // Any failure but a too-small buffer, such as a removed directory, gives ".".
        if (errno != ERANGE)
            return ".";
        // Doubling, 256 then 512 then 1024, until getcwd fits the path and its terminating zero.
        buffer.resize(buffer.size() * 2);
    }
}

std::string CurrentDirectoryIdentity() {
    struct stat st {};
    if (::stat(".", &st) != 0)
        return {};
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

bool ChangeCurrentDirectory(const std::string& dir, std::string& error) {
    if (::chdir(dir.c_str()) == 0)
        return true;
    error = std::generic_category().message(errno);
    return false;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != kPathSeparator)
        path += kPathSeparator;
    path += name;
    return path;
}

std::string AbsolutePath(const std::string& path) {
    // Only a leading '/' makes a path absolute; an empty path becomes the current directory with a
    // separator after it.
    if (!path.empty() && path.front() == kPathSeparator)
        return path;
    return JoinPath(CurrentDirectory(), path);
}

} // namespace platform
