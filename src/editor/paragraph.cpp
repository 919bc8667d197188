#include "editor/paragraph.h"

#include <algorithm>
#include <cstring>

#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/line_editing.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/screen.h"

namespace {

constexpr int LAST_LINE = CARD_LINES - 1;
constexpr int LAST_COLUMN = SCREEN_COLS - 1;
// Text moved right to its indent stays below this many bytes, so that the
// space a break or a pull appends still fits.
constexpr int FORMAT_BYTES = MAX_LINE_BYTES - 2;

// Whether byte `n` takes a screen column: link start codes, LINK_END and
// its two number bytes (which may be any value, a space too) do not.
bool visibleAt(const uint8_t* line, int n) {
  for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i) {
    if (i == n) return !isLinkStart(line[i]) && line[i] != LINK_END;
    if (line[i] == LINK_END) {
      if (n <= i + 2) return false;
      i += 2;
    }
  }
  return false;
}

bool visibleSpace(const uint8_t* line, int n) { return line[n] == ' ' && visibleAt(line, n); }

int visibleBetween(const uint8_t* line, int from, int to) {
  int n = 0;
  for (int i = from; i < to; ++i)
    if (visibleAt(line, i)) ++n;
  return n;
}

int leadOf(const uint8_t* line) {
  int n = 0;
  while (n < MAX_LINE_BYTES && line[n] == ' ') ++n;
  return n;
}

bool blank(const uint8_t* line) { return line[leadOf(line)] == 0; }

bool endsInSpace(const uint8_t* line) {
  int len = cardLineLength(line);
  return len > 0 && visibleSpace(line, len - 1);
}

void appendSpace(uint8_t* line) {
  int len = cardLineLength(line);
  if (len < MAX_LINE_BYTES) line[len] = ' ';
}

void insertSpaces(uint8_t* line, int index, int n) {
  int len = cardLineLength(line);
  std::memmove(line + index + n, line + index, size_t(len - index));
  std::memset(line + index, ' ', size_t(n));
  line[len + n] = 0;
}

// Trailing spaces off, down to `keep` bytes at least.
bool stripTrailingSpaces(uint8_t* line, int keep) {
  int len = cardLineLength(line);
  int end = len;
  while (end > keep && visibleSpace(line, end - 1)) --end;
  std::memset(line + end, 0, size_t(LINE_SIZE - end));
  return end != len;
}

uint8_t* lineOf(int window, int line) { return windows[window].lines[line]; }

// The screen row of a line of the current window, -1 when off screen.
int rowOfLine(int line) {
  int row = firstEditRow + line - current().topLine;
  return row >= firstEditRow && row <= lastEditRow ? row : -1;
}

void redrawLine(int line) {
  int row = rowOfLine(line);
  if (row >= 0) drawCardLine(row, line);
}

void markModified() {
  CardWindow& w = current();
  if (!w.modified) {
    w.modified = 1;
    updateStatusbar(STATUS_CHANGED);
  }
}

// Center's walk down the card: the cursor goes down a line, the view
// scrolling on the last edit row; on line 49 it stays.
void cursorDownOne() {
  CardWindow& w = current();
  if (cursorLine(currentWindow) >= LAST_LINE) return;
  if (w.cursorRow < lastEditRow)
    ++w.cursorRow;
  else
    scrollViewTo(w.topLine + 1);
}

// ---------------------------------------------------------------------------
// Reformat

// A byte position followed through the pass: the two ends of a block.
struct Spot {
  int line, index;
};

struct Pass {
  int window;
  int left, right;
  int line, col;  // the cursor, followed through every change
  bool changed = false, linesMoved = false;
  int lastChanged = -1;
  Spot spots[2] = {};
  int spotCount = 0;
};

// Bytes [at, at + n) of line `line` removed: the spots after them close up,
// a spot on them goes to where they were.
void spotsRemoved(Pass& p, int line, int at, int n) {
  for (int i = 0; i < p.spotCount; ++i) {
    Spot& s = p.spots[i];
    if (s.line != line || s.index < at) continue;
    s.index = s.index >= at + n ? s.index - n : at;
  }
}

