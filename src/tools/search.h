// Search and replace across the cards of a project: from the cursor
// through the current card, then through the cards of the project list in
// card-number order, case ignored. A match lies within one stretch of
// visible text: a link's codes and the reference bytes after its end code
// are never part of one, so a search can neither find nor overwrite them.
#pragma once
#include <cstdint>

// What searchProject does (the editor's search hook passes the same).
enum SearchKind : int {
  SEARCHING_UP = 0,
  SEARCHING_DOWN = 1,  // Search Down and Replace: Grey* at a shown match replaces it
  REPLACING_CONFIRMED = 2,
  REPLACING_ALL = 3,
};

enum SearchDirection : int { DIRECTION_UP = 0, DIRECTION_DOWN = 1 };

// A card line and a byte index in it.
struct SearchPosition {
  int line;
  int index;
};

void searchProject(int kind);

// The match of the Find text nearest the position in the window's card:
// down, at or after it (a match at the position counts); up, ending
// before it. 1 found (the position moved to the match), 0 not in this card.
int findInCard(int direction, SearchPosition* at, int window);

// The offset in `text` of the first (down) or last (up) match of
// `pattern` lying wholly within bytes [from, end), or -1. The bytes before
// `from` are read only to know where links lie.
int findInText(int direction, const uint8_t* text, int from, int end, const char* pattern);

// Whether the Find text occurs in the text of the card file the load
// buffer holds (as its lines will be once loaded).
int findInLoadedFile();

// Replaces the match last shown by the Replace text: 1 replaced, 0 the line
// would be too long, -1 a linkword would lose its text.
int replaceAtCursor();

// Waits for the answer at a match shown on `row` from `firstCol` to
// `lastCol`: 1 replace, 0 skip, -1 stop.
int confirmReplace(int row, int firstCol, int lastCol);

// The small box that says work goes on: 0 "Reading...", 1 "Looking...";
// a second call removes it.
void toggleLookingBox(int which);
