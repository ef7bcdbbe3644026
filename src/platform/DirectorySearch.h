#pragma once

#include <string>
#include <vector>

namespace platform {

struct DirectoryEntry {
    std::string strName;
    bool bIsDirectory = false; // a symbolic link counts as what it points to
};

// The entries of a directory, "." and ".." included, in the order the file system gives them.
// False, with no entries, when the directory cannot be opened.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

} // namespace platform
