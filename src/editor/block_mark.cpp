#include "editor/block_mark.h"

#include "cards/card_format.h"
#include "editor/line_editing.h"

BlockMark blockMark;

void resetBlockMark() {
  blockMark = {};
  blockMark.window = -1;
}

bool blockIsEmpty() {
  const BlockMark& b = blockMark;
  return !b.lineMode && b.firstLine == b.lastLine && b.firstCol == b.lastCol;
}

int columnRange(const uint8_t* line, int leftCol, int rightCol, int* from, int* to) {
  int col = 0, i = 0, linkStart = -1;
  *from = *to = -1;
  while (i < MAX_LINE_BYTES && line[i] && col <= rightCol) {
    uint8_t c = line[i];
    if (isLinkStart(c)) {
      linkStart = i++;
      continue;
    }
    if (c == LINK_END) {
      linkStart = -1;
      i += 3;  // the code and its two number bytes
      continue;
    }
    if (col == leftCol) {
      // A linkword begun left of the range is cut by its left edge.
      if (linkStart >= 0 && linkStart != i - 1) return 0;
      *from = linkStart >= 0 ? linkStart : i;
    }
    if (col == rightCol) {
      *to = i;
      if (linkStart >= 0) {
        // The linkword must end here, and its end codes come along.
        if (i + 1 >= MAX_LINE_BYTES || line[i + 1] != LINK_END) return 0;
        *to = i + 3;
      }
    }
    ++col;
    ++i;
  }
  if (*from < 0) *from = i + (leftCol - col);
  if (*to < 0) *to = i + (rightCol - col);
  return 1;
}

// Marking and drawing the mark come next; until then a mark is never made.
void markBlock(int) {}
void extendMark(int) {}
bool lineInBlock(int) { return false; }
void drawBlockLine(int, int) {}
