#pragma once

#include <functional>
#include <string>

// Whether the window has somewhere to be shown, checked before the window system is started, which
// would otherwise abort with a message about reinstalling the application.
// `getenv` reads one environment variable ("" when unset). Returns the message to print when there is no
// display; empty when there is one, or when the chosen platform needs none (offscreen, VNC, framebuffer).
std::string MissingDisplayMessage(const std::function<std::string(const char*)>& getenv,
                                  bool bHeadlessSupervisorInstalled);

// Whether `tarnwickd`, the supervisor without a window, lies beside the program `argv0` or on the PATH.
bool HeadlessSupervisorInstalled(const std::string& argv0, const std::string& path);
