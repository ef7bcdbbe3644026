#include "platform/CodePageConverter.h"

#include <windows.h>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

// The system keeps its code page tables itself; there is nothing to open or close.
CodePageConverter::~CodePageConverter() = default;

char32_t CodePageConverter::Decode(int codePage, std::string_view bytes) {
    if (bytes.empty() || bytes.size() > 4 || codePage <= 0)
        return kReplacement;
    wchar_t out[4] = {};
    // Undefined bytes fail the call rather than come back as the code page's default character.
    const int n = ::MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), out, 4);
    const auto unit = [&out](int i) { return static_cast<char32_t>(static_cast<unsigned short>(out[i])); };
    if (n == 1 && (unit(0) < 0xD800 || unit(0) > 0xDFFF))
        return unit(0);
    if (n == 2 && unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(1) >= 0xDC00 && unit(1) <= 0xDFFF)
        return 0x10000 + ((unit(0) - 0xD800) << 10) + (unit(1) - 0xDC00);
    return kReplacement;
}

} // namespace platform
