/*
 * Carries out the block commands: paste, move, delete, undelete and change case. A block travels
 * from its window through blockMark, which says where it lies, into blockLines, the shared buffer,
 * and from there into the current window at its cursor. An insertion is first planned line by line
 * and written after every check has passed, so a refusal leaves the card as it was. Commands that
 * change several things keep the windows, the mark and the buffer first and put them back on
 * failure. Moving linkwords to another card also rewrites card files, which are put back
 * separately.
 */
#include "blocks/block_operations.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/paste_buffer.h"
#include "cards/card_format.h"
#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/paragraph.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/dos_fs.h"
#include "platform/screen.h"
#include "project/project.h"

namespace {

using Bytes = std::string;

constexpr int LAST_LINE = CARD_LINES - 1;
constexpr int LAST_COL = 79;
constexpr int MAX_VISIBLE_CHARS = 80;
constexpr int MAX_LINKS_ON_LINE = 10;
constexpr int MAX_MOVED_LINKS = 100;
constexpr int VERIFY_PAUSE_TICKS = 18;

// The pointer leads into the window itself, so writing through it changes the card.
uint8_t* lineOf(int window, int line) { return windows[window].lines[line]; }

// Takes a copy, which stays good while the line it came from is overwritten.
Bytes text(const uint8_t* line) {
  return Bytes(reinterpret_cast<const char*>(line), size_t(cardLineLength(line)));
}

// The whole line is zeroed first so that nothing of a longer old text stays behind the new one.
// Bytes past MAX_LINE_BYTES are cut without a message, which is why the planners check lengths
// beforehand.
void store(uint8_t* line, const Bytes& bytes) {
  std::memset(line, 0, LINE_SIZE);
  std::memcpy(line, bytes.data(), std::min(bytes.size(), size_t(MAX_LINE_BYTES)));
}

// Counts characters as the screen shows them, which can be fewer than the bytes, since link codes
// take no column. The margins are compared with this count, the line's capacity with the byte
// count.
int visible(const Bytes& b) {
  uint8_t line[LINE_SIZE] = {};
  std::memcpy(line, b.data(), std::min(b.size(), size_t(MAX_LINE_BYTES)));
  return visibleCount(line);
}

int linkEnds(const Bytes& b) {
  int n = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    if (uint8_t(b[i]) != LINK_END) continue;
    ++n;
    // The two number bytes are data: neither may be taken for another LINK_END, whatever its
    // value.
    i += 2;
  }
  return n;
}

bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Unlike emptyAtEnd, this accepts a line of spaces too; a zero byte ends the line.
bool isBlank(const uint8_t* line) {
  for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i)
    if (line[i] != ' ') return false;
  return true;
}

// The text with its link codes (start codes, LINK_END and its number
// bytes) taken out.
Bytes withoutLinks(const Bytes& b) {
  // The linkword's own characters stay. A start code, "abc", LINK_END and two number bytes make 7
  // bytes and come out as the 3 bytes "abc".
  Bytes out;
  for (size_t i = 0; i < b.size(); ++i) {
    uint8_t c = uint8_t(b[i]);
    if (isLinkStart(c)) continue;
    if (c == LINK_END) {
      i += 2;
      continue;
    }
    out += char(c);
  }
  return out;
}

// Goes by the link ends, so a start code whose end lies outside the block does not count.
bool bufferHoldsLinks() {
  for (int l = 0; l < blockLines.lineCount; ++l)
    if (linkEnds(text(blockLines.lines[l])) > 0) return true;
  return false;
}

// A stream block whose last position is its last line's end (the
// position marking leaves after the cursor went down to column 0 of the
// next line) takes that line end along: the next line joins when deleted.
bool endsWithLineEnd(const BlockMark& b) {
  // On a line of 12 bytes the last character has position 11, so lastCol 12 means the line end is
  // included; on an empty line LAST_COL stands for it. The card's last line has no next line to
  // join, so there the answer is false.
  if (b.lineMode || b.columnMode || b.window < 0 || b.lastLine >= LAST_LINE) return false;
  int len = cardLineLength(lineOf(b.window, b.lastLine));
  return b.lastCol == (len ? len : LAST_COL);
}

// The bytes [*from, *to] of card line `line` that the block holds (*to
// below *from: none). Columns past a line's end give positions past it.
void blockBytes(const BlockMark& b, int line, int* from, int* to) {
  // In a stream block the first line starts at firstCol, the last ends at lastCol, and lines
  // between are whole. The line-end position is cut back to len - 1 here; callers ask
  // endsWithLineEnd about it. An empty line gives 0 and -1, which is no bytes.
  const uint8_t* l = lineOf(b.window, line);
  int len = cardLineLength(l);
  if (b.columnMode) {
    columnRange(l, b.leftCol, b.rightCol, from, to);
    *to = std::min(*to, MAX_LINE_BYTES - 1);
    return;
  }
  *from = !b.lineMode && line == b.firstLine ? b.firstCol : 0;
  *to = !b.lineMode && line == b.lastLine ? std::min<int>(b.lastCol, len - 1) : len - 1;
}

void setCursor(int window, int line, int col) {
  CardWindow& w = windows[window];
  int rows = lastEditRow - firstEditRow;
  w.cursorCol = int16_t(std::clamp(col, 0, LAST_COL));
  if (line < w.topLine) w.topLine = int16_t(line);
  if (line > w.topLine + rows) w.topLine = int16_t(line - rows);
  w.cursorRow = int16_t(firstEditRow + line - w.topLine);
  syncCursorIndex(window);
}

