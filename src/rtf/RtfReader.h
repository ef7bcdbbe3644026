#pragma once

#include "rtf/RtfDocument.h"

#include <string_view>

namespace rtf {

// True when the bytes open like an RTF document ("{\rtf", after an optional UTF-8 mark and blanks).
bool LooksLikeRtf(std::string_view bytes);

// Reads any bytes without failing: RTF is rendered; anything else is shown as its text.
// Time and memory grow linearly with the input, whatever it holds.
Document ReadDocument(std::string_view bytes);

} // namespace rtf
