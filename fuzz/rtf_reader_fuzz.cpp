#include "platform/CodePageConverter.h"
#include "rtf/RtfReader.h"
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The system's converter, as the help page uses; opened once, as its converters carry no state between characters.
    static platform::CodePageConverter converter;
    const rtf::Document doc = rtf::ReadDocument(
        bytes, [](int codePage, std::string_view character) { return converter.Decode(codePage, character); });
    // Output stays in proportion to the input: no byte of input yields more than three bytes of text.
    std::size_t textBytes = 0;
    for (const auto& para : doc.m_aParagraphs) {
        if (!utf8::IsValid(para.m_strListText))
            std::abort();
        textBytes += para.m_strListText.size();
        for (const auto& run : para.m_aRuns) {
            if (run.m_strText.empty() || !utf8::IsValid(run.m_strText))
                std::abort();
            textBytes += run.m_strText.size();
        }
    }
    if (textBytes > 3 * size || doc.m_aParagraphs.size() > size)
        std::abort();
    for (const auto& font : doc.m_aFonts)
        if (!utf8::IsValid(font.m_strName))
            std::abort();
    return 0;
}
