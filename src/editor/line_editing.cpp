#include "editor/line_editing.h"

#include <cstring>

#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/hooks.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/paragraph.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/screen.h"

namespace {

constexpr int MAX_VISIBLE = SCREEN_COLS;
constexpr int LAST_COLUMN = SCREEN_COLS - 1;
constexpr int LAST_LINE = CARD_LINES - 1;

int cursorLineIndex() { return cursorLine(currentWindow); }
uint8_t* lineAt(int line) { return current().lines[line]; }

uint16_t normalColour() { return colour(COLOUR_NORMAL_TEXT); }

bool hasText(const uint8_t* line) { return line[0] != 0; }

// The screen row of card line `line`, or -1 when it is not on screen.
int rowOfLine(int line) {
  int row = firstEditRow + line - current().topLine;
  return row >= firstEditRow && row <= lastEditRow ? row : -1;
}

// Inserts `n` bytes at `index`, the rest of the line moving right.
void insertBytes(uint8_t* line, int index, const uint8_t* bytes, int n) {
  int len = cardLineLength(line);
  if (index > len) index = len;
  std::memmove(line + index + n, line + index, size_t(len - index));
  std::memcpy(line + index, bytes, size_t(n));
  line[len + n] = 0;
}

// A linkword's span: its start code's index and the index of its last
// number byte, or {-1, -1} when byte `n` lies in no link.
struct Span {
  int start = -1, end = -1;
};

Span linkSpanAt(const uint8_t* line, int n) {
  int start = -1;
  for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i) {
    if (isLinkStart(line[i])) {
      start = i;
    } else if (line[i] == LINK_END) {
      int end = i + 2;
      if (start >= 0 && n >= start && n <= end) return {start, end};
      start = -1;
      i += 2;
    }
    if (i >= n && start < 0) break;
  }
  return {};
}

// Edits that would change text at or before a marked block's end in this
// window are refused.
bool blockGuard() {
  const BlockMark& b = blockMark;
  if (b.state <= 0 || b.window != currentWindow) return false;
  int line = cursorLineIndex();
  const CardWindow& w = current();
  if (line < b.lastLine || (line == b.lastLine && w.cursorIndex < b.lastCol)) {
    beep();
    return true;
  }
  return false;
}

// A message about the edit, in a box that waits; a running macro ends.
void refuse(int message) { reportMessage(MESSAGE_WAIT, message, ""); }

void noMoreRoom() { refuse(MSG_NO_MORE_ROOM); }
void cannotDeleteLinkword() { refuse(MSG_CANNOT_DELETE_LINKWORD); }

// The first change of a card marks it changed; the bar's mark follows.
void markChanged() {
  CardWindow& w = current();
  if (!w.modified || !w.inUse) {
    w.modified = 1;
    updateStatusbar(STATUS_CHANGED);
  }
}

// Ends every change: AutoReformat when it applies, the cursor placed and
// its byte index recomputed, the line field drawn again.
void finishEdit(bool reformat) {
  CardWindow& w = current();
  if (reformat && wrapMode == 2 && !w.locked)
    reformatParagraph(currentWindow, cursorLineIndex(), 0, 1);
  if (w.cursorCol > LAST_COLUMN) w.cursorCol = LAST_COLUMN;
  if (w.cursorCol < 0) w.cursorCol = 0;
  // An edit after a block's end can redraw a row the block shares.
  refreshBlockHighlight();
  placeCursor();
  // The line can change under a cursor that keeps its row (a scroll), so
  // the field is drawn after every change; it costs two cells.
  updateStatusbar(STATUS_LINE);
}

// The cursor goes down one line; on the last edit row the view scrolls up
// by one and the line that comes into view is drawn.
void cursorToNextLine() {
  CardWindow& w = current();
  if (w.cursorRow < lastEditRow)
    ++w.cursorRow;
  else
    scrollViewTo(w.topLine + 1);
}

// Redraws card line `line` on its row when it is on screen.
void redrawLine(int line) {
  int row = rowOfLine(line);
  if (row >= 0) drawCardLine(row, line);
}

