/*
 * Keeps the card windows' text and fields in fixed storage, draws the current window's card and
 * moves its cursor and view. A cursor movement changes the window's row, column or top line,
 * scrolls or redraws as needed, then places the cursor, which recomputes the byte index and link
 * code that word and linkword movements read next. Screen columns and line bytes differ because
 * link codes and link numbers take bytes but no cell, so conversions between the two run through
 * much of the code. Line storage must be set up before any card is drawn, copied or moved in, and
 * whole-window copies keep each record's own line pointers.
 */
#include "editor/card_window.h"

#include <cstring>

#include "editor/block_mark.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/graphics_kit.h"
#include "platform/screen.h"

CardWindow windows[WINDOW_COUNT];
int currentWindow = 0;
int previousWindow = 0;
BackupCard backupCard;

namespace {

constexpr int LAST_COLUMN = SCREEN_COLS - 1;

// Line j of window w lies at byte (50 * w + j) * 121.
uint8_t cardLineStorage[WINDOW_COUNT * CARD_LINES * LINE_SIZE];
uint8_t backupLineStorage[CARD_LINES * LINE_SIZE];

// Rows of the edit area below the first one.
int editSpan() { return lastEditRow - firstEditRow; }
int highestTopLine() { return CARD_LINES - 1 - editSpan(); }

// A line's byte, reading nothing past its buffer: bytes beyond are NUL.
uint8_t byteAt(const uint8_t* line, int index) {
  return index >= 0 && index < LINE_SIZE ? line[index] : 0;
}

// Writes a line's cells from column 0 and answers the colour in force at
// its end. With `skipPlainSpaces`, spaces outside linkwords are left out.
int writeLine(int row, const uint8_t* line, uint16_t& attr, bool skipPlainSpaces) {
  uint16_t normal = colour(COLOUR_NORMAL_TEXT);
  int col = 0;
  // The whole line is read, so that a link ending after the 80th cell
  // still ends its colour; cells past the row are not written.
  for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i) {
    uint8_t c = line[i];
    if (isLinkStart(c)) {
      attr = linkColour(c);
    } else if (c == LINK_END) {
      attr = normal;
      // Steps over the two number bytes after LINK_END; the loop's own step passes LINK_END
      // itself. Without this the number bytes would be drawn as characters.
      i += 2;
    } else {
      if (col < SCREEN_COLS && !(skipPlainSpaces && c == ' ' && attr == normal))
        putCell(row, col, c, attr);
      ++col;
    }
  }
  return col < SCREEN_COLS ? col : SCREEN_COLS;
}

// The rows must already be blank, since overlayCardLine writes no cells after a line's text. The
// line of each row is worked out from topLine, so topLine has to be set first.
void drawLinesFrom(int firstRow, int lastRow) {
  const CardWindow& w = current();
  for (int row = firstRow; row <= lastRow; ++row) {
    int line = w.topLine + row - firstEditRow;
    if (line >= 0 && line < CARD_LINES) overlayCardLine(row, line);
  }
}

// The view one line towards line 0 or line 49, the cursor staying on its
// text line while it can; false when the view is already there.
bool scrollViewBack() {
  CardWindow& w = current();
  if (w.topLine <= 0) return false;
  scrollRectDown(1, firstEditRow, 0, lastEditRow, LAST_COLUMN, colour(COLOUR_NORMAL_TEXT));
  --w.topLine;
  overlayCardLine(firstEditRow, w.topLine);
  // The text has moved down one row, so the cursor row follows it. On the last edit row it cannot,
  // and the cursor then stands on the line above its old one.
  if (w.cursorRow < lastEditRow) ++w.cursorRow;
  return true;
}

bool scrollViewForward() {
  CardWindow& w = current();
  // Stops where the card's last line is on the last edit row, so the view never runs past the end
  // of the card here.
  if (w.topLine >= highestTopLine()) return false;
  ++w.topLine;
  scrollRectUp(1, firstEditRow, 0, lastEditRow, LAST_COLUMN, colour(COLOUR_NORMAL_TEXT));
  overlayCardLine(lastEditRow, w.topLine + editSpan());
  if (w.cursorRow > firstEditRow) --w.cursorRow;
  return true;
}

