/*
 * A paragraph's runs are concatenated without separators, and paragraphs are joined with '\n'
 * between them, none after the last.
 */
#include "rtf/RtfDocument.h"

namespace rtf {

std::string Paragraph::Text() const {
    std::string text;
    for (const Run& run : m_aRuns)
        text += run.m_strText;
    return text;
}

std::string Document::PlainText() const {
    std::string text;
    for (std::size_t i = 0; i < m_aParagraphs.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += m_aParagraphs[i].Text();
    }
    return text;
}

} // namespace rtf