// A line was opened below `line`: the rows under it move down by one and
// the new line is drawn.
void showOpenedLine(int line) {
  int row = rowOfLine(line);
  if (row < 0 || row >= lastEditRow) return;
  scrollRectDown(1, row + 1, 0, lastEditRow, LAST_COLUMN, normalColour());
  overlayCardLine(row + 1, line + 1);
}

int leadingSpaces(const uint8_t* line) {
  int n = 0;
  while (n < MAX_LINE_BYTES && line[n] == ' ') ++n;
  return n;
}

// Puts `text` (n bytes, `width` visible) on the line after `line`, at the
// indent: into that line when it has room, as that line when it and all
// below are empty, else as a line opened for it. A word going in front of
// text already there is followed by a space, so the two do not run
// together. Answers the byte index where the text begins, or -1 when no
// line can take it; `opened` says whether a line was opened.
int wrapIntoNextLine(int line, int n, int width, const uint8_t* text, int indent, bool* opened) {
  *opened = false;
  if (line >= LAST_LINE) return -1;
  uint8_t* next = lineAt(line + 1);
  bool needsSpace = n > 0 && text[n - 1] != ' ';
  int extra = needsSpace ? 1 : 0;
  if (hasText(next) && width + extra + lastColumn(next) < current().rightMargin - 1 &&
      n + extra + cardLineLength(next) < MAX_LINE_BYTES) {
    if (leadingSpaces(next) < indent) indent = 0;
    insertBytes(next, indent, text, n);
    if (needsSpace) insertBytes(next, indent + n, reinterpret_cast<const uint8_t*>(" "), 1);
    return indent;
  }
  // The indent gives way when the text and the character still to come
  // would not fit a line with it.
  if (indent + n + 1 > MAX_LINE_BYTES || indent + width + 1 > MAX_VISIBLE) indent = 0;
  if (!hasText(next) && !hasTextBelow(line + 1)) {
    // this line and every line below are empty: the text becomes this line
  } else {
    if (!openLineBelow(line)) return -1;
    *opened = true;
  }
  std::memset(next, 0, LINE_SIZE);
  std::memset(next, ' ', size_t(indent));
  std::memcpy(next + indent, text, size_t(n));
  return indent;
}

// Stores `c` at the cursor, shifting the rest right in insert mode, and
// draws it; the cursor moves one column right unless it stands on the
// right margin or the last column.
void storeAtCursor(uint8_t* line, uint8_t c, uint16_t attr) {
  CardWindow& w = current();
  int p = w.cursorIndex;
  int len = cardLineLength(line);
  if (pushright && p < len) {
    std::memmove(line + p + 1, line + p, size_t(len - p));
    line[len + 1] = 0;
    shiftRow(w.cursorRow, w.cursorCol, SHIFT_ROW_RIGHT, 1, normalColour());
  }
  line[p] = c;
  if (p > len) padToPosition(line, p);
  putCell(w.cursorRow, w.cursorCol, c, attr);
  if (w.cursorCol != w.rightMargin && w.cursorCol < LAST_COLUMN) ++w.cursorCol;
}

// Whether `c` may be stored at the cursor without the line passing 120
// bytes or 80 visible characters.
bool fitsAtCursor(const uint8_t* line) {
  const CardWindow& w = current();
  int p = w.cursorIndex;
  int len = cardLineLength(line);
  if (p < 0 || p >= MAX_LINE_BYTES) return false;
  if (p >= len) return true;  // padding reaches the cursor, which is within column 79
  if (!pushright) return true;
  return len < MAX_LINE_BYTES && visibleCount(line) < MAX_VISIBLE;
}

// The start of the last word of a line ending at `last` (inclusive): back to
// the byte after the nearest space, a linkword met on the way belonging to
// the word whole.
int lastWordStart(const uint8_t* line, int last) {
  int i = last;
  while (i >= 0) {
    Span s = linkSpanAt(line, i);
    if (s.start >= 0) {
      i = s.start - 1;
      continue;
    }
    if (line[i] == ' ') return i + 1;
    --i;
  }
  return 0;
}

