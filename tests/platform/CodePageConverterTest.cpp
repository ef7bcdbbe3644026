#include "platform/CodePageConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

struct DecodeCase {
    int codePage;
    std::string_view bytes;
    char32_t expected;
};

// One converter for the whole table, in this order: nothing of one character may reach the next.
constexpr DecodeCase kCases[] = {
    {932, "\x93\xfa", U'\u65E5'},
    {932, "\xb1", U'\uFF71'}, // half-width kana: one byte
    {936, "\xb0\xef", U'\u5E2E'},
    {949, "\xb5\xb5", U'\uB3C4'},
    {950, "\xbb\xa1", U'\u8AAA'},
    {1361, "\x95\xa1", U'\uB3C4'},
    {874, "\xc0", U'\u0E20'},
    {1255, "\xf2", U'\u05E2'},
    {1256, "\xe3", U'\u0645'},
    {1258, "\xea", U'\u00EA'}, // a letter a combining mark may follow: not held back
    {1258, "\xf2", U'\u0323'},
    {932, "\x85\x40", U'\uFFFD'},         // a pair the code page leaves undefined
    {932, "\x93", U'\uFFFD'},             // a lead byte alone
    {932, "\x93\xfa\x93\xfa", U'\uFFFD'}, // two characters are not one
    {932, "", U'\uFFFD'},
    {932, "A", U'A'},
    {12345, "A", U'\uFFFD'}, // a code page the system does not know
    {0, "A", U'\uFFFD'},
    {-932, "A", U'\uFFFD'},
    {936, "\xce\xc4", U'\u6587'},
};

TEST(CodePageConverter, DecodesOneCharacterOrGivesReplacement) {
    platform::CodePageConverter converter;
    for (const DecodeCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", " << c.bytes.size() << " bytes");
        EXPECT_EQ(static_cast<std::uint32_t>(converter.Decode(c.codePage, c.bytes)),
                  static_cast<std::uint32_t>(c.expected));
    }
}

} // namespace
