#include "platform/DirectorySearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

bool IsDirectory(DIR* dir, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // Links are followed, and some file systems do not fill in the type at all.
    struct stat st {};
    return fstatat(dirfd(dir), entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir(dir))
        entries.push_back(DirectoryEntry{entry->d_name, IsDirectory(dir, *entry)});
    closedir(dir);
    return true;
}

} // namespace platform
