#pragma once

#include "rtf/RtfDocument.h"

#include <functional>
#include <string_view>

namespace rtf {

// True when the bytes open like an RTF document ("{\rtf", after an optional UTF-8 mark and blanks).
bool LooksLikeRtf(std::string_view bytes);

// One character of a code page we carry no table for (one byte, or a lead and a trail byte) as a code point,
// U+FFFD when it is none. The platform supplies it, so the reader itself makes no system calls.
using CharacterDecoder = std::function<char32_t(int codePage, std::string_view bytes)>;

// Reads any bytes without failing: RTF is rendered; anything else is shown as its text.
// Time and memory grow linearly with the input, whatever it holds. Without a decoder, characters of the code
// pages that need one read as U+FFFD.
Document ReadDocument(std::string_view bytes, const CharacterDecoder& decode = {});

} // namespace rtf
