/*
 * Tests the help page and the RTF code behind it. Each page test loads a help file by a relative
 * name from a scratch working directory and reads the result back through the page's QTextEdit.
 * The cases cover a file that is present, missing or replaced by a directory, one that is over the
 * size limit, and one in a double-byte code page. The RtfStreamIn tests drive StreamInRtf with a
 * callback that hands over bytes piece by piece and can fail partway through. The
 * RtfDocumentBuilder tests send parsed documents through FillTextDocument to check the paragraph
 * and run limits, the break points in long words, and how paragraph and character formats map
 * across.
 */
#include "pages/HelpPage.h"
#include "pages/RtfDocumentBuilder.h"

#include "rtf/RtfReader.h"
#include "support/GuiTestSupport.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A bare relative name, so each test controls which directory the page searches by choosing the
// working directory.
const std::string kHelpName = "PC RivOdoz Help.rtf";

// Finds the view by object name. findChild returns nullptr when no such child exists yet, which is
// why the first test asserts on the result.
QTextEdit* View(const CHelpPage& page) {
    return page.findChild<QTextEdit*>(QStringLiteral("m_richHelp"));
}

// The format of the first fragment that holds `text`.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& text) {
    // Matches whole fragments only: text that spans two runs with different formats matches no
    // fragment, and the test then fails.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    // A non-fatal failure plus a default format, so the caller's own check fails too and the test
    // carries on.
    ADD_FAILURE() << "no fragment holds " << text.toStdString();
    return {};
}

TEST(HelpPage, ShowsTheHelpFileFormattedAndReadOnly) {
    ScratchDir dir{ScratchDir::AsCurrentDir};
    // Copies the real help file from the source tree into the scratch directory, so the page reads
    // the shipped document itself.
    std::filesystem::copy_file(std::filesystem::path(TARNWICK_SOURCE_DIR) / "src/res" / kHelpName, kHelpName);
    CHelpPage page(kHelpName);
    page.resize(560, 420);
    page.show();
    QTextEdit* view = View(page);
    ASSERT_NE(view, nullptr);

    const QString text = view->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tarnwick Help\n"))) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("APP_COMMAND_LINE_BASIC")));
    EXPECT_FALSE(text.contains(QLatin1Char('\\'))); // no RTF markup leaks into the view
    // A heading in bold next to body text that is not bold shows that run formats reach the view,
    // and not only the plain text.
    EXPECT_EQ(FormatOf(*view->document(), QStringLiteral("What Tarnwick does")).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatOf(*view->document(), QStringLiteral("runs and watches")).fontWeight(), QFont::Bold);

    // Fills the page inside its margins, without a frame, and scrolls the long document vertically.
    EXPECT_EQ(view->geometry(), page.rect().adjusted(3, 5, -3, -5));
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
    // QTRY_VERIFY processes events until the condition holds, because the scroll range is set only
    // once the shown view has laid out its document.
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    // No horizontal range: lines wrap to the view's width.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_GT(view->verticalScrollBar()->value(), 0) << "the keyboard scrolls the view";

    // The operator cannot change it.
    view->setFocus();
    // Typing, Delete and Backspace each go to the focused view, and the text compared below must
    // stay exactly as it was loaded.
    QTest::keyClicks(view, "typed");
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->toPlainText(), text);

    // Loaded once: the file going away later changes nothing on the page.
    std::filesystem::remove(kHelpName);
    page.hide();
    page.show();
    EXPECT_EQ(View(page)->toPlainText(), text);
}

// The message holds the absolute path made from the current directory plus the relative name, and
// ends with a period.
TEST(HelpPage, MissingFileShowsThePathTried) {
    ScratchDir dir{ScratchDir::AsCurrentDir};
    CHelpPage page(kHelpName);
    // The page is never shown here; EnsureCreated alone must be enough to fill the view.
    page.EnsureCreated();
    const std::string expected =
        "Can not find help file: " + std::filesystem::current_path().string() + "/" + kHelpName + ".";
    EXPECT_EQ(View(page)->toPlainText().toStdString(), expected);
}

