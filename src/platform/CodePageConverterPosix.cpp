#include "platform/CodePageConverter.h"

#include <array>
#include <cstddef>
#include <iconv.h>
#include <string>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// glibc's names for the code pages; the rest are known as "CP" and the number. Its converters (the gconv
// modules) ship with the C library itself, so a system that runs us has them.
std::string IconvName(int codePage) {
    switch (codePage) {
    case 874:
        return "WINDOWS-874";
    case 1361:
        return "JOHAB";
    default:
        return "CP" + std::to_string(codePage);
    }
}

} // namespace

CodePageConverter::~CodePageConverter() {
    for (const auto& [codePage, converter] : m_converters) {
        if (converter != nullptr)
            ::iconv_close(static_cast<iconv_t>(converter));
    }
}

char32_t CodePageConverter::Decode(int codePage, std::string_view bytes) {
    if (bytes.empty() || bytes.size() > 4 || codePage <= 0)
        return kReplacement;
    auto it = m_converters.find(codePage);
    if (it == m_converters.end()) {
        const iconv_t converter = ::iconv_open("UTF-32LE", IconvName(codePage).c_str());
        it = m_converters.emplace(codePage, converter == kNoConverter ? nullptr : static_cast<void*>(converter)).first;
    }
    if (it->second == nullptr)
        return kReplacement;
    const auto converter = static_cast<iconv_t>(it->second);

    std::array<char, 4> input{};
    bytes.copy(input.data(), bytes.size());
    std::array<unsigned char, 16> output{};
    char* in = input.data();
    std::size_t inLeft = bytes.size();
    char* out = reinterpret_cast<char*>(output.data());
    std::size_t outLeft = output.size();
    const std::size_t converted = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    // A converter that composes (CP1255, CP1258) may hold a letter back for a mark that may follow; flush it.
    const std::size_t flushed = ::iconv(converter, nullptr, nullptr, &out, &outLeft);
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr); // back to the initial state for the next character
    const std::size_t produced = output.size() - outLeft;
    // Exactly one character from all of the bytes, or it is not a character of this code page.
    if (converted == static_cast<std::size_t>(-1) || flushed == static_cast<std::size_t>(-1) || inLeft != 0 ||
        produced != 4)
        return kReplacement;
    const char32_t cp = static_cast<char32_t>(output[0]) | static_cast<char32_t>(output[1]) << 8 |
                        static_cast<char32_t>(output[2]) << 16 | static_cast<char32_t>(output[3]) << 24;
    // Scalar values only: never a surrogate or a value past Unicode's range.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

} // namespace platform
