// A project read whole from its files for the commands that look at all of
// it at once without the editor's screen: the Homecard, every card file of
// the card directories, their headers, lines and links, and the cards the
// Homecard reaches. Card files are only read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_format.h"

// A link of a card: an in-line link with its linkword, or the header's
// More and Init links (no linkword, line -1).
struct ScanLink {
  uint8_t code = 0;  // a LinkCode, or LINK_MORE / LINK_INIT below
  int line = -1;
  int column = 0;        // the linkword's first screen column
  std::string word;      // the linkword's bytes
  int target = NO_CARD;  // NO_CARD when the reference decodes to no card
};
constexpr uint8_t LINK_MORE = 200, LINK_INIT = 201;

enum : int { SCAN_READ = 1, SCAN_UNREADABLE = 0 };

struct ScanCard {
  int number = NO_CARD;  // HOMECARD for the Homecard
  std::string path;      // its DOS path
  std::string fileName;  // the path's last part
  int state = SCAN_UNREADABLE;
  std::string fault;  // why it could not be read
  CardHeader header;
  std::vector<std::string> lines;  // up to 50, the card's own bytes
  std::vector<ScanLink> links;     // in-line links in text order, then More, then Init
};

struct ScannedProject {
  std::string name;     // the Homecard's file name
  std::string dirName;  // its project directory
  // The Homecard first, then every card file of the card directories in
  // directory and name order.
  std::vector<ScanCard> cards;
  // By card number: the index in `cards` of the file that card's links
  // lead to (the first with its extension), or -1.
  std::vector<int> fileOf;
  // By index in `cards`: reached from the Homecard through Door, Note,
  // Graphic and More links, or named by an Action or Init link of such a
  // card (what the project list holds).
  std::vector<bool> reached;
};

// The index in `cards` of the card a link leads to, or -1.
int scanIndexOf(const ScannedProject& p, int card);

// Whether a link code makes its target a child of the card holding it.
inline bool isTreeLink(uint8_t code) { return code != LINK_CROSS; }

// Reads the project whose Homecard `name` lies in the current directory.
// 1 read (cards that cannot be read are kept with their fault); 0 when the
// Homecard itself cannot be read, with the reason in `*failure`.
// `progress`, when given, is told every card directory read.
int scanProject(const char* name, ScannedProject& p, std::string* failure,
                void (*progress)(int directory, int directories) = nullptr);

// The card's name in reports: its file name, or "card EXT" for a number
// without a file.
std::string scanCardName(const ScannedProject& p, int card);