// Turns a byte position into a column using the line as it is now, so the new text must be stored
// before this is called.
void setCursorAtIndex(int window, int line, int index) {
  setCursor(window, line, columnOfIndex(lineOf(window, line), index));
}

// Runs from the top down, so each line is read before it is itself overwritten. The places left at
// the card's end are zeroed.
void removeLines(int window, int from, int count) {
  if (count <= 0) return;
  for (int l = from; l < CARD_LINES; ++l) {
    if (l + count < CARD_LINES)
      std::memcpy(lineOf(window, l), lineOf(window, l + count), LINE_SIZE);
    else
      std::memset(lineOf(window, l), 0, LINE_SIZE);
  }
}

// Opens `count` empty lines at `at`, pushing the lines below down (the
// caller has made sure that only empty lines fall off the end).
void openLines(int window, int at, int count) {
  // Runs from the bottom up, the reverse of removeLines, so no line is overwritten before it has
  // been copied down.
  for (int l = LAST_LINE; l >= at + count; --l)
    std::memcpy(lineOf(window, l), lineOf(window, l - count), LINE_SIZE);
  for (int l = at; l < at + count && l < CARD_LINES; ++l)
    std::memset(lineOf(window, l), 0, LINE_SIZE);
}

// Whether the last `count` lines of the window's card are empty.
bool emptyAtEnd(int window, int count) {
  // A line counts as empty when its first byte is zero, so a line of spaces does not. Asking for
  // more lines than a card has gives false, asking for none gives true.
  for (int l = CARD_LINES - count; l < CARD_LINES; ++l)
    if (l < 0 || lineOf(window, l)[0]) return false;
  return true;
}

