#pragma once

#include <string>

namespace rtf {

constexpr int kDefaultCodePage = 1252;

// True for the code pages a document may name: those we carry a table for, and those the platform converts
// (the double-byte pages of Japanese, Chinese and Korean, and a few single-byte ones).
bool IsKnownCodePage(int codePage);
// True when bytes of the code page are read from our own table (DecodeByte); the others go to the platform.
bool HasTable(int codePage);

// In 932, 936, 949, 950 and 1361 a lead byte and the trail byte after it form one character.
bool IsDoubleByteCodePage(int codePage);
bool IsLeadByte(int codePage, unsigned char byte);
bool IsTrailByte(int codePage, unsigned char byte);

// The code page a font's \fcharset stands for, 0 when the charset names none of ours
// (the document's own code page applies then).
int CodePageOfCharset(int charset);

// One byte of text in the given code page as a Unicode code point. Unknown code pages read as
// Windows-1252; bytes a code page leaves undefined give U+FFFD.
char32_t DecodeByte(int codePage, unsigned char byte);

// Fonts whose bytes stand for pictures rather than letters; their common bullets are turned into Unicode
// so any font can draw them.
enum class SymbolFont { None, Symbol, Wingdings };

SymbolFont SymbolFontOfName(const std::string& name);

// One byte in a symbol font; bytes without a Unicode counterpart here read as Windows-1252.
char32_t DecodeSymbolByte(SymbolFont font, unsigned char byte);

} // namespace rtf
