#include "editor/block_mark.h"

#include <algorithm>

#include "cards/card_format.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/line_editing.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/screen.h"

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

namespace {

constexpr int LAST_LINE = CARD_LINES - 1;
constexpr int LAST_COLUMN = SCREEN_COLS - 1;

int cursorLineIndex() { return cursorLine(currentWindow); }

// The screen row of card line `line` of the current window, -1 off screen.
int rowOfLine(int line) {
  int row = firstEditRow + line - current().topLine;
  return row >= firstEditRow && row <= lastEditRow ? row : -1;
}

// Card lines `from` to `to` of the current window drawn again, with or
// without the highlight as the mark now says.
void redrawLines(int from, int to) {
  if (from > to) std::swap(from, to);
  for (int line = std::max(from, 0); line <= to && line < CARD_LINES; ++line) {
    int row = rowOfLine(line);
    if (row >= 0) drawCardLine(row, line);
  }
}

void redrawBlock() { redrawLines(blockMark.firstLine, blockMark.lastLine); }

// Whether the cursor stands inside a linkword, and on its first character.
bool onLinkword() { return current().linkAtCursor != 0; }
bool onLinkwordStart() {
  const CardWindow& w = current();
  return w.cursorIndex > 0 && isLinkStart(w.lines[cursorLineIndex()][w.cursorIndex - 1]);
}

void startMark(int type) {
  BlockMark& b = blockMark;
  CardWindow& w = current();
  int line = cursorLineIndex();
  b.window = int16_t(currentWindow);
  b.firstLine = b.lastLine = int16_t(line);
  b.lineCount = 0;
  if (type == MARK_LINE) {
    b.state = 1;
    b.lineMode = 1;
    b.columnMode = 0;
    // Whole lines: the last one is the block's to its end, so no edit on
    // it can slip under the mark.
    b.firstCol = 0;
    b.lastCol = MAX_LINE_BYTES;
    redrawLines(line, line);
    return;
  }
  if (onLinkword() && !onLinkwordStart()) {
    reportMessage(MESSAGE_WAIT, MSG_MARK_MUST_BEGIN, "");
    return;
  }
  // A mark on a linkword's first character takes its start code along.
  int first = onLinkword() ? w.cursorIndex - 1 : w.cursorIndex;
  b.state = 1;
  b.lineMode = 0;
  b.columnMode = type == MARK_COLUMN ? 1 : 0;
  b.firstCol = b.lastCol = int16_t(first);
  b.leftCol = b.rightCol = w.cursorCol;
}

// Finishing a mark being made, in its own kind; it stays in progress when
// its end is refused.
void finishMark() {
  BlockMark& b = blockMark;
  CardWindow& w = windows[b.window];
  if (b.lineMode) {
    b.state = 2;
  } else if (b.columnMode) {
    for (int line = b.firstLine; line <= b.lastLine; ++line) {
      int from = 0, to = 0;
      if (!columnRange(w.lines[line], b.leftCol, b.rightCol, &from, &to)) {
        reportMessage(MESSAGE_WAIT, MSG_MARK_INTERSECTS_LINKWORD, "");
        return;
      }
    }
    b.state = 2;
    // The cursor goes back to the block's top left corner.
    if (b.window == currentWindow) {
      if (b.firstLine < w.topLine) scrollViewTo(b.firstLine);
      w.cursorRow = int16_t(firstEditRow + b.firstLine - w.topLine);
      w.cursorCol = b.leftCol;
      placeCursor();
      updateStatusbar(STATUS_LINE);
    }
  } else {
    if (b.window == currentWindow && onLinkword()) {
      reportMessage(MESSAGE_WAIT, MSG_MARK_MUST_FINISH, "");
      return;
    }
    b.state = 2;
  }
  b.lineCount = int16_t(b.lastLine - b.firstLine + 1);
}

void markAll() {
  BlockMark& b = blockMark;
  const CardWindow& w = current();
  if (b.state != 0) {
    beep();
    return;
  }
  int last = LAST_LINE;
  while (last >= 0 && !w.lines[last][0]) --last;
  if (last < 0) {
    beep();
    return;
  }
  b.state = 2;
  b.window = int16_t(currentWindow);
  b.firstLine = 0;
  b.lastLine = int16_t(last);
  b.firstCol = 0;
  b.lastCol = MAX_LINE_BYTES;
  b.lineMode = 1;
  b.columnMode = 0;
  b.lineCount = int16_t(last + 1);
}

// Removing the mark; its lines on screen lose their highlight.
void unmark() {
  BlockMark& b = blockMark;
  if (b.state == 0) return;
  b.state = 0;
  if (b.window == currentWindow) redrawBlock();
}

// Visible positions of a line, counting the bytes past its end as NULs
// that each take a column: the column of byte `index`.
int columnAt(const uint8_t* line, int index) {
  int len = cardLineLength(line);
  if (index <= len) return columnOfIndex(line, index);
  return visibleCount(line) + (index - len);
}

}  // namespace

