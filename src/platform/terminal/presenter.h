// Presenter: turns the displayed text page into ECMA-48/xterm output,
// sending only the cells that changed since the last frame.
#pragma once
#include <array>
#include <cstdint>
#include <string>

constexpr int FRAME_ROWS = 25;
constexpr int FRAME_COLS = 80;

// What the screen should show: 80 x 25 cells (character low byte, attribute
// high byte) and the hardware cursor.
struct Frame {
  const uint16_t* cells = nullptr;  // row-major, 80 cells a row
  int cursorRow = 0;                // cursor hidden when not 0-24
  int cursorCol = 0;
  bool cursorBlock = false;   // steady block (DECSCUSR 2) or steady underline (4)
  bool blinkEnabled = false;  // attribute bit 7 blinks instead of brightening the background
};

// Colour capability of the terminal.
enum : int {
  TERM_MONO = 0,       // no colours: monochrome attributes (bold, underline, reverse)
  TERM_COLOURS_8 = 8,  // bright foregrounds become bold
  TERM_COLOURS_16 = 16,
};

struct PresenterState {
  int colours = TERM_COLOURS_16;
  // The terminal inserts and deletes characters (ICH, DCH), so a row whose
  // text moved by one cell is shifted instead of rewritten.
  bool insertDelete = false;
  // The terminal erases in the current background (bce) and has ECH: runs
  // of blanks are erased instead of written.
  bool eraseChars = false;
  // The terminal has IL and DL, or a scroll region (DECSTBM) with SU and
  // SD: rows that moved up or down are shifted instead of rewritten.
  bool insertLines = false;
  bool scrollRegion = false;
  // The terminal's size when known (0 unknown). Erasing to the end of a row
  // takes in what lies right of the page, so it needs the exact width.
  int termRows = 0, termCols = 0;
  bool valid = false;  // `last` holds what the terminal shows
  std::array<uint16_t, FRAME_ROWS * FRAME_COLS> last{};
  int lastCursorRow = -1, lastCursorCol = -1;
  int lastCursorVisible = -1;  // -1 unknown
  int lastCursorShape = -1;    // -1 unknown, else the DECSCUSR number sent
  int lastBlink = -1;
  int sentColours = -1;         // the colour depth `last` was drawn with
  uint16_t lastStyle = 0xFFFF;  // rendition the last SGR set; 0xFFFF unknown
};

// Appends to `out` the bytes that bring the terminal from the last frame to
// `f`: the changed cells, wrapped in synchronized-update mode when they
// span several rows; nothing when nothing changed. Output is UTF-8.
void presentFrame(PresenterState& s, const Frame& f, std::string& out);

// Forget what the terminal shows: the next frame clears it and sends every cell.
void presenterInvalidate(PresenterState& s);
// The same where only the cells may be lost (a resize reflows them) but the
// terminal's modes are as they were: the cursor's visibility and shape are
// not sent again.
void presenterForgetCells(PresenterState& s);
