/*
 * Tests ProfileFile, which reads and edits INI text in memory, and the on-disk helpers built on
 * it. The reading cases fix how a section and key are found: names ignore case, blanks are
 * trimmed, the first duplicate wins and one outer pair of matching quotes is dropped. They also
 * show how GetText caps a result at a byte limit without splitting a UTF-8 character, and how
 * ParseLeadingInt and GetInt read numbers. The writing cases check that Set changes only the line
 * it must, keeps line ends and the byte order mark, and refuses names that could not be read back.
 * The random and on-disk tests require a batch of edits to give the bytes of single writes in
 * order, and a file over kMaxIniFileBytes to be neither read nor replaced.
 */
#include "platform/ProfileFile.h"

#include "platform/InputLimits.h"
#include "platform/ProfileFileOnDisk.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using platform::ProfileEdit;
using platform::ProfileFile;

namespace {

// Each byte goes through unsigned char so bytes above 0x7F never reach std::tolower as negative
// values; the random test uses this to match names without regard to case.
std::string LowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}


// ---- reading -------------------------------------------------------------------------------------------------

struct ReadCase {
    // Becomes the gtest case name through the lambda at the end of INSTANTIATE_TEST_SUITE_P, so it
    // may hold only letters, digits and underscores.
    const char* name;
    std::string file;
    std::string expected; // for section "S", key "K", default "dflt", no limit
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsValue) {
    const ReadCase& c = GetParam();
    // A limit of 1000 is far above any case's value, so only the lookup, trimming and quote rules
    // decide the result.
    EXPECT_EQ(ProfileFile(c.file).GetText("S", "K", "dflt", 1000), c.expected);
}

