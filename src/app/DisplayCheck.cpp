/*
 * Decides from environment variables and the file system whether the window can be shown, and what
 * to print if it cannot. MissingDisplayMessage only asks desktop platforms for DISPLAY or
 * WAYLAND_DISPLAY. Its tarnwickd hint comes from HeadlessSupervisorInstalled, which looks beside
 * argv0 first and then in each PATH entry.
 */
#include "app/DisplayCheck.h"

#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    return text.rfind(prefix, 0) == 0;
}

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into false instead of throwing.
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::string MissingDisplayMessage(const std::function<std::string(const char*)>& getenv,
                                  bool bHeadlessSupervisorInstalled) {
    const std::string platform = getenv("QT_QPA_PLATFORM");
    // An unset platform means Qt's default, and prefix matching makes variants such as
    // "wayland-egl" count as desktop too.
    const bool bDesktopPlatform = platform.empty() || StartsWith(platform, "xcb") || StartsWith(platform, "wayland");
    if (!bDesktopPlatform || !getenv("DISPLAY").empty() || !getenv("WAYLAND_DISPLAY").empty())
        return {};
    std::string message = "tarnwick: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                          "Tarnwick's window needs a graphical desktop: start it from the desktop, or over ssh -X.\n";
    if (bHeadlessSupervisorInstalled)
        message += "To supervise servers without a display, run tarnwickd in the game directory.\n";
    return message;
}

bool HeadlessSupervisorInstalled(const std::string& argv0, const std::string& path) {
    const std::filesystem::path program(argv0);
    if (program.has_parent_path() && IsFile(program.parent_path() / "tarnwickd"))
        return true;
    std::istringstream dirs(path);
    std::string dir;
    // Empty PATH entries are skipped rather than read as the current directory.
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && IsFile(std::filesystem::path(dir) / "tarnwickd"))
            return true;
    return false;
}