// `n` bytes inserted at `at` of line `line`.
void spotsInserted(Pass& p, int line, int at, int n) {
  for (int i = 0; i < p.spotCount; ++i)
    if (p.spots[i].line == line && p.spots[i].index >= at) p.spots[i].index += n;
}

void touched(Pass& p, int line) {
  p.changed = true;
  p.lastChanged = std::max(p.lastChanged, line);
}

void removeLine(Pass& p, int line) {
  CardWindow& w = windows[p.window];
  for (int i = 0; i < p.spotCount; ++i) {
    Spot& s = p.spots[i];
    if (s.line > line) {
      --s.line;
    } else if (s.line == line && line > 0) {
      // The line was blank: its spot goes to the end of the line above.
      s.line = line - 1;
      s.index = cardLineLength(w.lines[line - 1]);
    }
  }
  for (int l = line; l < LAST_LINE; ++l) std::memcpy(w.lines[l], w.lines[l + 1], LINE_SIZE);
  std::memset(w.lines[LAST_LINE], 0, LINE_SIZE);
  if (p.line > line) --p.line;
  p.linesMoved = true;
  touched(p, line);
}

// Breaks line `m` after a space outside every linkword, so that at least
// `cols` characters and `bytes` bytes go down to a new line. 1 broken, 0 no
// space to break at, -1 no free line (the message shown).
int breakLine(Pass& p, int m, int cols, int bytes) {
  uint8_t* line = lineOf(p.window, m);
  int len = cardLineLength(line);
  int lead = leadOf(line);
  int end = len;
  while (end > lead && visibleSpace(line, end - 1)) --end;
  // The last space that moves enough; failing that the first, so that a
  // word longer than the line stands alone on its too-long line.
  int at = -1, first = -1;
  for (int s = end - 1; s > lead && at < 0; --s) {
    if (!visibleSpace(line, s) || insideLinkAt(line, s)) continue;
    first = s;
    if (visibleBetween(line, s + 1, len) >= cols && len - (s + 1) >= bytes) at = s;
  }
  if (at < 0) at = first;
  if (at < 0) return 0;
  CardWindow& w = windows[p.window];
  if (m >= LAST_LINE || w.lines[LAST_LINE][0]) {
    reportMessage(MESSAGE_WAIT, MSG_NO_ROOM_TO_FORMAT, "");
    return -1;
  }
  for (int l = LAST_LINE; l > m + 1; --l) std::memcpy(w.lines[l], w.lines[l - 1], LINE_SIZE);
  uint8_t* below = w.lines[m + 1];
  std::memset(below, 0, LINE_SIZE);
  std::memcpy(below, line + at + 1, size_t(len - at - 1));
  int cut = columnOfIndex(line, at + 1);
  std::memset(line + at + 1, 0, size_t(LINE_SIZE - at - 1));
  for (int i = 0; i < p.spotCount; ++i) {
    Spot& s = p.spots[i];
    if (s.line > m) {
      ++s.line;
    } else if (s.line == m && s.index > at) {
      s.line = m + 1;
      s.index -= at + 1;
    }
  }
  if (p.line > m) {
    ++p.line;
  } else if (p.line == m && p.col >= cut) {
    p.line = m + 1;
    p.col -= cut;
  }
  p.linesMoved = true;
  touched(p, m + 1);
  return 1;
}

// Moves bytes [lead, end) of the next line up to the end of line `m`,
// which ends in a space; the rest of the next line keeps no lead.
void pullBytes(Pass& p, int m, int end) {
  uint8_t* line = lineOf(p.window, m);
  uint8_t* next = lineOf(p.window, m + 1);
  int len = cardLineLength(line);
  int lead = leadOf(next);
  int at = lastColumn(line) + 1;
  if (p.line == m + 1) {
    int rest = columnOfIndex(next, end);
    if (p.col < rest) {
      p.line = m;
      p.col = std::max(p.col - lead, 0) + at;
    } else {
      p.col -= rest;
    }
  }
  std::memcpy(line + len, next + lead, size_t(end - lead));
  removeBytes(next, 0, end);
  for (int i = 0; i < p.spotCount; ++i) {
    Spot& s = p.spots[i];
    if (s.line != m + 1) continue;
    if (s.index < end) {
      s.line = m;
      s.index = len + std::max(s.index - lead, 0);
    } else {
      s.index -= end;
    }
  }
  touched(p, m + 1);
  if (blank(next)) {
    if (p.line == m + 1) {
      p.line = m;
      p.col = lastColumn(line) + 1;
    }
    removeLine(p, m + 1);
  }
}