void redraw() {
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

// --- Deleting -------------------------------------------------------------

void deleteLines(int window, const BlockMark& b) {
  removeLines(window, b.firstLine, b.lineCount);
  CardWindow& w = windows[window];
  int line = cursorLine(window);
  if (line < b.firstLine) return;
  if (line <= b.lastLine)
    setCursor(window, b.firstLine, 0);
  else
    setCursor(window, line - b.lineCount, w.cursorCol);
}

// The rectangle is blanked, not closed up, so the text to its right keeps its columns.
void deleteColumns(int window, const BlockMark& b) {
  for (int l = b.firstLine; l <= b.lastLine; ++l) {
    uint8_t* line = lineOf(window, l);
    int from, to;
    blockBytes(b, l, &from, &to);
    Bytes t = text(line);
    if (from < int(t.size())) {
      int end = std::min<int>(to + 1, int(t.size()));
      // Codes take no column, so one space for each remaining character fills exactly the columns
      // that were cleared.
      Bytes middle = withoutLinks(t.substr(size_t(from), size_t(end - from)));
      store(line, t.substr(0, size_t(from)) + Bytes(middle.size(), ' ') + t.substr(size_t(end)));
    }
    // Blanks left at the line's end are dropped here.
    tidyLine(window, l);
  }
  const CardWindow& w = windows[window];
  int line = cursorLine(window);
  if (line >= b.firstLine && line <= b.lastLine && w.cursorCol >= b.leftCol &&
      w.cursorCol <= b.rightCol)
    setCursor(window, b.firstLine, b.leftCol);
  else
    syncCursorIndex(window);
}

// Joins what stands before the block with what follows it, or puts the rest on a line of its own
// when the two do not fit. Works on a copy of the mark, as the line-end case moves its end.
void deleteStream(int window, const BlockMark& block) {
  BlockMark b = block;
  if (endsWithLineEnd(b)) {
    // The line end goes: the whole next line is the tail.
    ++b.lastLine;
    // With -1 the tail starts at byte 0 of the next line. endsWithLineEnd has made sure that this
    // line exists.
    b.lastCol = -1;
  }
  CardWindow& w = windows[window];
  // Read before the text changes, because the cases below compare the cursor with the old
  // positions.
  const int cursorAt = cursorLine(window), index = w.cursorIndex;
  Bytes first = text(lineOf(window, b.firstLine));
  Bytes head = first.substr(0, std::min<size_t>(size_t(b.firstCol), first.size()));
  if (b.firstLine == b.lastLine) {
    // In "abcdefgh" with firstCol 2 and lastCol 4, removed is 3 and "abfgh" stays; a cursor at
    // index 6, on the g, goes to index 3. A block lying wholly past the line's end removes
    // nothing.
    int to = std::min<int>(b.lastCol, int(first.size()) - 1);
    int removed = std::max(0, to - b.firstCol + 1);
    store(lineOf(window, b.firstLine),
          head + (to + 1 < int(first.size()) ? first.substr(size_t(to + 1)) : Bytes()));
    if (cursorAt == b.firstLine && index >= b.firstCol)
      setCursorAtIndex(window, cursorAt, index <= b.lastCol ? b.firstCol : index - removed);
    else
      syncCursorIndex(window);
    return;
  }
  Bytes last = text(lineOf(window, b.lastLine));
  Bytes tail = b.lastCol + 1 < int(last.size()) ? last.substr(size_t(b.lastCol + 1)) : Bytes();
  int headCol = columnOfIndex(lineOf(window, b.firstLine), b.firstCol);
  // When the block began past the end of its first line, spaces fill the gap so that the tail
  // starts at the block's column.
  Bytes joined = head + Bytes(size_t(std::max(0, b.firstCol - int(head.size()))), ' ') + tail;
  // An empty tail joins without a check. Otherwise, with right margin 70 and the head ending at
  // column 20, a tail of 49 characters joins and one of 50 does not; the bytes must fit the line
  // as well.
  bool join = tail.empty() ||
              (headCol + visible(tail) < w.rightMargin && int(joined.size()) <= MAX_LINE_BYTES);
  int indent = 0;
  if (join) {
    store(lineOf(window, b.firstLine), joined);
    removeLines(window, b.firstLine + 1, b.lastLine - b.firstLine);
  } else {
    // The left margin is used for the tail when it still ends inside the right one; otherwise the
    // tail starts at column 0.
    if (w.leftMargin > 0 && w.leftMargin + visible(tail) < w.rightMargin - 1 &&
        w.leftMargin + int(tail.size()) <= MAX_LINE_BYTES)
      indent = w.leftMargin;
    store(lineOf(window, b.firstLine), head);
    store(lineOf(window, b.firstLine + 1), Bytes(size_t(indent), ' ') + tail);
    // The tail now occupies the line after the head, so one line fewer goes than in a join.
    removeLines(window, b.firstLine + 2, b.lastLine - b.firstLine - 1);
  }
  // The cursor keeps its place in the text.
  const int removed = b.lastLine - b.firstLine - (join ? 0 : 1);
  // Before the block the cursor stays, inside it goes to the block's start, in the tail it stays
  // on its character, and further down it moves up with the lines.
  if (cursorAt < b.firstLine || (cursorAt == b.firstLine && index < b.firstCol)) {
    syncCursorIndex(window);
  } else if (cursorAt < b.lastLine || (cursorAt == b.lastLine && index <= b.lastCol)) {
    setCursorAtIndex(window, b.firstLine, b.firstCol);
  } else if (cursorAt == b.lastLine) {
    // The distance from the tail's first byte: with lastCol 9 and index 12 it is 2.
    int offset = index - b.lastCol - 1;
    if (join)
      setCursorAtIndex(window, b.firstLine, b.firstCol + offset);
    else
      setCursorAtIndex(window, b.firstLine + 1, indent + offset);
  } else {
    setCursor(window, cursorAt - removed, w.cursorCol);
  }
}

// The text of block `b` leaves its window; the cursor keeps its place.
void removeBlockText(int window, const BlockMark& b) {
  // Leaves blockMark and the buffer alone; callers pass a copy of the mark, having dealt with the
  // shared one themselves.
  if (b.lineMode)
    deleteLines(window, b);
  else if (b.columnMode)
    deleteColumns(window, b);
  else
    deleteStream(window, b);
  windows[window].modified = 1;
}

// --- Inserting --------------------------------------------------------------

Bytes bufferLine(int i) { return text(blockLines.lines[i]); }

// The result of checking an insertion: a message to show, or the lines
// that replace the card's lines from `at` on.
struct Insertion {
  int message = -1;  // MSG_* when refused
  int at = 0;        // first card line replaced
  int replaced = 0;  // card lines replaced (the rest are opened)
  // The card must open lines.size() - replaced new lines to hold these.
  std::vector<Bytes> lines;
  // The mark for the inserted text; insertIntoCurrent fills in state, window and line count.
  BlockMark block{};
};

// Whole lines go in above the cursor's line, so nothing is replaced. As many lines as come in must
// be empty at the card's end, since those fall off.
Insertion planLines(int window, int line) {
  Insertion p;
  int n = blockLines.lineCount;
  if (line + n > CARD_LINES || !emptyAtEnd(window, n)) {
    p.message = MSG_NO_ROOM_TO_PASTE;
    return p;
  }
  p.at = line;
  for (int i = 0; i < n; ++i) p.lines.push_back(bufferLine(i));
  BlockMark& b = p.block;
  b.lineMode = 1;
  b.firstLine = int16_t(line);
  b.lastLine = int16_t(line + n - 1);
  b.lastCol = int16_t(p.lines.back().size());
  return p;
}

// Writes the rectangle over blanks in existing lines and opens none. The first buffer line gives
// the width: 5 characters at column 10 take columns 10 to 14, while at column 76 they would reach
// 80 and are refused.
Insertion planColumns(const CardWindow& w, int line) {
  Insertion p;
  int n = blockLines.lineCount;
  int width = visible(bufferLine(0));
  int left = w.cursorCol, right = w.cursorCol + width - 1;
  if (line + n - 1 > LAST_LINE || right > LAST_COL) {
    p.message = MSG_NO_ROOM_TO_PASTE;
    return p;
  }
  p.at = line;
  p.replaced = n;
  BlockMark& b = p.block;
  b.columnMode = 1;
  b.firstLine = int16_t(line);
  b.lastLine = int16_t(line + n - 1);
  b.leftCol = int16_t(left);
  b.rightCol = int16_t(right);
  for (int i = 0; i < n; ++i) {
    const uint8_t* target = w.lines[line + i];
    Bytes t = text(target);
    int from, to;
    if (!columnRange(target, left, right, &from, &to)) {
      p.message = MSG_WOULD_DESTROY_DATA;
      return p;
    }
    // Anything but a space under the rectangle refuses the whole insertion; positions past the
    // line's text are free.
    for (int k = from; k <= to && k < int(t.size()); ++k) {
      if (t[size_t(k)] != ' ') {
        p.message = MSG_WOULD_DESTROY_DATA;
        return p;
      }
    }
    Bytes piece = bufferLine(i);
    Bytes out = t.substr(0, std::min<size_t>(size_t(from), t.size()));
    // A short line is filled up to the rectangle: with 6 bytes of text and from at 10, 4 spaces go
    // between.
    out += Bytes(size_t(std::max(0, from - int(t.size()))), ' ') + piece;
    if (to + 1 < int(t.size())) out += t.substr(size_t(to + 1));
    if (int(out.size()) > MAX_LINE_BYTES || linkEnds(out) > MAX_LINKS_ON_LINE) {
      p.message = MSG_NO_ROOM_TO_PASTE;
      return p;
    }
    // The mark's firstCol and lastCol are byte positions, while leftCol and rightCol are screen
    // columns.
    if (i == 0) b.firstCol = int16_t(from);
    if (i == n - 1) b.lastCol = int16_t(from + int(piece.size()) - 1);
    p.lines.push_back(out);
  }
  return p;
}

// Splits the cursor's line into head and tail, puts the buffer between them and decides at both
// seams whether the parts share a line. The buffer's middle lines are taken over as they are.
Insertion planStream(const CardWindow& w, int window, int line) {
  Insertion p;
  const int n = blockLines.lineCount;
  const int col = w.cursorCol;
  int c = w.cursorIndex;
  const uint8_t* at = w.lines[line];
  if (w.linkAtCursor && c > 0 && c < MAX_LINE_BYTES) {
    // On a linkword's first character the text goes in before its start
    // code; further inside, links would nest.
    if (isLinkStart(at[c - 1]))
      --c;
    else if (bufferHoldsLinks())
      p.message = MSG_LINKWORD_AT_CURSOR;
  }
  if (p.message >= 0) return p;
  Bytes l = text(at);
  Bytes head = l.substr(0, std::min<size_t>(size_t(c), l.size()));
  Bytes tail = c < int(l.size()) ? l.substr(size_t(c)) : Bytes();
  // A cursor past the line's end gets spaces up to its position, so the text starts where the
  // cursor stands.
  Bytes padded = head + Bytes(size_t(std::max(0, c - int(l.size()))), ' ');
  // One column stricter than the join in deleteStream: with right margin 70, text may reach a
  // column count of 68.
  auto fits = [&](int column, const Bytes& t, size_t bytes) {
    return column + visible(t) < w.rightMargin - 1 && int(bytes) <= MAX_LINE_BYTES;
  };
  Bytes b0 = bufferLine(0);
  BlockMark& b = p.block;
  p.at = line;
  p.replaced = 1;
  int endCol;  // the column after the last buffer line's text
  if (fits(col, b0, padded.size() + b0.size())) {
    p.lines.push_back(padded + b0);
    b.firstLine = int16_t(line);
    b.firstCol = int16_t(padded.size());
    endCol = col + visible(b0);
  } else {
    // Applies when the first buffer line does not fit behind the head. The filling spaces stay
    // under the wrapMode and lock conditions that insertBuffer also sets for reformatting.
    bool pad = wrapMode == 2 && !w.locked;
    p.lines.push_back(pad ? padded : head);
    int indent = 0;
    if (w.leftMargin > 0 && fits(w.leftMargin, b0, size_t(w.leftMargin) + b0.size()))
      indent = w.leftMargin;
    p.lines.push_back(Bytes(size_t(indent), ' ') + b0);
    b.firstLine = int16_t(line + 1);
    b.firstCol = int16_t(indent);
    endCol = indent + visible(b0);
  }
  for (int i = 1; i < n; ++i) {
    p.lines.push_back(bufferLine(i));
    endCol = visible(p.lines.back());
  }
  int endLine = line + int(p.lines.size()) - 1;
  b.lastLine = int16_t(endLine);
  b.lastCol = int16_t(int(p.lines.back().size()) - 1);
  // The reverse of endsWithLineEnd: copyBlock adds an empty last line for a line end. For a line
  // before it of 5 bytes lastCol becomes 5, so a later copy or deletion of this mark takes the
  // line end along again.
  if (n > 1 && p.lines.back().empty()) {
    // The buffer ends with a line end: the block ends at the line before.
    b.lastLine = int16_t(endLine - 1);
    int len = int(p.lines[p.lines.size() - 2].size());
    b.lastCol = int16_t(len ? len : LAST_COL);
  }
  // The mark's end is already fixed, so the old text behind the cursor stays outside the new
  // block.
  if (tail.empty() || fits(endCol, tail, p.lines.back().size() + tail.size()))
    p.lines.back() += tail;
  else
    p.lines.push_back(tail);
  // The cursor's line is replaced, so one of the planned lines needs no new room.
  int opened = int(p.lines.size()) - 1;
  if (line + opened > LAST_LINE || !emptyAtEnd(window, opened)) {
    p.message = MSG_NO_ROOM_TO_PASTE;
    return p;
  }
  // Checked on the finished lines, because head, buffer and tail may each be within the limits
  // while their sum is not.
  for (const Bytes& out : p.lines) {
    if (linkEnds(out) > MAX_LINKS_ON_LINE || visible(out) > MAX_VISIBLE_CHARS) {
      p.message = MSG_NO_ROOM_TO_PASTE;
      return p;
    }
  }
  return p;
}

// Puts the buffer into the current window at its cursor: 1 with the new
// block marked, 0 after the refusal's message with the window untouched.
int insertIntoCurrent(bool asLines, int* newLines) {
  // Picks the plan by the buffer's kind; asLines forces whole lines. Up to the message check
  // nothing in the window has changed.
  const int window = currentWindow;
  const CardWindow& w = current();
  const int line = cursorLine(window);
  Insertion p = asLines || blockLines.lineMode ? planLines(window, line)
                : blockLines.columnMode        ? planColumns(w, line)
                                               : planStream(w, window, line);
  if (p.message >= 0) {
    reportMessage(MESSAGE_WAIT, p.message, "");
    return 0;
  }
  int opened = int(p.lines.size()) - p.replaced;
  // The new lines open below the replaced ones, so that the store loop can write all planned lines
  // in one run from p.at.
  openLines(window, p.at + p.replaced, opened);
  for (size_t i = 0; i < p.lines.size(); ++i) store(lineOf(window, p.at + int(i)), p.lines[i]);
  if (p.block.columnMode)
    for (int l = p.block.firstLine; l <= p.block.lastLine; ++l) tidyLine(window, l);
  blockMark = p.block;
  blockMark.state = 2;
  blockMark.window = int16_t(window);
  blockMark.lineCount = int16_t(blockMark.lastLine - blockMark.firstLine + 1);
  current().modified = 1;
  // The cursor keeps its row and column, but the bytes under it may be new, so its index is worked
  // out afresh.
  syncCursorIndex(window);
  if (newLines) *newLines = opened;
  return 1;
}

// --- Keeping and putting back -------------------------------------------------

// Everything a block command may change in memory, to put back when it
// is refused half way.
struct Kept {
  // Covers memory alone; files written on the way are the business of KeptFile.
  WindowsSnapshot windows;
  BlockMark mark;
  BlockBuffer buffer;
};

void keep(Kept& k) {
  takeWindowsSnapshot(k.windows);
  k.mark = blockMark;
  k.buffer = blockLines;
}

void putBack(const Kept& k) {
  restoreWindowsSnapshot(k.windows);
  blockMark = k.mark;
  blockLines = k.buffer;
}

// A card file as it was before the command wrote it.
struct KeptFile {
  std::string path;
  // Decides how the file is put back: rewritten with its bytes, or deleted because the save
  // created it.
  bool existed = false;
  std::vector<uint8_t> bytes;
};

// Saves a window's card, keeping what its file held. False after a message.
bool saveKept(int window, KeptFile& f) {
  // The old bytes must be read before writeCard replaces them. If reading fails, nothing is
  // written.
  f.path = cardFilePath(window);
  f.bytes.resize(LOAD_BUFFER_SIZE + 1);
  int got = 0;
  int read = readWholeFile(f.bytes.data(), LOAD_BUFFER_SIZE, 0, 0, 0, &got, f.path.c_str());
  if (read < 0) return false;
  f.existed = read == 1;
  f.bytes.resize(size_t(got));
  return writeCard(window) == 1;
}

// A failure here is reported and goes no further; the caller carries on with its own return.
void putFileBack(const KeptFile& f) {
  const char* path = f.path.c_str();
  if (f.existed) {
    int result = dosWriteWholeFile(path, f.bytes.data(), int(f.bytes.size()));
    if (result != WRITE_DONE) reportMessage(MESSAGE_WAIT, writeFailureMessage(result), path);
  } else if (dosFileExists(path) && !dosDeleteFile(path)) {
    reportMessage(MESSAGE_WAIT, MSG_CANNOT_DELETE, path);
  }
}

// --- Moving linked cards ------------------------------------------------------

struct LinkedCard {
  int card;
  int position;   // 1-based among the block's links
  // NO_CARD until linkedCardsLoad fills it in, which must come before any re-parenting.
  int oldParent;  // as its file says
};

// The window the move loads other cards into: neither the current one
// nor the block's, its own card set aside meanwhile.
struct Scratch {
  int window = -1;
  // Stays set after release, because refreshSetAside still asks for it.
  bool setAside = false;
  explicit Scratch(int source) {
    for (int i = 0; i < WINDOW_COUNT && window < 0; ++i)
      if (i != currentWindow && i != source) window = i;
    setAside = windows[window].inUse != 0;
    if (setAside) backupWindow(window, BACKUP_SAVE);
    clearWindow(window, 0);
  }
  // There is no destructor to do this: the owner must call it on success and failure alike, or the
  // card set aside stays away.
  void release() {
    clearWindow(window, 0);
    if (setAside) backupWindow(window, BACKUP_RESTORE);
  }
};

int readModeOf(int card) { return card == HOMECARD ? READ_HOMECARD : READ_CARD; }

// Loads card `number` into the scratch window: 1, or 0 after a message.
int loadInto(int window, int number) {
  // The message shows an extension for numbers in the valid range; for others, such as an
  // undecodable link, it stays empty.
  std::string path = findCardFile(number);
  if (path.empty()) {
    char ext[4] = "";
    if (number >= 0 && number <= MAX_CARD_NUMBER) cardExtension(number, ext);
    reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
    return 0;
  }
  clearWindow(window, 0);
  return loadCard(readModeOf(number), path.c_str(), window);
}

// Called before another message appears and again once the checks are over; without an open box it
// does nothing.
void closeStayingBox() {
  if (stayingBoxOpen()) showText(MESSAGE_STAYING, "");
}

// The cards the buffer's links lead to, each once, in order; Crosslinks
// lead to cards that have parents of their own and stay out. False after
// "Too many embedded links!".
bool collectLinkedCards(std::vector<LinkedCard>& cards) {
  // Counts each link, Crosslinks and repeats included, so that a reported number matches the
  // block. Links to 7, a Crosslink to 9, then 7 and 12 give card 7 at position 1 and card 12 at
  // position 4.
  int position = 0;
  for (int l = 0; l < blockLines.lineCount; ++l) {
    const uint8_t* line = blockLines.lines[l];
    // The last start code seen tells, at the link's end, whether it was a Crosslink.
    uint8_t code = 0;
    for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i) {
      if (isLinkStart(line[i])) {
        code = line[i];
        continue;
      }
      if (line[i] != LINK_END) continue;
      if (++position > MAX_MOVED_LINKS) {
        closeStayingBox();
        reportMessage(MESSAGE_WAIT, MSG_TEXT, "Too many embedded links!");
        return false;
      }
      int card = i + 2 < MAX_LINE_BYTES ? decodeCardRef(line + i + 1) : NO_CARD;
      bool known = std::any_of(cards.begin(), cards.end(),
                               [&](const LinkedCard& c) { return c.card == card; });
      if (code != LINK_CROSS && card >= 0 && !known) cards.push_back({card, position, NO_CARD});
      code = 0;
      i += 2;
    }
  }
  return true;
}