TEST(HelpPage, FileIsLookedUpInTheCurrentDirectory) {
    ScratchDir elsewhere{ScratchDir::AsCurrentDir};
    const std::filesystem::path withFile = elsewhere.Path() / "with-help";
    std::filesystem::create_directory(withFile);
    WriteFile(withFile / kHelpName, R"({\rtf1 Found it.\par})");

    // Built while the working directory lacks the file, so this page reports it as missing.
    CHelpPage before(kHelpName);
    before.EnsureCreated();
    EXPECT_TRUE(View(before)->toPlainText().startsWith(QStringLiteral("Can not find help file: ")));

    // Changes the process's working directory. A page built after this finds the file, so the name
    // is resolved when the page is created, not against a path fixed earlier.
    std::filesystem::current_path(withFile);
    CHelpPage after(kHelpName);
    after.EnsureCreated();
    EXPECT_EQ(View(after)->toPlainText(), QStringLiteral("Found it."));
}

// Documents from Japanese, Chinese and Korean word processors: the page reads them in their code pages.
TEST(HelpPage, ShowsDoubleByteDocuments) {
    // The first two cases declare a code page with \ansicpg and also a font charset. The third has
    // no \ansicpg, so only the \fcharset of the font selected by \f1 can choose its code page.
    const struct {
        const char* rtf;
        const char* shown;
    } cases[] = {
        {R"({\rtf1\ansi\ansicpg932\deff0{\fonttbl{\f0\fcharset128 \'96\'be\'92\'a9;}}\'93\'fa\'96\'7b\'8c\'ea\par})",
         "日本語"},
        {R"({\rtf1\ansi\ansicpg936{\fonttbl{\f0\fcharset134 \'cb\'ce\'cc\'e5;}}\f0\'b0\'ef\'d6\'fa\par})", "帮助"},
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset129 Gothic;}}\f1\'b5\'b5\'bf\'f2\'b8\'bb\par})", "도움말"},
    };
    for (const auto& c : cases) {
        // A fresh scratch directory for each case, so a file from an earlier case is never picked
        // up.
        ScratchDir dir{ScratchDir::AsCurrentDir};
        WriteFile(kHelpName, c.rtf);
        CHelpPage page(kHelpName);
        page.EnsureCreated();
        EXPECT_EQ(View(page)->toPlainText().toStdString(), c.shown) << c.rtf;
    }
}

// A directory that carries the help file's name exists but cannot be read as a file, and it gets
// the same message as a missing file.
TEST(HelpPage, DirectoryInPlaceOfTheFileCountsAsMissing) {
    ScratchDir dir{ScratchDir::AsCurrentDir};
    std::filesystem::create_directory(kHelpName);
    CHelpPage page(kHelpName);
    page.EnsureCreated();
    EXPECT_TRUE(View(page)->toPlainText().startsWith(QStringLiteral("Can not find help file: ")));
}

// Sparse files cost no disk: a help file over the bound is not loaded, and the page says so with its path.
TEST(HelpPage, FileOverTheSizeBoundIsNotLoaded) {
    // The refusal text ends in a newline, so the expected output is this line followed by the full
    // path.
    const std::string tooLarge = "The help file is too large to show.\n";
    const struct {
        std::uintmax_t size;
        bool shown;
    } cases[] = {{std::uintmax_t{16} << 20, true}, {(std::uintmax_t{16} << 20) + 1, false}, {std::uintmax_t{4} << 30, false}};
    for (const auto& c : cases) {
        ScratchDir dir{ScratchDir::AsCurrentDir};
        WriteFile(kHelpName, "{\\rtf1 Help text\\par ");
        // resize_file pads with zero bytes and leaves the group unclosed, so the loaded case also
        // shows that trailing zeros and a missing closing brace still give "Help text".
        std::filesystem::resize_file(kHelpName, c.size);
        CHelpPage page(kHelpName);
        page.EnsureCreated();
        const std::string path = std::filesystem::current_path().string() + "/" + kHelpName;
        EXPECT_EQ(View(page)->toPlainText().toStdString(), c.shown ? "Help text" : tooLarge + path) << c.size;
    }
}

