#include "rtf/RtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The reader promises UTF-8 text whatever the input; anything else would reach the view garbled.
bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : b >= 0xF5 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (len == 0 || i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const rtf::Document doc = rtf::ReadDocument(bytes);
    // Output stays in proportion to the input: no byte of input yields more than three bytes of text.
    std::size_t textBytes = 0;
    for (const auto& para : doc.m_aParagraphs) {
        if (!IsValidUtf8(para.m_strListText))
            std::abort();
        textBytes += para.m_strListText.size();
        for (const auto& run : para.m_aRuns) {
            if (run.m_strText.empty() || !IsValidUtf8(run.m_strText))
                std::abort();
            textBytes += run.m_strText.size();
        }
    }
    if (textBytes > 3 * size || doc.m_aParagraphs.size() > size)
        std::abort();
    for (const auto& font : doc.m_aFonts)
        if (!IsValidUtf8(font.m_strName))
            std::abort();
    return 0;
}
