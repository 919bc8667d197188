// Card numbers and where cards live: base-36 extensions, the two-byte card
// references of card text and headers, card directories and paths, and the
// project's names.
#pragma once
#include <cstdint>
#include <string>

constexpr int HOMECARD = -10;
constexpr int NO_CARD = -1;
constexpr int MAX_CARD_NUMBER = 31999;

// The Homecard's file name (up to 12 characters) and the project directory
// name (up to 8), empty while no project is loaded.
extern char homecardName[13];
extern char projectDirName[9];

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

// The card directory of a number, "NAME_\Dk", and a card's full path in it.
std::string cardDirectory(int number);
std::string cardPath(int number, const char* fileName);

// Whether a project directory name read from a file may be used: 1 to 8
// characters a file name can hold, none of them a separator.
bool legalProjectDirName(const char* name, int length);

// Records `name` as the project's Homecard and makes the project label:
// 0xF0, the name up to its first "." (at most 8 characters, the first in
// capitals), 0xF0.
void setHomecard(const char* name);

// No project: the start of the program.
void resetProjectState();
