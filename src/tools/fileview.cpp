#include "tools/fileview.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/paste_buffer.h"
#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/file_name_field.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/menu_numbers.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/input_event.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tools/fileview_settings.h"
#include "tools/macro_box.h"
#include "tools/search_settings.h"

namespace {

constexpr int FIRST_ROW = 1;
constexpr int LAST_ROW = VIEW_ROWS;
constexpr int BAR_ROW = 24;
constexpr int NAME_SIZE = ANY_DIRECTORY_NAME_SIZE;
// A forward slide keeps this much of the text before the page.
constexpr long KEEP_BEHIND = 6000;
// A row also ends after this many bytes, so that a file of control bytes
// and no line ends still pages in steps.
constexpr int ROW_BYTE_LIMIT = 800;
// How far back a line's start is looked for before a row is counted from
// an arbitrary point of a line without ends.
constexpr long LINE_SEARCH_LIMIT = 16000;
constexpr uint8_t CR = 13, LF = 10, TAB = 9;
constexpr uint8_t LONG_NAME_MARK = 176;

struct View {
  bool open = false;
  char name[NAME_SIZE] = {};
  int handle = -1;
  long length = 0;
  std::vector<uint8_t> buffer;  // the part of the file held
  long bufferOffset = 0;        // file offset of its first byte
  long bufferBytes = 0;
  bool failed = false;  // a read or seek failed: the view closes
  long top = 0;         // file offset of the first byte shown
  long rowStart[VIEW_ROWS + 1] = {};
  int rowCount = 0;
  uint8_t rows[VIEW_ROWS][VIEW_COLS + 1] = {};
  int cursorRow = FIRST_ROW;
  long foundRow = -1;   // file offset of the row holding the last match
  long lastMatch = -1;  // file offset of the last match
};

View view;

long bottom() { return view.rowStart[view.rowCount]; }

uint16_t barText() { return colour(COLOUR_STATUSBAR_TEXT); }
uint16_t barHilite() { return colour(COLOUR_STATUSBAR_HILITE); }

// ---------------------------------------------------------------------------
// The file, through the held part.

void readError() {
  if (view.failed) return;
  view.failed = true;
  int longName = std::strlen(view.name) >= 21;
  reportMessage(MESSAGE_WAIT, longName ? MSG_CANNOT_READ_LONG : MSG_CANNOT_READ, view.name);
}

// Reads the file from `offset` into the held part; false on a file error.
bool fillBuffer(long offset, bool showReading) {
  long size = long(view.buffer.size());
  if (offset > view.length - size) offset = view.length - size;
  if (offset < 0) offset = 0;
  if (showReading) putText(BAR_ROW, 3, barText(), "READING");
  bool ok = true;
  if (!dosSeek(view.handle, offset)) {
    if (!view.failed) reportMessage(MESSAGE_WAIT, MSG_SEEK_ERROR, view.name);
    view.failed = true;
    ok = false;
  } else {
    int got = dosRead(view.handle, view.buffer.data(), int(size));
    if (got != size) {
      readError();
      ok = false;
    }
  }
  if (showReading) fillCells(BAR_ROW, 3, 7, barText());
  view.bufferOffset = offset;
  view.bufferBytes = ok ? size : 0;
  return ok;
}

// The byte at file offset `pos` (the file's end and a failed read give
// -1). A position outside the held part slides it there: forward keeping
// some text behind, backward keeping the most of it ahead.
int byteAt(long pos) {
  if (pos < 0 || pos >= view.length || view.failed) return -1;
  if (pos < view.bufferOffset || pos >= view.bufferOffset + view.bufferBytes) {
    long size = long(view.buffer.size());
    // A held part smaller than what is kept behind keeps a quarter of it.
    long behind = std::min(KEEP_BEHIND, size / 4);
    long from = pos >= view.bufferOffset ? pos - behind : pos - (size - behind);
    if (!fillBuffer(from, true)) return -1;
  }
  return view.buffer[size_t(pos - view.bufferOffset)];
}

// ---------------------------------------------------------------------------
// Display rows: a line of the file in rows of 80 characters.

bool lineEnd(int c) { return c == CR || c == LF; }

// Past the line end at `pos` (CR, LF or CR LF).
long skipLineEnd(long pos) {
  int c = byteAt(pos);
  if (c == CR && byteAt(pos + 1) == LF) return pos + 2;
  return lineEnd(c) ? pos + 1 : pos;
}

// Builds the row that starts at `pos` into `out` (when given) and answers
// where the next row starts. A row of 80 characters takes the line end
// that follows it, so that a line of exactly 80 takes one row.
long buildRow(long pos, uint8_t* out) {
  int n = 0, expand = fileViewTabExpansion;
  long start = pos, next = -1;
  while (next < 0 && pos < view.length && pos - start < ROW_BYTE_LIMIT) {
    int c = byteAt(pos);
    if (c < 0) break;
    if (lineEnd(c)) {
      next = skipLineEnd(pos);
      break;
    }
    ++pos;
    if (c == TAB) {
      for (int i = 0; i < expand && n < VIEW_COLS; ++i) {
        if (out) out[n] = ' ';
        ++n;
      }
    } else if (c >= 32) {
      if (out) out[n] = uint8_t(c);
      ++n;
    }
    if (n >= VIEW_COLS) next = skipLineEnd(pos);
  }
  if (out) out[n] = 0;
  return next < 0 ? pos : next;
}

long nextRow(long pos) { return buildRow(pos, nullptr); }

// Start of the row before the one at `pos` (0 stays 0): the line is found
// and counted forward, so rows going back are the rows going forward.
long previousRow(long pos) {
  if (pos <= 0) return 0;
  // The last byte of the row before, past the line end between them.
  long s = pos - 1;
  int c = byteAt(s);
  if (c == LF)
    s -= s > 0 && byteAt(s - 1) == CR ? 2 : 1;
  else if (c == CR)
    s -= 1;
  if (s < 0) return 0;
  long floor = pos - LINE_SEARCH_LIMIT > 0 ? pos - LINE_SEARCH_LIMIT : 0;
  while (s > floor && !lineEnd(byteAt(s - 1))) --s;
  long row = s;
  for (;;) {
    long next = nextRow(row);
    if (next >= pos || next <= row || view.failed) return row;
    row = next;
  }
}

// The row holding file offset `pos`.
long rowHolding(long pos) {
  long s = pos;
  long floor = pos - LINE_SEARCH_LIMIT > 0 ? pos - LINE_SEARCH_LIMIT : 0;
  while (s > floor && !lineEnd(byteAt(s - 1))) --s;
  long row = s;
  for (;;) {
    long next = nextRow(row);
    if (next > pos || next <= row || view.failed) return row;
    row = next;
  }
}

// ---------------------------------------------------------------------------
// Drawing.

bool fileViewMark() { return blockMark.window == -1 && blockMark.state > 0; }

void markedRows(int* first, int* last) {
  *first = blockMark.firstLine < blockMark.lastLine ? blockMark.firstLine : blockMark.lastLine;
  *last = blockMark.firstLine < blockMark.lastLine ? blockMark.lastLine : blockMark.firstLine;
}

uint16_t rowColour(int row) {
  if (fileViewMark()) {
    int first, last;
    markedRows(&first, &last);
    if (row >= first && row <= last)
      return colour(blockMark.state == 1 ? COLOUR_TEXT_BEING_MARKED : COLOUR_MARKED_TEXT);
  }
  int i = row - FIRST_ROW;
  if (view.foundRow >= 0 && i < view.rowCount && view.rowStart[i] == view.foundRow)
    return colour(COLOUR_TEXT_BEING_MARKED);
  return colour(COLOUR_NORMAL_TEXT);
}

void drawRow(int row) {
  int i = row - FIRST_ROW;
  uint16_t attr = rowColour(row);
  fillCells(row, 0, VIEW_COLS, attr);
  if (i < view.rowCount) putText(row, 0, attr, reinterpret_cast<const char*>(view.rows[i]));
}

void drawRows() {
  for (int row = FIRST_ROW; row <= LAST_ROW; ++row) drawRow(row);
}

int percentShown() {
  long end = bottom();
  if (view.length <= 0 || end <= 0) return 0;
  if (end >= view.length) return 100;
  int p = int(static_cast<long long>(end) * 100 / view.length);
  return p < 1 ? 1 : p;
}

void drawPercent() {
  char text[16];
  std::snprintf(text, sizeof text, "%3d%%", percentShown());
  putText(0, 75, barText(), text);
}

void drawName() {
  fillCells(0, 21, 54, barText());
  size_t n = std::strlen(view.name);
  std::string shown = "\"";
  if (n >= 50)
    shown += std::string(1, char(LONG_NAME_MARK)) + (view.name + n - 50);
  else
    shown += view.name;
  shown += "\"";
  putText(0, 48 - int(shown.size()) / 2, barText(), shown.c_str());
  if (macroRecording) putText(0, 71, barHilite(), "REC");
}

void drawMarkState() {
  fillCells(BAR_ROW, 0, 27, barText());
  if (!fileViewMark()) return;
  putText(BAR_ROW, 3, barText(), blockMark.state == 1 ? "MARKING" : "MARKED");
  if (blockMark.state == 1) {
    putText(BAR_ROW, 13, barText(), "< Unmark >");
    putCell(BAR_ROW, 15, 'U', barHilite());
  }
}

void drawStatusLines() {
  clearRect(0, 0, 0, SCREEN_COLS - 1, barText());
  putText(0, 0, barText(), "Esc:Menu");
  putText(0, 9, barText(), "\xB3 FileView \xB3");
  drawName();
  drawPercent();
  clearRect(BAR_ROW, 0, BAR_ROW, SCREEN_COLS - 1, barText());
  putText(
      BAR_ROW, 27, barText(),
      "\xB3 Close \xB3 Top \xB3 End \xB3  \x1E  \xB3  \x1F  \xB3  \x18  \xB3  \x19  \xB3 Return");
  constexpr struct {
    int col;
    uint8_t letter;
  } hotLetters[] = {{29, 'C'}, {37, 'T'}, {43, 'E'}, {73, 'R'}};
  for (const auto& h : hotLetters) putCell(BAR_ROW, h.col, h.letter, barHilite());
  drawMarkState();
}

// The page from `top`: rows built, drawn, and the per cent shown.
void showPage(long top) {
  view.top = top;
  long pos = top;
  view.rowCount = 0;
  for (int i = 0; i < VIEW_ROWS; ++i) {
    view.rowStart[i] = pos;
    if (pos >= view.length) break;
    pos = buildRow(pos, view.rows[i]);
    ++view.rowCount;
  }
  view.rowStart[view.rowCount] = pos;
  if (view.foundRow >= 0) {
    bool onPage = false;
    for (int i = 0; i < view.rowCount; ++i) onPage = onPage || view.rowStart[i] == view.foundRow;
    if (!onPage) view.foundRow = view.lastMatch = -1;
  }
  drawRows();
  drawPercent();
}

// ---------------------------------------------------------------------------
// Paging.

enum ScrollKind : int {
  SCROLL_FIRST_PAGE = 0,
  SCROLL_LINE_DOWN = 1,
  SCROLL_PAGE_DOWN = 2,
  SCROLL_END = 3,
  SCROLL_REDRAW = 4,
  SCROLL_LINE_UP = -1,
  SCROLL_PAGE_UP = -2,
  SCROLL_START = -3,
};

long rowsBack(long pos, int count) {
  for (int i = 0; i < count && pos > 0; ++i) pos = previousRow(pos);
  return pos;
}

long lastPageTop() { return rowsBack(view.length, VIEW_ROWS); }

void scrollView(int kind) {
  long top = view.top;
  switch (kind) {
    case SCROLL_FIRST_PAGE:
    case SCROLL_START: top = 0; break;
    case SCROLL_LINE_DOWN:
      if (bottom() < view.length) top = nextRow(top);
      break;
    case SCROLL_LINE_UP: top = previousRow(top); break;
    case SCROLL_PAGE_DOWN: {
      // A full page replaces the page; the last, shorter one scrolls.
      long end = bottom();
      for (int i = 0; i < VIEW_ROWS && end < view.length; ++i) {
        end = nextRow(end);
        top = nextRow(top);
      }
      break;
    }
    case SCROLL_PAGE_UP: top = rowsBack(top, VIEW_ROWS); break;
    case SCROLL_END: top = lastPageTop(); break;
    default: break;
  }
  if (!view.failed) showPage(top);
}

// ---------------------------------------------------------------------------
// Search.

uint8_t fold(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

bool matchesAt(const uint8_t* text, const char* find, int length) {
  if (fold(text[0]) != fold(uint8_t(find[0])) ||
      fold(text[length - 1]) != fold(uint8_t(find[length - 1])))
    return false;
  for (int i = 1; i < length - 1; ++i)
    if (fold(text[i]) != fold(uint8_t(find[i]))) return false;
  return true;
}

// The bytes [from, from + count) of the file into the load buffer.
bool readPiece(long from, int count) {
  if (from >= view.bufferOffset && from + count <= view.bufferOffset + view.bufferBytes) {
    std::memcpy(loadBuffer, view.buffer.data() + (from - view.bufferOffset), size_t(count));
    return true;
  }
  if (!dosSeek(view.handle, from)) {
    if (!view.failed) reportMessage(MESSAGE_WAIT, MSG_SEEK_ERROR, view.name);
    view.failed = true;
    return false;
  }
  if (dosRead(view.handle, loadBuffer, count) != count) {
    readError();
    return false;
  }
  return true;
}

// The offset of the first match at or after `from` (down) or the last one
// at or before it (up), or -1. The file is read in pieces of the load
// buffer's size; each overlaps the one before by the Find text's length
// less one, so that a match across two pieces is met whole in one.
long findInFile(int direction, long from) {
  int length = int(std::strlen(findText));
  if (length == 0 || length > view.length) return -1;
  int overlap = length - 1;
  if (direction > 0) {
    for (long pos = from < 0 ? 0 : from; pos + length <= view.length;) {
      long count = view.length - pos < LOAD_BUFFER_SIZE ? view.length - pos : LOAD_BUFFER_SIZE;
      if (!readPiece(pos, int(count))) return -1;
      for (long i = 0; i + length <= count; ++i)
        if (matchesAt(loadBuffer + i, findText, length)) return pos + i;
      if (pos + count >= view.length) break;
      pos += count - overlap;
    }
    return -1;
  }
  long end = from + length < view.length ? from + length
                                         : view.length;  // a match starts at or before `from`
  while (end >= length) {
    long pos = end - LOAD_BUFFER_SIZE > 0 ? end - LOAD_BUFFER_SIZE : 0;
    long count = end - pos;
    if (!readPiece(pos, int(count))) return -1;
    for (long i = count - length; i >= 0; --i)
      if (matchesAt(loadBuffer + i, findText, length)) return pos + i;
    if (pos == 0) break;
    end = pos + overlap;
  }
  return -1;
}

// Grey+ (1) and Grey- (-1).
void searchView(int direction) {
  if (!findText[0]) {
    beep();
    return;
  }
  long from;
  if (direction > 0) {
    from = view.lastMatch >= 0 ? view.lastMatch + 2 : view.top;
  } else {
    if (view.lastMatch >= 0 && view.lastMatch < 2) return;
    from = view.lastMatch >= 0 ? view.lastMatch - 2 : bottom() - 1;
  }
  putText(BAR_ROW, 3, barText(), "SEARCHING");
  long found = findInFile(direction, from);
  drawMarkState();
  if (view.failed) return;
  if (found < 0) {
    reportMessage(MESSAGE_BRIEF, MSG_NOT_FOUND, "");
    return;
  }
  long row = rowHolding(found);
  view.lastMatch = found;
  view.foundRow = row;
  bool onPage = false;
  for (int i = 0; i < view.rowCount; ++i) onPage = onPage || view.rowStart[i] == row;
  if (onPage) {
    drawRows();
    return;
  }
  // About 12 rows down, fewer near the start; the last page near the end.
  long top = rowsBack(row, 11);
  long last = lastPageTop();
  showPage(top > last ? last : top);
}

// The Find text box: 1 search down, -1 up, 0 cancelled.
int viewSearchDialog() {
  constexpr int TOP = 7, LEFT = 14, BOTTOM = 13, RIGHT = 63;
  std::vector<uint16_t> saved(size_t(rectCells(TOP, LEFT, BOTTOM, RIGHT)));
  saveRect(saved.data(), TOP, LEFT, BOTTOM, RIGHT);
  uint16_t text = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(TOP, LEFT, BOTTOM, RIGHT, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(8, 18, text, "Find text:");
  putCell(8, 18, 'F', hot);
  putText(9, 18, text, "[");
  putText(9, 59, text, "]");
  putText(11, 18, text, "Search Down");
  putCell(11, 25, 'D', hot);
  putText(11, 55, text, "Grey+");
  putText(12, 18, text, "Search Up");
  putCell(12, 25, 'U', hot);
  putText(12, 55, text, "Grey-");
  int answer = 0;
  for (bool edit = true;;) {
    if (edit) {
      char field[41];
      std::memcpy(field, findText, sizeof field);
      int r = editTextField(9, 19, 40, TOPIC_FILEVIEW_SEARCH, 0, text, field, 0, nullptr);
      if (r == 0) break;
      std::memcpy(findText, field, sizeof field);
      edit = false;
    }
    if (!findText[0])
      for (int i = 0; i < 40; ++i) putCell(9, 19 + i, 250, text);
    uint16_t k = waitKey();
    if (k == KEY_ESC) break;
    uint8_t c = uint8_t(k);
    if (k == KEY_GREY_PLUS || c == 'D' || c == 'd') {
      answer = 1;
      break;
    }
    if (k == KEY_GREY_MINUS || c == 'U' || c == 'u') {
      answer = -1;
      break;
    }
    if (c == 'F' || c == 'f') edit = true;
  }
  hideCursor();
  restoreRect(saved.data(), TOP, LEFT, BOTTOM, RIGHT);
  return answer;
}

// ---------------------------------------------------------------------------
// Marking rows.

void dropMark() {
  if (fileViewMark()) resetBlockMark();
  drawRows();
  drawMarkState();
}

void startMark(int row) {
  resetBlockMark();
  blockMark.state = 1;
  blockMark.window = -1;
  blockMark.firstLine = blockMark.lastLine = int16_t(row);
  blockMark.lineMode = 1;
  blockMark.columnMode = 0;
  drawRows();
  drawMarkState();
}

void extendMarkTo(int row) {
  blockMark.lastLine = int16_t(row);
  drawRows();
}

// The marked rows into the paste buffer, as shown, without their trailing
// spaces: a finished line block of no window.
void finishMark(int row) {
  blockMark.lastLine = int16_t(row);
  int first, last;
  markedRows(&first, &last);
  blockMark.firstLine = int16_t(first);
  blockMark.lastLine = int16_t(last);
  blockMark.state = 2;
  blockMark.lineCount = int16_t(last - first + 1);
  clearBlockBuffer();
  for (int r = first; r <= last; ++r) {
    int i = r - FIRST_ROW;
    uint8_t* line = blockLines.lines[blockLines.lineCount++];
    if (i >= view.rowCount) continue;
    size_t n = std::strlen(reinterpret_cast<const char*>(view.rows[i]));
    while (n > 0 && view.rows[i][n - 1] == ' ') --n;
    std::memcpy(line, view.rows[i], n);
  }
  blockLines.lineMode = 1;
  blockLines.columnMode = 0;
  drawRows();
  drawMarkState();
}

// ---------------------------------------------------------------------------
// Opening and closing.

void releaseView() {
  if (view.handle >= 0) dosClose(view.handle);
  view = View{};
  fileViewHandle = -1;
}

void fileMessage(int shortMessage, int longMessage, const char* name) {
  showMessage(MESSAGE_WAIT, std::strlen(name) < 21 ? shortMessage : longMessage, name);
}

// The "Reading..." box over the middle of the screen.
struct ReadingBox {
  std::vector<uint16_t> saved = std::vector<uint16_t>(size_t(rectCells(10, 32, 12, 45)));
  ReadingBox() {
    saveRect(saved.data(), 10, 32, 12, 45);
    drawDialogBox(10, 32, 12, 45, 0, 0, colour(COLOUR_MESSAGE_TEXT), colour(COLOUR_MESSAGE_BORDER));
    putText(11, 34, colour(COLOUR_MESSAGE_TEXT), "Reading...");
  }
  ~ReadingBox() { restoreRect(saved.data(), 10, 32, 12, 45); }
};

// Asks for a file and reads its beginning: 1 opened, 0 failed, -1
// cancelled. The view held before stays until another file is open.
int openViewFile() {
  constexpr int TOP = 7, LEFT = 5, BOTTOM = 13, RIGHT = 72;
  static const ButtonRange buttons[] = {{12, 17, 23}, {12, 30, 41}, {12, 48, 57}};
  std::vector<uint16_t> saved(size_t(rectCells(TOP, LEFT, BOTTOM, RIGHT)));
  saveRect(saved.data(), TOP, LEFT, BOTTOM, RIGHT);
  uint16_t text = colour(COLOUR_MENU_TEXT);
  drawDialogBox(TOP, LEFT, BOTTOM, RIGHT, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(8, 33, text, "File to View:");
  putText(12, 17, text, "F1:Help");
  putText(12, 30, text, "F8:Directory");
  putText(12, 48, text, "Esc:Cancel");
  char name[NAME_SIZE] = {};
  int handle = -1;
  long length = 0;
  for (;;) {
    if (!askFileName(0, 10, 9, 60, name, 3, buttons)) {
      restoreRect(saved.data(), TOP, LEFT, BOTTOM, RIGHT);
      return -1;
    }
    bool exists = false;
    handle = dosOpenExisting(name, &exists, &length);
    if (handle < 0) {
      if (exists)
        fileMessage(MSG_CANNOT_OPEN, MSG_CANNOT_OPEN_LONG, name);
      else
        fileMessage(MSG_FILE_NOT_FOUND, MSG_FILE_NOT_FOUND_LONG, name);
      continue;
    }
    if (length <= 0) {
      dosClose(handle);
      showText(MESSAGE_WAIT, "Empty file");
      continue;
    }
    break;
  }
  restoreRect(saved.data(), TOP, LEFT, BOTTOM, RIGHT);
  releaseView();
  std::memcpy(view.name, name, sizeof name);
  view.handle = handle;
  view.length = length;
  view.buffer.assign(size_t(length < VIEW_BUFFER_SIZE ? length : VIEW_BUFFER_SIZE), 0);
  {
    ReadingBox box;
    if (!fillBuffer(0, false)) {
      releaseView();
      return 0;
    }
  }
  fileViewHandle = handle;
  return 1;
}

// ---------------------------------------------------------------------------
// The loop.

enum Leave : int { STAY, RETURN, CLOSE };

void firstPage() {
  view.foundRow = view.lastMatch = -1;
  view.cursorRow = FIRST_ROW;
  drawStatusLines();
  scrollView(SCROLL_FIRST_PAGE);
  view.open = true;
}

// A page key: nothing while rows are marked; first the search highlight
// goes.
void pageKey(int kind) {
  if (fileViewMark()) return;
  view.foundRow = view.lastMatch = -1;
  scrollView(kind);
}

void lineKey(int direction) {
  if (shiftPressed() || (fileViewMark() && blockMark.state == 1)) {
    int row = view.cursorRow + direction;
    if (row < FIRST_ROW || row > LAST_ROW) return;
    view.cursorRow = row;
    if (fileViewMark() && blockMark.state == 1) extendMarkTo(row);
    return;
  }
  if (fileViewMark()) return;
  scrollView(direction > 0 ? SCROLL_LINE_DOWN : SCROLL_LINE_UP);
}

void enterKey() {
  if (fileViewMark() && blockMark.state == 1)
    finishMark(view.cursorRow);
  else if (!fileViewMark())
    startMark(view.cursorRow);
}

void unmarkKey() {
  if (fileViewMark()) {
    dropMark();
    return;
  }
  view.foundRow = view.lastMatch = -1;
  drawRows();
}

int menuCommand() {
  fileViewCommand = -1;
  if (editorHooks.runMenu) editorHooks.runMenu(MENU_FILEVIEW);
  switch (fileViewCommand) {
    case 0: {
      int opened = openViewFile();
      if (opened == 1) firstPage();
      if (opened == 0) return CLOSE;
      return STAY;
    }
    case 1: {
      int direction = viewSearchDialog();
      if (direction) searchView(direction);
      return STAY;
    }
    case 2: scrollView(SCROLL_REDRAW); return STAY;
    case 3: return CLOSE;
    case 4: return RETURN;
    default: return STAY;
  }
}

int onKey(uint16_t key) {
  uint8_t c = uint8_t(key);
  switch (key) {
    case KEY_ESC: return menuCommand();
    case KEY_UP:
    case KEY_GREY_UP:
    case KEY_KP_8:
    case KEY_CTRL_E: lineKey(-1); return STAY;
    case KEY_DOWN:
    case KEY_GREY_DOWN:
    case KEY_KP_2:
    case KEY_CTRL_X: lineKey(1); return STAY;
    case KEY_PGUP:
    case KEY_GREY_PGUP:
    case KEY_KP_9:
    case KEY_CTRL_W: pageKey(SCROLL_PAGE_UP); return STAY;
    case KEY_PGDN:
    case KEY_GREY_PGDN:
    case KEY_KP_3:
    case KEY_CTRL_Z: pageKey(SCROLL_PAGE_DOWN); return STAY;
    case KEY_HOME:
    case KEY_GREY_HOME:
    case KEY_KP_7: pageKey(SCROLL_START); return STAY;
    case KEY_END:
    case KEY_GREY_END:
    case KEY_KP_1: pageKey(SCROLL_END); return STAY;
    case KEY_ENTER:
    case KEY_GREY_ENTER: enterKey(); return STAY;
    case KEY_CTRL_U:
    case KEY_ALT_U: unmarkKey(); return STAY;
    case KEY_GREY_PLUS: searchView(1); return STAY;
    case KEY_GREY_MINUS: searchView(-1); return STAY;
    case KEY_ALT_V: return RETURN;
    case KEY_ALT_M:
      macroBox();
      drawStatusLines();
      return STAY;
    case KEY_F1: showHelpTopic(TOPIC_ABOUT_FILEVIEW); return STAY;
    case KEY_ALT_F1: showHelpTopic(TOPIC_RETRACE); return STAY;
    default: break;
  }
  if (c < 32 || c > 126) return STAY;
  switch (c) {
    case 'T':
    case 't': pageKey(SCROLL_START); return STAY;
    case 'E':
    case 'e': pageKey(SCROLL_END); return STAY;
    case 'U':
    case 'u': unmarkKey(); return STAY;
    case ' ':
      view.foundRow = view.lastMatch = -1;
      drawRows();
      return STAY;
    case 'C':
    case 'c': return CLOSE;
    case 'R':
    case 'r': return RETURN;
    default: return STAY;
  }
}

// The right button on the text rows: pressing starts a mark, dragging
// extends it, releasing finishes it; above the text it is dropped. With
// rows marked the click removes the mark.
void rightDrag(int y) {
  if (fileViewMark() && blockMark.state == 2) {
    waitMouseRelease();
    dropMark();
    return;
  }
  view.cursorRow = y;
  startMark(y);
  for (;;) {
    int x = 0, buttons = 0;
    kitMouseState(&x, &y, &buttons);
    int row = y < FIRST_ROW ? FIRST_ROW : y > LAST_ROW ? LAST_ROW : y;
    if (!(buttons & MOUSE_RIGHT)) {
      if (y < FIRST_ROW) {
        dropMark();
        return;
      }
      view.cursorRow = row;
      finishMark(row);
      return;
    }
    if (row != blockMark.lastLine) {
      view.cursorRow = row;
      extendMarkTo(row);
    }
    platformWait(-1);
  }
}

struct BarArea {
  int first, last;
  uint16_t key;
  bool repeats;
};
constexpr BarArea barAreas[] = {
    {14, 21, KEY_CTRL_U, false}, {28, 34, 'C', false},      {36, 40, KEY_HOME, false},
    {42, 46, KEY_END, false},    {48, 52, KEY_PGUP, false}, {54, 58, KEY_PGDN, false},
    {60, 64, KEY_UP, true},      {66, 70, KEY_DOWN, true},  {72, 79, 'R', false},
};

int onLeftPress(int x, int y) {
  if (y == 0) {
    waitMouseRelease();
    return x >= 0 && x <= 8 ? onKey(KEY_ESC) : STAY;
  }
  if (y != BAR_ROW) {
    waitMouseRelease();
    return STAY;
  }
  for (const BarArea& a : barAreas) {
    if (x < a.first || x > a.last) continue;
    if (!a.repeats) {
      waitMouseRelease();
      return onKey(a.key);
    }
    for (;;) {
      onKey(a.key);
      waitTicks(1);
      int mx, my, buttons;
      kitMouseState(&mx, &my, &buttons);
      if (!(buttons & MOUSE_LEFT)) return STAY;
    }
  }
  waitMouseRelease();
  return STAY;
}

int viewLoop() {
  int leave = STAY;
  while (leave == STAY && !view.failed) {
    setCursor(view.cursorRow, 0);
    kitMouseVisible(1);
    uint16_t key = readKey();
    if (key) {
      kitMouseVisible(0);
      leave = onKey(key);
      continue;
    }
    int x = 0, y = 0, buttons = 0;
    kitMouseState(&x, &y, &buttons);
    if (!buttons) {
      platformWait(-1);
      continue;
    }
    kitMouseVisible(0);
    if (buttons & MOUSE_RIGHT) {
      if (y >= FIRST_ROW && y <= LAST_ROW)
        rightDrag(y);
      else
        waitMouseRelease();
    } else if (buttons & MOUSE_LEFT) {
      leave = onLeftPress(x, y);
    }
  }
  kitMouseVisible(0);
  return view.failed ? CLOSE : leave;
}

}  // namespace

bool fileViewOpen() { return view.open; }

void closeFileView() {
  if (blockMark.window == -1 && blockMark.state == 1) resetBlockMark();
  releaseView();
  anyDirectoryMode = 0;
}

void runFileView() {
  int cursor = hideCursor();
  std::vector<uint16_t> saved(SCREEN_CELLS);
  saveRect(saved.data(), 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
  anyDirectoryMode = 1;
  clearScreen(colour(COLOUR_NORMAL_TEXT));
  int leave = STAY;
  if (view.open) {
    drawStatusLines();
    scrollView(SCROLL_REDRAW);
  } else {
    drawStatusLines();
    int opened = openViewFile();
    if (opened != 1)
      leave = CLOSE;
    else
      firstPage();
  }
  if (leave == STAY) leave = viewLoop();
  if (leave == RETURN && blockMark.window == -1 && blockMark.state == 1) resetBlockMark();
  if (leave == CLOSE) closeFileView();
  anyDirectoryMode = 0;
  restoreRect(saved.data(), 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
  // A mark made here has replaced any block the card showed.
  drawCard();
  setCursorPacked(cursor);
}

FileViewRows fileViewRows(const char* path, int held) {
  FileViewRows r;
  bool exists = false;
  long length = 0;
  int handle = dosOpenExisting(path, &exists, &length);
  if (handle < 0) return r;
  View kept = std::move(view);
  view = View{};
  view.handle = handle;
  view.length = length;
  view.buffer.assign(size_t(std::max<long>(1, std::min<long>(length, held))), 0);
  r.opened = length <= 0 || fillBuffer(0, false);
  for (long pos = 0; r.opened && pos < length && !view.failed;) {
    r.forward.push_back(pos);
    uint8_t row[VIEW_COLS + 1];
    long next = buildRow(pos, row);
    r.text.emplace_back(reinterpret_cast<const char*>(row));
    if (next <= pos) break;
    pos = next;
  }
  for (long pos = length; r.opened && pos > 0 && !view.failed;) {
    long before = previousRow(pos);
    if (before >= pos) break;
    r.backward.insert(r.backward.begin(), before);
    pos = before;
  }
  dosClose(handle);
  view = std::move(kept);
  return r;
}
