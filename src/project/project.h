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

// The name stem of a linkword: its first eight bytes with every character
// a file name cannot hold replaced.
std::string nameStem(const uint8_t* linkword, int length);

// The path of card `number`'s file: the Homecard's name for -10, else the
// first file of its card directory with its extension (case ignored,
// entries sorted). Empty when there is none.
std::string findCardFile(int number);

// Finds the highest card number of the project on disk (`lastCardNumber`):
// 1, or 0 after a message. An empty first card directory means no card
// yet; an empty later one is removed and the one before it counts.
int scanDirectoryTree();

// Gives window `window` the next card number and a file name: from the
// stem, or the More-card name under `parent` when the stem is empty.
int assignNewCard(int window, int parent, uint8_t kind, const char* stem);

// NAME.PRJ: the project settings and the cards open in the windows.
// Reading loads those cards; 1 read, 0 not (a missing or foreign file
// silently). Writing happens at exit and before another project opens.
int readProjectFile(const char* homecard);
// Reads NAME.LST beside Homecard `homecard` into the list in memory;
// listValid says whether it was a valid list.
int readProjectList(const char* homecard);
void writeProjectFile();
// Writes NAME.PRJ now, without asking (a failure is reported).
void saveProjectFile();
// The project file's bytes for the state in memory (at most 512).
std::string encodeProjectFile();
// The card a card path stored in the project file names: the number of its
// file's extension, or NO_CARD.
int projectPathCard(const std::string& path);

// Before a link or a split makes a card: a plain card becomes the Homecard
// of a new project; the card counter is known; the next card's directory
// exists. 1 ready, 0 refused after a message.
int prepareNewCard();
// Gives card `number` a new parent (and with `rename` the More-card name
// under it), through window `window`, which the caller clears. 1 done.
int reparentCard(int rename, int number, int newParent, int window);
