/*
 * Turns input that is not RTF into a Document with one paragraph per '\n'-separated line, each
 * holding at most one run in the default CharFormat. Bytes are copied as they are when
 * utf8::IsValid accepts the whole input; otherwise each byte is decoded through kDefaultCodePage.
 */
#include "rtf/PlainTextReader.h"

#include "rtf/CodePages.h"
#include "text/Utf8.h"

namespace rtf {

Document ReadPlainText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // This is decided once for the whole input, so every line is either copied or decoded the same
    // way.
    const bool isUtf8 = utf8::IsValid(bytes);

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
            if (isUtf8)
                text += static_cast<char>(b);
            else
                utf8::Append(text, DecodeByte(kDefaultCodePage, b));
        }
        Paragraph para;
        if (!text.empty())
            para.m_aRuns.push_back(Run{std::move(text), CharFormat{}});
        doc.m_aParagraphs.push_back(std::move(para));
        // "a\n\nb" gives three paragraphs, the middle one with no runs. A trailing '\n' ends the
        // loop without adding an empty paragraph, and empty input gives none.
        start = end + 1;
    }
    return doc;
}

} // namespace rtf
