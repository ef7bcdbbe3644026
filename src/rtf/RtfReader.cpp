#include "rtf/RtfReader.h"

#include "rtf/CodePages.h"
#include "rtf/PlainTextReader.h"
#include "text/Utf8.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rtf {
namespace {

// Deeper groups are flattened into the deepest kept one, so hostile nesting costs no memory.
constexpr std::size_t kMaxDepth = 512;
// Longer control words are still scanned past but never looked up, so they act as unknown words.
constexpr std::size_t kMaxWordLength = 32;
constexpr int kMaxTwips = 31680; // 22 inches, larger than any page
// Upper bound for \fs parameters; larger sizes are cut to it.
constexpr int kMaxHalfPoints = 3276;

// Says what the current group's text feeds: the body, nothing, font names, colour-table entries,
// or the list marker of the pending paragraph.
enum class Destination { Body, Skip, FontTable, ColorTable, ListText };

// Actions a control word can trigger; Words() pairs each known word with one of them.
enum class Op {
    // destinations
    SkipGroup,
    FontTable,
    ColorTable,
    ListText,
    // text
    Char,
    Par,
    Line,
    Cell,
    Row,
    Sect,
    // character formatting
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    FontSize,
    Font,
    Color,
    // paragraph formatting
    Pard,
    Align,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    // document and font table
    CodePage,
    AnsiCodePage,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    FontFamilyWord,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
};

// Groups whose content is not document text.
// clang-format off
constexpr std::string_view kSkippedGroups[] = {
    "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
    "footerf", "footnote", "fldinst", "objdata", "objclass", "objname", "private", "xe", "tc", "txe", "rxe",
    "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata",
    "colorschememapping", "latentstyles", "datastore", "filetbl", "pn", "pntxta", "pntxtb", "nonshppict", "shp",
    "nonesttables", "annotation", "atnid", "atnauthor", "bkmkstart", "bkmkend", "template", "ftnsep", "ftnsepc",
    "ftncn", "aftnsep", "aftnsepc", "aftncn", "background", "pgdsctbl", "panose", "falt", "fontemb", "fontfile",
    "userprops", "docvar", "formfield"
};
// clang-format on

struct Word {
    // op is the action. value is a fixed argument stored in the table (a code point, alignment,
    // code page or font family), separate from any numeric parameter written after the word.
    Op op;
    int value = 0;
};

// Built once on the first call as a function-local static and shared afterwards; the keys view
// string literals, so they stay valid for the life of the program.
const std::unordered_map<std::string_view, Word>& Words() {
    static const std::unordered_map<std::string_view, Word> words = [] {
        std::unordered_map<std::string_view, Word> w = {
            {"fonttbl", {Op::FontTable}},
            {"colortbl", {Op::ColorTable}},
            {"pntext", {Op::ListText}},
            {"listtext", {Op::ListText}},
            {"par", {Op::Par}},
            {"line", {Op::Line}},
            {"tab", {Op::Char, '\t'}},
            {"cell", {Op::Cell}},
            {"nestcell", {Op::Cell}},
            {"row", {Op::Row}},
            {"nestrow", {Op::Row}},
            {"sect", {Op::Sect}},
            {"emdash", {Op::Char, 0x2014}},
            {"endash", {Op::Char, 0x2013}},
            {"emspace", {Op::Char, 0x2003}},
            {"enspace", {Op::Char, 0x2002}},
            {"qmspace", {Op::Char, 0x2005}},
            {"bullet", {Op::Char, 0x2022}},
            {"lquote", {Op::Char, 0x2018}},
            {"rquote", {Op::Char, 0x2019}},
            {"ldblquote", {Op::Char, 0x201C}},
            {"rdblquote", {Op::Char, 0x201D}},
            {"zwj", {Op::Char, 0x200D}},
            {"zwnj", {Op::Char, 0x200C}},
            {"zwbo", {Op::Char, 0x200B}},
            {"ltrmark", {Op::Char, 0x200E}},
            {"rtlmark", {Op::Char, 0x200F}},
            {"plain", {Op::Plain}},
            {"b", {Op::Bold}},
            {"i", {Op::Italic}},
            {"ul", {Op::Underline}},
            {"ulnone", {Op::UnderlineNone}},
            {"strike", {Op::Strike}},
            {"striked", {Op::Strike}},
            {"v", {Op::Hidden}},
            {"fs", {Op::FontSize}},
            {"f", {Op::Font}},
            {"cf", {Op::Color}},
            {"pard", {Op::Pard}},
            {"ql", {Op::Align, static_cast<int>(Alignment::Left)}},
            {"qc", {Op::Align, static_cast<int>(Alignment::Centre)}},
            {"qr", {Op::Align, static_cast<int>(Alignment::Right)}},
            {"qj", {Op::Align, static_cast<int>(Alignment::Justify)}},
            {"qd", {Op::Align, static_cast<int>(Alignment::Justify)}},
            {"li", {Op::LeftIndent}},
            {"ri", {Op::RightIndent}},
            {"fi", {Op::FirstIndent}},
            {"sb", {Op::SpaceBefore}},
            {"sa", {Op::SpaceAfter}},
            {"ansi", {Op::CodePage, 1252}},
            {"mac", {Op::CodePage, 10000}},
            {"pc", {Op::CodePage, 437}},
            {"pca", {Op::CodePage, 850}},
            {"ansicpg", {Op::AnsiCodePage}},
            {"deff", {Op::DefaultFont}},
            {"uc", {Op::UnicodeSkip}},
            {"u", {Op::Unicode}},
            {"fnil", {Op::FontFamilyWord, static_cast<int>(FontFamily::Any)}},
            {"fbidi", {Op::FontFamilyWord, static_cast<int>(FontFamily::Any)}},
            {"froman", {Op::FontFamilyWord, static_cast<int>(FontFamily::Roman)}},
            {"fswiss", {Op::FontFamilyWord, static_cast<int>(FontFamily::Swiss)}},
            {"fmodern", {Op::FontFamilyWord, static_cast<int>(FontFamily::Modern)}},
            {"fscript", {Op::FontFamilyWord, static_cast<int>(FontFamily::Script)}},
            {"fdecor", {Op::FontFamilyWord, static_cast<int>(FontFamily::Decorative)}},
            {"ftech", {Op::FontFamilyWord, static_cast<int>(FontFamily::Technical)}},
            {"fcharset", {Op::FontCharset}},
            {"cpg", {Op::FontCodePage}},
            {"red", {Op::Red}},
            {"green", {Op::Green}},
            {"blue", {Op::Blue}},
        };
        // Underline styles all read as plain underline.
        for (std::string_view style :
             {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd", "ulthdash",
              "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            w.emplace(style, Word{Op::Underline});
        // Every name in kSkippedGroups becomes a SkipGroup word; emplace never replaces a key that
        // is already present.
        for (std::string_view skip : kSkippedGroups)
            w.emplace(skip, Word{Op::SkipGroup});
        return w;
    }();
    return words;
}

// Character properties as written in the RTF; ResolveFormat resolves the font and colour numbers
// against the tables later.
struct CharState {
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrike = false;
    // OnCodePoint drops hidden text from both the body and the list text.
    bool m_bHidden = false;
    int m_nHalfPoints = 24;
    int m_nFontNumber = -1; // -1: the document's default font
    // Index into the colour table. An index with no entry, or with an entry that has no
    // components, leaves the view's colour.
    int m_nColorIndex = 0;
};

// One entry per open group. OpenGroup copies the parent's entry so that nested groups inherit it,
// and CloseGroup pops the entry to restore the parent.
struct GroupState {
    Destination m_dest = Destination::Body;
    CharState m_char;
    ParagraphFormat m_para;
    int m_nUnicodeSkip = 1;
};

// Parser-side facts about one font number, kept beside the Font it fills in m_doc.m_aFonts.
struct FontDef {
    int m_nIndex = 0;    // into Document::m_aFonts
    int m_nCodePage = 0; // 0: the document's code page
    SymbolFont m_symbol = SymbolFont::None;
    // Set at the ';' that ends the name; name characters after it are ignored.
    bool m_bNameDone = false;
    // Set by \fcharset2; it is used only when the name itself maps to no symbol font.
    bool m_bSymbolCharset = false;
};

// ASCII-only checks that do not depend on the C locale.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that is not hex, which ends a \' escape early.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsHighSurrogate(long cp) {
    return cp >= 0xD800 && cp <= 0xDBFF;
}
bool IsLowSurrogate(long cp) {
    return cp >= 0xDC00 && cp <= 0xDFFF;
}

// Returns the offset of the first byte after the optional three-byte prefix and any spaces, tabs
// and line breaks. LooksLikeRtf and ReadDocument both use it, so the parser starts exactly at the
// '{'.
std::size_t RtfStart(std::string_view bytes) {
    std::size_t pos = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\r' || bytes[pos] == '\n'))
        ++pos;
    return pos;
}

// All parse state lives in members, and Parse moves m_doc out, so each Parser yields one document.
class Parser final {
public:
    Parser(std::string_view input, std::size_t start, const CharacterDecoder& decode)
        : m_input(input), m_pos(start), m_decode(decode) {}

    Document Parse() {
        // m_bDone is set when the outermost group closes, so bytes after that group are never
        // read.
        while (m_pos < m_input.size() && !m_bDone) {
            const char c = m_input[m_pos++];
            switch (c) {
            case '{':
                m_nSkip = 0;
                FlushLeadByte();
                OpenGroup();
                break;
            case '}':
                m_nSkip = 0;
                FlushLeadByte();
                CloseGroup();
                break;
            case '\\':
                ParseControl();
                break;
            // Raw line breaks and NUL bytes in RTF source are not text; only control words or a
            // backslash before a line break end paragraphs.
            case '\r':
            case '\n':
            case '\0':
                break;
            default:
                if (!ConsumeSkip())
                    OnByte(static_cast<unsigned char>(c));
                break;
            }
        }
        // Input that ends before the outermost '}' still yields the paragraph in progress.
        if (!m_bDone)
            FinishDocument();
        return std::move(m_doc);
    }

private:
    GroupState& Top() { return m_aStack.back(); }

    // Counts one fallback character after \u; true when the character is to be dropped.
    bool ConsumeSkip() {
        if (m_nSkip <= 0)
            return false;
        --m_nSkip;
        return true;
    }

    // Any group boundary can change the format, so the cached run format is marked stale.
    void OpenGroup() {
        m_bFormatDirty = true;
        if (m_aStack.empty()) {
            m_aStack.emplace_back();
        } else if (m_aStack.size() < kMaxDepth) {
            m_aStack.push_back(Top());
        } else {
            // Past kMaxDepth no entry is pushed. The deepest kept entry takes the changes from all
            // deeper groups, and its state from when the overflow began is restored once every
            // overflowed group has closed.
            if (m_nOverflow == 0)
                m_overflowSaved = Top();
            ++m_nOverflow;
        }
    }

    void CloseGroup() {
        m_bFormatDirty = true;
        if (m_nOverflow > 0) {
            if (--m_nOverflow == 0)
                Top() = m_overflowSaved;
            return;
        }
        // The last stack entry belongs to the outermost group, so it is never popped.
        if (m_aStack.size() <= 1) {
            // The document's outermost group has ended; what follows is not part of it.
            FinishDocument();
            m_bDone = true;
            return;
        }
        m_aStack.pop_back();
    }

    void ParseControl() {
        // A backslash that is the last byte of the input is ignored.
        if (m_pos >= m_input.size())
            return;
        const char c = m_input[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            // \'hh makes a byte only from exactly two hex digits; with fewer, the digits read are
            // discarded and any pending lead byte is flushed.
            if (c == '\'') {
                int value = 0;
                int digits = 0;
                while (digits < 2 && m_pos < m_input.size() && HexValue(m_input[m_pos]) >= 0) {
                    value = value * 16 + HexValue(m_input[m_pos++]);
                    ++digits;
                }
                // A complete escape does not flush, so a double-byte character written as two
                // escapes, such as \'81\'40, still joins its lead and trail bytes.
                if (digits != 2)
                    FlushLeadByte();
                else if (!ConsumeSkip())
                    OnByte(static_cast<unsigned char>(value));
                return;
            }
            FlushLeadByte();
            if (!ConsumeSkip())
                OnControlSymbol(c);
            return;
        }

        FlushLeadByte(); // a control word is never the second half of a character

        // The word is the run of ASCII letters after the backslash.
        const std::size_t start = m_pos;
        while (m_pos < m_input.size() && IsLetter(m_input[m_pos]))
            ++m_pos;
        const std::string_view word = m_input.substr(start, m_pos - start);

        bool hasParam = false;
        bool negative = false;
        long long value = 0;
        // A '-' counts as a sign only when a digit follows it; otherwise it is left for the main
        // loop as text.
        if (m_pos + 1 < m_input.size() && m_input[m_pos] == '-' && IsDigit(m_input[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_input.size() && IsDigit(m_input[m_pos])) {
            hasParam = true;
            if (value <= INT_MAX) // saturate: further digits cannot bring it back into range
                value = value * 10 + (m_input[m_pos] - '0');
            ++m_pos;
        }
        // A single space after the word or its parameter is a delimiter and is consumed; a second
        // space is text.
        if (m_pos < m_input.size() && m_input[m_pos] == ' ')
            ++m_pos;
        // Clamped to plus or minus INT_MAX so that negation cannot overflow int. For example,
        // \li99999999999 saturates to INT_MAX here, and OnParagraphWord then clamps it to
        // kMaxTwips.
        const int param = static_cast<int>(std::clamp<long long>(negative ? -value : value, -INT_MAX, INT_MAX));

        // \bin is tested before the skip check and the word-length limit because its bytes must be
        // passed over even when the word is itself a fallback character; otherwise they would be
        // parsed as RTF.
        if (word == "bin") {
            // Binary data: skipped unread, and never past the end of the input.
            const std::size_t length = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
            // Example: \bin5 with only three bytes left advances by three and reaches the end of
            // the input.
            m_pos += std::min(length, m_input.size() - m_pos);
            // The binary data as a whole counts as one fallback character.
            ConsumeSkip();
            return;
        }
        if (ConsumeSkip() || word.size() > kMaxWordLength)
            return;
        const auto it = Words().find(word);
        if (it != Words().end())
            OnControlWord(it->second, hasParam, param);
    }

    void OnControlSymbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            OnCodePoint(static_cast<unsigned char>(c));
            break;
        case '~':
            OnCodePoint(0x00A0);
            break;
        case '-':
            OnCodePoint(0x00AD);
            break;
        case '_':
            OnCodePoint(0x2011);
            break;
        case '*':
            // \* marks the whole current group as skipped, so any word after it, known or not, is
            // ignored along with the group's text.
            Top().m_dest = Destination::Skip;
            break;
        case '\t':
            OnCodePoint('\t');
            break;
        // In the body, a backslash before a raw line break acts as \par.
        case '\r':
        case '\n':
            if (Top().m_dest == Destination::Body)
                EndParagraph();
            break;
        default:
            break;
        }
    }

    void OnControlWord(const Word& w, bool hasParam, int param) {
        // Words inside a skipped group, including nested groups that inherit Skip, have no effect.
        if (m_aStack.empty() || Top().m_dest == Destination::Skip)
            return;
        // Order matters here. Document-wide words act in every destination first, then the font
        // and colour tables consume the rest of their words, so formatting words inside the tables
        // never touch the group's CharState.
        if (OnDocumentWord(w, param))
            return;
        switch (Top().m_dest) {
        case Destination::FontTable:
            OnFontTableWord(w, param);
            return;
        case Destination::ColorTable:
            OnColorTableWord(w, param);
            return;
        default:
            break;
        }
        // Any word that reaches this point may change the format; marking it stale costs one
        // ResolveFormat at the next character.
        m_bFormatDirty = true;
        if (OnTextWord(w) || OnCharacterWord(w, hasParam, param))
            return;
        OnParagraphWord(w, param);
    }

    // Words that act wherever they stand: destinations, code pages, \uc and \u, the default font.
    bool OnDocumentWord(const Word& w, int param) {
        GroupState& s = Top();
        switch (w.op) {
        case Op::SkipGroup:
            s.m_dest = Destination::Skip;
            return true;
        case Op::FontTable:
            s.m_dest = Destination::FontTable;
            // No font entry is current until the first \fN inside the table.
            m_nFontEntry = -1;
            return true;
        case Op::ColorTable:
            s.m_dest = Destination::ColorTable;
            m_pendingColor = {};
            return true;
        case Op::ListText:
            s.m_dest = Destination::ListText;
            return true;
        case Op::Unicode:
            OnUnicode(param);
            m_nSkip = s.m_nUnicodeSkip;
            return true;
        case Op::UnicodeSkip:
            s.m_nUnicodeSkip = std::max(param, 0);
            return true;
        case Op::CodePage:
            m_nCodePage = w.value;
            return true;
        case Op::AnsiCodePage:
            // An unknown \ansicpg falls back to the default code page rather than keeping the
            // previous one.
            m_nCodePage = IsKnownCodePage(param) ? param : kDefaultCodePage;
            return true;
        case Op::DefaultFont:
            m_nDefaultFont = param;
            m_bFormatDirty = true;
            return true;
        default:
            return false;
        }
    }

    void OnColorTableWord(const Word& w, int param) {
        // Components accumulate until ';' closes the entry in OnCodePoint, and out-of-range values
        // are clamped, so \red300 gives 255.
        const int component = std::clamp(param, 0, 255);
        if (w.op == Op::Red)
            m_pendingColor.m_nRed = component;
        else if (w.op == Op::Green)
            m_pendingColor.m_nGreen = component;
        else if (w.op == Op::Blue)
            m_pendingColor.m_nBlue = component;
        else
            return;
        // Marks the entry as explicit. An entry closed without any component is stored empty, and
        // text in that colour keeps the view's colour.
        m_bPendingColorSet = true;
    }

    // Characters and breaks; false when the word is not one of them.
    bool OnTextWord(const Word& w) {
        const GroupState& s = Top();
        switch (w.op) {
        case Op::Char:
            // Character words go through OnCodePoint, so \tab or \bullet inside list text lands in
            // the list marker.
            OnCodePoint(static_cast<char32_t>(w.value));
            return true;
        case Op::Par:
            if (s.m_dest == Destination::Body)
                EndParagraph();
            return true;
        case Op::Line:
            // The line break stays inside the paragraph as '\n' in the run text.
            if (s.m_dest == Destination::Body)
                AppendToRun('\n');
            return true;
        case Op::Cell:
            // Cells become tab-separated text within one paragraph, in any destination.
            OnCodePoint('\t');
            return true;
        case Op::Row:
            if (s.m_dest == Destination::Body) {
                // Example: "A\cell B\cell\row" gives the single paragraph "A\tB", with the tab
                // after the last cell removed.
                DropTrailingCellTab();
                EndParagraph();
            }
            return true;
        case Op::Sect:
            // Unlike \par, \sect adds no empty paragraph when nothing is pending.
            if (s.m_dest == Destination::Body && !m_para.m_aRuns.empty())
                EndParagraph();
            return true;
        default:
            return false;
        }
    }

    // Character formatting; false when the word is not of it.
    bool OnCharacterWord(const Word& w, bool hasParam, int param) {
        CharState& ch = Top().m_char;
        // A toggle turns on with no parameter or any non-zero one; \b0 turns bold off.
        const bool on = !hasParam || param != 0;
        switch (w.op) {
        case Op::Plain:
            // \plain also resets the font to the default and the colour index to 0.
            ch = CharState{};
            return true;
        case Op::Bold:
            ch.m_bBold = on;
            return true;
        case Op::Italic:
            ch.m_bItalic = on;
            return true;
        case Op::Underline:
            ch.m_bUnderline = on;
            return true;
        case Op::UnderlineNone:
            ch.m_bUnderline = false;
            return true;
        case Op::Strike:
            ch.m_bStrike = on;
            return true;
        case Op::Hidden:
            ch.m_bHidden = on;
            return true;
        case Op::FontSize:
            // \fs with no parameter or a non-positive one goes back to 24 half points; \fs5000 is
            // cut to kMaxHalfPoints.
            ch.m_nHalfPoints = hasParam && param > 0 ? std::min(param, kMaxHalfPoints) : CharState{}.m_nHalfPoints;
            return true;
        case Op::Font:
            // Font and colour numbers are kept as written and resolved in ResolveFormat when text
            // is appended.
            ch.m_nFontNumber = param;
            return true;
        case Op::Color:
            ch.m_nColorIndex = param;
            return true;
        default:
            return false;
        }
    }

    void OnParagraphWord(const Word& w, int param) {
        ParagraphFormat& para = Top().m_para;
        switch (w.op) {
        case Op::Pard:
            // \pard resets every paragraph property of the current group to its default.
            para = ParagraphFormat{};
            break;
        case Op::Align:
            para.m_alignment = static_cast<Alignment>(w.value);
            break;
        case Op::LeftIndent:
            // Indents keep their sign, so a negative first indent hangs; spacing is clamped to be
            // non-negative.
            para.m_nLeftIndent = std::clamp(param, -kMaxTwips, kMaxTwips);
            break;
        case Op::RightIndent:
            para.m_nRightIndent = std::clamp(param, -kMaxTwips, kMaxTwips);
            break;
        case Op::FirstIndent:
            para.m_nFirstIndent = std::clamp(param, -kMaxTwips, kMaxTwips);
            break;
        case Op::SpaceBefore:
            para.m_nSpaceBefore = std::clamp(param, 0, kMaxTwips);
            break;
        case Op::SpaceAfter:
            para.m_nSpaceAfter = std::clamp(param, 0, kMaxTwips);
            break;
        default:
            break;
        }
    }

    void OnFontTableWord(const Word& w, int param) {
        switch (w.op) {
        case Op::Font: {
            // \fN starts or restarts an entry. A new number appends a blank Font, so m_nIndex
            // follows the table order.
            auto [it, added] = m_fonts.try_emplace(param);
            if (added) {
                it->second.m_nIndex = static_cast<int>(m_doc.m_aFonts.size());
                m_doc.m_aFonts.emplace_back();
            } else {
                // A number given twice: the later entry wins.
                m_doc.m_aFonts[static_cast<std::size_t>(it->second.m_nIndex)] = Font{};
                // The FontDef is rebuilt keeping only its index, so the name, code page and symbol
                // state start over.
                it->second = FontDef{it->second.m_nIndex};
            }
            m_nFontEntry = param;
            break;
        }
        case Op::FontFamilyWord:
            if (FontDef* def = CurrentEntry())
                m_doc.m_aFonts[static_cast<std::size_t>(def->m_nIndex)].m_family = static_cast<FontFamily>(w.value);
            break;
        case Op::FontCharset:
            if (FontDef* def = CurrentEntry()) {
                // Records whether the charset is 2. A code page is taken only when
                // CodePageOfCharset returns a non-zero one, so an unmapped charset leaves any
                // earlier value.
                def->m_bSymbolCharset = param == 2;
                if (const int cp = CodePageOfCharset(param); cp != 0)
                    def->m_nCodePage = cp;
            }
            break;
        case Op::FontCodePage:
            // \cpg overrides the charset's code page, but only with a known code page.
            if (FontDef* def = CurrentEntry(); def != nullptr && IsKnownCodePage(param))
                def->m_nCodePage = param;
            break;
        default:
            break;
        }
    }

    FontDef* CurrentEntry() {
        // Returns nullptr before the first \fN of a table and after a new \fonttbl resets
        // m_nFontEntry.
        const auto it = m_fonts.find(m_nFontEntry);
        return m_nFontEntry < 0 || it == m_fonts.end() ? nullptr : &it->second;
    }

    const FontDef* CurrentFont() {
        // Uses the group's \f number, or else the \deff number; the result is nullptr when neither
        // names a table entry, for example when no font table was read.
        const int number = Top().m_char.m_nFontNumber >= 0 ? Top().m_char.m_nFontNumber : m_nDefaultFont;
        const auto it = m_fonts.find(number);
        return it == m_fonts.end() ? nullptr : &it->second;
    }

    // A byte of text, in the code page of the current font or else of the document.
    void OnByte(unsigned char b) {
        // A pending lead byte pairs with this byte when it is a valid trail byte in the lead's
        // code page. Otherwise U+FFFD stands for the lead, and this byte is decoded on its own
        // below.
        if (m_nLeadByte >= 0) {
            const int codePage = m_nLeadCodePage;
            const char pair[] = {static_cast<char>(m_nLeadByte), static_cast<char>(b)};
            m_nLeadByte = -1;
            if (IsTrailByte(codePage, b)) {
                OnCodePoint(DecodeWithPlatform(codePage, std::string_view(pair, 2)));
                return;
            }
            OnCodePoint(0xFFFD); // a lead byte without its trail; this byte stands on its own
        }
        // Control bytes other than tab are not text.
        if (b < 0x20) {
            if (b == '\t')
                OnCodePoint('\t');
            return;
        }
        if (m_aStack.empty())
            return;
        // A font's own name is written in that font's code page.
        const FontDef* font = Top().m_dest == Destination::FontTable ? CurrentEntry() : CurrentFont();
        // Symbol fonts map bytes through their own table and ignore code pages.
        if (font != nullptr && font->m_symbol != SymbolFont::None) {
            OnCodePoint(DecodeSymbolByte(font->m_symbol, b));
            return;
        }
        // A font's own code page, from \fcharset or \cpg, takes precedence over the document's.
        const int cp = font != nullptr && font->m_nCodePage != 0 ? font->m_nCodePage : m_nCodePage;
        // DecodeByte handles ASCII, code pages that have a table and unknown code pages. Other
        // known code pages go to the platform decoder, in pairs when a byte is a double-byte lead
        // byte.
        if (b < 0x80 || HasTable(cp) || !IsKnownCodePage(cp)) {
            OnCodePoint(DecodeByte(cp, b));
        } else if (IsDoubleByteCodePage(cp) && IsLeadByte(cp, b)) {
            m_nLeadByte = b; // the character is complete with the next byte
            m_nLeadCodePage = cp;
        } else {
            const char single = static_cast<char>(b);
            OnCodePoint(DecodeWithPlatform(cp, std::string_view(&single, 1)));
        }
    }

    char32_t DecodeWithPlatform(int codePage, std::string_view bytes) const {
        // Gives U+FFFD when no decoder was supplied, that is, when m_decode tests false.
        return m_decode ? m_decode(codePage, bytes) : 0xFFFD;
    }

    // A lead byte that anything but a byte follows (a brace, a control word, the end) is a character cut short.
    void FlushLeadByte() {
        if (m_nLeadByte < 0)
            return;
        m_nLeadByte = -1;
        OnCodePoint(0xFFFD);
    }

    // \uN: N is a signed 16-bit value; characters beyond the BMP come as a surrogate pair.
    void OnUnicode(int param) {
        long cp = param < 0 ? param + 65536L : param;
        if (cp < 0 || cp > 0xFFFF) {
            OnCodePoint(0xFFFD);
            return;
        }
        // A high surrogate waits for its low half; an earlier unpaired one is emitted as U+FFFD
        // first.
        if (IsHighSurrogate(cp)) {
            FlushSurrogate();
            m_nHighSurrogate = cp;
            return;
        }
        if (IsLowSurrogate(cp)) {
            if (m_nHighSurrogate != 0) {
                const long high = m_nHighSurrogate;
                m_nHighSurrogate = 0;
                OnCodePoint(static_cast<char32_t>(0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00)));
            } else {
                OnCodePoint(0xFFFD);
            }
            return;
        }
        // Symbol fonts are often written as private-use characters U+F020..U+F0FF.
        if (cp >= 0xF020 && cp <= 0xF0FF) {
            // This applies only when the current font is a symbol font; for example, U+F041 is
            // then decoded as byte 0x41 of that font. Otherwise the private-use character is kept
            // as it is.
            const FontDef* font = CurrentFont();
            if (font != nullptr && font->m_symbol != SymbolFont::None) {
                OnCodePoint(DecodeSymbolByte(font->m_symbol, static_cast<unsigned char>(cp - 0xF000)));
                return;
            }
        }
        OnCodePoint(static_cast<char32_t>(cp));
    }

    // A high surrogate not followed by its low half stands for a character we cannot know.
    void FlushSurrogate() {
        if (m_nHighSurrogate == 0)
            return;
        m_nHighSurrogate = 0;
        OnCodePoint(0xFFFD);
    }

    // Every decoded character ends up here and is routed by the current group's destination, so
    // the same character can become body text, list text, part of a font name or a colour-table
    // separator.
    void OnCodePoint(char32_t cp) {
        // Any character that arrives while a high surrogate waits first turns that surrogate into
        // U+FFFD.
        if (m_nHighSurrogate != 0)
            FlushSurrogate();
        // Control characters other than tab never reach a destination.
        if ((cp < 0x20 && cp != '\t') || m_aStack.empty())
            return;
        GroupState& s = Top();
        switch (s.m_dest) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            OnFontNameChar(cp);
            return;
        case Destination::ColorTable:
            // Only ';' matters here: it closes one entry, even an empty one, so colour indexes
            // match the order of the ';' separators.
            if (cp == ';') {
                m_colors.push_back(m_bPendingColorSet ? std::optional<Color>(m_pendingColor) : std::nullopt);
                m_pendingColor = {};
                m_bPendingColorSet = false;
            }
            return;
        case Destination::ListText:
            if (!s.m_char.m_bHidden)
                utf8::Append(m_para.m_strListText, cp);
            return;
        case Destination::Body:
            if (!s.m_char.m_bHidden)
                AppendToRun(cp);
            return;
        }
    }

