#pragma once

#include <string>
#include <vector>

// What the help view shows of an RTF file: paragraphs of formatted UTF-8 runs.
namespace rtf {

enum class Alignment { Left, Centre, Right, Justify };

// The generic family a font table entry names, so the view can pick a close font when the named one is missing.
enum class FontFamily { Any, Roman, Swiss, Modern, Script, Decorative, Technical };

struct Font {
    std::string m_strName;
    FontFamily m_family = FontFamily::Any;

    bool operator==(const Font&) const = default;
};

struct Color {
    int m_nRed = 0;
    int m_nGreen = 0;
    int m_nBlue = 0;

    bool operator==(const Color&) const = default;
};

struct CharFormat {
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrike = false;
    int m_nHalfPoints = 24;   // font size in half points, 12 pt unless the document says otherwise
    int m_nFont = -1;         // index into Document::m_aFonts; -1 leaves the view's own font
    bool m_bHasColor = false; // false: the view's text colour
    Color m_color;

    bool operator==(const CharFormat&) const = default;
};

struct Run {
    std::string m_strText; // '\n' is a line break inside the paragraph, '\t' a tab
    CharFormat m_format;
};

// Indents and spacing in twips (1/1440 inch).
struct ParagraphFormat {
    Alignment m_alignment = Alignment::Left;
    int m_nLeftIndent = 0;
    int m_nRightIndent = 0;
    int m_nFirstIndent = 0; // relative to the left indent; negative for a hanging first line
    int m_nSpaceBefore = 0;
    int m_nSpaceAfter = 0;

    bool operator==(const ParagraphFormat&) const = default;
};

struct Paragraph {
    ParagraphFormat m_format;
    std::string m_strListText; // the bullet or number in front of a list item, empty for plain paragraphs
    std::vector<Run> m_aRuns;

    std::string Text() const;
};

struct Document {
    std::vector<Font> m_aFonts;
    std::vector<Paragraph> m_aParagraphs;

    // The paragraphs' texts joined by '\n', list texts left out.
    std::string PlainText() const;
};

} // namespace rtf
