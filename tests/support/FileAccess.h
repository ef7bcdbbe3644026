#pragma once

// Who may use a file, in the terms every system has: its owner alone, or others too; and what the system says
// when a file cannot be made.

#include <string>

namespace probe {

// True when only the file's owner (and, on Windows, the system and the administrators) may use its contents.
bool OnlyOwnerMayUse(const std::string& path);

// Lets every user read the file, as a careless copy or a permissive directory would.
bool LetOthersRead(const std::string& path);

// Why a file cannot be made in a directory that does not exist, as the system says it.
const char* MissingDirectoryReason();

} // namespace probe
