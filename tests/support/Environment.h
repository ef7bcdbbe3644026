#pragma once

// The process environment, in UTF-8 on every system; processes we start inherit it.

#include <optional>
#include <string>

namespace probe {

std::optional<std::string> GetEnvironment(const char* name);
void SetEnvironment(const char* name, const std::string& value);
void UnsetEnvironment(const char* name);

} // namespace probe
