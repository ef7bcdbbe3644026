#include "rtf/PlainTextReader.h"

#include "rtf/CodePages.h"
#include "rtf/Utf8.h"

namespace rtf {
namespace {

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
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
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

Document ReadPlainText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const bool utf8 = IsValidUtf8(bytes);

    Document doc;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string text;
        for (std::size_t i = start; i < end; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x20 && b != '\t')
                continue; // CR of a CR LF, NUL and other control bytes
            if (utf8)
                text += static_cast<char>(b);
            else
                AppendUtf8(text, DecodeByte(kDefaultCodePage, b));
        }
        Paragraph para;
        if (!text.empty())
            para.m_aRuns.push_back(Run{std::move(text), CharFormat{}});
        doc.m_aParagraphs.push_back(std::move(para));
        start = end + 1;
    }
    return doc;
}

} // namespace rtf