// The callback follows a stream-in contract: it gets an opaque cookie, a buffer and the number of
// bytes wanted, reports how many it delivered, and returns non-zero on a read error.
TEST(RtfStreamIn, BrokenStreamKeepsWhatArrived) {
    struct Source {
        std::string first;
        int calls = 0;
    } source{R"({\rtf1 kept\par lost)"};
    auto callback = [](void* cookie, char* buffer, long wanted, long* delivered) -> int {
        auto* s = static_cast<Source*>(cookie);
        // The post-increment means the first call sees 0 and delivers data, and every later call
        // reports an error with nothing delivered.
        if (s->calls++ > 0) {
            *delivered = 0;
            return 1; // read error
        }
        const long n = std::min<long>(wanted, static_cast<long>(s->first.size()));
        std::copy_n(s->first.data(), n, buffer);
        *delivered = n;
        return 0;
    };
    QTextEdit view;
    StreamInRtf(view, callback, &source);
    // "lost" has no \par or closing brace after it, yet it is still shown. Text parsed before the
    // error is kept and not dropped.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("kept\nlost"));
}

TEST(RtfStreamIn, PullsLongStreamsInPieces) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 3000; ++i)
        rtf += "line " + std::to_string(i) + "\\par ";
    rtf += "end}";
    struct Source {
        std::string bytes;
        std::size_t pos = 0;
    } source{rtf};
    // Each call copies up to `wanted` bytes from `pos` onward. Once the bytes run out, it delivers
    // 0 and returns success, which ends the stream.
    auto callback = [](void* cookie, char* buffer, long wanted, long* delivered) -> int {
        auto* s = static_cast<Source*>(cookie);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(wanted), s->bytes.size() - s->pos);
        std::copy_n(s->bytes.data() + s->pos, n, buffer);
        s->pos += n;
        *delivered = static_cast<long>(n);
        return 0;
    };
    QTextEdit view;
    StreamInRtf(view, callback, &source);
    // 3000 \par marks split the text into 3000 paragraphs plus the trailing "end", which makes
    // 3001 blocks.
    EXPECT_EQ(view.document()->blockCount(), 3001);
    EXPECT_EQ(view.document()->lastBlock().text(), QStringLiteral("end"));
}

TEST(RtfDocumentBuilder, ShowsAtMostTheLimitOfParagraphsAndRuns) {
    std::string marks = "{\\rtf1 first";
    // Writes the limit plus ten \par marks, so the document has the limit plus eleven paragraphs,
    // and everything past the limit must be dropped.
    for (int i = 0; i < kMaxShownParagraphs + 10; ++i)
        marks += "\\par";
    QTextDocument target;
    FillTextDocument(target, rtf::ReadDocument(marks + "last}"));
    EXPECT_EQ(target.blockCount(), kMaxShownParagraphs);
    EXPECT_EQ(target.firstBlock().text(), QStringLiteral("first"));

    // Short paragraphs full of format switches: no more runs than the limit in all.
    std::string switches = "{\\rtf1 ";
    // Each paragraph holds ten one-letter runs with alternating formats. The run limit is reached
    // after the limit divided by ten paragraphs, so the ten extra paragraphs are cut even though
    // the paragraph limit is not reached.
    for (int i = 0; i < kMaxShownRuns / 10 + 10; ++i)
        switches += "{\\b a}{\\i b}{\\b a}{\\i b}{\\b a}{\\i b}{\\b a}{\\i b}{\\b a}{\\i b}\\par ";
    // Reuses the same target; the count below assumes FillTextDocument replaces the earlier
    // content and does not append to it.
    FillTextDocument(target, rtf::ReadDocument(switches + "}"));
    EXPECT_EQ(target.blockCount(), kMaxShownRuns / 10);

    // One paragraph full of them keeps all its text, the tail in the last allowed format.
    std::string one = "{\\rtf1 ";
    // Each pass adds two runs of two characters each, so the paragraph holds twice the format
    // limit in runs and four characters per pass.
    for (std::size_t i = 0; i < kMaxFormatsPerParagraph; ++i)
        one += "{\\b a }{\\i b }";
    FillTextDocument(target, rtf::ReadDocument(one + "}"));
    // characterCount includes the final paragraph separator, hence the minus one. All 4 × limit
    // characters stay, even though only limit fragments are allowed.
    EXPECT_EQ(target.characterCount() - 1, static_cast<int>(4 * kMaxFormatsPerParagraph));
    std::size_t fragments = 0;
    for (auto it = target.firstBlock().begin(); !it.atEnd(); ++it)
        ++fragments;
    EXPECT_EQ(fragments, kMaxFormatsPerParagraph);
    QTextCursor tail(&target);
    tail.movePosition(QTextCursor::End);
    EXPECT_TRUE(tail.charFormat().fontItalic()); // the last allowed run is an italic one
}