void markBlock(int type) {
  BlockMark& b = blockMark;
  if (type == MARK_UNMARK) {
    unmark();
  } else if (type == MARK_ALL) {
    markAll();
  } else if (b.state == 0) {
    if (!current().inUse && type != MARK_LINE) {
      beep();
      return;
    }
    startMark(type);
  } else if (b.state == 1) {
    if (type == MARK_LINE && !b.lineMode) {
      beep();
      return;
    }
    finishMark();
  } else {
    return;  // marked: the keys paste, move or delete instead
  }
  if (b.state == 2 && b.window == currentWindow) redrawBlock();
  updateStatusbar(STATUS_MARK);
}

void extendMark(int direction) {
  BlockMark& b = blockMark;
  if (b.state != 1 || b.window != currentWindow) return;
  const CardWindow& w = current();
  int line = cursorLineIndex();
  int oldLast = b.lastLine;
  int lastCol = b.lastCol;
  if (b.lineMode) {
    if (line == b.lastLine) return;
  } else if (b.columnMode) {
    if (b.firstCol == 0 && w.cursorIndex == 0) return;
    if (w.cursorCol == b.leftCol) {
      b.rightCol = b.leftCol;
      lastCol = w.cursorIndex;
    } else {
      b.rightCol = int16_t(w.cursorCol - 1);
      lastCol = w.cursorIndex - 1;
    }
    if (b.rightCol < b.leftCol) {
      markBlock(MARK_UNMARK);
      return;
    }
  } else if (w.cursorIndex > 0) {
    lastCol = w.cursorIndex - 1;
  } else {
    // At the start of a line the block ends with the line before it,
    // its line end included.
    if (line == 0) {
      markBlock(MARK_UNMARK);
      return;
    }
    --line;
    int len = cardLineLength(w.lines[line]);
    lastCol = len > 0 ? len : LAST_COLUMN;
  }
  // A block only grows down and to the right of where it began.
  if (line < b.firstLine || (!b.lineMode && line == b.firstLine && lastCol < b.firstCol)) {
    markBlock(MARK_UNMARK);
    return;
  }
  b.lastCol = int16_t(lastCol);
  b.lastLine = int16_t(line);
  if (b.columnMode)
    redrawLines(b.firstLine, std::max(oldLast, line));
  else if (direction < 0)
    redrawLines(line, oldLast);
  else
    redrawLines(oldLast, line);
}

bool lineInBlock(int line) {
  const BlockMark& b = blockMark;
  return b.state > 0 && b.window == currentWindow && line >= b.firstLine && line <= b.lastLine;
}

void highlightBlockLine(int row, int line) {
  // An empty block, just begun, has no cells to show.
  if (!lineInBlock(line) || blockIsEmpty()) return;
  const BlockMark& b = blockMark;
  const uint8_t* text = current().lines[line];
  int from = 0, to = LAST_COLUMN;
  if (b.columnMode) {
    from = b.leftCol;
    to = b.rightCol;
  } else if (!b.lineMode) {
    if (line == b.firstLine) from = columnAt(text, b.firstCol);
    if (line == b.lastLine) {
      to = columnAt(text, b.lastCol + 1) - 1;
    } else {
      int count = visibleCount(text);
      to = count > 0 ? count - 1 : 0;
    }
  }
  uint16_t attr = colour(b.state == 1 ? COLOUR_TEXT_BEING_MARKED : COLOUR_MARKED_TEXT);
  to = std::min(to, LAST_COLUMN);
  for (int col = std::max(from, 0); col <= to; ++col)
    putCell(row, col, uint8_t(screenPtr[row * SCREEN_COLS + col] & 0xFF), attr);
}

void refreshBlockHighlight() {
  const BlockMark& b = blockMark;
  if (b.state == 0 || b.window != currentWindow) return;
  int line = cursorLineIndex();
  if (line < b.firstLine || line > b.lastLine + 1) return;
  // Edits shift and scroll cells with their colours: the block's rows and
  // the one below it are drawn whole again.
  redrawLines(b.firstLine, std::min(b.lastLine + 1, LAST_LINE));
}
