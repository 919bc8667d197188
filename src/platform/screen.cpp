/*
 * Keeps a text screen in memory as 16-bit cells, the attribute in the high byte and the character
 * in the low one, together with the cursor, its shape and the blink flag. The drawing routines
 * change only this memory, through screenPtr, and do nothing while it is null, so videoSetup must
 * come first; it also picks the draw buffer and save area. Coordinates off the page are clipped
 * rather than refused. displayedPage, cursorState and blinkEnabled hand the result out for
 * showing.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"

int adapterType = 0;
int videoMode = 0;
int colourDisplay = 0;
int pageFlipping = 0;
uint16_t* screenPtr = nullptr;
uint16_t* drawBuffer = nullptr;
uint16_t* saveArea = nullptr;
uint16_t startupAttribute = 0x0700;
// Two shape choices in one value, the low byte for overwriting and the high byte for inserting:
// 0x0301 picks shape 3 while inserting and shape 1 otherwise.
int cursorType = 0;

// Each row holds the corners clockwise from the top left, then the left side, right side, top edge
// and bottom edge. drawFrame relies on this order.
const uint8_t frameTable[6][8] = {
    {0xDA, 0xBF, 0xD9, 0xC0, 0xB3, 0xB3, 0xC4, 0xC4},  // ┌┐┘└││──
    {0xC9, 0xBB, 0xBC, 0xC8, 0xBA, 0xBA, 0xCD, 0xCD},  // ╔╗╝╚║║══
    {0xD6, 0xB7, 0xBD, 0xD3, 0xBA, 0xBA, 0xC4, 0xC4},  // ╓╖╜╙║║──
    {0xD5, 0xB8, 0xBE, 0xD4, 0xB3, 0xB3, 0xCD, 0xCD},  // ╒╕╛╘││══
    {0xDA, 0xBF, 0xBE, 0xD4, 0xB3, 0xB3, 0xC4, 0xCD},  // ┌┐╛╘││─═
    {0xDA, 0xB7, 0xBC, 0xD4, 0xB3, 0xBA, 0xC4, 0xCD},  // ┌╖╝╘│║─═
};

namespace {

// Three pages of video memory, 4,096 bytes each.
uint16_t videoMemory[3][PAGE_WORDS];
// Without spare pages the renderer and the boxes use memory buffers instead.
uint16_t memoryDrawBuffer[SCREEN_CELLS];
uint16_t memorySaveArea[SAVE_AREA_CELLS];

int shownPage = 0;
// A cursorRow equal to SCREEN_ROWS, one below the page, means the cursor is hidden.
int cursorRow = 0, cursorCol = 0;
// Cursor shape as start and end scan line; -1 is the terminal's own shape.
int shapeStart = -1, shapeEnd = -1;
int savedShapeStart = -1, savedShapeEnd = -1;
bool blinking = true;

struct Shape {
  int8_t start, end;
};
// Both scan lines belong to the shape, so {6, 7} is two lines high.
constexpr Shape colourShapes[5] = {{6, 7}, {5, 7}, {3, 7}, {0, 7}, {7, 7}};
constexpr Shape monoShapes[5] = {{11, 12}, {10, 12}, {6, 12}, {0, 12}, {12, 12}};

constexpr uint64_t TICK_US = 54945;  // 1/18.2 s

bool onPage(int row, int col) {
  return row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLS;
}

// Clips a rectangle to the page; false when nothing of it is on the page.
bool clipRect(int& top, int& left, int& bottom, int& right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, SCREEN_ROWS - 1);
  right = std::min(right, SCREEN_COLS - 1);
  return top <= bottom && left <= right;
}

uint16_t* cellAt(int row, int col) { return screenPtr + row * SCREEN_COLS + col; }

// The buffer holds only the clipped part, its rows packed without gaps: columns -2 to 3 take four
// words a row, the first for column 0. copyRectIn clips the same way, so a restore must name the
// same rectangle as its save. rectCells gives the words needed.
void copyRectOut(uint16_t* buffer, int top, int left, int bottom, int right) {
  if (!screenPtr || !clipRect(top, left, bottom, right)) return;
  int width = right - left + 1;
  for (int r = top; r <= bottom; ++r, buffer += width)
    std::memcpy(buffer, cellAt(r, left), width * sizeof(uint16_t));
}

void copyRectIn(const uint16_t* buffer, int top, int left, int bottom, int right) {
  if (!screenPtr || !clipRect(top, left, bottom, right)) return;
  int width = right - left + 1;
  for (int r = top; r <= bottom; ++r, buffer += width)
    std::memcpy(cellAt(r, left), buffer, width * sizeof(uint16_t));
}

}  // namespace

uint16_t* videoPage(int page) { return videoMemory[std::clamp(page, 0, 2)]; }

// Without page flipping page 0 is shown whatever showPage last stored.
int displayedPageNumber() { return pageFlipping ? shownPage : 0; }

const uint16_t* displayedPage() { return videoMemory[displayedPageNumber()]; }

int rectCells(int top, int left, int bottom, int right) {
  if (!clipRect(top, left, bottom, right)) return 0;
  return (bottom - top + 1) * (right - left + 1);
}

void resetScreenState() {
  adapterType = videoMode = colourDisplay = pageFlipping = 0;
  screenPtr = drawBuffer = saveArea = nullptr;
  startupAttribute = 0x0700;
  cursorType = 0;
  std::memset(videoMemory, 0, sizeof videoMemory);
  std::memset(memoryDrawBuffer, 0, sizeof memoryDrawBuffer);
  std::memset(memorySaveArea, 0, sizeof memorySaveArea);
  shownPage = 0;
  cursorRow = cursorCol = 0;
  shapeStart = shapeEnd = savedShapeStart = savedShapeEnd = -1;
  blinking = true;
}

int videoSetup() {
  BackendInfo info;
  backendStart(&info);
  if (info.colour && info.colourUnknown) {
    // The colour adapter whose screen may or may not be a colour one.
    adapterType = 1;
    videoMode = 3;
    colourDisplay = 0;
  } else if (info.colour) {
    adapterType = 3;
    videoMode = 3;
    colourDisplay = 1;
  } else {
    adapterType = 0;
    videoMode = 7;
    colourDisplay = 0;
  }
  // Only the monochrome case, type 0, goes without spare pages. Otherwise pages 1 and 2 serve as
  // draw buffer and save area, so showing one of them shows that working memory.
  pageFlipping = adapterType > 0;
  screenPtr = videoMemory[0];
  shownPage = 0;
  // The terminal's cleared screen is grey on black.
  startupAttribute = 0x0700;
  if (pageFlipping) {
    drawBuffer = videoMemory[1];
    saveArea = videoMemory[2];
  } else {
    drawBuffer = memoryDrawBuffer;
    saveArea = memorySaveArea;
  }
  return 1;
}

int getVideoMode() { return videoMode; }

void putCell(int row, int col, uint8_t ch, uint16_t attr) {
  if (!screenPtr || !onPage(row, col)) return;
  *cellAt(row, col) = uint16_t((attr & 0xFF00) | ch);
}

void putText(int row, int col, uint16_t attr, const char* text) {
  if (!screenPtr || !text || row < 0 || row >= SCREEN_ROWS) return;
  // Text that starts left of the page loses its first characters: "Hello" at column -2 shows "llo"
  // from column 0.
  for (; *text && col < SCREEN_COLS; ++text, ++col)
    if (col >= 0) *cellAt(row, col) = uint16_t((attr & 0xFF00) | uint8_t(*text));
}

void fillCells(int row, int col, int count, uint16_t attr) {
  if (!screenPtr || row < 0 || row >= SCREEN_ROWS) return;
  for (int end = col + count; col < end && col < SCREEN_COLS; ++col)
    if (col >= 0) *cellAt(row, col) = uint16_t((attr & 0xFF00) | ' ');
}

void putCellInBuffer(uint16_t* buffer, int rowWidth, int row, int col, uint8_t ch, uint16_t attr) {
  // Only the row width is known here, so the caller must see to it that the buffer reaches down to
  // `row`.
  if (!buffer || row < 0 || col < 0 || col >= rowWidth) return;
  buffer[row * rowWidth + col] = uint16_t((attr & 0xFF00) | ch);
}

void saveRect(uint16_t* buffer, int top, int left, int bottom, int right) {
  copyRectOut(buffer, top, left, bottom, right);
}
void restoreRect(const uint16_t* buffer, int top, int left, int bottom, int right) {
  copyRectIn(buffer, top, left, bottom, right);
}

void clearRect(int top, int left, int bottom, int right, uint16_t attr) {
  if (!screenPtr || !clipRect(top, left, bottom, right)) return;
  uint16_t blank = uint16_t((attr & 0xFF00) | ' ');
  for (int r = top; r <= bottom; ++r) std::fill(cellAt(r, left), cellAt(r, right) + 1, blank);
}

void clearToEndOfRow(int row, int col, uint16_t attr) {
  clearRect(row, std::max(col, 0), row, SCREEN_COLS - 1, attr);
}

void clearScreen(uint16_t attr) { clearRect(0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, attr); }

void scrollRectUp(int lines, int top, int left, int bottom, int right, uint16_t attr) {
  if (!screenPtr || !clipRect(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  // The height is that of the clipped rectangle, so a count that covers the visible part clears
  // it.
  if (lines <= 0 || lines >= height) {  // 0 lines clears, as the video BIOS does
    clearRect(top, left, bottom, right, attr);
    return;
  }
  int width = right - left + 1;
  // Rows are moved from the top down, so each is read before it is overwritten. Scrolling rows 5
  // to 9 by 2 moves 7 to 9 up to 5 to 7 and leaves 8 and 9 to be blanked.
  for (int r = top; r + lines <= bottom; ++r)
    std::memmove(cellAt(r, left), cellAt(r + lines, left), width * sizeof(uint16_t));
  clearRect(bottom - lines + 1, left, bottom, right, attr);
}

void scrollRectDown(int lines, int top, int left, int bottom, int right, uint16_t attr) {
  if (!screenPtr || !clipRect(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) {
    clearRect(top, left, bottom, right, attr);
    return;
  }
  int width = right - left + 1;
  // The order is reversed here, from the bottom up, for the same reason: with rows 5 to 9 and 2
  // lines, 7 goes to 9 before 5 goes to 7, and rows 5 and 6 are blanked.
  for (int r = bottom; r - lines >= top; --r)
    std::memmove(cellAt(r, left), cellAt(r - lines, left), width * sizeof(uint16_t));
  clearRect(top, left, top + lines - 1, right, attr);
}

// Moving right opens a gap at `col`: with column 10 and count 3, cells 10 to 76 go to 13 to 79 and
// 10 to 12 become blank. Moving left closes up over the cells before `col`: 10 to 79 go to 7 to
// 76, and 77 to 79 become blank.
void shiftRow(int row, int col, int direction, int count, uint16_t attr) {
  if (!screenPtr || row < 0 || row >= SCREEN_ROWS || count <= 0) return;
  uint16_t blank = uint16_t((attr & 0xFF00) | ' ');
  uint16_t* line = cellAt(row, 0);
  col = std::clamp(col, 0, SCREEN_COLS - 1);
  if (direction == SHIFT_ROW_RIGHT) {
    int moved = SCREEN_COLS - count - col;  // cells col .. 79-count
    // Close to the right edge nothing is left to move, and a negative size must not reach memmove;
    // the blanks alone are written then.
    if (moved > 0) std::memmove(line + col + count, line + col, moved * sizeof(uint16_t));
    std::fill(line + col, line + std::min(col + count, SCREEN_COLS), blank);
  } else {
    int dest = col - count;
    int from = col;
    // With column 1 and count 3 the target would be -2, so copying starts at column 3 and lands at
    // 0.
    if (dest < 0) {  // cells that would leave the row on the left are dropped
      from -= dest;
      dest = 0;
    }
    if (from < SCREEN_COLS)
      std::memmove(line + dest, line + from, (SCREEN_COLS - from) * sizeof(uint16_t));
    std::fill(line + std::max(SCREEN_COLS - count, 0), line + SCREEN_COLS, blank);
  }
}

void showPage(int page) { shownPage = std::clamp(page, 0, 2); }

void setCursor(int row, int col) {
  // The row may go one past the last, unlike the column, so that a hidden cursor can be put back
  // as hidden.
  cursorRow = std::clamp(row, 0, SCREEN_ROWS);
  cursorCol = std::clamp(col, 0, SCREEN_COLS - 1);
}

void setCursorPacked(int packed) { setCursor((packed >> 8) & 0xFF, packed & 0xFF); }

void getCursor(int* row, int* col) {
  if (row) *row = cursorRow;
  if (col) *col = cursorCol;
}

int hideCursor() {
  // The row goes in the high byte and the column in the low one, as setCursorPacked takes them:
  // row 5, column 10 gives 0x050A. Hiding twice returns the hidden position the second time, so
  // nested callers must restore in reverse order.
  int packed = cursorRow << 8 | cursorCol;
  cursorRow = SCREEN_ROWS;
  cursorCol = 0;
  return packed;
}

// A negative mode brings back the saved shape, 0 saves the present shape before setting a new one,
// and a positive mode sets without saving. There is one saved shape, so a second call with 0
// replaces it.
void setCursorShape(int mode, bool insert) {
  if (mode < 0) {
    shapeStart = savedShapeStart;
    shapeEnd = savedShapeEnd;
    return;
  }
  if (mode == 0) {
    savedShapeStart = shapeStart;
    savedShapeEnd = shapeEnd;
  }
  int index = insert ? (cursorType >> 8) & 0xFF : cursorType & 0xFF;
  if (index > 4) index = 0;
  const Shape& s = videoMode == 7 ? monoShapes[index] : colourShapes[index];
  shapeStart = s.start;
  shapeEnd = s.end;
}

void cursorState(int* row, int* col, bool* block) {
  *row = cursorRow;
  *col = cursorCol;
  // A shape counts as a block from half the cell height up: colour {3, 7} has 5 of 8 lines and is
  // one, {5, 7} has 3 and is not. The terminal's own shape, -1, never is.
  int cellHeight = videoMode == 7 ? 14 : 8;
  *block = shapeStart >= 0 && (shapeEnd - shapeStart + 1) * 2 >= cellHeight;
}

void blinkOff() {
  // A monochrome display keeps its blink flag as it stands; blinkOn holds to the same rule.
  if (adapterType == 0 || videoMode == 7) return;
  blinking = false;
}

void blinkOn() {
  if (adapterType == 0 || videoMode == 7) return;
  blinking = true;
}

bool blinkEnabled() { return blinking; }

void drawFrame(int top, int left, int bottom, int right, int style, uint16_t attr) {
  if (style < 0 || style > 5 || bottom <= top || right <= left) return;
  const uint8_t* f = frameTable[style];
  // The edges stop short of the corners, which are set last. putCell clips each cell, so a frame
  // partly off the page keeps its visible parts.
  for (int c = left + 1; c < right; ++c) {
    putCell(top, c, f[6], attr);
    putCell(bottom, c, f[7], attr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    putCell(r, left, f[4], attr);
    putCell(r, right, f[5], attr);
  }
  putCell(top, left, f[0], attr);
  putCell(top, right, f[1], attr);
  putCell(bottom, right, f[2], attr);
  putCell(bottom, left, f[3], attr);
}

void drawDialogBox(int top, int left, int bottom, int right, int sep1, int sep2, uint16_t fillAttr,
                   uint16_t frameAttr) {
  clearRect(top, left, bottom, right, fillAttr);
  drawFrame(top, left, bottom, right, 1, frameAttr);
  for (int sep : {sep1, sep2}) {
    // Separators are rows of the page, not counted from the box's top, and 0 or less means none.
    if (sep <= 0) continue;
    putCell(sep, left, 0xC7, frameAttr);   // ╟
    putCell(sep, right, 0xB6, frameAttr);  // ╢
    for (int c = left + 1; c < right; ++c) putCell(sep, c, 0xC4, frameAttr);
  }
}

void consoleWrite(const char* text) { backendConsoleWrite(text); }

void waitTicks(int count) {
  if (count <= 0) return;
  // The deadline is fixed once, so time spent presenting does not add up over the rounds, and a
  // sleep that ends early only leads to another round.
  uint64_t deadline = backendNowUs() + uint64_t(count) * TICK_US;
  for (;;) {
    uint64_t now = backendNowUs();
    if (now >= deadline) break;
    backendPresent();
    // Rounded up to whole milliseconds: with 1 microsecond left it sleeps 1 ms, where rounding
    // down would give 0 and a busy loop.
    backendSleep(int((deadline - now + 999) / 1000));
  }
}

void speakerTone(int hz) { backendSpeaker(hz); }

void beep() { backendBell(); }