// Fills line `m` from the lines below; true when the paragraph ends.
bool pullUp(Pass& p, int m) {
  uint8_t* line = lineOf(p.window, m);
  const int R = p.right;
  for (;;) {
    int len = cardLineLength(line);
    if (!endsInSpace(line) && len < MAX_LINE_BYTES) {
      appendSpace(line);
      touched(p, m);
      ++len;
    }
    int last = lastColumn(line);
    if (last >= R - 2) return false;
    int roomCols = R - (last + 1), roomBytes = MAX_LINE_BYTES - (len + 1);
    if (std::min(roomCols, roomBytes) < 2) return false;
    if (m >= LAST_LINE) return true;
    uint8_t* next = lineOf(p.window, m + 1);
    if (blank(next)) return true;
    int lead = leadOf(next);
    int nextLen = cardLineLength(next);
    if (visibleBetween(next, lead, nextLen) < roomCols && nextLen - lead < roomBytes) {
      pullBytes(p, m, nextLen);
      if (!endsInSpace(line) && cardLineLength(line) < MAX_LINE_BYTES) appendSpace(line);
      last = lastColumn(line);
      len = cardLineLength(line);
      if (last > R - 2 || std::min(R - (last + 2), MAX_LINE_BYTES - (len + 2)) < 2) return false;
      continue;
    }
    // The last space outside every linkword that still fits the room.
    int at = -1;
    for (int b = lead; b < nextLen; ++b) {
      if (!visibleSpace(next, b) || insideLinkAt(next, b)) continue;
      if (visibleBetween(next, lead, b + 1) > roomCols || b + 1 - lead > roomBytes) break;
      at = b;
    }
    if (at < 0) return false;
    pullBytes(p, m, at + 1);
    return false;
  }
}

// Shows the pass: the view follows a cursor pushed below the last edit
// row, and the rows whose lines changed are drawn.
void showPass(const Pass& p, int start) {
  CardWindow& w = windows[p.window];
  int row = firstEditRow + p.line - w.topLine;
  if (row > lastEditRow) scrollViewTo(w.topLine + row - lastEditRow);
  int to = p.linesMoved ? w.topLine + (lastEditRow - firstEditRow) : p.lastChanged;
  for (int l = std::max(start, int(w.topLine)); l <= to && l < CARD_LINES; ++l) {
    int r = rowOfLine(l);
    if (r >= 0) drawCardLine(r, l);
  }
}

}  // namespace

