#pragma once

#include "rtf/RtfDocument.h"

#include <string_view>

namespace rtf {

// A file that is not RTF, one paragraph per line: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
Document ReadPlainText(std::string_view bytes);

} // namespace rtf
