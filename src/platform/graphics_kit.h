// The graphics kit: video modes, the mouse, pictures and the speaker.
#pragma once
#include <cstdint>
#include <vector>

// Text modes.
enum : int { MODE_TEXT_40 = 1, MODE_TEXT_COLOUR = 3, MODE_TEXT_MONO = 7 };

// Answers of the picture operations.
enum : int {
  PICTURE_SHOWN = 0,
  PICTURE_UNREADABLE = 1,  // missing, not a regular file, or a read failed
  PICTURE_NOT_PCX = 2,     // not a file of the kind asked for
  PICTURE_TRUNCATED = 3,   // ends before the picture (or its palette) does
};

// A graphics mode's screen: one palette index a pixel, row-major, and the
// palette as 0xRRGGBB.
struct Framebuffer {
  int mode = 0;
  int width = 0, height = 0;
  int colours = 0;
  std::vector<uint8_t> pixels;
  uint32_t palette[256] = {};
};

// The terminal shows a graphics mode's screen on this many cells from the
// top left, in the 4:3 proportion of the monitor it was drawn for (a cell
// is twice as high as wide).
constexpr int PICTURE_COLS = 67;
constexpr int PICTURE_ROWS = 25;

int kitBestMode(int width, int height, int pages);
int kitModeAvailable(int mode, int pages);
void kitSetMode(int mode);
int kitGetMode();
// The screen of a graphics mode of this adapter as setting the mode leaves
// it: cleared, in the mode's own colours. 0 (and an empty screen) for a
// text mode or a mode the adapter lacks.
int kitBlankScreen(int mode, Framebuffer& fb);
// The screen of the graphics mode set last, or null in a text mode.
const Framebuffer* kitFramebuffer();
// What the display shows of it: the screen with the pointer drawn in when
// the pointer is shown.
void kitComposeShown(std::vector<uint8_t>& out);

int kitMouseInit();
void kitMouseVisible(int show);
int kitMousePointerShown();
// Text modes: cells; graphics modes: pixels.
void kitMouseState(int* x, int* y, int* buttons);
void kitMouseMove(int x, int y);
// Graphics modes: the pixels (edges included) that a pointer at pixel
// (x, y), as Mouse state reports it, stands for. A terminal cell covers
// several pixels; where the terminal reports pixels the area is that one.
void kitMouseArea(int x, int y, int* left, int* top, int* right, int* bottom);
// Mouse driver: the display page the pointer is drawn on.
void kitMouseSetPage(int page);
// 16 screen-mask words, then 16 cursor-mask words; hot spot in pixels.
void kitPointerShape(const uint16_t* masks, int hotX, int hotY);
void kitTone(int hz, int ticks);

void kitColour(int index);
void kitFilledRect(int left, int right, int top, int bottom);
void kitGraphicsCursor(int x, int y);
// PICTURE_* answers. A PCX picture is placed with its top left at the
// graphics cursor, a pixel-run picture with its lower left there.
int kitShowPcx(const char* path, int flags);
int kitShowPixelRuns(const char* path, int width, int packed);

// The cell a pixel of the graphics screen is shown in, and back (the
// cell's centre pixel); and the pixels a cell covers.
int pictureCellColumn(int x);
int pictureCellRow(int y);
void pictureCellArea(int col, int row, int* left, int* top, int* right, int* bottom);

// The backends: whether mouse reports come in pixels of the terminal, and
// the size of a cell in pixels then.
void kitSetPixelMouse(bool on, int cellWidth, int cellHeight);

void resetGraphicsKitState();