void reformatParagraph(int window, int start, int explicitly, int redraw) {
  CardWindow& w = windows[window];
  if (start < 0 || start > LAST_LINE) return;
  if (!w.lines[start][0]) {
    if (explicitly) beep();
    return;
  }
  Pass p{window, w.leftMargin, w.rightMargin, w.topLine + w.cursorRow - firstEditRow, w.cursorCol};
  // A line block over the paragraph refuses; a stream or column block
  // keeps its text: its two ends are followed through the pass.
  BlockMark& b = blockMark;
  bool holdsBlock = b.state != 0 && b.window == window && start <= b.lastLine;
  if (holdsBlock && b.lineMode) {
    if (explicitly) beep();
    return;
  }
  if (holdsBlock) {
    p.spots[0] = {b.firstLine, b.firstCol};
    p.spots[1] = {b.lastLine, b.lastCol};
    p.spotCount = 2;
  }
  const int L = p.left, R = p.right;
  const int oldLine = p.line, oldCol = p.col;
  for (int m = start; m <= LAST_LINE; ++m) {
    uint8_t* line = lineOf(window, m);
    if (blank(line)) break;
    // A full row of 80 characters takes no space after it: it would pass
    // column 79 if no break follows.
    if (!endsInSpace(line) && cardLineLength(line) < MAX_LINE_BYTES &&
        visibleCount(line) < SCREEN_COLS) {
      appendSpace(line);
      touched(p, m);
    }
    int lead = leadOf(line);
    int indent = L;
    if (m == start) {
      if (!explicitly || m == LAST_LINE)
        indent = lead;
      else if (leadOf(lineOf(window, m + 1)) == lead - tabWidth)
        indent = L + tabWidth;
    }
    if (lead > indent) {
      removeBytes(line, indent, lead - indent);
      spotsRemoved(p, m, indent, lead - indent);
      if (p.line == m) p.col -= lead - indent;
      touched(p, m);
    } else if (lead < indent) {
      int shift = indent - lead;
      int textLen = cardLineLength(line) - lead;
      int lastText = lastColumn(line) - lead;
      bool fits = indent + textLen < FORMAT_BYTES &&
                  (indent + lastText < R - 2 || (endsInSpace(line) && indent + lastText <= R - 1));
      if (!fits) {
        int broken =
            breakLine(p, m, indent + lastText - (R - 2) - 1, indent + textLen - FORMAT_BYTES - 1);
        if (broken < 0) break;
      }
      // A line with no break point stays where it is rather than pass the
      // line's limits.
      if (cardLineLength(line) + shift <= MAX_LINE_BYTES &&
          lastColumn(line) + shift <= LAST_COLUMN) {
        insertSpaces(line, 0, shift);
        spotsInserted(p, m, 0, shift);
        if (p.line == m) p.col += shift;
        touched(p, m);
      }
      if (!fits) continue;
    }
    int last = lastColumn(line);
    if (last < R - 2) {
      if (pullUp(p, m)) break;
      continue;
    }
    if (endsInSpace(line) && last <= R - 1) continue;
    if (breakLine(p, m, last - (R - 2), 0) < 0) break;
  }

  if (holdsBlock) {
    b.firstLine = int16_t(p.spots[0].line);
    b.firstCol = int16_t(p.spots[0].index);
    b.lastLine = int16_t(p.spots[1].line);
    b.lastCol = int16_t(p.spots[1].index);
    if (b.state == 2) b.lineCount = int16_t(b.lastLine - b.firstLine + 1);
  }
  bool shown = redraw && window == currentWindow;
  if (shown) showPass(p, start);
  bool moved = p.line != oldLine || p.col != oldCol;
  if (moved) {
    if (!shown) {
      int row = firstEditRow + p.line - w.topLine;
      if (row > lastEditRow) w.topLine = int16_t(w.topLine + row - lastEditRow);
    }
    w.cursorRow = int16_t(firstEditRow + p.line - w.topLine);
    w.cursorCol = int16_t(std::clamp(p.col, 0, LAST_COLUMN));
    if (window == currentWindow) setCursor(w.cursorRow, w.cursorCol);
  }
  // Text pulled up under a cursor that kept its place moves its byte too.
  if (explicitly || moved || p.changed) {
    syncCursorIndex(window);
    if (p.line != oldLine && window == currentWindow) updateStatusbar(STATUS_LINE);
  }
  if (explicitly || moved || p.changed) {
    bool was = w.modified;
    w.modified = 1;
    if (!was && window == currentWindow) updateStatusbar(STATUS_CHANGED);
  }
}

// ---------------------------------------------------------------------------
// Center

namespace {

// The line centred between the margins; false (the line unchanged) when
// it cannot be: it would pass column 79 or 120 bytes.
bool centreLine(uint8_t* line, int L, int R) {
  uint8_t text[LINE_SIZE] = {};
  std::memcpy(text, line, LINE_SIZE);
  stripTrailingSpaces(text, 0);
  int lead = leadOf(text);
  int textLen = cardLineLength(text) - lead;
  int f = lastColumn(text + lead);
  int g = (R - L) / 2 + L - f / 2;
  if (f + g > LAST_COLUMN || g < 0 || g + textLen > MAX_LINE_BYTES) return false;
  uint8_t out[LINE_SIZE] = {};
  std::memset(out, ' ', size_t(g));
  std::memcpy(out + g, text + lead, size_t(textLen));
  if (f + g < LAST_COLUMN && g + textLen < MAX_LINE_BYTES) out[g + textLen] = ' ';
  std::memcpy(line, out, LINE_SIZE);
  return true;
}

}  // namespace