// Ends every movement: the cursor on screen, its byte index, and the line
// field when the line may have changed.
void finishMove(bool lineMayChange) {
  placeCursor();
  if (lineMayChange) updateStatusbar(STATUS_LINE);
}

}  // namespace

// Moves the view so that `newTop` is shown on the first edit row: the
// rows still on screen are scrolled, only those that come into view are
// drawn.
void scrollViewTo(int newTop) {
  CardWindow& w = current();
  int delta = newTop - w.topLine;
  if (delta == 0) return;
  uint16_t normal = colour(COLOUR_NORMAL_TEXT);
  int rows = editSpan() + 1;
  // Set before any drawing, because drawLinesFrom reads it. `newTop` is not limited here: callers
  // pass a line that is valid as a top line.
  w.topLine = int16_t(newTop);
  // A move by a full screen or more leaves no row to reuse, so everything is redrawn.
  if (delta >= rows || -delta >= rows) {
    clearRect(firstEditRow, 0, lastEditRow, LAST_COLUMN, normal);
    drawLinesFrom(firstEditRow, lastEditRow);
  } else if (delta > 0) {
    scrollRectUp(delta, firstEditRow, 0, lastEditRow, LAST_COLUMN, normal);
    // With delta 3 the rows lastEditRow - 2 to lastEditRow have come into view.
    drawLinesFrom(lastEditRow - delta + 1, lastEditRow);
  } else {
    scrollRectDown(-delta, firstEditRow, 0, lastEditRow, LAST_COLUMN, normal);
    // Here delta is negative: with -3 the last row to draw is firstEditRow + 3 - 1, which makes
    // three rows.
    drawLinesFrom(firstEditRow, firstEditRow - delta - 1);
  }
}

// Puts the cursor on card line `line` at byte `index`, scrolling the
// line into view when it is off screen.
void moveToLineIndex(int line, int index) {
  CardWindow& w = current();
  if (line < w.topLine) {
    scrollViewTo(line);
    w.cursorRow = int16_t(firstEditRow);
  } else if (line > w.topLine + editSpan()) {
    scrollViewTo(line - editSpan());
    w.cursorRow = int16_t(lastEditRow);
  } else {
    w.cursorRow = int16_t(firstEditRow + line - w.topLine);
  }
  int col = columnOfIndex(w.lines[line], index);
  w.cursorCol = int16_t(col > LAST_COLUMN ? LAST_COLUMN : col);
}

// Has to run before anything uses the line pointers. Calling it again would wipe the text of all
// windows and the backup, since it clears the storage first.
int allocateCardStorage() {
  std::memset(cardLineStorage, 0, sizeof cardLineStorage);
  std::memset(backupLineStorage, 0, sizeof backupLineStorage);
  for (int w = 0; w < WINDOW_COUNT; ++w)
    for (int j = 0; j < CARD_LINES; ++j)
      windows[w].lines[j] = cardLineStorage + (CARD_LINES * w + j) * LINE_SIZE;
  for (int j = 0; j < CARD_LINES; ++j) backupCard.lines[j] = backupLineStorage + j * LINE_SIZE;
  currentWindow = previousWindow = 0;
  return 1;
}