// The target card must lie below none of the linked cards: neither it nor
// any card on its way up to the Homecard may be one of them.
bool targetIsOutsideLinkedCards(int scratch, const std::vector<LinkedCard>& cards) {
  // If target 12 lies below 5 and 5 below 0, the chain holds 12, 5 and 0. A block with a link to 5
  // is refused, because 5 would become a child of 12 while 12 still hangs below it.
  const CardWindow& target = current();
  std::vector<int> chain = {target.cardNumber, target.parentCard};
  int up = target.parentCard;
  // Ends at a parent below 0, and the length limit stops it in any case. A card on the way that
  // does not load refuses the move.
  while (up >= 0 && int(chain.size()) <= MAX_CARD_NUMBER + 2) {
    if (!loadInto(scratch, up)) return false;
    int parent = windows[scratch].parentCard;
    clearWindow(scratch, 0);
    if (std::find(chain.begin(), chain.end(), parent) != chain.end()) break;  // a loop
    chain.push_back(parent);
    up = parent;
  }
  for (const LinkedCard& c : cards) {
    if (std::find(chain.begin(), chain.end(), c.card) == chain.end()) continue;
    closeStayingBox();
    reportMessage(MESSAGE_WAIT, MSG_CARD_CONNECTED_TO_HOME, std::to_string(c.position).c_str());
    return false;
  }
  return true;
}