    void OnFontNameChar(char32_t cp) {
        FontDef* def = CurrentEntry();
        // Characters are ignored when there is no current entry or after the entry's ';'.
        if (def == nullptr || def->m_bNameDone)
            return;
        Font& font = m_doc.m_aFonts[static_cast<std::size_t>(def->m_nIndex)];
        if (cp != ';') {
            utf8::Append(font.m_strName, cp);
            return;
        }
        def->m_bNameDone = true;
        // Trailing spaces are trimmed before the name is matched against the symbol fonts.
        while (!font.m_strName.empty() && font.m_strName.back() == ' ')
            font.m_strName.pop_back();
        def->m_symbol = SymbolFontOfName(font.m_strName);
        // With \fcharset2, a name that matches no symbol font is still treated as a Symbol font.
        if (def->m_symbol == SymbolFont::None && def->m_bSymbolCharset)
            def->m_symbol = SymbolFont::Symbol;
    }

    // Turns the group's CharState into the CharFormat stored on runs: the font number becomes an
    // index into m_aFonts and the colour index becomes a colour.
    CharFormat ResolveFormat() {
        const CharState& ch = Top().m_char;
        CharFormat f;
        f.m_bBold = ch.m_bBold;
        f.m_bItalic = ch.m_bItalic;
        f.m_bUnderline = ch.m_bUnderline;
        f.m_bStrike = ch.m_bStrike;
        f.m_nHalfPoints = ch.m_nHalfPoints;
        // Symbol fonts are decoded to Unicode already, so the text keeps the view's own font.
        if (const FontDef* font = CurrentFont(); font != nullptr && font->m_symbol == SymbolFont::None)
            f.m_nFont = font->m_nIndex;
        // A negative or out-of-range index, or an empty entry, leaves m_bHasColor false.
        if (ch.m_nColorIndex >= 0 && static_cast<std::size_t>(ch.m_nColorIndex) < m_colors.size()) {
            if (const auto& color = m_colors[static_cast<std::size_t>(ch.m_nColorIndex)]) {
                f.m_bHasColor = true;
                f.m_color = *color;
            }
        }
        return f;
    }