// Empties the text and resets the fields, but leaves the line pointers alone, as they belong to
// the window for good. The bookmark survives unless `resetBookmark` is set. Nothing is redrawn.
void clearWindow(int window, int resetBookmark) {
  CardWindow& w = windows[window];
  // The lines of a window lie side by side; they are cleared in one step
  // when they do.
  bool together = w.lines[0] != nullptr;
  for (int j = 1; together && j < CARD_LINES; ++j)
    together = w.lines[j] == w.lines[0] + j * LINE_SIZE;
  if (together) {
    std::memset(w.lines[0], 0, size_t(CARD_LINES * LINE_SIZE));
  } else {
    for (uint8_t* line : w.lines)
      if (line) std::memset(line, 0, LINE_SIZE);
  }
  w.kind = KIND_PLAIN;
  w.locked = w.inUse = w.modified = w.hasMore = w.hasInit = w.looseFile = 0;
  w.cursorCol = w.cursorIndex = w.topLine = w.linkAtCursor = 0;
  // cursorRow is a screen row, not a card line, so its start value is the first edit row and not
  // 0.
  w.cursorRow = int16_t(firstEditRow);
  w.leftMargin = int16_t(defaultLeftMargin);
  w.rightMargin = int16_t(defaultRightMargin);
  // -1 stands for no card in these fields, because 0 would be a number like any other.
  w.cardNumber = w.initCard = w.moreCard = w.parentCard = -1;
  std::memset(w.fileName, 0, sizeof w.fileName);
  std::memset(w.keyname, 0, sizeof w.keyname);
  if (resetBookmark) w.bookmark = -1;
}

void copyWindow(int destination, int source) {
  if (destination == source) return;
  CardWindow& d = windows[destination];
  const CardWindow& s = windows[source];
  uint8_t* lines[CARD_LINES];
  // The assignment below copies the source's line pointers too. Putting the destination's own back
  // keeps the two windows from sharing one storage, where an edit in one would show in the other.
  std::memcpy(lines, d.lines, sizeof lines);
  d = s;
  std::memcpy(d.lines, lines, sizeof lines);
  for (int j = 0; j < CARD_LINES; ++j) {
    std::memcpy(d.lines[j], s.lines[j], MAX_LINE_BYTES);
    d.lines[j][MAX_LINE_BYTES] = 0;
  }
}

namespace {

// The fields a backup keeps, copied either way between a window and the
// backup: not the cursor, margins, linkAtCursor or bookmark.
template <class To, class From>
void copyBackupFields(To& to, const From& from) {
  // Each target line is zeroed in full before the shorter text goes in, so no bytes of an older,
  // longer line remain after its end.
  for (int j = 0; j < CARD_LINES; ++j) {
    std::memset(to.lines[j], 0, LINE_SIZE);
    std::memcpy(to.lines[j], from.lines[j], size_t(cardLineLength(from.lines[j])));
  }
  to.kind = from.kind;
  to.locked = from.locked;
  to.inUse = from.inUse;
  to.hasMore = from.hasMore;
  to.hasInit = from.hasInit;
  to.modified = from.modified;
  to.topLine = from.topLine;
  to.parentCard = from.parentCard;
  to.cardNumber = from.cardNumber;
  to.moreCard = from.moreCard;
  to.initCard = from.initCard;
  to.looseFile = from.looseFile;
  std::memcpy(to.fileName, from.fileName, sizeof to.fileName);
  std::memcpy(to.keyname, from.keyname, sizeof to.keyname);
}

}  // namespace

// There is one backup, so a second save replaces the first. A restore brings back topLine but not
// the cursor, and draws nothing; the caller sees to both.
void backupWindow(int window, int direction) {
  if (direction == BACKUP_SAVE)
    copyBackupFields(backupCard, windows[window]);
  else
    copyBackupFields(windows[window], backupCard);
}

