/*
 * Reads and changes the environment through the C library, so processes started later inherit each
 * change.
 */
#include "support/Environment.h"

#include <cstdlib>

namespace probe {

std::optional<std::string> GetEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Overwrite flag 1 replaces an existing value.
void SetEnvironment(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

void UnsetEnvironment(const char* name) {
    ::unsetenv(name);
}

} // namespace probe