TEST(RtfDocumentBuilder, VeryLongWordsGetBreakOpportunities) {
    QTextDocument target;
    // 1000 letters and 100 bold letters with no blank between them form one word across the change
    // of format. The short words after it must get no break points.
    FillTextDocument(target, rtf::ReadDocument("{\\rtf1 " + std::string(1000, 'x') + "{\\b " + std::string(100, 'y') +
                                               "} short words stay whole}"));
    const QString text = target.toPlainText();
    EXPECT_EQ(text.count(QChar(0x200B)), 4); // 1100 characters without a blank
    // Removing the zero-width spaces gives back the exact input text, so the breaks are only
    // inserted and never replace a character.
    EXPECT_EQ(QString(text).remove(QChar(0x200B)), QString(1000, QLatin1Char('x')) + QString(100, QLatin1Char('y')) +
                                                       QStringLiteral(" short words stay whole"));
}

TEST(RtfDocumentBuilder, CarriesParagraphAndCharacterFormats) {
    const auto doc = rtf::ReadDocument(
        R"({\rtf1\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fmodern Courier New;}{\f2\fcharset2 Symbol;}})"
        R"({\colortbl;\red200\green10\blue20;})"
        R"(\pard\qc\sb300 {\b\fs36 Title}\par)"
        R"(\pard\qr right\par)"
        R"(\pard\li720\ri360 {\i\cf1 red} {\f1\fs16 code} {\ul under}{\strike out}\line next\par)"
        R"({\pntext\f2\'b7\tab}\pard\fi-360\li720 item\par})");
    QTextDocument target;
    FillTextDocument(target, doc);
    // The document ends in \par and a closing brace, and this still gives four blocks, so the
    // final \par opens no empty fifth block.
    ASSERT_EQ(target.blockCount(), 4);

    const QTextBlock title = target.findBlockByNumber(0);
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Twips become pixels at 15 twips per pixel: \sb300 gives 20. \fs is in half-points, so \fs36
    // gives 18 points.
    EXPECT_DOUBLE_EQ(title.blockFormat().topMargin(), 20.0);
    EXPECT_DOUBLE_EQ(FormatOf(target, QStringLiteral("Title")).fontPointSize(), 18.0);
    EXPECT_TRUE(target.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignRight);

    const QTextBlock body = target.findBlockByNumber(2);
    // \li720 gives 720 / 15 = 48 and \ri360 gives 360 / 15 = 24.
    EXPECT_DOUBLE_EQ(body.blockFormat().leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(body.blockFormat().rightMargin(), 24.0);
    EXPECT_EQ(body.text(), QStringLiteral("red code underout") + QChar::LineSeparator + QStringLiteral("next"));
    const QTextCharFormat red = FormatOf(target, QStringLiteral("red"));
    EXPECT_TRUE(red.fontItalic());
    // \cf1 picks the second color-table entry, because the table begins with an empty entry.
    EXPECT_EQ(red.foreground().color(), QColor(200, 10, 20));
    // "red" sets no \f, so it takes the \deff0 default font.
    EXPECT_EQ(red.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    const QTextCharFormat code = FormatOf(target, QStringLiteral("code"));
    EXPECT_EQ(code.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
    // \fmodern maps to the Monospace style hint, and \fs16 gives 8 points.
    EXPECT_EQ(code.fontStyleHint(), QFont::Monospace);
    EXPECT_DOUBLE_EQ(code.fontPointSize(), 8.0);
    EXPECT_TRUE(FormatOf(target, QStringLiteral("under")).fontUnderline());
    EXPECT_TRUE(FormatOf(target, QStringLiteral("out")).fontStrikeOut());

    // The bullet hangs in the first line; the tab takes the text to the paragraph's indent.
    const QTextBlock item = target.findBlockByNumber(3);
    // The Symbol-font byte in the \pntext group is shown as U+2022, followed by the group's tab.
    EXPECT_EQ(item.text(), QStringLiteral("\u2022\titem"));
    // \fi-360 gives -24, a hanging first line. The single tab stop at 24 is the same width, which
    // places the text after the bullet at the paragraph's indent.
    EXPECT_DOUBLE_EQ(item.blockFormat().textIndent(), -24.0);
    ASSERT_EQ(item.blockFormat().tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(item.blockFormat().tabPositions().front().position, 24.0);
}

} // namespace
