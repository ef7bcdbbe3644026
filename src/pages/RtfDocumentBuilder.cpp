#include "pages/RtfDocumentBuilder.h"

#include "platform/CodePageConverter.h"
#include "rtf/RtfReader.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr long kStreamPieceSize = 4096;

// Twips (1/1440 inch) to the document's pixels at 96 dots per inch.
double Pixels(int twips) {
    return twips / 15.0;
}

// Laying out a word longer than a line takes time that grows with the square of its length, so a
// word gets an invisible break opportunity every so many characters. Counts carry over between runs.
class LongWordBreaker final {
public:
    QString Apply(const QString& text) {
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            out += c;
            m_nUnbroken = c.isSpace() ? 0 : m_nUnbroken + 1;
            if (m_nUnbroken >= kMaxUnbroken) {
                out += QChar(0x200B); // zero-width space
                m_nUnbroken = 0;
            }
        }
        return out;
    }

private:
    static constexpr int kMaxUnbroken = 256;
    int m_nUnbroken = 0;
};

QString ToQString(const std::string& utf8, LongWordBreaker& breaker) {
    QString text = QString::fromStdString(utf8);
    // A line break inside a paragraph; a '\n' would start a new block.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return breaker.Apply(text);
}

QFont::StyleHint StyleHintOf(rtf::FontFamily family) {
    switch (family) {
    case rtf::FontFamily::Roman:
        return QFont::Serif;
    case rtf::FontFamily::Swiss:
        return QFont::SansSerif;
    case rtf::FontFamily::Modern:
        return QFont::Monospace;
    case rtf::FontFamily::Script:
        return QFont::Cursive;
    case rtf::FontFamily::Decorative:
        return QFont::Decorative;
    default:
        return QFont::AnyStyle;
    }
}

QTextCharFormat CharFormatOf(const rtf::CharFormat& f, const std::vector<rtf::Font>& fonts) {
    QTextCharFormat format;
    format.setFontWeight(f.m_bBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.m_bItalic);
    format.setFontUnderline(f.m_bUnderline);
    format.setFontStrikeOut(f.m_bStrike);
    format.setFontPointSize(f.m_nHalfPoints / 2.0);
    if (f.m_nFont >= 0 && static_cast<std::size_t>(f.m_nFont) < fonts.size()) {
        const rtf::Font& font = fonts[static_cast<std::size_t>(f.m_nFont)];
        if (!font.m_strName.empty())
            format.setFontFamilies(QStringList{QString::fromStdString(font.m_strName)});
        // Lets the font matcher pick a close relative when the named font is not installed.
        format.setFontStyleHint(StyleHintOf(font.m_family));
    }
    if (f.m_bHasColor)
        format.setForeground(QColor(f.m_color.m_nRed, f.m_color.m_nGreen, f.m_color.m_nBlue));
    return format;
}

QTextBlockFormat BlockFormatOf(const rtf::Paragraph& para) {
    const rtf::ParagraphFormat& p = para.m_format;
    QTextBlockFormat format;
    switch (p.m_alignment) {
    case rtf::Alignment::Centre:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case rtf::Alignment::Right:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case rtf::Alignment::Justify:
        format.setAlignment(Qt::AlignJustify);
        break;
    case rtf::Alignment::Left:
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    }
    const double left = Pixels(std::max(p.m_nLeftIndent, 0));
    // The first line may hang out to the left, but never beyond the page's edge.
    const double first = std::max(Pixels(p.m_nFirstIndent), -left);
    format.setLeftMargin(left);
    format.setRightMargin(Pixels(std::max(p.m_nRightIndent, 0)));
    format.setTextIndent(first);
    format.setTopMargin(Pixels(p.m_nSpaceBefore));
    format.setBottomMargin(Pixels(p.m_nSpaceAfter));
    // A list item's bullet sits in the hanging first line; its tab leads to the text's indent.
    if (!para.m_strListText.empty() && first < 0)
        format.setTabPositions({QTextOption::Tab(-first, QTextOption::LeftTab)});
    return format;
}

} // namespace

void FillTextDocument(QTextDocument& target, const rtf::Document& source) {
    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    bool first = true;
    int paragraphs = 0;
    int runs = 0;
    for (const rtf::Paragraph& para : source.m_aParagraphs) {
        if (++paragraphs > kMaxShownParagraphs || runs >= kMaxShownRuns)
            break;
        const QTextBlockFormat blockFormat = BlockFormatOf(para);
        const QTextCharFormat leadFormat =
            para.m_aRuns.empty() ? QTextCharFormat{} : CharFormatOf(para.m_aRuns.front().m_format, source.m_aFonts);
        if (first)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat, leadFormat);
        first = false;
        LongWordBreaker breaker;
        if (!para.m_strListText.empty()) {
            QTextCharFormat marker = leadFormat;
            marker.setFontWeight(QFont::Normal);
            marker.setFontItalic(false);
            marker.setFontUnderline(false);
            marker.setFontStrikeOut(false);
            const QChar gap = blockFormat.textIndent() < 0 ? QLatin1Char('\t') : QLatin1Char(' ');
            cursor.insertText(ToQString(para.m_strListText, breaker) + gap, marker);
        }
        const auto& paraRuns = para.m_aRuns;
        const std::size_t formatted = std::min(paraRuns.size(), kMaxFormatsPerParagraph);
        for (std::size_t i = 0; i < formatted && runs < kMaxShownRuns; ++i, ++runs) {
            std::string text = paraRuns[i].m_strText;
            if (i + 1 == formatted)
                for (std::size_t rest = formatted; rest < paraRuns.size(); ++rest)
                    text += paraRuns[rest].m_strText;
            cursor.insertText(ToQString(text, breaker), CharFormatOf(paraRuns[i].m_format, source.m_aFonts));
        }
    }
    cursor.endEditBlock();
}

bool StreamInRtf(QTextEdit& view, StreamInFunction callback, void* cookie, std::size_t maxBytes) {
    std::string bytes;
    for (;;) {
        if (bytes.size() > maxBytes)
            return false;
        const std::size_t had = bytes.size();
        bytes.resize(had + kStreamPieceSize);
        long delivered = 0;
        const int status = callback(cookie, bytes.data() + had, kStreamPieceSize, &delivered);
        delivered = std::clamp(delivered, 0L, kStreamPieceSize);
        bytes.resize(had + static_cast<std::size_t>(delivered));
        if (status != 0 || delivered == 0)
            break;
    }
    // Characters of the code pages the reader has no table for (Japanese, Chinese, Korean, ...) come from the system.
    platform::CodePageConverter converter;
    const auto decode = [&converter](int codePage, std::string_view character) {
        return converter.Decode(codePage, character);
    };
    FillTextDocument(*view.document(), rtf::ReadDocument(bytes, decode));
    view.moveCursor(QTextCursor::Start); // show the document from its top
    return true;
}
