#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one place that knows UTF-8: checking it, cutting it at a character boundary, writing it. Header only,
// so every layer, the tests and the fuzz targets share it without a library.
namespace utf8 {

inline bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts, by its bit pattern alone; 1 for anything else.
inline std::size_t SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// `text` cut to at most `maxLength` bytes, moved back to the start of a character the cut would split. Bytes
// that are not UTF-8 are kept as they are.
inline std::string_view Cut(std::string_view text, std::size_t maxLength) {
    if (text.size() <= maxLength)
        return text;
    std::size_t cut = maxLength;
    if (cut > 0) {
        // Find the lead byte of the last kept character; drop that character if it does not fit whole.
        std::size_t lead = cut - 1;
        for (int back = 0; back < 3 && lead > 0 && IsContinuation(static_cast<unsigned char>(text[lead])); ++back)
            --lead;
        if (lead + SequenceLength(static_cast<unsigned char>(text[lead])) > cut)
            cut = lead;
    }
    return text.substr(0, cut);
}

// Strict UTF-8: no stray or missing continuation bytes, no overlong forms, no encoded surrogates, nothing past
// U+10FFFF.
inline bool IsValid(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (!IsContinuation(c))
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Appends one code point. Callers pass scalar values only (no surrogates).
inline void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace utf8
