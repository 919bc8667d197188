// Text screen: emulated PC video memory with three 80 x 25 pages and the
// primitives every picture of the editor is drawn with. Every primitive
// clips to the page: nothing is ever written outside it.
#pragma once
#include <cstdint>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_CELLS = SCREEN_ROWS * SCREEN_COLS;
constexpr int PAGE_WORDS = 2048;  // a page is 4,096 bytes; 4,000 of them are cells
constexpr int SAVE_AREA_CELLS = 800;

// Video state, set by videoSetup and kept for the whole run.
extern int adapterType;            // 0 monochrome, 1 CGA, 2 EGA, 3 VGA
extern int videoMode;              // 2, 3 or 7
extern int colourDisplay;          // a colour monitor is attached
extern int pageFlipping;           // the adapter has several text pages
extern uint16_t* screenPtr;        // the page being displayed: where primitives write
extern uint16_t* drawBuffer;       // where the card renderer composes the edit area
extern uint16_t* saveArea;         // spare cells for saving rectangles
extern uint16_t startupAttribute;  // colour word of the cell under the cursor at start

// The three pages of video memory.
uint16_t* videoPage(int page);
// The page the display shows.
const uint16_t* displayedPage();
int displayedPageNumber();

// What the display adapter is, as the outside edge reports it.
struct DisplayKind {
  bool colour = true;  // false: a monochrome adapter in mode 7
};

int videoSetup();
int getVideoMode();
void putCell(int row, int col, uint8_t ch, uint16_t attr);
void putText(int row, int col, uint16_t attr, const char* text);
void fillCells(int row, int col, int count, uint16_t attr);
void putCellInBuffer(uint16_t* buffer, int rowWidth, int row, int col, uint8_t ch, uint16_t attr);
void saveRect(uint16_t* buffer, int top, int left, int bottom, int right);
void restoreRect(const uint16_t* buffer, int top, int left, int bottom, int right);
void clearRect(int top, int left, int bottom, int right, uint16_t attr);
void clearToEndOfRow(int row, int col, uint16_t attr);
void clearScreen(uint16_t attr);
void scrollRectUp(int lines, int top, int left, int bottom, int right, uint16_t attr);
void scrollRectDown(int lines, int top, int left, int bottom, int right, uint16_t attr);
enum : int { SHIFT_ROW_RIGHT = 0, SHIFT_ROW_LEFT = 1 };
void shiftRow(int row, int col, int direction, int count, uint16_t attr);
void showPage(int page);
void setCursor(int row, int col);
void setCursorPacked(int packed);
void getCursor(int* row, int* col);
int hideCursor();
// The cursor's shape from cursorType: mode 0 keeps the shape in use to be
// put back by mode -1, 1 only sets it; `insert` picks the insert shape.
void setCursorShape(int mode, bool insert);
void blinkOff();
void blinkOn();
bool blinkEnabled();
void drawDialogBox(int top, int left, int bottom, int right, int sep1, int sep2, uint16_t fillAttr,
                   uint16_t frameAttr);
// Frame styles 0-5, eight characters each: top-left, top-right,
// bottom-right, bottom-left, left side, right side, top, bottom.
extern const uint8_t frameTable[6][8];
void drawFrame(int top, int left, int bottom, int right, int style, uint16_t attr);
void consoleWrite(const char* text);
void waitTicks(int count);
void speakerTone(int hz);
void beep();

// The cursor as the display should show it: position (row 25 hides it) and
// whether its shape is a block (else an underline).
void cursorState(int* row, int* col, bool* block);

// The cursor-type setting: two shape indices 0-4, high byte for the insert
// shape, low byte for the overwrite shape.
extern int cursorType;

// Size of a rectangle in cells (0 when empty or off the page).
int rectCells(int top, int left, int bottom, int right);

// Puts the screen state back to its start (before videoSetup).
void resetScreenState();