// Typing into a full line with wrapping on: the last word goes to the
// next line and the character is stored where it belongs.
void typeWrapping(uint8_t c, uint16_t attr, int limit) {
  CardWindow& w = current();
  const int lineIndex = cursorLineIndex();
  uint8_t* line = lineAt(lineIndex);
  const int len = cardLineLength(line);
  const int p = w.cursorIndex;
  const bool atEnd = p >= len;

  if (w.cursorCol == limit && atEnd && len < MAX_LINE_BYTES) {
    storeAtCursor(line, c, attr);
    return;
  }
  if (lineIndex == LAST_LINE) return noMoreRoom();
  int indent = autoInsert ? leadingSpaces(line) : w.leftMargin;

  // Beyond the end of the text the gap counts as spaces.
  uint8_t work[LINE_SIZE];
  std::memcpy(work, line, LINE_SIZE);
  if (p > len) padToPosition(work, p);
  const int workLen = atEnd ? p : len;
  if (workLen + 1 > MAX_LINE_BYTES) return noMoreRoom();

  if (c == ' ' && w.cursorCol == limit + 1 && atEnd) {
    std::memcpy(line, work, LINE_SIZE);
    line[p] = ' ';
    cursorToNextLine();
    w.cursorCol = int16_t(hasText(lineAt(lineIndex + 1)) ? indent : 0);
    return;
  }
  // A character just after a space at the end (or past the end) of a full
  // line starts a new word: it goes to the next line with a space.
  if (atEnd && p > 0 && work[p - 1] == ' ' && (w.cursorCol == limit + 2 || p > len)) {
    const uint8_t moved[2] = {c, ' '};
    bool opened = false;
    int at = wrapIntoNextLine(lineIndex, 2, 2, moved, indent, &opened);
    if (at < 0) return noMoreRoom();
    if (opened) showOpenedLine(lineIndex);
    redrawLine(lineIndex + 1);
    cursorToNextLine();
    w.cursorCol = int16_t(columnOfIndex(lineAt(lineIndex + 1), at + 1));
    return;
  }

  int last = workLen - 1;
  if (last > 0 && work[last] == ' ') --last;
  int start = lastWordStart(work, last);
  if (start == 0) return noMoreRoom();
  int n = workLen - start;
  int width = columnOfIndex(work, workLen) - columnOfIndex(work, start);
  bool opened = false;
  int at = wrapIntoNextLine(lineIndex, n, width, work + start, indent, &opened);
  if (at < 0) return noMoreRoom();

  // The current line is cut where the word began.
  std::memcpy(line, work, LINE_SIZE);
  std::memset(line + start, 0, size_t(LINE_SIZE - start));
  int cutCol = columnOfIndex(line, start);
  fillCells(w.cursorRow, cutCol, SCREEN_COLS - cutCol, normalColour());
  if (opened) showOpenedLine(lineIndex);

  if (p < start) {
    storeAtCursor(line, c, attr);
    redrawLine(lineIndex + 1);
    return;
  }
  // The insertion point moves with the word to the next line. A cursor
  // that stays on the margin (or column 79) over the last character of the
  // text stands after it: that is where it stays after typing there and
  // where End puts it, so the character goes after the word.
  uint8_t* next = lineAt(lineIndex + 1);
  bool cursorHeld = w.cursorCol == w.rightMargin || w.cursorCol == LAST_COLUMN;
  int index = at + (cursorHeld && w.cursorCol == lastColumn(work) ? n : p - start);
  insertBytes(next, index, &c, 1);
  cursorToNextLine();
  redrawLine(lineIndex + 1);
  w.cursorCol = int16_t(columnOfIndex(next, index + 1));
}

// Moves the cursor up to the end of the previous line's text.
void cursorToEndOfLineAbove(int lineIndex) {
  CardWindow& w = current();
  int above = lineIndex - 1;
  const uint8_t* prev = lineAt(above);
  int col = hasText(prev) ? lastColumn(prev) + 1 : 0;
  moveToLineIndex(above, 0);
  w.cursorCol = int16_t(col > LAST_COLUMN ? LAST_COLUMN : col);
}

