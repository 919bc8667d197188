// Making links: Door, Note, Graphic and Action links from the Link menu,
// each with its new child card; the resize box; Resize a Linkword.
#pragma once
#include <cstdint>

// Makes a link of type `type` (LINK_DOOR, LINK_NOTE, LINK_GRAPHIC or
// LINK_ACTION) on the word at the cursor: 1 when the link and its child
// were made and saved.
int createLink(uint8_t type);

// Lets the writer widen or narrow the linkword between byte indexes
// `*first` and `*last` of the cursor's line (screen columns `*firstCol`
// and `*lastCol`), drawn in `attr`. 1 accepted (the linkword's bytes in
// `text`, 81 bytes), -1 cancelled.
int resizeBox(char* text, int* firstCol, int* lastCol, int* first, int* last, uint16_t attr);

// Makes bytes `first` to `last` of `line` the linkword of a link of
// `type` to card `target`: the link code before them, LINK_END and the
// card's reference after them; what no longer fits in 120 bytes is cut.
void wrapLinkword(uint8_t* line, int first, int last, uint8_t type, int target);

// The link under the current window's cursor: the indexes of its start
// code and its LINK_END in the cursor's line; false when there is none.
bool linkAtCursorBytes(int* start, int* end);

// The word of `line` around byte `p` (which is no space): its first and
// last byte, never reaching back over another link's codes.
void wordAround(const uint8_t* line, int p, int* first, int* last);

// The cursor movements of the prompts that have the writer put the cursor
// on a linkword: the editor's arrow, Home, End and top and bottom keys.
void moveLinkwordCursor(uint16_t key);

// Link, Resize a Linkword, with the cursor on a linkword.
void resizeLinkword();

// The window used to load a second card: the one before the current one,
// or window index 1 when the current one is 0.
int workWindow();

// The work window while a command uses it: its own card set aside when it
// had one, the window cleared; release() clears it and puts the card back.
struct WorkWindow {
  int window;
  bool setAside;
  explicit WorkWindow(int w);
  void release();
};

// Input of the boxes that take keys and clicks: a key, or a settled left
// click as 0 with its place in `x`, `y`; a right click counts as Esc.
uint16_t boxInput(int* x, int* y);

// The shared boxes: the link type (LINK_DOOR, LINK_NOTE, 26 for More, or
// 0), and which link (0 the More link, 1 the linkword at the cursor, 2 the
// Init link, -1 cancelled) for changing (purpose 1) or unlinking (3).
int selectLinkType();
int chooseLinkTarget(int purpose);
// Lets the writer put the cursor on the word to anchor a link of `type`
// and size it: 1 with the linkword's byte indexes, its text and stem.
int chooseLinkword(uint8_t type, int* first, int* last, char* text);

// Link, Change Link Type.
void changeLinkType();
