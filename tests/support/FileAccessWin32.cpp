/*
 * Answers the same questions from a file's access entries and the system's own error text.
 */
#include "support/FileAccess.h"

#include "support/WindowsFileAccess.h"

namespace probe {

bool OnlyOwnerMayUse(const std::string& path) {
    const auto entries = AccessEntries(path);
    if (!entries)
        return false;
    const std::string user = CurrentUserSid();
    bool userMayUse = false;
    // An identifier other than the user, system or administrators fails at once; the user's entry
    // needs full access.
    for (const AccessEntry& e : *entries) {
        if (e.sid == user)
            userMayUse = (e.mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
        else if (e.sid != "S-1-5-18" && e.sid != "S-1-5-32-544")
            return false;
    }
    return userMayUse;
}

bool LetOthersRead(const std::string& path) {
    return Grant(path, "S-1-1-0", FILE_GENERIC_READ);
}

const char* MissingDirectoryReason() {
    // Static, so the returned pointer stays valid.
    static const std::string reason = platform::ErrorText(ERROR_PATH_NOT_FOUND);
    return reason.c_str();
}

} // namespace probe