// Whether removing n bytes at `index` would leave two linkwords side by
// side: every link must be followed by a visible character before the
// next one starts, or columns and bytes no longer match.
bool wouldGlueLinks(const uint8_t* line, int index, int n) {
  if (index <= 0) return false;
  Span before = linkSpanAt(line, index - 1);
  return before.start >= 0 && before.end == index - 1 && isLinkStart(line[index + n]);
}

// Whether joining `next` onto the end of `text` would put two linkwords
// side by side.
bool joinWouldGlueLinks(const uint8_t* text, const uint8_t* next) {
  int len = cardLineLength(text);
  if (len == 0 || !isLinkStart(next[0])) return false;
  Span last = linkSpanAt(text, len - 1);
  return last.start >= 0 && last.end == len - 1;
}

// Whether the cursor is in a linkword of one character.
bool onSingleCharacterLinkword() { return current().linkAtCursor && linkwordLength() == 1; }

}  // namespace

int linkwordLength() {
  const CardWindow& w = current();
  if (!w.linkAtCursor) return 0;
  const uint8_t* line = lineAt(cursorLineIndex());
  Span s = linkSpanAt(line, w.cursorIndex);
  return s.start < 0 ? 0 : s.end - 2 - s.start - 1;
}

bool insideLinkAt(const uint8_t* line, int n) {
  Span s = linkSpanAt(line, n);
  return s.start >= 0 && n > s.start && n < s.end - 2;
}

int countLinkEnds(int fromLine, int fromByte, int toLine, int toByte) {
  int count = 0;
  for (int l = fromLine; l <= toLine && l < CARD_LINES; ++l) {
    const uint8_t* line = lineAt(l);
    int first = l == fromLine ? fromByte : 0;
    int last = l == toLine ? toByte : MAX_LINE_BYTES - 1;
    for (int i = first < 0 ? 0 : first; i <= last && i < MAX_LINE_BYTES && line[i]; ++i) {
      if (isLinkStart(line[i])) continue;
      if (line[i] == LINK_END) {
        ++count;
        i += 2;
      }
    }
  }
  return count;
}

void removeBytes(uint8_t* line, int index, int n) {
  int len = cardLineLength(line);
  if (index < 0 || n <= 0 || index >= len) return;
  if (index + n > len) n = len - index;
  std::memmove(line + index, line + index + n, size_t(len - index - n));
  std::memset(line + len - n, 0, size_t(LINE_SIZE - (len - n)));
}

int openLineBelow(int line) {
  CardWindow& w = current();
  if (hasText(w.lines[LAST_LINE]) || line >= LAST_LINE) return 0;
  for (int l = LAST_LINE; l > line + 1; --l) std::memcpy(w.lines[l], w.lines[l - 1], LINE_SIZE);
  std::memset(w.lines[line + 1], 0, LINE_SIZE);
  return 1;
}

void deleteLine(int row, int line, int redraw) {
  CardWindow& w = current();
  for (int l = line; l < LAST_LINE; ++l) std::memcpy(w.lines[l], w.lines[l + 1], LINE_SIZE);
  std::memset(w.lines[LAST_LINE], 0, LINE_SIZE);
  if (!redraw || row < firstEditRow || row > lastEditRow) return;
  scrollRectUp(1, row, 0, lastEditRow, LAST_COLUMN, normalColour());
  int bottom = w.topLine + (lastEditRow - firstEditRow);
  overlayCardLine(lastEditRow, bottom);
}

bool hasTextBelow(int line) {
  for (int l = line + 1; l < CARD_LINES; ++l)
    if (hasText(lineAt(l))) return true;
  return false;
}

int autoIndentColumn() {
  for (int l = cursorLineIndex(); l >= 0; --l) {
    const uint8_t* line = lineAt(l);
    for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i)
      if (line[i] > ' ' && !isLinkStart(line[i])) return columnOfIndex(line, i);
  }
  return 0;
}

