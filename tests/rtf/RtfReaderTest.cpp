#include "rtf/RtfReader.h"
#include "platform/CodePageConverter.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

using namespace std::string_literals;

namespace {

std::string Text(const std::string& bytes) {
    return rtf::ReadDocument(bytes).PlainText();
}

struct TextCase {
    const char* name;
    std::string rtf;
    std::string text;
};

// gtest finds this PrintTo by argument lookup and prints only the case name in its output, instead
// of dumping the RTF bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// One space after a control word is its delimiter: "\b  two" keeps one space before two, and "\b0
// three" keeps two. \bin5 skips the next five raw bytes "{}}\x", braces included, so they neither
// close groups nor show as text.
class RtfText : public testing::TestWithParam<TextCase> {};

TEST_P(RtfText, ReadsAsExpectedText) {
    // With no converter, a double-byte code page such as 932 turns the lead byte and its trail
    // byte into one U+FFFD. \fcharset204 makes \'e9 read as Cyrillic inside its group, and 1252
    // applies again outside it.
    EXPECT_EQ(Text(GetParam().rtf), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Snippets, RtfText, testing::Values(
    TextCase{"Paragraphs", R"({\rtf1\ansi Hello\par World\par})", "Hello\nWorld"},
    TextCase{"EmptyParagraphsKept", R"({\rtf1 a\par\par b})", "a\n\nb"},
    TextCase{"ControlWordEatsOneSpace", R"({\rtf1 \b  two\b0   three})", " two  three"},
    TextCase{"LineBreakAndTab", R"({\rtf1 a\line b\tab c})", "a\nb\tc"},
    TextCase{"BackslashNewlineIsParagraph", "{\\rtf1 a\\\r\nb}", "a\nb"},
    TextCase{"RawLineEndsIgnored", "{\\rtf1 a\r\nb}", "ab"},
    TextCase{"EscapedSpecials", R"({\rtf1 \{x\} \\})", "{x} \\"},
    TextCase{"NonBreakingMarks", R"({\rtf1 a\~b\-c\_d})", "a\u00A0b\u00ADc\u2011d"},
    TextCase{"NamedCharacters", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
             "\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
    TextCase{"HexDefaultsTo1252", R"({\rtf1 caf\'e9 \'80})", "caf\u00E9 \u20AC"},
    TextCase{"RawHighByteIn1252", "{\\rtf1 caf\xe9}", "caf\u00E9"},
    TextCase{"AnsiCodePage1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})",
             "\u041F\u0440\u0438\u0432\u0435\u0442"},
    TextCase{"AnsiCodePage1250", R"({\rtf1\ansi\ansicpg1250 \'9a\'e8})", "\u0161\u010D"},
    TextCase{"AnsiCodePage1253", R"({\rtf1\ansi\ansicpg1253 \'e1\'e2})", "\u03B1\u03B2"},
    TextCase{"PcCodePage437", R"({\rtf1\pc \'82\'db})", "\u00E9\u2588"},
    TextCase{"UnknownCodePageReadsAs1252", R"({\rtf1\ansi\ansicpg12345 \'e9})", "\u00E9"},
    TextCase{"DoubleByteWithoutConverterIsOneReplacement", R"({\rtf1\ansi\ansicpg932 \'93\'fax})", "\uFFFDx"},
    TextCase{"FontCharsetChoosesCodePage",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f0\'e9{\f1\'e9}\'e9})",
             "\u00E9\u0439\u00E9"},
    TextCase{"UnicodeSkipsOneFallback", R"({\rtf1 \u8364?x})", "\u20ACx"},
    TextCase{"UnicodeFallbackHexCountsAsOne", R"({\rtf1 \u233\'e9x})", "\u00E9x"},
    TextCase{"UcTwoSkipsTwo", R"({\rtf1\uc2 \u8364??x})", "\u20ACx"},
    TextCase{"UcZeroSkipsNothing", R"({\rtf1\uc0 \u8364 x})", "\u20ACx"},
    TextCase{"UcIsScopedToGroup", R"({\rtf1 {\uc2\u233 ab}\u233 cd})", "\u00E9\u00E9d"},
    TextCase{"FallbackStopsAtGroupEnd", R"({\rtf1 {\uc3\u233 a}b})", "\u00E9b"},
    TextCase{"NegativeUnicode", R"({\rtf1 \u-21504?})", "\uAC00"},
    TextCase{"SurrogatePair", R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600"},
    TextCase{"LoneSurrogate", R"({\rtf1 \u-10179?x})", "\uFFFDx"},
    TextCase{"IgnorableDestinationHidden", R"({\rtf1 {\*\generator Writer 1.0;}{\*\unknownthing {x}y}shown})", "shown"},
    TextCase{"TablesAndMetadataHidden",
             R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}})"
             R"({\info{\title T}{\author A}}text})", "text"},
    TextCase{"PictureHeaderFooterHidden",
             R"({\rtf1 {\pict\pngblip 89504e47}{\header head}{\footer foot}{\footnote note}body})", "body"},
    TextCase{"FieldShowsResultOnly",
             R"({\rtf1 see {\field{\*\fldinst { HYPERLINK "http://example.org" }}{\fldrslt {\ul the site}}}.})",
             "see the site."},
    TextCase{"BinaryDataSkipped", "{\\rtf1 a\\bin5 {}}\\xb}", "ab"},
    TextCase{"HiddenText", R"({\rtf1 a{\v secret}b\v c\v0 d})", "abd"},
    TextCase{"BulletTextIsNotBody", R"({\rtf1 {\pntext\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}item\par})", "item"},
    TextCase{"TableCells", R"({\rtf1 \trowd\intbl a\cell b\cell\row c})", "a\tb\nc"},
    TextCase{"TextAfterDocumentIgnored", "{\\rtf1 a}b\r\n\0"s, "a"},
    TextCase{"LeadingBlanksAndMark", "\xEF\xBB\xBF\r\n {\\rtf1 a}", "a"},
    TextCase{"PlainTextLines", "hello\r\nworld\n", "hello\nworld"},
    TextCase{"PlainTextUtf8", "caf\xC3\xA9 \xE2\x82\xAC", "caf\u00E9 \u20AC"},
    TextCase{"PlainText1252", "caf\xE9 \x80", "caf\u00E9 \u20AC"},
    TextCase{"PlainTextThatMentionsRtf", "see {\\rtf later", "see {\\rtf later"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });
// clang-format on

// Characters of the code pages we carry no table for come from the system's converter, as on the help page.
rtf::Document ReadWithSystemConverter(const std::string& bytes) {
    // Receives the code page and the bytes of one character whenever the reader has no table of
    // its own. The lambda captures the converter by reference, which is enough because
    // ReadDocument finishes before the function returns.
    platform::CodePageConverter converter;
    return rtf::ReadDocument(bytes, [&converter](int codePage, std::string_view character) {
        return converter.Decode(codePage, character);
    });
}

class RtfCodePage : public testing::TestWithParam<TextCase> {};

TEST_P(RtfCodePage, ReadsThroughTheSystemConverter) {
    EXPECT_EQ(ReadWithSystemConverter(GetParam().rtf).PlainText(), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Documents, RtfCodePage, testing::Values(
    TextCase{"Japanese932", R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b\'8c\'ea\'82\'cc\'83w\'83\'8b\'83v})",
             "日本語のヘルプ"},
    TextCase{"JapaneseHalfWidthKanaIsOneByte", R"({\rtf1\ansi\ansicpg932 \'b1x})", "\uFF71x"},
    TextCase{"SimplifiedChinese936FromFontCharset",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset134 Song;}}\f1\'b0\'ef\'d6\'fa\'ce\'c4\'bc\'fe\f0  \'e9})",
             "帮助文件 \u00E9"},
    TextCase{"Korean949FromFontCharset", R"({\rtf1\ansi{\fonttbl{\f1\fcharset129 Gothic;}}\f1\'b5\'b5\'bf\'f2\'b8\'bb})",
             "도움말"},
    TextCase{"TraditionalChinese950", R"({\rtf1\ansi\ansicpg950 \'bb\'a1\'a9\'fa\'a4\'e5\'a5\'f3})", "說明文件"},
    TextCase{"KoreanJohab1361FromFontCharset", R"({\rtf1{\fonttbl{\f1\fcharset130 Gothic;}}\f1\'95\'a1\'b6\'91\'a0i})",
             "도움말"},
    TextCase{"Thai874", R"({\rtf1{\fonttbl{\f1\fcharset222 Thai;}}\f1\'c0\'d2\'c9\'d2\'e4\'b7\'c2})", "ภาษาไทย"},
    TextCase{"Hebrew1255", R"({\rtf1{\fonttbl{\f1\fcharset177 Hebrew;}}\f1\'f2\'e6\'f8\'e4})", "עזרה"},
    TextCase{"Arabic1256", R"({\rtf1{\fonttbl{\f1\fcharset178 Naskh;}}\f1\'e3\'d3\'c7\'da\'cf\'c9})", "مساعدة"},
    TextCase{"Vietnamese1258KeepsEachByte", R"({\rtf1{\fonttbl{\f1\fcharset163 Viet;}}\f1 Vi\'ea\'f2t})",
             "Vi\u00EA\u0323t"},
    // A lead byte pairs only with the byte right after it; anything else ends the character as U+FFFD.
    TextCase{"LeadByteAtEndOfDocument", R"({\rtf1\ansicpg932 a\'93)", "a\uFFFD"},
    TextCase{"RawLeadByteAtEndOfDocument", "{\\rtf1\\ansicpg932 a\x93", "a\uFFFD"},
    TextCase{"LeadByteBeforeGroupEnd", R"({\rtf1\ansicpg932 {a\'93}b})", "a\uFFFDb"},
    TextCase{"LeadByteBeforeGroupStart", R"({\rtf1\ansicpg932 a\'93{b}})", "a\uFFFDb"},
    TextCase{"LeadByteBeforeControlWord", R"({\rtf1\ansicpg932 a\'93\par b})", "a\uFFFD\nb"},
    TextCase{"LeadByteBeforeEscapedBrace", R"({\rtf1\ansicpg932 a\'93\{})", "a\uFFFD{"},
    TextCase{"LeadByteBeforeBadHex", R"({\rtf1\ansicpg932 \'93\'zz})", "\uFFFDzz"},
    TextCase{"LeadByteBeforeNoTrailByte", R"({\rtf1\ansicpg932 \'93\'20x})", "\uFFFD x"},
    TextCase{"UndefinedPairIsOneReplacement", R"({\rtf1\ansicpg932 \'85\'40x})", "\uFFFDx"},
    TextCase{"LiteralTrailByte", R"({\rtf1\ansicpg932 \'83A})", "ア"},
    TextCase{"RawDoubleByteText", "{\\rtf1\\ansicpg932 \x93\xfa\x8c\xea}", "日語"},
    TextCase{"LineEndBetweenLeadAndTrail", "{\\rtf1\\ansicpg932 \\'93\r\n\\'fa}", "日"},
    TextCase{"UnicodeWithDoubleByteFallback", R"({\rtf1\ansicpg932\uc2\u26085\'93\'fa\u26412\'96\'7b})", "日本"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(RtfCodePage, FontNamesInTheirOwnCodePage) {
    // Names inside \fonttbl are decoded with each font's own \fcharset (128 and 134), not with the
    // document's \ansicpg1252.
    const auto doc = ReadWithSystemConverter(
        R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset128 \'96\'be\'92\'a9;}{\f1\fcharset134 \'cb\'ce\'cc\'e5;}})"
        R"(\f0 x})");
    ASSERT_EQ(doc.m_aFonts.size(), 2u);
    EXPECT_EQ(doc.m_aFonts[0].m_strName, "明朝");
    EXPECT_EQ(doc.m_aFonts[1].m_strName, "宋体");
}

TEST(RtfFormat, GroupsRestoreCharacterFormatting) {
    // Each group saves the character formatting on entry and restores it on exit, and each change
    // starts a new run. The summary lists each run's text with letters for its flags; for example,
    // "c:BI" is c inside both the \b and the \i group.
    const auto doc = rtf::ReadDocument(R"({\rtf1 a{\b b{\i c}d}e\b f\b0 g{\ul h\ulnone i}{\strike j}})");
    ASSERT_EQ(doc.m_aParagraphs.size(), 1u);
    const auto& runs = doc.m_aParagraphs[0].m_aRuns;
    std::string summary;
    for (const auto& run : runs) {
        const auto& f = run.m_format;
        summary += run.m_strText + ":" + (f.m_bBold ? "B" : "") + (f.m_bItalic ? "I" : "") +
                   (f.m_bUnderline ? "U" : "") + (f.m_bStrike ? "S" : "") + " ";
    }
    EXPECT_EQ(summary, "a: b:B c:BI d:B e: f:B g: h:U i: j:S ");
}

TEST(RtfFormat, SizesFontsAndColours) {
    // \fs counts half-points, so the default 24 is 12 pt and \fs40 is 20 pt. The colour table's
    // first entry is empty, so \cf1 is red and \cf2 is navy. \plain sets character formatting back
    // to the defaults, and the \f1 after it then sets the font again.
    const auto doc = rtf::ReadDocument(
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fmodern\fcharset0 Courier New;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
        R"(plain {\fs40 big}{\f1 code}{\cf1 red}{\cf2\fs16 navy}{\cf9 none}\plain\f1 reset})");
    ASSERT_EQ(doc.m_aFonts.size(), 2u);
    EXPECT_EQ(doc.m_aFonts[0], (rtf::Font{"Times New Roman", rtf::FontFamily::Roman}));
    EXPECT_EQ(doc.m_aFonts[1], (rtf::Font{"Courier New", rtf::FontFamily::Modern}));

    const auto& runs = doc.m_aParagraphs.at(0).m_aRuns;
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0].m_strText, "plain ");
    EXPECT_EQ(runs[0].m_format.m_nFont, 0); // \deff0
    EXPECT_EQ(runs[0].m_format.m_nHalfPoints, 24);
    EXPECT_FALSE(runs[0].m_format.m_bHasColor);
    EXPECT_EQ(runs[1].m_format.m_nHalfPoints, 40);
    EXPECT_EQ(runs[2].m_format.m_nFont, 1);
    EXPECT_TRUE(runs[3].m_format.m_bHasColor);
    EXPECT_EQ(runs[3].m_format.m_color, (rtf::Color{255, 0, 0}));
    EXPECT_EQ(runs[4].m_format.m_color, (rtf::Color{0, 0, 128}));
    EXPECT_EQ(runs[4].m_format.m_nHalfPoints, 16);
    EXPECT_EQ(runs[5].m_strText, "none");
    EXPECT_FALSE(runs[5].m_format.m_bHasColor); // beyond the colour table
    EXPECT_EQ(runs[6].m_strText, "reset");
    EXPECT_EQ(runs[6].m_format.m_nFont, 1);
    EXPECT_EQ(runs[6].m_format.m_nHalfPoints, 24);
}

TEST(RtfFormat, ParagraphAlignmentIndentsAndBullets) {
    // \sb, \sa, \li, \ri and \fi take twips. \pntext and \listtext go to m_strListText instead of
    // the body: the Symbol byte \'b7 becomes U+2022 and the Wingdings byte \'a7 becomes U+25AA.
    // \pard returns the paragraph to a default ParagraphFormat.
    const auto doc =
        rtf::ReadDocument(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}{\f2\fnil\fcharset2 Wingdings;}})"
                          R"(\pard\qc\sb120\sa60 Title\par)"
                          R"(\pard\qr right\par)"
                          R"(\pard\qj\li720\ri360 body\par)"
                          R"({\pntext\f1\'b7\tab}\pard\fi-360\li720 first\par)"
                          R"({\listtext\f2\'a7\tab}second\par)"
                          R"(\pard{\pntext 2.\tab}numbered\par)"
                          R"(\pard last})");
    const auto& p = doc.m_aParagraphs;
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0].m_format.m_alignment, rtf::Alignment::Centre);
    EXPECT_EQ(p[0].m_format.m_nSpaceBefore, 120);
    EXPECT_EQ(p[0].m_format.m_nSpaceAfter, 60);
    EXPECT_EQ(p[1].m_format.m_alignment, rtf::Alignment::Right);
    EXPECT_EQ(p[2].m_format.m_alignment, rtf::Alignment::Justify);
    EXPECT_EQ(p[2].m_format.m_nLeftIndent, 720);
    EXPECT_EQ(p[2].m_format.m_nRightIndent, 360);
    EXPECT_EQ(p[3].m_strListText, "\u2022");
    EXPECT_EQ(p[3].Text(), "first");
    EXPECT_EQ(p[3].m_format.m_nFirstIndent, -360);
    EXPECT_EQ(p[3].m_format.m_nLeftIndent, 720);
    EXPECT_EQ(p[4].m_strListText, "\u25AA");
    EXPECT_EQ(p[4].m_format.m_nLeftIndent, 720); // paragraph formatting lasts until \pard
    EXPECT_EQ(p[5].m_strListText, "2.");
    EXPECT_EQ(p[6].m_strListText, "");
    EXPECT_EQ(p[6].m_format, rtf::ParagraphFormat{});
    EXPECT_EQ(p[6].Text(), "last");
}

