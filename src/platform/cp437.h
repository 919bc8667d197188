// Code page 437: the character set of every byte inside the program.
#pragma once
#include <cstdint>
#include <string>

// The Unicode glyph of each of the 256 codes (0x00 shows as a space,
// 0x01 as U+263A, 0x7F as U+2302, 0xFF as U+00A0).
extern const char32_t cp437ToUnicode[256];

// The code page 437 byte of a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t c);

// Appends the UTF-8 form of `c` to `out`.
void appendUtf8(std::string& out, char32_t c);