void padToPosition(uint8_t* line, int index) {
  if (index > MAX_LINE_BYTES) index = MAX_LINE_BYTES;
  for (int i = cardLineLength(line); i < index; ++i) line[i] = ' ';
}

int pullUpNextLine(int line, int row, int redraw) {
  if (line >= LAST_LINE) return 0;
  uint8_t* text = lineAt(line);
  uint8_t* next = lineAt(line + 1);
  const CardWindow& w = current();
  int len = cardLineLength(text);
  // Room in bytes; below a line already at the margin there is none (a
  // full 80-column line makes it negative).
  int room = w.rightMargin - lastColumn(text) - wrapMode;
  if (room > MAX_LINE_BYTES - len) room = MAX_LINE_BYTES - len;
  if (room > MAX_VISIBLE - visibleCount(text)) room = MAX_VISIBLE - visibleCount(text);
  if (room <= 0 || joinWouldGlueLinks(text, next)) return 0;
  int nextLen = cardLineLength(next);
  if (nextLen <= room) {
    std::memcpy(text + len, next, size_t(nextLen));
    std::memset(next, 0, LINE_SIZE);
    if (redraw && row >= firstEditRow && row <= lastEditRow) drawCardLine(row, line);
    deleteLine(redraw ? row + 1 : -1, line + 1, redraw && row + 1 <= lastEditRow);
    return 1;
  }
  // Break at a space that stands outside every linkword.
  int k = room;
  while (k > 0 && (next[k] != ' ' || insideLinkAt(next, k))) --k;
  if (k <= 0 || next[k] != ' ') return 0;
  std::memcpy(text + len, next, size_t(k));
  removeBytes(next, 0, k + 1);
  if (redraw && row >= firstEditRow && row <= lastEditRow) {
    drawCardLine(row, line);
    if (row + 1 <= lastEditRow) drawCardLine(row + 1, line + 1);
  }
  return 1;
}

void typeChar(uint8_t c) {
  CardWindow& w = current();
  if (blockGuard()) return;
  uint8_t* line = lineAt(cursorLineIndex());
  uint16_t attr = w.linkAtCursor ? linkColour(uint8_t(w.linkAtCursor)) : normalColour();
  int last = lastColumn(line);
  int len = cardLineLength(line);
  int limit = wrapMode == 0 ? w.rightMargin : w.rightMargin - 2;
  bool full = last >= limit || len >= MAX_LINE_BYTES;
  if (!pushright || wrapMode == 0 || w.locked || !full) {
    // In insert mode without wrapping a line full at the margin takes no more.
    if ((pushright && full) || !fitsAtCursor(line)) {
      beep();
      return;
    }
    storeAtCursor(line, c, attr);
  } else {
    int16_t before[2] = {w.cursorRow, w.cursorCol};
    uint8_t copy[LINE_SIZE];
    std::memcpy(copy, line, LINE_SIZE);
    typeWrapping(c, attr, limit);
    bool changed = std::memcmp(copy, line, LINE_SIZE) != 0 || w.cursorRow != before[0] ||
                   w.cursorCol != before[1];
    if (!changed) return;
  }
  markChanged();
  finishEdit(pushright != 0);
}