TEST(RtfFormat, SymbolBulletWrittenAsUnicode) {
    // -3913 + 65536 = 61623 = 0xF0B7, that is 0xF000 plus the Symbol byte 0xB7, which the reader
    // turns into the bullet U+2022.
    const auto doc = rtf::ReadDocument(R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}{\listtext\f1\u-3913?\tab}item\par})");
    ASSERT_EQ(doc.m_aParagraphs.size(), 1u);
    EXPECT_EQ(doc.m_aParagraphs[0].m_strListText, "\u2022");
}

TEST(RtfFormat, SymbolFontTextKeepsViewFont) {
    // The font named Symbol has no \fcharset2, yet its text still becomes U+2022. That run's font
    // is -1, while the Arial run keeps font 0.
    const auto doc = rtf::ReadDocument(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Symbol;}}\f1\'b7\f0 x})");
    const auto& runs = doc.m_aParagraphs.at(0).m_aRuns;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].m_strText, "\u2022");
    EXPECT_EQ(runs[0].m_format.m_nFont, -1);
    EXPECT_EQ(runs[1].m_format.m_nFont, 0);
}

struct HostileCase {
    const char* name;
    std::string bytes;
    std::string text; // what survives of the readable part
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class RtfHostile : public testing::TestWithParam<HostileCase> {};

// Besides matching the expected text, every result must be valid UTF-8, so neither a stray lead
// byte nor a lone surrogate may leak through.
TEST_P(RtfHostile, FinishesWithReadableText) {
    const auto doc = rtf::ReadDocument(GetParam().bytes);
    const std::string text = doc.PlainText();
    EXPECT_EQ(text, GetParam().text);
    EXPECT_TRUE(utf8::IsValid(text));
}

// Reserving once avoids repeated growth when the hostile cases build strings of 100000 copies.
std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Inputs, RtfHostile, testing::Values(
    HostileCase{"DeepNesting", "{\\rtf1 " + Repeat("{", 100000) + "deep" + Repeat("}", 100000) + " after}", "deep after"},
    HostileCase{"DeepNestingNeverClosed", "{\\rtf1 a" + Repeat("{\\b ", 100000) + "b", "ab"},
    HostileCase{"DeepIgnorableGroups", "{\\rtf1 a" + Repeat("{\\*\\x ", 100000) + "hidden" + Repeat("}", 100000) + "b}", "ab"},
    HostileCase{"HugeBinLength", "{\\rtf1 a\\bin2147483647 xyz}", "a"},
    HostileCase{"BinLengthOverflows", "{\\rtf1 a\\bin" + std::string(100, '9') + " xyz}", "a"},
    HostileCase{"NegativeBinLength", "{\\rtf1 a\\bin-5 xyz}", "axyz"},
    HostileCase{"HundredDigitParameters", "{\\rtf1 \\fs" + std::string(100, '9') + " a\\li-" + std::string(100, '9') +
                " b\\uc" + std::string(100, '9') + " c\\u" + std::string(100, '9') + " d}", "abc\uFFFD"},
    HostileCase{"HugeColourAndFontNumbers", "{\\rtf1{\\colortbl;\\red999;}\\cf" + std::string(50, '9') + "\\f-" +
                std::string(50, '9') + " a}", "a"},
    HostileCase{"TruncatedHexAtEnd", "{\\rtf1 a\\'", "a"},
    HostileCase{"TruncatedHexOneDigit", "{\\rtf1 a\\'4", "a"},
    HostileCase{"BadHex", "{\\rtf1 a\\'zz}", "azz"},
    HostileCase{"BackslashAtEnd", "{\\rtf1 a\\", "a"},
    HostileCase{"NulBytes", "{\\rtf1 a\0b\\\0c\\'00d\\u0 ?e}"s, "abcde"},
    HostileCase{"ExtraClosingBraces", "{\\rtf1 a}}}b", "a"},
    HostileCase{"MissingClosingBraces", "{\\rtf1 {\\b {a\\par b", "a\nb"},
    HostileCase{"EmptyFile", "", ""},
    HostileCase{"OnlyTheOpening", "{\\rtf", ""},
    HostileCase{"LongControlWord", "{\\rtf1 \\" + std::string(1000000, 'x') + " a}", "a"},
    HostileCase{"FallbackSkipNeverEnds", "{\\rtf1\\uc2147483647 \\u65 " + std::string(10000, 'x') + "}", "A"},
    HostileCase{"ManySurrogates", "{\\rtf1 " + Repeat("\\u-10179?", 1000) + "}", Repeat("\uFFFD", 1000)},
    HostileCase{"ManyLeadBytes", "{\\rtf1\\ansicpg932 " + Repeat("\\'81", 100000) + "}", Repeat("\uFFFD", 50000)},
    HostileCase{"LeadBytesBetweenControlWords", "{\\rtf1\\ansicpg936 " + Repeat("\\'81\\b ", 100000) + "}",
                Repeat("\uFFFD", 100000)},
    HostileCase{"FontTableWithoutEnd", "{\\rtf1{\\fonttbl\\f0 " + std::string(100000, 'n'), ""}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(RtfHostile, FormattingSurvivesDepthLimit) {
    // Groups past the depth limit are flattened; the formatting outside them still comes back.
    const auto doc = rtf::ReadDocument("{\\rtf1 {\\b " + Repeat("{\\i ", 1000) + "x" + Repeat("}", 1000) + "y}z}");
    // The 1000 \i groups past the depth limit give no extra runs: x, y and z are the only three.
    const auto& runs = doc.m_aParagraphs.at(0).m_aRuns;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].m_strText, "x");
    EXPECT_TRUE(runs[0].m_format.m_bBold && runs[0].m_format.m_bItalic);
    EXPECT_EQ(runs[1].m_strText, "y");
    EXPECT_TRUE(runs[1].m_format.m_bBold);
    EXPECT_FALSE(runs[1].m_format.m_bItalic);
    EXPECT_EQ(runs[2].m_strText, "z");
    EXPECT_FALSE(runs[2].m_format.m_bBold);
}

TEST(RtfHostile, LooksLikeRtfOnlyForRtf) {
    // Only "{\rtf" at the start counts, optionally after a UTF-8 byte order mark and blanks.
    // "{\rt" is too short, and any text before the brace fails the check.
    EXPECT_TRUE(rtf::LooksLikeRtf("{\\rtf1 x}"));
    EXPECT_TRUE(rtf::LooksLikeRtf("\xEF\xBB\xBF {\\rtf"));
    EXPECT_FALSE(rtf::LooksLikeRtf(""));
    EXPECT_FALSE(rtf::LooksLikeRtf("{\\rt"));
    EXPECT_FALSE(rtf::LooksLikeRtf("x{\\rtf1}"));
}

} // namespace
