#pragma once

#include <string>

namespace rtf {

constexpr int kDefaultCodePage = 1252;

// True for the single-byte code pages we carry a table for.
bool IsKnownCodePage(int codePage);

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