void splitLine() {
  CardWindow& w = current();
  int lineIndex = cursorLineIndex();
  if (lineIndex == LAST_LINE) {
    beep();
    return;
  }
  if (blockGuard()) return;
  if (!openLineBelow(lineIndex)) {
    reportMessage(MESSAGE_BRIEF, MSG_NO_MORE_ROOM, "");
    return;
  }
  int indent = autoInsert ? autoIndentColumn() : w.leftMargin;
  uint8_t* line = lineAt(lineIndex);
  uint8_t* next = lineAt(lineIndex + 1);
  int p = w.cursorIndex;
  int firstText = leadingSpaces(line);
  uint16_t normal = normalColour();

  if (p <= firstText || !line[firstText]) {
    // The whole line goes down; an empty one stays behind.
    std::memcpy(next, line, LINE_SIZE);
    std::memset(line, 0, LINE_SIZE);
    if (w.cursorRow == lastEditRow) {
      scrollRectUp(1, firstEditRow, 0, lastEditRow - 1, LAST_COLUMN, normal);
      ++w.topLine;
    } else {
      scrollRectDown(1, w.cursorRow, 0, lastEditRow, LAST_COLUMN, normal);
      ++w.cursorRow;
    }
    markChanged();
    finishEdit(true);
    return;
  }

  int len = cardLineLength(line);
  if (p < len) {
    int split = p;
    Span s = linkSpanAt(line, p);
    if (s.start >= 0 && p > s.start) split = s.start;
    int rest = len - split;
    int restWidth = columnOfIndex(line, len) - columnOfIndex(line, split);
    int pad = indent > 0 && indent + rest < MAX_LINE_BYTES &&
                      indent + (restWidth > 0 ? restWidth - 1 : 0) < w.rightMargin - 2
                  ? indent
                  : 0;
    std::memset(next, ' ', size_t(pad));
    std::memcpy(next + pad, line + split, size_t(rest));
    int splitCol = columnOfIndex(line, split);
    std::memset(line + split, 0, size_t(LINE_SIZE - split));
    fillCells(w.cursorRow, splitCol, SCREEN_COLS - splitCol, normal);
  }
  if (w.cursorRow == lastEditRow) {
    scrollRectUp(1, firstEditRow, 0, lastEditRow, LAST_COLUMN, normal);
    ++w.topLine;
  } else {
    scrollRectDown(1, w.cursorRow + 1, 0, lastEditRow, LAST_COLUMN, normal);
    ++w.cursorRow;
  }
  if (hasText(next)) overlayCardLine(w.cursorRow, lineIndex + 1);
  w.cursorCol = int16_t(indent > LAST_COLUMN ? LAST_COLUMN : indent);
  markChanged();
  finishEdit(true);
}

void backspace() {
  CardWindow& w = current();
  if (blockGuard()) return;
  if (onSingleCharacterLinkword()) return cannotDeleteLinkword();
  int lineIndex = cursorLineIndex();
  uint8_t* line = lineAt(lineIndex);
  if (w.cursorCol == 0) {
    if (!hasText(line) || w.cursorIndex >= cardLineLength(line)) {
      bool changed = false;
      if (hasTextBelow(lineIndex)) {
        deleteLine(w.cursorRow, lineIndex, 1);
        changed = true;
      }
      if (lineIndex > 0) cursorToEndOfLineAbove(lineIndex);
      if (changed) markChanged();
      finishEdit(changed);
      return;
    }
    if (lineIndex == 0) return;
    cursorToEndOfLineAbove(lineIndex);
    bool pulled = pullUpNextLine(lineIndex - 1, w.cursorRow, 1) != 0;
    if (pulled) markChanged();
    finishEdit(pulled);
    return;
  }
  // The character left of the cursor goes.
  int16_t col = w.cursorCol;
  w.cursorCol = int16_t(col - 1);
  syncCursorIndex(currentWindow);
  if (w.linkAtCursor && linkwordLength() == 1) {
    w.cursorCol = col;
    syncCursorIndex(currentWindow);
    return cannotDeleteLinkword();
  }
  int index = w.cursorIndex;
  if (index < cardLineLength(line)) {
    if (wouldGlueLinks(line, index, 1)) {
      w.cursorCol = col;
      syncCursorIndex(currentWindow);
      beep();
      return;
    }
    removeBytes(line, index, 1);
    shiftRow(w.cursorRow, col, SHIFT_ROW_LEFT, 1, normalColour());
    markChanged();
    finishEdit(true);
    return;
  }
  finishEdit(false);
}

