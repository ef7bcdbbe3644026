#include "session/SessionOptions.h"

#include "platform/ProfileFile.h"

#include <algorithm>

namespace options {

// The INI file reads its numbers the same way, so a box and the file never disagree on a value.
int NumberBoxValue(const std::string& text) {
    return platform::ParseLeadingInt(text);
}

int CoupledStartPlayers(int maxPlayers, int startPlayers) {
    return std::min(startPlayers, maxPlayers);
}

std::optional<std::string> SpawnInvincibilityCorrection(const std::string& typed) {
    if (NumberBoxValue(typed) > kSpawnInvincibilityMax)
        return std::to_string(kSpawnInvincibilityMax);
    return std::nullopt;
}

} // namespace options