void centerText() {
  CardWindow& w = current();
  if (w.rightMargin < w.leftMargin) std::swap(w.leftMargin, w.rightMargin);
  BlockMark& b = blockMark;
  if (b.state != 0 && b.window != currentWindow) {
    beep();
    return;
  }
  if (b.state != 0) {
    // Every line of the block; one that cannot be centred only loses its
    // trailing spaces. The cursor stays.
    int first = b.firstLine, last = b.lastLine;
    markBlock(MARK_UNMARK);
    for (int m = first; m <= last; ++m) {
      if (!centreLine(w.lines[m], w.leftMargin, w.rightMargin)) stripTrailingSpaces(w.lines[m], 0);
      redrawLine(m);
    }
  } else {
    int m = cursorLine(currentWindow);
    uint8_t* line = w.lines[m];
    if (w.cursorCol >= visibleCount(line)) {
      // Nothing under the cursor: the walk down goes on.
      if (m >= LAST_LINE) {
        beep();
        return;
      }
      cursorDownOne();
      placeCursor();
      updateStatusbar(STATUS_LINE);
      return;
    }
    if (!centreLine(line, w.leftMargin, w.rightMargin)) {
      beep();
      return;
    }
    drawCardLine(w.cursorRow, m);
    cursorDownOne();
  }
  placeCursor();
  w.modified = 1;
  updateStatusbar(STATUS_ALL);
}

// ---------------------------------------------------------------------------
// Justify and Unjustify

namespace {

// The last space of every run of spaces in a line's text, outside the
// linkwords (whose text stays as written); returns how many.
int gapEnds(const uint8_t* line, int* ends) {
  int len = cardLineLength(line);
  int n = 0;
  for (int i = leadOf(line); i < len; ++i)
    if (visibleSpace(line, i) && !insideLinkAt(line, i) &&
        !(i + 1 < len && visibleSpace(line, i + 1) && !insideLinkAt(line, i + 1)))
      ends[n++] = i;
  return n;
}

// Spreads one line to end on column `width`; true when it changed.
bool justifyLine(uint8_t* line, int width) {
  bool changed = stripTrailingSpaces(line, 1);
  for (;;) {
    int len = cardLineLength(line);
    int last = lastColumn(line);
    if (last >= width || len >= MAX_LINE_BYTES || len == 1 || len + (width - last) > MAX_LINE_BYTES)
      return changed;
    int ends[MAX_LINE_BYTES];
    int gaps = gapEnds(line, ends);
    if (gaps == 0) return changed;
    int need = width - last;
    changed = true;
    if (gaps < need) {
      for (int g = gaps - 1; g >= 0; --g) insertSpaces(line, ends[g] + 1, 1);
      continue;
    }
    // Every step-th gap takes one, from the first; one past the last gap
    // is the last gap.
    int spread = gaps + (gaps % need == 1 ? 1 : 0);
    int step = spread / need;
    for (int k = need; k >= 1; --k) insertSpaces(line, ends[std::min(k * step, gaps) - 1] + 1, 1);
    return changed;
  }
}

// Runs of spaces back to one, two after a period; true when it changed.
bool unjustifyLine(uint8_t* line) {
  uint8_t out[LINE_SIZE] = {};
  int len = cardLineLength(line);
  int i = leadOf(line);
  std::memcpy(out, line, size_t(i));
  int o = i;
  while (i < len) {
    if (!visibleSpace(line, i) || insideLinkAt(line, i)) {
      out[o++] = line[i++];
      continue;
    }
    int run = 0;
    while (i + run < len && visibleSpace(line, i + run) && !insideLinkAt(line, i + run)) ++run;
    bool afterPeriod = i > 0 && line[i - 1] == '.' && visibleAt(line, i - 1);
    int keep = afterPeriod && run >= 2 ? 2 : 1;
    std::memset(out + o, ' ', size_t(keep));
    o += keep;
    i += run;
  }
  if (std::memcmp(out, line, LINE_SIZE) == 0) return false;
  std::memcpy(line, out, LINE_SIZE);
  return true;
}

}  // namespace