    void AppendToRun(char32_t cp) {
        // The format is recomputed only after something has marked it stale, not for every
        // character.
        if (m_bFormatDirty) {
            m_format = ResolveFormat();
            m_bFormatDirty = false;
        }
        auto& runs = m_para.m_aRuns;
        // Example: "a{\b b}c" gives three runs because the bold text differs from its neighbours,
        // while "a{}b" gives one run because the formats compare equal.
        if (runs.empty() || !(runs.back().m_format == m_format))
            runs.push_back(Run{{}, m_format});
        utf8::Append(runs.back().m_strText, cp);
    }

    // Only the last tab is removed, so the \cell before a \row adds no empty trailing column; a
    // run left empty is dropped.
    void DropTrailingCellTab() {
        auto& runs = m_para.m_aRuns;
        if (!runs.empty() && runs.back().m_strText.ends_with('\t')) {
            runs.back().m_strText.pop_back();
            if (runs.back().m_strText.empty())
                runs.pop_back();
        }
    }

    void EndParagraph() {
        FlushSurrogate();
        // The paragraph format is taken from the group state when the paragraph ends, so
        // properties set after its text still apply to it.
        m_para.m_format = Top().m_para;
        std::string& list = m_para.m_strListText;
        // Trailing tabs and spaces are cut from the list marker text.
        while (!list.empty() && (list.back() == '\t' || list.back() == ' '))
            list.pop_back();
        // Each \par in the body yields a paragraph, including empty ones.
        m_doc.m_aParagraphs.push_back(std::move(m_para));
        m_para = Paragraph{};
    }