// Every linked card's file is there and loads; its parent is noted.
bool linkedCardsLoad(int scratch, std::vector<LinkedCard>& cards) {
  // Runs while nothing has been written, so a missing card stops the move without anything to
  // undo.
  for (LinkedCard& c : cards) {
    if (!loadInto(scratch, c.card)) return false;
    c.oldParent = windows[scratch].parentCard;
    clearWindow(scratch, 0);
  }
  return true;
}

void reparentBack(int scratch, const std::vector<LinkedCard>& cards, size_t count) {
  // Goes backwards from the last card changed, undoing the newest change first; count 0 does
  // nothing.
  for (size_t i = count; i-- > 0;) {
    reparentCard(0, cards[i].card, cards[i].oldParent, scratch);
    clearWindow(scratch, 0);
  }
}

// Saves the target, re-parents the linked cards, takes the block out of
// its window and saves that card. On any failure the files are put back:
// the target's old bytes, the cards re-parented back.
bool commitLinkedMove(int scratch, const BlockMark& source, const std::vector<LinkedCard>& cards) {
  KeptFile target;
  // The target is saved with the inserted text before any card is given to it, and the source
  // loses its text last. A failure on the way therefore leaves the source card's file still
  // holding the block.
  if (!saveKept(currentWindow, target)) return false;
  for (size_t i = 0; i < cards.size(); ++i) {
    int done = reparentCard(0, cards[i].card, current().cardNumber, scratch);
    clearWindow(scratch, 0);
    if (!done) {
      // Cards 0 to i - 1 have been changed, so exactly i of them go back.
      reparentBack(scratch, cards, i);
      putFileBack(target);
      return false;
    }
  }
  // Changes the window in memory; when the save below fails, moveBlock restores it with putBack.
  removeBlockText(source.window, source);
  if (!writeCard(source.window)) {
    reparentBack(scratch, cards, cards.size());
    putFileBack(target);
    return false;
  }
  return true;
}

