// Card numbers and names: base-36 extensions, the two-byte card references
// of card text and headers, the names a project directory may have, and
// the name stem a linkword gives its card. Pure: no state, no files.
#pragma once
#include <cstdint>
#include <string>

constexpr int HOMECARD = -10;
constexpr int NO_CARD = -1;
constexpr int MAX_CARD_NUMBER = 31999;

// The three base-36 digits of a card number 0-31999, NUL-terminated.
void cardExtension(int number, char out[4]);
// The number three base-36 digits stand for, or -1.
int extensionValue(const char* digits);
// The number a file name carries in its last three characters, or -1.
int cardNumberOfName(const char* name);

// Two bytes for a card number: number / 200 + 33, number mod 200 + 33; the
// Homecard as 25, 25.
void encodeCardRef(int number, uint8_t out[2]);
// The number two bytes stand for, or -1 when they do not decode.
int decodeCardRef(const uint8_t* bytes);

// Whether a project directory name read from a file may be used: 1 to 8
// characters a file name can hold, none of them a separator.
bool legalProjectDirName(const char* name, int length);

// The name stem of a linkword: its first eight bytes with every character
// a file name cannot hold replaced.
std::string nameStem(const uint8_t* linkword, int length);