    void FinishDocument() {
        // There is nothing to finish if no group was ever opened.
        if (m_aStack.empty())
            return;
        FlushLeadByte();
        FlushSurrogate();
        // A paragraph with no runs and no marker is not emitted, so a final \par adds no empty
        // paragraph.
        if (!m_para.m_aRuns.empty() || !m_para.m_strListText.empty())
            EndParagraph();
    }

    std::string_view m_input;
    std::size_t m_pos;
    // Held by reference, so the decoder must outlive the Parser; the temporary Parser in
    // ReadDocument meets this.
    const CharacterDecoder& m_decode;
    bool m_bDone = false;

    int m_nLeadByte = -1; // the first byte of a double-byte character, waiting for its second
    // The code page that applies to the pending lead byte.
    int m_nLeadCodePage = 0;

    std::vector<GroupState> m_aStack;
    // Number of groups opened beyond kMaxDepth that are not yet closed.
    std::size_t m_nOverflow = 0;
    // The top entry as it was when the overflow began, restored when m_nOverflow returns to 0.
    GroupState m_overflowSaved;

    int m_nSkip = 0; // fallback characters still to drop after \u
    long m_nHighSurrogate = 0;

    // The document code page, set by \ansi, \mac, \pc, \pca or \ansicpg.
    int m_nCodePage = kDefaultCodePage;
    int m_nDefaultFont = -1;
    std::unordered_map<int, FontDef> m_fonts; // by font number
    int m_nFontEntry = -1;                    // font number being read in the font table
    // One slot per ';' of the colour table; a slot is empty for an entry without components.
    std::vector<std::optional<Color>> m_colors;
    Color m_pendingColor;
    bool m_bPendingColorSet = false;

    Document m_doc;
    // The paragraph being filled; EndParagraph moves it into m_doc.
    Paragraph m_para;
    // The cached resolved format, valid while m_bFormatDirty is false.
    CharFormat m_format;
    bool m_bFormatDirty = true;
};

} // namespace

bool LooksLikeRtf(std::string_view bytes) {
    // True when the first non-blank byte after the optional prefix starts "{\rtf"; no version
    // digit is checked.
    return bytes.substr(RtfStart(bytes)).starts_with("{\\rtf");
}

// Input that is not RTF is read as plain text; the decoder is consulted only for RTF.
Document ReadDocument(std::string_view bytes, const CharacterDecoder& decode) {
    if (!LooksLikeRtf(bytes))
        return ReadPlainText(bytes);
    return Parser(bytes, RtfStart(bytes), decode).Parse();
}

} // namespace rtf