// After the move, the card set aside in the scratch window is brought up
// to date when the move changed it.
void refreshSetAside(const Scratch& s, int source, const std::vector<LinkedCard>& cards) {
  // Must run after release, when this window holds the card set aside again. If it is the target
  // or source card, its text is copied anew; if it is one of the moved cards, its parent alone
  // changes.
  CardWindow& r = windows[s.window];
  if (!s.setAside || !r.inUse || r.kind == KIND_PLAIN) return;
  for (int shown : {currentWindow, source}) {
    if (windows[shown].cardNumber != r.cardNumber) continue;
    // copyWindow overwrites r, so the window's own cursor, scroll position and bookmark are saved
    // here and put back after it.
    CardWindow place = r;
    copyWindow(s.window, shown);
    r.cursorRow = place.cursorRow;
    r.cursorCol = place.cursorCol;
    r.topLine = place.topLine;
    r.bookmark = place.bookmark;
    syncCursorIndex(s.window);
    return;
  }
  for (const LinkedCard& c : cards)
    if (c.card == r.cardNumber) r.parentCard = current().cardNumber;
}

// Plain windows are not project cards, so equal numbers there mean nothing.
bool sameProjectCard(int a, int b) {
  const CardWindow &x = windows[a], &y = windows[b];
  return x.inUse && y.inUse && x.kind != KIND_PLAIN && y.kind != KIND_PLAIN &&
         x.cardNumber == y.cardNumber;
}