void switchWindow(int window) {
  if (window < 0 || window >= WINDOW_COUNT) return;
  // A mark being made ends here: finished where it can be, else removed.
  if (blockMark.state == 1) {
    markBlock(blockMark.lineMode ? MARK_LINE : blockMark.columnMode ? MARK_COLUMN : MARK_STREAM);
    if (blockMark.state == 1) markBlock(MARK_UNMARK);
  }
  previousWindow = currentWindow;
  currentWindow = window;
  // An empty window's cursor goes to the first row before the bar shows
  // its line number.
  if (!current().inUse) current().cursorRow = int16_t(firstEditRow);
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

void exchangeUpperLower() {
  CardWindow& w = current();
  uint8_t temporary[MAX_LINE_BYTES];
  // Swaps line i with line i + cardLength. The second condition keeps the partner inside the card:
  // with cardLength 25 the pairs run from 0 and 25 to 24 and 49.
  for (int i = 0; i < cardLength && i + cardLength < CARD_LINES; ++i) {
    std::memcpy(temporary, w.lines[i], MAX_LINE_BYTES);
    std::memcpy(w.lines[i], w.lines[i + cardLength], MAX_LINE_BYTES);
    std::memcpy(w.lines[i + cardLength], temporary, MAX_LINE_BYTES);
  }
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

uint16_t linkColour(uint8_t code) {
  switch (code) {
    case LINK_DOOR: return colour(COLOUR_DOOR_LINK);
    case LINK_NOTE: return colour(COLOUR_NOTE_LINK);
    case LINK_GRAPHIC: return colour(COLOUR_GRAPHIC_LINK);
    case LINK_ACTION: return colour(COLOUR_ACTION_LINK);
    case LINK_CROSS: return colour(COLOUR_CROSSLINK);
    default: return colour(COLOUR_NORMAL_TEXT);
  }
}

void drawCard() {
  const CardWindow& w = current();
  // Composed in the drawing buffer and shown in one step, so a half-drawn
  // card is never on screen.
  uint16_t* shown = screenPtr;
  screenPtr = drawBuffer;
  // Declared outside the loop on purpose: a link left open at the end of one line keeps its colour
  // on the rows below, and the rest of the row is filled in that colour.
  uint16_t attr = colour(COLOUR_NORMAL_TEXT);
  for (int row = firstEditRow; row <= lastEditRow; ++row) {
    int line = w.topLine + row - firstEditRow;
    int col = line >= 0 && line < CARD_LINES ? writeLine(row, w.lines[line], attr, false) : 0;
    if (col < SCREEN_COLS) fillCells(row, col, SCREEN_COLS - col, attr);
    if (line >= 0 && line < CARD_LINES) highlightBlockLine(row, line);
  }
  screenPtr = shown;
  if (pageFlipping) {
    // The page just drawn is the one whose memory is drawBuffer. The page shown until now becomes
    // the next drawBuffer, so that assignment has to come before screenPtr is changed.
    int page = 0;
    while (page < 2 && videoPage(page) != drawBuffer) ++page;
    drawBuffer = screenPtr;
    screenPtr = videoPage(page);
    showPage(page);
    kitMouseSetPage(page);
  } else {
    // Without page flipping only the edit rows are copied, so what stands above and below them on
    // screen is left as it is.
    int rows = lastEditRow - firstEditRow + 1;
    restoreRect(drawBuffer + firstEditRow * SCREEN_COLS, firstEditRow, 0, firstEditRow + rows - 1,
                LAST_COLUMN);
  }
}

void drawCardLine(int row, int line) {
  uint16_t attr = colour(COLOUR_NORMAL_TEXT);
  int col = writeLine(row, current().lines[line], attr, false);
  // The rest of the row is filled in the normal colour even when a link is still open, unlike in
  // drawCard, since a single line carries no colour on to another.
  if (col < SCREEN_COLS) fillCells(row, col, SCREEN_COLS - col, colour(COLOUR_NORMAL_TEXT));
  highlightBlockLine(row, line);
}

// Draws over what is there and blanks nothing after the text, so callers clear or scroll the row
// first. With a frame set, plain spaces are skipped and whatever lies under them stays visible.
void overlayCardLine(int row, int line) {
  uint16_t attr = colour(COLOUR_NORMAL_TEXT);
  writeLine(row, current().lines[line], attr, frameType > 0);
  highlightBlockLine(row, line);
}

// Walks the line one screen column per turn. A start code is passed together with the character
// after it, LINK_END with its two number bytes and the character after them. For the bytes a b
// START c d END n n e, column 2 gives index 3 with the link code set, and column 4 gives index 8
// with no link. Past the text each column counts as one NUL byte.
void syncCursorIndex(int window) {
  CardWindow& w = windows[window];
  const uint8_t* line = w.lines[cursorLine(window)];
  int index = 0;
  uint8_t code = 0;
  for (int col = 0; col <= w.cursorCol; ++col) {
    uint8_t c = byteAt(line, index);
    if (isLinkStart(c)) {
      index += 2;
      code = c;
    } else if (c == LINK_END) {
      index += 4;
      code = 0;
    } else {
      index += 1;
    }
  }
  w.cursorIndex = int16_t(index - 1);
  w.linkAtCursor = code;
}

int visibleCount(const uint8_t* line) {
  int count = 0;
  for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i) {
    if (isLinkStart(line[i])) continue;
    if (line[i] == LINK_END) {
      i += 2;
      continue;
    }
    ++count;
  }
  return count;
}

// An empty line and a line of one character both give 0; a caller that must tell them apart tests
// the first byte, as cursorEnd does.
int lastColumn(const uint8_t* line) {
  int count = visibleCount(line);
  return count > 0 ? count - 1 : 0;
}

// The reverse of syncCursorIndex. In a b START c d END n n e, index 8 gives column 4. A start code
// gives the column of the character after it, and an index on a number byte gives the column after
// the link.
int columnOfIndex(const uint8_t* line, int index) {
  int col = 0, i = 0;
  while (i < index && i < MAX_LINE_BYTES && line[i]) {
    if (isLinkStart(line[i])) {
      ++i;
    } else if (line[i] == LINK_END) {
      i += 3;
    } else {
      ++i;
      ++col;
    }
  }
  // Past the end of the text every byte position is one column, as in
  // syncCursorIndex.
  if (i < index) col += index - i;
  return col;
}

int cursorLine(int window) {
  const CardWindow& w = windows[window];
  // The result is held within the card because callers use it directly as an index into `lines`.
  int line = w.cursorRow - firstEditRow + w.topLine;
  return line < 0 ? 0 : line >= CARD_LINES ? CARD_LINES - 1 : line;
}

// cursorIndex and linkAtCursor are up to date only after this has run, so each change of the
// cursor or view ends here, mostly through finishMove.
void placeCursor() {
  CardWindow& w = current();
  setCursor(w.cursorRow, w.cursorCol);
  syncCursorIndex(currentWindow);
}

void cursorHome() {
  CardWindow& w = current();
  // Repeated calls alternate: with a left margin of 5, column 20 goes to 5, then to 0, then to 5
  // again.
  w.cursorCol = int16_t(w.cursorCol == w.leftMargin ? 0 : w.leftMargin);
  finishMove(false);
}

void cursorEnd() {
  CardWindow& w = current();
  const uint8_t* line = w.lines[cursorLine(currentWindow)];
  // The cell just after the text, or column 0 on an empty line. Eight characters give column 8,
  // and a second call from there goes to the right margin.
  int after = line[0] ? lastColumn(line) + 1 : 0;
  if (after > LAST_COLUMN) after = LAST_COLUMN;
  w.cursorCol = int16_t(w.cursorCol == after ? w.rightMargin : after);
  finishMove(false);
}

void cursorLeft() {
  CardWindow& w = current();
  if (w.cursorCol > 0) --w.cursorCol;
  finishMove(false);
}

void cursorRight() {
  CardWindow& w = current();
  if (w.cursorCol < LAST_COLUMN) ++w.cursorCol;
  finishMove(false);
}

void cursorUp() {
  CardWindow& w = current();
  if (w.cursorRow > firstEditRow) {
    --w.cursorRow;
  } else if (scrollViewBack()) {
    // scrollViewBack has just moved the cursor down with its text, so this brings it back to the
    // first row, now one card line higher.
    --w.cursorRow;
  }
  finishMove(true);
}

void cursorDown() {
  CardWindow& w = current();
  if (w.cursorRow < lastEditRow) {
    ++w.cursorRow;
  } else if (scrollViewForward()) {
    // The mirror of cursorUp: the scroll moved the cursor up with its text, and this returns it to
    // the last row, on the line that came into view.
    ++w.cursorRow;
  }
  finishMove(true);
}

void cursorTop() {
  current().cursorRow = int16_t(firstEditRow);
  finishMove(true);
}

void cursorBottom() {
  current().cursorRow = int16_t(lastEditRow);
  finishMove(true);
}

void scrollBack() {
  if (scrollViewBack()) finishMove(true);
}

void scrollForward() {
  if (scrollViewForward()) finishMove(true);
}

void wordLeft() {
  CardWindow& w = current();
  int lineIndex = cursorLine(currentWindow);
  const uint8_t* line = w.lines[lineIndex];
  int length = cardLineLength(line);
  // The cursor may stand beyond the text; the search then starts from the end of the line.
  int i = w.cursorIndex < length ? w.cursorIndex : length;
  // Column 0 is the line's start even when a linkword's code stands before
  // its first character.
  bool startedAtZero = i <= 0 || w.cursorCol == 0;
  if (startedAtZero && lineIndex == 0) return;
  if (!startedAtZero) {
    // Goes back over spaces to the end of a word, then to the byte after the space before it. In
    // "one two three", starting at index 7 gives 4.
    auto startOfWordAt = [&](int at) {
      while (at > 0 && line[at] == ' ') --at;
      while (at > 0 && line[at - 1] != ' ') --at;
      return at;
    };
    while (i > 0 && line[i] == ' ') --i;
    if (i > 0) {
      // The byte before the cursor decides. A space means the cursor is on a word's first
      // character, so the previous word is wanted; a byte below 0x20 is a code in front of the
      // word and is stepped over; otherwise the cursor is inside a word and goes to its start.
      uint8_t before = line[i - 1];
      if (before == ' ')
        i = startOfWordAt(i - 1);
      else if (before < 0x20)
        i = startOfWordAt(i >= 2 ? i - 2 : 0);
      else
        i = startOfWordAt(i);
    }
  }
  // Also taken when only spaces lie to the left of the cursor, as this line then has no earlier
  // word.
  if (startedAtZero || (i == 0 && line[0] == ' ')) {
    // The last word of the nearest line above that has one.
    for (int above = lineIndex - 1; above >= 0; --above) {
      const uint8_t* text = w.lines[above];
      int n = cardLineLength(text);
      if (n == 0) continue;
      int start = -1;
      // Searches from the right for a space or start code followed by a printing character. In "go
      // home" the space at 2 gives start 3. A word at the very start of the line has neither
      // before it, hence the separate test of byte 0.
      for (int j = n - 1; j >= 0 && start < 0; --j)
        if ((text[j] == ' ' || isLinkStart(text[j])) && byteAt(text, j + 1) > 0x20) start = j + 1;
      if (start < 0 && text[0] > 0x20) start = 0;
      if (start < 0) continue;
      moveToLineIndex(above, start);
      finishMove(true);
      return;
    }
    return;
  }
  w.cursorCol = int16_t(columnOfIndex(line, i));
  finishMove(false);
}

void wordRight() {
  CardWindow& w = current();
  int lineIndex = cursorLine(currentWindow);
  const uint8_t* line = w.lines[lineIndex];
  for (int i = w.cursorIndex < 0 ? 0 : w.cursorIndex; i < MAX_LINE_BYTES && line[i]; ++i) {
    if (line[i] != ' ') continue;
    int start = -1;
    // The second test finds a word that has one more byte in front of it, either a start code or a
    // second space.
    if (byteAt(line, i + 1) > 0x20)
      start = i + 1;
    else if (byteAt(line, i + 2) > 0x20)
      start = i + 2;
    if (start < 0) continue;
    int col = columnOfIndex(line, start);
    w.cursorCol = int16_t(col > LAST_COLUMN ? LAST_COLUMN : col);
    finishMove(false);
    return;
  }
  // No further word on this line: the first byte above 0x20 on a line below is taken. When there
  // is none, the cursor stays where it is.
  for (int below = lineIndex + 1; below < CARD_LINES; ++below) {
    const uint8_t* text = w.lines[below];
    for (int k = 0; k < MAX_LINE_BYTES && text[k]; ++k) {
      if (text[k] <= 0x20) continue;
      moveToLineIndex(below, k);
      finishMove(true);
      return;
    }
  }
}

void tabRight() {
  CardWindow& w = current();
  // Guards the division below against a width of 0.
  if (tabWidth <= 0) return;
  int next = (w.cursorCol / tabWidth + 1) * tabWidth;
  // With a width of 8, column 10 goes to 16, but from column 72 on the next stop would be 80, off
  // the row, so the cursor stays.
  if (next > LAST_COLUMN) return;
  w.cursorCol = int16_t(next);
  finishMove(false);
}

void tabLeft() {
  CardWindow& w = current();
  if (tabWidth <= 0) return;
  int q = w.cursorCol / tabWidth;
  w.cursorCol = int16_t(q > 0 ? (q - 1) * tabWidth : 0);
  finishMove(false);
}

void upperSpace() {
  CardWindow& w = current();
  if (w.topLine == 0) return;
  // The cursor keeps its screen row, so it ends up on another card line; finishMove(true)
  // therefore updates the line field.
  w.topLine = 0;
  clearRect(firstEditRow, 0, lastEditRow, LAST_COLUMN, colour(COLOUR_NORMAL_TEXT));
  drawLinesFrom(firstEditRow, lastEditRow);
  finishMove(true);
}

void lowerSpace() {
  CardWindow& w = current();
  if (w.topLine > cardLength - 1) return;
  // The lower part starts at line cardLength, but a tall edit area limits it: with 25 there and 30
  // edit rows the highest top line is 20, and 20 is used.
  int top = cardLength < highestTopLine() ? cardLength : highestTopLine();
  w.topLine = int16_t(top);
  clearRect(firstEditRow, 0, lastEditRow, LAST_COLUMN, colour(COLOUR_NORMAL_TEXT));
  drawLinesFrom(firstEditRow, lastEditRow);
  finishMove(true);
}

namespace {

// The start code of the link whose LINK_END stands at `end`, or -1.
int linkStartBefore(const uint8_t* line, int end) {
  for (int i = end - 1; i >= 0; --i)
    if (isLinkStart(line[i])) return i;
  return -1;
}

// The last LINK_END before `before` in a line whose start code is found,
// as the start code's index; -1 when none.
int lastLinkBefore(const uint8_t* line, int before) {
  int n = cardLineLength(line);
  // Lets callers pass MAX_LINE_BYTES to mean the whole line.
  if (before > n) before = n;
  for (int i = before - 1; i >= 0; --i) {
    if (line[i] != LINK_END) continue;
    int start = linkStartBefore(line, i);
    if (start >= 0) return start;
  }
  return -1;
}

// The first LINK_END at or after `from`, as its start code's index.
int firstLinkFrom(const uint8_t* line, int from) {
  for (int i = from < 0 ? 0 : from; i < MAX_LINE_BYTES && line[i]; ++i) {
    if (line[i] != LINK_END) continue;
    int start = linkStartBefore(line, i);
    if (start >= 0) return start;
  }
  return -1;
}

void goToLinkword(int line, int start) {
  // The start code takes no cell, so the target is the byte after it, the linkword's first
  // character.
  moveToLineIndex(line, start + 1);
  finishMove(true);
}

}  // namespace

void previousLinkword() {
  CardWindow& w = current();
  if (w.kind == KIND_PLAIN) return;
  int lineIndex = cursorLine(currentWindow);
  // Only links whose LINK_END lies before the cursor count, so from inside a linkword the search
  // goes to the one before it.
  int start = lastLinkBefore(w.lines[lineIndex], w.cursorIndex);
  if (start >= 0) return goToLinkword(lineIndex, start);
  for (int above = lineIndex - 1; above >= 0; --above) {
    start = lastLinkBefore(w.lines[above], MAX_LINE_BYTES);
    if (start >= 0) return goToLinkword(above, start);
  }
  // Wraps round from the bottom of the card and includes the cursor's own line, so links to the
  // right of the cursor, or the only link of the card, are still found.
  for (int line = CARD_LINES - 1; line >= lineIndex; --line) {
    start = lastLinkBefore(w.lines[line], MAX_LINE_BYTES);
    if (start >= 0) return goToLinkword(line, start);
  }
}

void nextLinkword() {
  CardWindow& w = current();
  if (w.kind == KIND_PLAIN) return;
  int lineIndex = cursorLine(currentWindow);
  const uint8_t* line = w.lines[lineIndex];
  int from = w.cursorIndex < 0 ? 0 : w.cursorIndex;
  if (w.linkAtCursor) {
    while (from < MAX_LINE_BYTES && line[from] && line[from] != LINK_END) ++from;
    // Moves past LINK_END and its two number bytes, so the search does not meet the same link
    // again. With START at 2 and LINK_END at 5, a cursor on index 3 searches from 8.
    if (from < MAX_LINE_BYTES && line[from] == LINK_END) from += 3;
  }
  int start = firstLinkFrom(line, from);
  if (start >= 0) return goToLinkword(lineIndex, start);
  for (int below = lineIndex + 1; below < CARD_LINES; ++below) {
    start = firstLinkFrom(w.lines[below], 0);
    if (start >= 0) return goToLinkword(below, start);
  }
  // Wraps round to the top and ends with the cursor's own line, for links at or before the cursor.
  for (int l = 0; l <= lineIndex; ++l) {
    start = firstLinkFrom(w.lines[l], 0);
    if (start >= 0) return goToLinkword(l, start);
  }
}

namespace {

void keepLines(uint8_t* const* lines, std::vector<uint8_t>& out) {
  out.resize(size_t(CARD_LINES * LINE_SIZE));
  for (int j = 0; j < CARD_LINES; ++j)
    std::memcpy(&out[size_t(j * LINE_SIZE)], lines[j], LINE_SIZE);
}

void putLinesBack(uint8_t* const* lines, const std::vector<uint8_t>& in) {
  // `in` must have been filled by keepLines; an empty vector has no bytes to copy from.
  for (int j = 0; j < CARD_LINES; ++j) std::memcpy(lines[j], &in[size_t(j * LINE_SIZE)], LINE_SIZE);
}

// Copies `from` into `to`, keeping `to`'s own line storage.
template <class Record>
void copyKeepingLines(Record& to, const Record& from) {
  uint8_t* lines[CARD_LINES];
  std::memcpy(lines, to.lines, sizeof lines);
  to = from;
  std::memcpy(to.lines, lines, sizeof lines);
}

}  // namespace

// The copied records still hold pointers to the live line storage, so the text is kept separately,
// or later edits would change the snapshot too.
void takeWindowsSnapshot(WindowsSnapshot& s) {
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    s.windows[i] = windows[i];
    keepLines(windows[i].lines, s.lines[i]);
  }
  s.backup = backupCard;
  keepLines(backupCard.lines, s.backupLines);
}

// Needs a snapshot taken earlier with takeWindowsSnapshot. It does not bring back currentWindow or
// previousWindow and redraws nothing, so that is left to the caller.
void restoreWindowsSnapshot(const WindowsSnapshot& s) {
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    copyKeepingLines(windows[i], s.windows[i]);
    putLinesBack(windows[i].lines, s.lines[i]);
  }
  copyKeepingLines(backupCard, s.backup);
  putLinesBack(backupCard.lines, s.backupLines);
}