void deleteChar() {
  CardWindow& w = current();
  if (blockGuard()) return;
  if (onSingleCharacterLinkword()) return cannotDeleteLinkword();
  int lineIndex = cursorLineIndex();
  uint8_t* line = lineAt(lineIndex);
  int len = cardLineLength(line);
  if (w.cursorIndex < len) {
    if (wouldGlueLinks(line, w.cursorIndex, 1)) {
      beep();
      return;
    }
    if (w.cursorCol < LAST_COLUMN)
      shiftRow(w.cursorRow, w.cursorCol + 1, SHIFT_ROW_LEFT, 1, normalColour());
    else
      fillCells(w.cursorRow, LAST_COLUMN, 1, normalColour());
    removeBytes(line, w.cursorIndex, 1);
  } else if (!hasTextBelow(lineIndex)) {
    beep();
    return;
  } else if (w.cursorCol == 0) {
    deleteLine(w.cursorRow, lineIndex, 1);
  } else if (hasText(lineAt(lineIndex + 1))) {
    if (!pullUpNextLine(lineIndex, w.cursorRow, 1)) {
      finishEdit(false);
      return;
    }
  } else {
    int nextRow = w.cursorRow + 1;
    deleteLine(nextRow, lineIndex + 1, nextRow <= lastEditRow);
  }
  markChanged();
  finishEdit(true);
}

void deleteWordRight() {
  CardWindow& w = current();
  if (blockGuard()) return;
  int lineIndex = cursorLineIndex();
  uint8_t* line = lineAt(lineIndex);
  int len = cardLineLength(line);
  int p = w.cursorIndex;
  if (w.cursorCol >= LAST_COLUMN || p >= len) return deleteChar();
  if (w.linkAtCursor) return cannotDeleteLinkword();
  int end = len;
  for (int i = p; i < len; ++i) {
    if (line[i] == ' ' && i + 1 < len && line[i + 1] != ' ') {
      end = i + 1;
      break;
    }
  }
  for (int i = p; i < end; ++i)
    if (isLinkStart(line[i]) || line[i] == LINK_END) return cannotDeleteLinkword();
  if (wouldGlueLinks(line, p, end - p)) {
    beep();
    return;
  }
  removeBytes(line, p, end - p);
  drawCardLine(w.cursorRow, lineIndex);
  markChanged();
  finishEdit(true);
}

void deleteWordLeft() {
  CardWindow& w = current();
  if (blockGuard()) return;
  if (w.cursorCol == 0) return backspace();
  if (w.linkAtCursor) return cannotDeleteLinkword();
  int lineIndex = cursorLineIndex();
  uint8_t* line = lineAt(lineIndex);
  int len = cardLineLength(line);
  int p = w.cursorIndex < len ? w.cursorIndex : len;
  int i = p - 1;
  while (i >= 0 && line[i] == ' ') --i;
  while (i >= 0 && line[i] != ' ') {
    if (line[i] == LINK_END || isLinkStart(line[i]) || linkSpanAt(line, i).start >= 0)
      return cannotDeleteLinkword();
    --i;
  }
  while (i >= 0 && line[i] == ' ') --i;
  int start = i + 1;
  if (start >= p) return;
  int removed = p - start;
  if (wouldGlueLinks(line, start, removed)) {
    beep();
    return;
  }
  removeBytes(line, start, removed);
  drawCardLine(w.cursorRow, lineIndex);
  w.cursorCol = int16_t(w.cursorCol - removed);
  markChanged();
  finishEdit(true);
}

void deleteToEnd(int row, int index, uint16_t attr) {
  CardWindow& w = current();
  int lineIndex = w.topLine + row - firstEditRow;
  if (lineIndex < 0 || lineIndex >= CARD_LINES) return;
  uint8_t* line = lineAt(lineIndex);
  int len = cardLineLength(line);
  if (!(index < len || (index == 0 && hasTextBelow(lineIndex)))) {
    beep();
    return;
  }
  for (int i = index; i < len; ++i)
    if (line[i] == LINK_END) return cannotDeleteLinkword();
  if (blockGuard()) return;
  int col = columnOfIndex(line, index);
  fillCells(row, col, SCREEN_COLS - col, attr);
  std::memset(line + index, 0, size_t(LINE_SIZE - index));
  if (index == 0 && lineIndex != LAST_LINE) deleteLine(row, lineIndex, 1);
  markChanged();
  finishEdit(true);
}