// AutoReformat after a move of a stream block: within one card the
// paragraph at the upper place (and the lower one when a blank line lies
// between them), else each card's paragraph at its place.
void reformatAfterMove(const BlockMark& source, int sourcePlace, int insertPlace, int opened) {
  // insertPlace is the cursor's line after the source text was removed, and opened is the number
  // of lines the insertion added.
  if (wrapMode != 2 || source.lineMode || source.columnMode) return;
  if (source.window != currentWindow) {
    if (!windows[source.window].locked) reformatParagraph(source.window, sourcePlace, 0, 0);
    if (!current().locked) reformatParagraph(currentWindow, insertPlace, 0, 0);
    return;
  }
  if (current().locked) return;
  int upper = std::min(sourcePlace, insertPlace);
  int lower = insertPlace < sourcePlace ? sourcePlace + opened : insertPlace;
  bool apart = false;
  for (int l = upper + 1; l < lower && l < CARD_LINES; ++l)
    apart = apart || isBlank(lineOf(currentWindow, l));
  // The lower paragraph comes first, since a change in the number of lines above it would make
  // `lower` point elsewhere. Without a blank line between them both places belong to one
  // paragraph, and one pass does.
  if (apart && lower < CARD_LINES) reformatParagraph(currentWindow, lower, 0, 0);
  reformatParagraph(currentWindow, upper, 0, 0);
}

}  // namespace

// Brings a line into its stored form, with no spaces at the end and no zeros inside: the bytes a,
// b, 0, c, space, space become a, b, space, c. A line of spaces becomes empty.
void tidyLine(int window, int line) {
  uint8_t* l = lineOf(window, line);
  int last = MAX_LINE_BYTES - 1;
  while (last >= 0 && !l[last]) --last;
  if (last < 0) return;
  int end = last;
  if (l[last] == ' ') {
    while (end >= 0 && (l[end] == ' ' || !l[end])) l[end--] = 0;
    if (end < 0) return;
  }
  for (int i = 0; i < end; ++i)
    if (!l[i]) l[i] = ' ';
}

// Needs a mark in a real window; callers rule out a negative one first. Replaces whatever the
// buffer held and leaves the mark as it is.
void copyBlock() {
  const BlockMark& b = blockMark;
  clearBlockBuffer();
  int n = 0;
  for (int l = b.firstLine; l <= b.lastLine && l < CARD_LINES; ++l, ++n) {
    const uint8_t* line = lineOf(b.window, l);
    int len = cardLineLength(line), from, to;
    blockBytes(b, l, &from, &to);
    uint8_t* out = blockLines.lines[n];
    // Positions past the line's end are copied as spaces, so a column block keeps its width:
    // columns 10 to 14 of a 12-byte line without links give 2 bytes and 3 spaces.
    for (int k = from, o = 0; k <= to && o < MAX_LINE_BYTES; ++k, ++o)
      out[o] = k < len ? line[k] : uint8_t(' ');
  }
  if (endsWithLineEnd(b)) ++n;  // an empty line stands for the line end
  // At most CARD_LINES: the extra line is added when the block ends above the card's last line.
  blockLines.lineCount = int16_t(n);
  blockLines.lineMode = b.lineMode;
  blockLines.columnMode = b.columnMode;
}

// With a marked block, its first letter decides for all of it: "Hello World" becomes lower case,
// "hELLO" upper case. Without one, the character under the cursor is switched and the cursor moves
// on. A block marked in another window is left alone.
void changeCase() {
  CardWindow& w = current();
  if (blockMark.state == 1) return;
  if (blockMark.state == 2) {
    if (blockMark.window != currentWindow) return;
    copyBlock();
    int toLower = -1;
    for (int l = 0; l < blockLines.lineCount && toLower < 0; ++l) {
      // Link codes are taken out so that a number byte with a letter's value cannot decide the
      // direction.
      Bytes t = withoutLinks(text(blockLines.lines[l]));
      for (char c : t) {
        if (!isLetter(uint8_t(c))) continue;
        toLower = c <= 'Z' ? 1 : 0;
        break;
      }
    }
    // Without any letter toLower is still -1 and the loop does not run, but the mark is ended all
    // the same.
    for (int l = blockMark.firstLine; l <= blockMark.lastLine && toLower >= 0; ++l) {
      uint8_t* line = w.lines[l];
      int from, to;
      blockBytes(blockMark, l, &from, &to);
      for (int k = std::max(from, 0); k <= to && k < cardLineLength(line); ++k) {
        if (line[k] == LINK_END) {
          // Changing a number byte would make the link lead to another card.
          k += 2;
          continue;
        }
        if (toLower && line[k] >= 'A' && line[k] <= 'Z') line[k] = uint8_t(line[k] + 32);
        if (!toLower && line[k] >= 'a' && line[k] <= 'z') line[k] = uint8_t(line[k] - 32);
      }
    }
    blockMark.state = 0;
    w.modified = 1;
    redraw();
    return;
  }
  uint8_t* line = w.lines[cursorLine(currentWindow)];
  int index = w.cursorIndex;
  w.modified = 1;
  if (index >= cardLineLength(line)) {
    wordRight();
    updateStatusbar(STATUS_ALL);
    return;
  }
  // Both tests look at this copy; testing the line again would turn a letter just raised back to
  // lower case.
  uint8_t c = line[index];
  if (c >= 'a' && c <= 'z') line[index] = uint8_t(c - 32);
  if (c >= 'A' && c <= 'Z') line[index] = uint8_t(c + 32);
  int l = cursorLine(currentWindow);
  // From the last column the cursor goes to the start of the next line; on the card's last line it
  // stays.
  if (w.cursorCol < LAST_COL)
    setCursor(currentWindow, l, w.cursorCol + 1);
  else if (l < LAST_LINE)
    setCursor(currentWindow, l + 1, 0);
  redraw();
}

