#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, StrictCheck) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},             // é
        {"\xE2\x82\xAC", true},         // €
        {"\xF0\x9F\x98\x80", true},     // U+1F600
        {"\xF4\x8F\xBF\xBF", true},     // U+10FFFF
        {"\xED\x9F\xBF", true},         // U+D7FF, just below the surrogates
        {"\xED\xA0\x80", false},        // an encoded surrogate
        {"\xE0\x80\x80", false},        // overlong
        {"\xC0\xAF", false},            // overlong
        {"\xF0\x80\x80\x80", false},    // overlong
        {"\xF4\x90\x80\x80", false},    // past U+10FFFF
        {"\xF5\x80\x80\x80", false},    // no such lead
        {"\xA9", false},                // a stray continuation byte
        {"\xC3", false},                // cut short
        {"\xE2\x82", false},            // cut short
        {"\xC3\x28", false},            // a lead without its continuation
        {std::string("a\0b", 3), true}, // NUL is a character like any other
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8::IsValid(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8, CutKeepsWholeCharacters) {
    const struct {
        std::string text;
        std::size_t limit;
        std::string kept;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a\xC3\xA9", 2, "a"},         // é would be split
        {"a\xC3\xA9", 3, "a\xC3\xA9"}, // é fits whole
        {"\xE2\x82\xAC", 2, ""},       // € would be split
        {"\xF0\x9F\x98\x80x", 3, ""},  // a four-byte character would be split
        {"\xF0\x9F\x98\x80x", 4, "\xF0\x9F\x98\x80"},
        {"\xA9\xA9\xA9", 2, "\xA9\xA9"}, // not UTF-8: a plain byte cut
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8::Cut(c.text, c.limit), c.kept) << testing::PrintToString(c.text) << " at " << c.limit;
}

TEST(Utf8, AppendWritesWhatTheCheckAccepts) {
    std::string out;
    for (char32_t cp : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600', U'\U0010FFFF'})
        utf8::Append(out, cp);
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    EXPECT_TRUE(utf8::IsValid(out));
}
