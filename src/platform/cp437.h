// Code page 437: the character set of every byte inside the program.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode glyph of each of the 256 codes (0x00 shows as a space,
// 0x01 as U+263A, 0x7F as U+2302, 0xFF as U+00A0).
extern const char32_t cp437ToUnicode[256];

// The code page 437 byte of a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t c);

// Appends the UTF-8 form of `c` to `out`.
void appendUtf8(std::string& out, char32_t c);

// A UTF-8 text (a name from the host) in code page 437: ASCII as itself,
// every other character the code whose glyph it is, so that appendUtf8 of
// the glyphs gives the same text back. False when the text is not UTF-8 or
// holds a character with no such code.
bool utf8ToCp437(std::string_view utf8, std::string& out);
