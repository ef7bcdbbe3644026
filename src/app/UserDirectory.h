#pragma once

#include <functional>
#include <string>

// The directory where a user's own settings belong when Tarnwick is started from the desktop's menu:
// $XDG_DATA_HOME/tarnwick, or ~/.local/share/tarnwick. Empty when neither variable names a directory.
// `getenv` reads one environment variable ("" when unset).
std::string UserDataDirectory(const std::function<std::string(const char*)>& getenv);

// Makes `dir` (with its parents) if missing and makes it the current directory. On failure returns false
// and puts the reason into `error`.
bool EnterDirectory(const std::string& dir, std::string& error);
