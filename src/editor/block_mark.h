// The one marked block of the program: marking it with the keys and the
// mouse, and drawing it highlighted. The operations on a marked block
// (copy, move, delete, undelete, change case) belong to the blocks room,
// which the main loop reaches through editorHooks.blockCommand.
#pragma once
#include <cstdint>

struct BlockMark {
  int16_t state;   // 0 no mark, 1 being marked, 2 marked
  int16_t window;  // 0-3, or -1 for lines that belong to no window
  int16_t firstLine, lastLine;
  int16_t firstCol, lastCol;  // byte indexes in the first and last line
  int16_t lineMode;
  int16_t columnMode;
  int16_t lineCount;
  int16_t leftCol, rightCol;  // screen columns of a column block
};

extern BlockMark blockMark;

// No block: the start of the program.
void resetBlockMark();

// What markBlock does: remove the mark, start or finish a stream mark
// (0, 1 and 2 are all stream), a line mark or a column mark, or mark the
// whole card as a line block.
enum MarkType : int {
  MARK_UNMARK = -1,
  MARK_STREAM = 0,
  MARK_LINE = 3,
  MARK_COLUMN = 4,
  MARK_ALL = 5,
};
void markBlock(int type);
// After a cursor movement while marking: negative back, positive forward.
void extendMark(int direction);

// The block commands of the blocks room, by the main loop's keys and the
// mouse (editorHooks.blockCommand).
enum BlockCommand : int {
  BLOCK_PASTE = 0,
  BLOCK_MOVE = 1,
  BLOCK_DELETE = 2,
  BLOCK_UNDELETE = 3,
  BLOCK_CHANGE_CASE = 4,
};

// A stream or column block whose end is its start on one line holds
// nothing: Delete, Paste and Move do nothing with it.
bool blockIsEmpty();

// The bytes of `line` under screen columns leftCol..rightCol: *from is the
// first byte's index, *to the last one's. A linkword wholly inside the
// columns is taken with its link codes; 0 when an edge cuts a linkword.
// Columns past the line's end map on as if the line went on in NULs, so
// *to can pass the line's length (and its 121 bytes): callers bound it.
int columnRange(const uint8_t* line, int leftCol, int rightCol, int* from, int* to);

// Whether card line `line` of the current window holds part of the block,
// and the block's cells of that line, already drawn on `row`, given the
// mark's colour (drawCard, drawCardLine and overlayCardLine call it).
bool lineInBlock(int line);
void highlightBlockLine(int row, int line);
// After an edit on or just below the block's lines: those rows drawn again
// with the highlight (edits shift and scroll cells with their colours).
void refreshBlockHighlight();
