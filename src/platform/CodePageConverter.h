#pragma once

#include <map>
#include <string_view>

namespace platform {

// Turns one character of a Windows code page into Unicode with the system's own converter (iconv here,
// MultiByteToWideChar on Windows), for the code pages the program carries no table of its own for.
// Converters are opened on first use and kept for the object's life.
class CodePageConverter final {
public:
    CodePageConverter() = default;
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    // `bytes` is one whole character: one byte, or a lead and a trail byte in a double-byte code page.
    // U+FFFD when the code page does not define it as one character, or the system cannot convert the code page.
    char32_t Decode(int codePage, std::string_view bytes);

private:
    std::map<int, void*> m_converters; // iconv's, by code page; null when it has none (unused on Windows)
};

} // namespace platform
