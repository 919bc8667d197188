// The project's identity and where its cards are: the Homecard, the card
// counter and the directory tree on disk, the project file NAME.PRJ, and
// the making and moving of cards between directories.
#pragma once
#include <cstdint>
#include <string>

#include "cards/card_names.h"

// The Homecard's file name (up to 12 characters), empty while no project
// is loaded.
extern char homecardName[13];
extern int projectLoaded;
// The project's settings, kept in its project file.
extern int lastCardNumber;  // the highest card number made; -1: not yet known
extern int designatedHome;  // the card going home leads to first; HOMECARD: none
extern int includeNotes;    // the compiled project includes the Note cards

// Records `name` as the project's Homecard and makes the project label:
// 0xF0, the name up to its first "." (at most 8 characters, the first in
// capitals), 0xF0.
void setHomecard(const char* name);

// No project, and its settings at their start values: the start of the
// program.
void resetProjectState();

// Reads a card into a window as readCard does, then follows what its header
// says for the project: a Homecard's project directory is taken, and a
// Homecard read while no project is loaded makes its project the loaded
// one. 1 read, 0 not (after a message).
int loadCard(int mode, const char* path, int window);

// The path of card `number`'s file: the Homecard's name for -10, else the
// first file of its card directory with its extension (case ignored,
// entries sorted, 8.3 names only). Empty when there is none. When the card
// directory is reached only through a symbolic link, the answer is that
// link, which every file operation refuses: loading it says so.
std::string findCardFile(int number);

// Finds the highest card number of the project on disk (`lastCardNumber`):
// 1, or 0 after a message. An empty first card directory means no card
// yet; an empty later one is removed and the one before it counts. Only
// 8.3 names are cards; temporary files a save cut short left behind go.
int scanDirectoryTree();

// Whether a DOS name is part of the project's own structure (the project
// directory and all below it, NAME.PRJ, .LST, .MAP, .CMP), which the file
// layer never reaches through a symbolic link.
bool isProjectStructureName(const char* dosName);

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