// Justify and Unjustify start by removing a mark of this window.
void unmarkHere() {
  if (blockMark.state != 0 && blockMark.window == currentWindow) markBlock(MARK_UNMARK);
}

void justifyParagraph() {
  CardWindow& w = current();
  if (!w.inUse) return;
  unmarkHere();
  int width = wrapMode > 0 ? w.rightMargin - 2 : w.rightMargin;
  for (int m = cursorLine(currentWindow); m < LAST_LINE && w.lines[m + 1][0]; ++m)
    if (justifyLine(w.lines[m], width)) redrawLine(m);
  syncCursorIndex(currentWindow);
  markModified();
}

void unjustifyParagraph() {
  CardWindow& w = current();
  if (!w.inUse) return;
  unmarkHere();
  for (int m = cursorLine(currentWindow); m <= LAST_LINE && w.lines[m][0]; ++m)
    if (unjustifyLine(w.lines[m])) redrawLine(m);
  syncCursorIndex(currentWindow);
  markModified();
}

// ---------------------------------------------------------------------------
// Slide

namespace {

// Slides one line at byte `index`: n spaces in (right) or up to n spaces
// out (left). False when the line cannot take it.
bool slideLine(uint8_t* line, int index, int n, bool right) {
  if (index >= cardLineLength(line)) return false;
  if (right) {
    if (cardLineLength(line) + n > MAX_LINE_BYTES || lastColumn(line) + n > LAST_COLUMN)
      return false;
    insertSpaces(line, index, n);
    return true;
  }
  if (line[index] != ' ') return false;
  int spaces = 0;
  while (spaces < n && line[index + spaces] == ' ') ++spaces;
  removeBytes(line, index, spaces);
  return true;
}

// "Insert/Delete [  ] spaces?" over the card; false on Esc.
bool askSlideAmount() {
  constexpr int top = 8, left = 23, bottom = 12, right = 56;
  uint16_t saved[(bottom - top + 1) * (right - left + 1)];
  saveRect(saved, top, left, bottom, right);
  uint16_t text = colour(COLOUR_MENU_TEXT);
  drawDialogBox(top, left, bottom, right, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(10, 27, text, "Insert/Delete [  ] spaces?");
  int answer = editNumberField(10, 42, 2, 70, TOPIC_SLIDE_AMOUNT, &slideAmount, text);
  restoreRect(saved, top, left, bottom, right);
  return answer == 1;
}

}  // namespace

void slideText(int direction) {
  CardWindow& w = current();
  BlockMark& b = blockMark;
  // A mark being made, or a block in another window, refuses.
  if (b.state == 1 || (b.state == 2 && b.window != currentWindow)) {
    beep();
    return;
  }
  const bool fromKey = direction == 1 || direction == -1;
  const bool right = direction > 0;
  if (b.state == 2) {
    if (fromKey && !askSlideAmount()) return;
    // Every line of the block at the cursor's byte; lines that cannot
    // take it are passed over.
    int first = b.firstLine, last = b.lastLine;
    markBlock(MARK_UNMARK);
    for (int m = first; m <= last; ++m)
      if (slideLine(w.lines[m], w.cursorIndex, slideAmount, right)) redrawLine(m);
  } else {
    const int m = cursorLine(currentWindow);
    uint8_t* line = w.lines[m];
    if (w.cursorCol >= visibleCount(line)) {
      // Nothing under the cursor: the walk down goes on.
      cursorDownOne();
      placeCursor();
      updateStatusbar(STATUS_LINE);
      return;
    }
    if (!slideLine(line, w.cursorIndex, slideAmount, right)) {
      beep();
      return;
    }
    drawCardLine(w.cursorRow, m);
    cursorDownOne();
  }
  placeCursor();
  w.modified = 1;
  if (fromKey) {
    updateStatusbar(STATUS_ALL);
  } else {
    updateStatusbar(STATUS_CHANGED);
    updateStatusbar(STATUS_LINE);
  }
}