void deleteBlock(int window, int partOfMove) {
  if (blockIsEmpty()) return;
  // A copy, because the shared mark is ended before the text is removed.
  const BlockMark b = blockMark;
  if (!partOfMove) {
    // A plain deletion fills the buffer, from which undelete takes the text. In a move the caller
    // has done this already.
    copyBlock();
    blockMark.state = 0;
    // The refusal comes after the copy, so the card is unchanged, but the buffer now holds the
    // block and the mark is gone.
    if (bufferHoldsLinks()) {
      if (window == currentWindow) redraw();
      reportMessage(MESSAGE_WAIT, MSG_CANNOT_DELETE_LINKWORD, "");
      return;
    }
  }
  removeBlockText(window, b);
  if (!partOfMove && wrapMode == 2 && !b.lineMode && !b.columnMode && !windows[window].locked)
    reformatParagraph(window, b.firstLine, 0, 0);
  if (window == currentWindow) redraw();
}

// Undelete uses the buffer as it stands and is refused while anything is marked. Paste fills it
// from the mark first, and a move expects its caller to have filled it.
int insertBuffer(int mode, int* newLines) {
  if (newLines) *newLines = 0;
  bool asLines = false;
  Kept kept;
  keep(kept);
  if (mode == INSERT_PASTE) {
    if (blockMark.state != 2) {
      beep();
      return 0;
    }
    // A negative window means that the lines are in the buffer already, with no card to copy them
    // from.
    asLines = blockMark.window < 0;
    if (!asLines && blockIsEmpty()) return 0;
    if (!asLines) copyBlock();
    blockMark.state = 0;
  } else if (mode == INSERT_UNDELETE && (blockMark.state != 0 || blockBufferEmpty())) {
    beep();
    return 0;
  }
  if (mode != INSERT_MOVE) {
    // A paste would otherwise make a second link to the same card, so linkwords come in as plain
    // text. A move keeps its codes.
    for (int l = 0; l < blockLines.lineCount; ++l)
      store(blockLines.lines[l], withoutLinks(text(blockLines.lines[l])));
  }
  if (!insertIntoCurrent(asLines, newLines)) {
    putBack(kept);
    return 0;
  }
  if (mode != INSERT_MOVE && wrapMode == 2 && !blockLines.columnMode && !current().locked)
    reformatParagraph(currentWindow, cursorLine(currentWindow), 0, 0);
  // After a move, moveBlock reformats and redraws by itself.
  if (mode != INSERT_MOVE) redraw();
  return 1;
}

void moveBlock() {
  if (blockMark.state != 2) {
    beep();
    return;
  }
  if (blockMark.window < 0) {
    insertBuffer(INSERT_PASTE, nullptr);  // lines from FileView have no place to leave
    return;
  }
  if (blockIsEmpty()) return;
  Kept kept;
  keep(kept);
  const BlockMark source = blockMark;
  copyBlock();
  blockMark.state = 0;
  // Within one card the linked cards keep their parent, so links need the longer way just when the
  // window changes.
  if (source.window != currentWindow && bufferHoldsLinks()) {
    if (!moveLinkedBlock()) putBack(kept);
    redraw();
    return;
  }
  // The text is removed before it is inserted, so within one card the lines it frees count as
  // room. The cursor's line is read after that, as the removal may have moved it.
  removeBlockText(source.window, source);
  int insertPlace = cursorLine(currentWindow), opened = 0;
  if (!insertBuffer(INSERT_MOVE, &opened)) {
    putBack(kept);
    redraw();
    return;
  }
  reformatAfterMove(source, source.firstLine, insertPlace, opened);
  redraw();
}

// Expects the block in the buffer, and in blockMark the source's place with its state already
// cleared. On 0 the caller puts memory back; the files have been dealt with here.
int moveLinkedBlock() {
  const BlockMark source = blockMark;
  if (!current().inUse || current().kind == KIND_PLAIN || !projectLoaded ||
      sameProjectCard(currentWindow, source.window)) {
    beep();
    return 0;
  }
  Scratch scratch(source.window);
  showMessage(MESSAGE_STAYING, MSG_VERIFYING_LINKS, "");
  waitTicks(VERIFY_PAUSE_TICKS);
  std::vector<LinkedCard> cards;
  // The order matters: the checks use the list that the first step collects, and the last one
  // notes the old parents needed for going back.
  bool ready = collectLinkedCards(cards) && targetIsOutsideLinkedCards(scratch.window, cards) &&
               linkedCardsLoad(scratch.window, cards);
  closeStayingBox();
  int insertPlace = cursorLine(currentWindow), opened = 0;
  // Inserted before the commit, which saves the current window with the new text in it.
  if (ready) ready = insertIntoCurrent(false, &opened) == 1;
  BlockMark inserted = blockMark;
  if (ready) ready = commitLinkedMove(scratch.window, source, cards);
  // Reached on every way out after the scratch window was taken, before the result is looked at.
  scratch.release();
  if (!ready) return 0;
  blockMark = inserted;
  refreshSetAside(scratch, source.window, cards);
  reformatAfterMove(source, source.firstLine, insertPlace, opened);
  return 1;
}

// Deletion asks for a finished block in the current window; paste and move also take one from
// elsewhere.
void blockCommand(int command) {
  switch (command) {
    case BLOCK_PASTE: insertBuffer(INSERT_PASTE, nullptr); break;
    case BLOCK_MOVE: moveBlock(); break;
    case BLOCK_DELETE:
      if (blockMark.state == 2 && blockMark.window == currentWindow)
        deleteBlock(currentWindow, 0);
      else
        beep();
      break;
    case BLOCK_UNDELETE: insertBuffer(INSERT_UNDELETE, nullptr); break;
    case BLOCK_CHANGE_CASE: changeCase(); break;
    default: beep();
  }
}
