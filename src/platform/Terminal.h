#pragma once

#include <string>

namespace platform {

// Reads one line of standard input, without its line break. When standard input is a terminal (a console on
// Windows), `prompt` goes to standard error first and what is typed is not shown, so a password does not
// stay on the screen; echo comes back even when the read is cut short by Ctrl+C. False at the end of input
// with nothing read, or when the input could not be read.
bool ReadLineWithoutEcho(const std::string& prompt, std::string& line);

// True when standard input is a terminal (a console on Windows).
bool StandardInputIsTerminal();

} // namespace platform
