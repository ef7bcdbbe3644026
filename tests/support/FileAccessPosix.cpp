/*
 * Answers the file-access questions with POSIX mode bits.
 */
#include "support/FileAccess.h"

#include <sys/stat.h>

namespace probe {

bool OnlyOwnerMayUse(const std::string& path) {
    struct stat st {};
    // Only the mode bits count: 0640 or 0700 fails, as does a missing file.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600;
}

bool LetOthersRead(const std::string& path) {
    return ::chmod(path.c_str(), 0644) == 0;
}

const char* MissingDirectoryReason() {
    return "No such file or directory";
}

} // namespace probe
