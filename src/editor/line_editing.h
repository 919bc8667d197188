// The line editing engine: typing in insert (Pushright) and overwrite mode
// with word wrap, splitting and joining lines, and the deletions by
// character, word, rest of line and whole line, on the current window. Each
// operation keeps the card's lines valid (at most 120 bytes and 80 visible
// characters, linkwords whole) and updates only the screen rows it changes.
#pragma once
#include <cstdint>

void typeChar(uint8_t c);
void splitLine();
void backspace();
void deleteChar();
void deleteWordRight();
void deleteWordLeft();
// From byte `index` of the cursor's line to its end; from byte 0 the line
// itself goes and the lines below move up. The cleared cells take `attr`.
void deleteToEnd(int row, int index, uint16_t attr);

// Supporting operations on the current window's lines.
int linkwordLength();
bool insideLinkAt(const uint8_t* line, int n);
int countLinkEnds(int fromLine, int fromByte, int toLine, int toByte);
void removeBytes(uint8_t* line, int index, int n);
int openLineBelow(int line);
void deleteLine(int row, int line, int redraw);
bool hasTextBelow(int line);
int autoIndentColumn();
void padToPosition(uint8_t* line, int index);
int pullUpNextLine(int line, int row, int redraw);