// Lines before any header belong to no section, and "[S" without its bracket still opens S. In
// FirstDuplicateSectionWins the key exists only in the second [S], yet the lookup stays in the
// first, so the default comes back. In LoneCrAtEndOfFile the final CR ends the line and is not
// part of the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"Plain", "[S]\nK=v\n", "v"}, ReadCase{"NamesIgnoreCase", "[s]\nk=v\n", "v"},
        ReadCase{"BlanksAroundNamesAndValue", " \t[ S ]\t\n  K \t=  a b \t\n", "a b"},
        ReadCase{"CrLf", "[S]\r\nK=v\r\n", "v"}, ReadCase{"NoFinalLineEnd", "[S]\nK=v", "v"},
        ReadCase{"EmptyValueIsNotAbsent", "[S]\nK=\n", ""}, ReadCase{"EqualsInValue", "[S]\nK=a=b\n", "a=b"},
        ReadCase{"NoInlineComments", "[S]\nK=a ;b\n", "a ;b"},
        ReadCase{"FirstDuplicateKeyWins", "[S]\nK=1\nk=2\n", "1"},
        ReadCase{"FirstDuplicateSectionWins", "[S]\nA=1\n[T]\nK=t\n[S]\nK=2\n", "dflt"},
        ReadCase{"KeyOfAnotherSection", "[T]\nK=t\n[S]\nX=1\n", "dflt"},
        ReadCase{"KeyBeforeAnySection", "K=v\n[S]\n", "dflt"}, ReadCase{"CommentLine", "[S]\n;K=v\n  ; K=w\n", "dflt"},
        ReadCase{"LineWithoutEquals", "[S]\nK\n", "dflt"}, ReadCase{"HeaderWithoutBracket", "[S\nK=v\n", "v"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[S]\nK=v\n", "v"}, ReadCase{"LoneCrAtEndOfFile", "[S]\nK=v\r", "v"},
        ReadCase{"MissingSection", "[T]\nK=v\n", "dflt"}, ReadCase{"EmptyFile", "", "dflt"},
        // One pair of matching quotes around the whole value goes; anything else stays as it stands.
        ReadCase{"QuotedPath", "[S]\r\nK=\"D:\\Games\\Skirmora Server\"\r\n", "D:\\Games\\Skirmora Server"},
        ReadCase{"SingleQuotes", "[S]\nK='Friday Night'\n", "Friday Night"},
        ReadCase{"BlanksInsideQuotesStay", "[S]\nK= \t\"  spaced  \"  \n", "  spaced  "},
        ReadCase{"EmptyQuotes", "[S]\nK=\"\"\n", ""}, ReadCase{"OnlyOnePairGoes", "[S]\nK=\"\"x\"\"\n", "\"x\""},
        ReadCase{"QuotesThatDiffer", "[S]\nK=\"abc'\n", "\"abc'"}, ReadCase{"LoneQuote", "[S]\nK=\"\n", "\""},
        ReadCase{"QuotesNotAtBothEnds", "[S]\nK=a\"b\"\n", "a\"b\""},
        ReadCase{"QuoteOnlyAtStart", "[S]\nK=\"a\"b\n", "\"a\"b"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(ProfileReadLimit, CutsValueAndDefaultWithoutSplittingACharacter) {
    const ProfileFile ini("[S]\nK=abcdef\nE=a\xC3\xA9\nU=\xE2\x82\xAC!\n");
    // The limit counts bytes of the result: 3 keeps "abc" of "abcdef", 0 gives an empty string,
    // and a missing key's default is cut by the same rule.
    EXPECT_EQ(ini.GetText("S", "K", "", 3), "abc");
    EXPECT_EQ(ini.GetText("S", "K", "", 0), "");
    EXPECT_EQ(ini.GetText("S", "missing", "defaults", 4), "defa");
    EXPECT_EQ(ini.GetText("S", "E", "", 2), "a");         // would split é
    EXPECT_EQ(ini.GetText("S", "E", "", 3), "a\xC3\xA9"); // é fits whole
    EXPECT_EQ(ini.GetText("S", "U", "", 2), "");          // would split €
    // The euro sign takes three bytes, so 3 is the smallest limit that keeps it.
    EXPECT_EQ(ini.GetText("S", "U", "", 3), "\xE2\x82\xAC");

    // The limit applies to the text inside the quotes.
    const ProfileFile quoted("[S]\nK=\"abcdef\"\n");
    EXPECT_EQ(quoted.GetText("S", "K", "", 3), "abc");
    // A limit of 6 keeps all of abcdef, although the stored value with its quotes is 8 bytes.
    EXPECT_EQ(quoted.GetText("S", "K", "", 6), "abcdef");
}

// Blanks before the number are skipped and one sign is taken, then digits up to the first
// non-digit. A value outside int clamps to INT_MAX or INT_MIN instead of wrapping, and text with
// no leading digit gives 0.
TEST(ProfileReadInt, LeadingDecimalNumber) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"-3", -3},
        {"+7", 7},
        {"007", 7},
        {"12abc", 12},
        {"0x10", 0},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {" \t5", 5},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
        {"3.9", 3},
        {"x1", 0},
        {"\xef\xbc\x91", 0}, // a full-width digit is not a decimal digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseLeadingInt(c.text), c.expected) << '"' << c.text << '"';

    // GetInt falls back to its default only when the section or key is absent; any present value
    // goes through the leading-number rule, even when that yields 0.
    const ProfileFile ini("[S]\nN=-12\nE=\nX=abc\nQ=\"7\"\n");
    EXPECT_EQ(ini.GetInt("S", "N", 5), -12);
    EXPECT_EQ(ini.GetInt("S", "Q", 5), 0); // a quoted number does not start with a digit
    EXPECT_EQ(ini.GetInt("S", "E", 5), 0); // present but empty is not absent
    EXPECT_EQ(ini.GetInt("S", "X", 5), 0);
    EXPECT_EQ(ini.GetInt("S", "missing", 5), 5);
    EXPECT_EQ(ini.GetInt("T", "N", 5), 5);
}

