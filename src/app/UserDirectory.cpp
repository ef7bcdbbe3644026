/*
 * Picks a per-user data directory from the environment and moves the process into it, reporting
 * failure as text rather than by throwing.
 */
#include "app/UserDirectory.h"

#include <filesystem>
#include <system_error>

std::string UserDataDirectory(const std::function<std::string(const char*)>& getenv) {
    // Relative values are to be ignored, as the XDG base directory rules ask.
    if (const std::string data = getenv("XDG_DATA_HOME"); !data.empty() && data.front() == '/')
        return data + "/tarnwick";
    if (const std::string home = getenv("HOME"); !home.empty())
        return home + "/.local/share/tarnwick";
    return {};
}

bool EnterDirectory(const std::string& dir, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    // The directory is entered only after creation succeeds; a directory that already exists is
    // not an error for create_directories.
    if (!code)
        std::filesystem::current_path(dir, code);
    if (code) {
        error = dir + ": " + code.message();
        return false;
    }
    return true;
}