// ---- writing -------------------------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::string before;
    std::string value; // written to section "S", key "K"
    std::string after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    ProfileFile ini(c.before);
    ASSERT_TRUE(ini.Set("S", "K", c.value));
    EXPECT_EQ(ini.Text(), c.after);
    // The read-back must equal the value up to its first CR or LF; Set drops the rest, which is
    // why LineBreakCannotInjectLines adds no [SYSTEM] section.
    EXPECT_EQ(ProfileFile(ini.Text()).GetText("S", "K", "absent", 1000),
              c.value.substr(0, c.value.find_first_of("\r\n")));
}

// A new key goes right after the section's last key line, ahead of trailing comments and blank
// lines, or straight after the header when the section has no keys. In these cases the added line
// ends like the file's first line, so a lone final CR becomes CRLF while the new line ends in LF.
// A replaced line keeps the key's spelling and the blanks around '=' but loses the blanks after
// the old value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(WriteCase{"ReplacesInPlaceKeepingAllElse", "; top\n[T]\nK=t\n[S]\nA=1\n\nK=old\nZ=9\n[U]\n",
                                "new", "; top\n[T]\nK=t\n[S]\nA=1\n\nK=new\nZ=9\n[U]\n"},
                      WriteCase{"ReplaceKeepsSpellingAndSpacing", "[s]\n  k =  old  \n", "new", "[s]\n  k =  new\n"},
                      WriteCase{"ReplacesOnlyFirstDuplicate", "[S]\nK=1\nK=2\n", "3", "[S]\nK=3\nK=2\n"},
                      WriteCase{"ReplacesLastLineWithoutLineEnd", "[S]\nK=1", "2", "[S]\nK=2"},
                      WriteCase{"NewKeyAfterLastKeyLine", "[S]\nA=1\n; note\n\n[T]\nB=2\n", "v",
                                "[S]\nA=1\nK=v\n; note\n\n[T]\nB=2\n"},
                      WriteCase{"NewKeyInSectionWithoutKeys", "[S]\n;K=x\n\n[T]\n", "v", "[S]\nK=v\n;K=x\n\n[T]\n"},
                      WriteCase{"KeyBeforeAnySectionUntouched", "K=x\n[S]\n", "v", "K=x\n[S]\nK=v\n"},
                      WriteCase{"NewSectionAtEnd", "[A]\nX=1\n", "v", "[A]\nX=1\n[S]\nK=v\n"},
                      WriteCase{"EmptyFile", "", "v", "[S]\nK=v\n"},
                      WriteCase{"CrLfKept", "[S]\r\nA=1\r\n", "v", "[S]\r\nA=1\r\nK=v\r\n"},
                      WriteCase{"CrLfNewSection", "[A]\r\nX=1\r\n", "v", "[A]\r\nX=1\r\n[S]\r\nK=v\r\n"},
                      WriteCase{"MissingLastLineEndAdded", "[S]\r\nA=1", "v", "[S]\r\nA=1\r\nK=v\r\n"},
                      WriteCase{"NoLineEndAtAllGivesLf", "[A]", "v", "[A]\n[S]\nK=v\n"},
                      WriteCase{"LoneCrAtEndCompletedToCrLf", "[S]\nA=1\r", "v", "[S]\nA=1\r\nK=v\n"},
                      WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[S]\nK=1\n", "2", "\xEF\xBB\xBF[S]\nK=2\n"},
                      WriteCase{"EmptyValue", "[S]\nK=1\n", "", "[S]\nK=\n"},
                      WriteCase{"LineBreakCannotInjectLines", "[S]\nK=1\n", "a\n[SYSTEM]\nX=1", "[S]\nK=a\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// Random small files built from the characters that matter to the format: an edit must read back as written,
// leave every other key's value alone, and a batch must give the bytes of one re-read per edit.
TEST(ProfileWriteRandom, EditsReadBackAndBatchMatchesSingleWrites) {
    // Holds the format's structural characters, both cases of the names, and the bytes of a byte
    // order mark and of é. It has no quote characters, so the expected read-back below never needs
    // to strip quotes.
    const std::string alphabet = "[]=;\r\n \tSKka\xEF\xBB\xBF\xC3\xA9";
    const char* const sections[] = {"S", "s", "T"};
    const char* const keys[] = {"K", "k", "a"};
    // A fixed seed makes every run draw the same files, so a failure can be repeated.
    std::mt19937 rng(20240601);
    auto randomText = [&](std::size_t maxLength) {
        std::string text(rng() % (maxLength + 1), ' ');
        for (char& c : text)
            c = alphabet[rng() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 5000; ++round) {
        const std::string start = randomText(40);
        // Parsing with no edit must give back the exact bytes, whatever the random input.
        ASSERT_EQ(ProfileFile(start).Text(), start);

        ProfileFile batch(start);
        // batch takes every edit on one object, while single is parsed afresh after each edit. The
        // final comparison therefore checks that edits on a live object match a fresh parse per
        // edit.
        std::string single = start;
        for (int n = 0; n < 3; ++n) {
            const std::string section = sections[rng() % 3];
            const std::string key = keys[rng() % 3];
            const std::string value = randomText(4);
            const ProfileFile before(single);
            ProfileFile after(single);
            ASSERT_TRUE(after.Set(section, key, value));
            ASSERT_TRUE(batch.Set(section, key, value));
            single = after.Text();

            const ProfileFile reread(single);
            // Reading trims spaces and tabs, so the expected text is the value cut at its first CR
            // or LF and then trimmed; for example " a\r" gives "a", and a value of only blanks
            // gives "".
            const std::string written = value.substr(0, value.find_first_of("\r\n"));
            const std::size_t first = written.find_first_not_of(" \t");
            const std::string expected =
                first == std::string::npos ? "" : written.substr(first, written.find_last_not_of(" \t") - first + 1);
            ASSERT_EQ(reread.Find(section, key), expected) << "start: " << ::testing::PrintToString(start);
            for (const char* s : sections) {
                for (const char* k : keys) {
                    // Every other pair of names, compared without case, must read exactly as it
                    // did before this edit.
                    if (LowerCase(s) != LowerCase(section) || LowerCase(k) != LowerCase(key)) {
                        ASSERT_EQ(reread.Find(s, k), before.Find(s, k)) << ::testing::PrintToString(start);
                    }
                }
            }
        }
        ASSERT_EQ(batch.Text(), single) << "start: " << ::testing::PrintToString(start);
    }
}

// Values are stored as given; one enclosed in a pair of quotes therefore reads back without them.
TEST(ProfileWriteQuotes, StoredAsGivenAndReadWithoutOuterPair) {
    ProfileFile ini("[S]\n");
    ASSERT_TRUE(ini.Set("S", "K", "\"Friday Night\""));
    ASSERT_TRUE(ini.Set("S", "L", "a\"b\""));
    EXPECT_EQ(ini.Text(), "[S]\nK=\"Friday Night\"\nL=a\"b\"\n");
    EXPECT_EQ(ini.GetText("S", "K", "", 100), "Friday Night");
    EXPECT_EQ(ini.GetText("S", "L", "", 100), "a\"b\"");
}

// Each name here would read back as something else: an empty or blank name, '=' or a leading ';'
// or '[' in a key, ']' in a section, or a line break in either. Set must return false and leave
// the text unchanged.
TEST(ProfileWriteNames, RejectsNamesThatCouldNotBeReadBack) {
    const struct {
        const char* section;
        const char* key;
    } bad[] = {{"", "K"},   {" ", "K"},   {"S", ""},     {"S", "A=B"}, {"S", ";K"},
               {"S", "[K"}, {"A]B", "K"}, {"S", "a\nb"}, {"S\rT", "K"}};
    for (const auto& c : bad) {
        ProfileFile ini("[S]\nK=1\n");
        EXPECT_FALSE(ini.Set(c.section, c.key, "v")) << c.section << "/" << c.key;
        EXPECT_EQ(ini.Text(), "[S]\nK=1\n");
    }
}

// ---- files ---------------------------------------------------------------------------------------------------

TEST_F(ProfileFileOnDisk, BatchGivesTheBytesOfSingleWritesInOrder) {
    // Section names differ only in case, key A is set twice (first 1, then x), and one edit
    // creates a new section with an empty value.
    const std::vector<ProfileEdit> edits{
        {"SESSION1", "A", "1"}, {"session1", "b", "2"}, {"SYSTEM", "T", "10"},  {"SESSION1", "A", "x"},
        {"SESSION1", "C", "3"}, {"NEW", "Z", ""},       {"Session1", "B", "y"},
    };
    // The start texts are an empty file, a CRLF file, a file whose last line has no line end, and
    // one whose target key sits on that unended line.
    const std::string starts[] = {"", "[SYSTEM]\r\nT=5\r\n", "; kept\n[SESSION1]\nC=0\n\n[OTHER]\nQ=1",
                                  "[SESSION1]\nB=old"};
    for (const std::string& start : starts) {
        const std::string single = m_dir.Path("single.ini");
        const std::string batch = m_dir.Path("batch.ini");
        WriteFile(single, start);
        WriteFile(batch, start);
        for (const ProfileEdit& e : edits)
            ASSERT_TRUE(platform::WriteProfileValue(single, e.section, e.key, e.value));
        ASSERT_TRUE(platform::WriteProfileValues(batch, edits));
        EXPECT_EQ(ReadFile(batch), ReadFile(single)) << "starting from: " << start;
    }
}

TEST_F(ProfileFileOnDisk, FileOverTheSizeBoundIsNeitherReadNorReplaced) {
    const std::string head = "[SYSTEM]\nAPP_CHECK_TIME=5\n";
    // At exactly kMaxIniFileBytes the file still reads and gives 5; one byte more, or 200 MiB,
    // reads as TooLarge, and GetInt falls back to 10.
    const struct {
        std::uintmax_t size;
        platform::ReadStatus status;
        int checkTime;
    } cases[] = {
        {platform::kMaxIniFileBytes, platform::ReadStatus::Ok, 5},
        {platform::kMaxIniFileBytes + 1, platform::ReadStatus::TooLarge, 10},
        {std::uintmax_t{200} << 20, platform::ReadStatus::TooLarge, 10},
    };
    for (const auto& c : cases) {
        const std::string path = m_dir.Path("app.ini");
        WriteFile(path, head);
        // resize_file fills the growth with zero bytes, so the file has the exact size while head
        // stays at the start.
        fs::resize_file(path, c.size);

        // Starting from Failed shows that Load sets the status in every case.
        platform::ReadStatus status = platform::ReadStatus::Failed;
        EXPECT_EQ(ProfileFile::Load(path, status).GetInt("SYSTEM", "APP_CHECK_TIME", 10), c.checkTime) << c.size;
        EXPECT_EQ(status, c.status) << c.size;
        // A file at the bound takes a value of the same length, but nothing that would take it past the bound.
        EXPECT_FALSE(platform::WriteProfileValue(path, "SYSTEM", "NEW_KEY", "1")) << c.size;
        // Replacing 5 with 7 keeps the size the same, so the write succeeds only when the file
        // could be read; in every case the size stays the same.
        const bool written = platform::WriteProfileValue(path, "SYSTEM", "APP_CHECK_TIME", "7");
        EXPECT_EQ(written, c.status == platform::ReadStatus::Ok) << c.size;
        EXPECT_EQ(fs::file_size(path), c.size);
        if (!written) {
            // Reads only head.size() bytes back to show that a refused write left the start of the
            // file as it was.
            std::string start(head.size(), '\0');
            std::ifstream(path, std::ios::binary).read(start.data(), static_cast<std::streamsize>(start.size()));
            EXPECT_EQ(start, head);
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{"app.ini"});
        fs::remove(path);
    }
}

} // namespace
