/*
 * Runs a drawing mode on the current window's card until a key sets the leaving flag. boxDraw
 * resets the shared state, lends the card more of the screen, then gives each key to handleKey
 * and, when there is none, a turn to mouseTurn. Keys and mouse both write through writeCell, which
 * changes the card's line and redraws it; strokes read the character back from the screen to
 * choose how they join. A copy of the card in backupCard serves as the restore point. On the way
 * out lines are trimmed and the former screen arrangement comes back.
 */
#include "tools/boxdraw.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_format.h"
#include "editor/accents.h"
#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/line_editing.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/cp437.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tools/ascii_table.h"
#include "tools/macro_box.h"
#include "tools/ruler.h"

namespace {

constexpr int LAST_COLUMN = SCREEN_COLS - 1;

// The plain characters of each style by direction code.
constexpr uint8_t lineSets[2][9] = {
    {0xDA, 0xBF, 0xD9, 0xC0, 0xB3, 0xB3, 0xC4, 0xC4, 0xC5},  // ┌┐┘└││──┼
    {0xC9, 0xBB, 0xBC, 0xC8, 0xBA, 0xBA, 0xCD, 0xCD, 0xCE},  // ╔╗╝╚║║══╬
};

// The line characters a stroke joins to, by class.
constexpr uint8_t lineClasses[4] = {0xB3, 0xC4, 0xBA, 0xCD};  // │ ─ ║ ═

// What a stroke leaves on a line character: style, class, direction.
constexpr uint8_t joins[2][4][9] = {
    {
        {0xDA, 0xBF, 0xD9, 0xC0, 0xB3, 0xB3, 0xB4, 0xC3, 0xC5},  // ┌┐┘└││┤├┼
        {0xDA, 0xBF, 0xD9, 0xC0, 0xC1, 0xC2, 0xC4, 0xC4, 0xC5},  // ┌┐┘└┴┬──┼
        {0xD6, 0xB7, 0xBD, 0xD3, 0xB3, 0xB3, 0xB6, 0xC7, 0xD7},  // ╓╖╜╙││╢╟╫
        {0xD5, 0xB8, 0xBE, 0xD4, 0xCF, 0xD1, 0xC4, 0xC4, 0xD8},  // ╒╕╛╘╧╤──╪
    },
    {
        {0xD5, 0xB8, 0xBE, 0xD4, 0xBA, 0xBA, 0xB5, 0xC6, 0xD8},  // ╒╕╛╘║║╡╞╪
        {0xD6, 0xB7, 0xBD, 0xD3, 0xD0, 0xD2, 0xCD, 0xCD, 0xD7},  // ╓╖╜╙╨╥══╫
        {0xC9, 0xBB, 0xBC, 0xC8, 0xBA, 0xBA, 0xB9, 0xCC, 0xCE},  // ╔╗╝╚║║╣╠╬
        {0xC9, 0xBB, 0xBC, 0xC8, 0xCA, 0xCB, 0xCD, 0xCD, 0xCE},  // ╔╗╝╚╩╦══╬
    },
};

// Keypad 7, 9, 3 and 1 select these in fill mode and, as a vertical and a
// horizontal half block, in solid mode.
constexpr uint8_t fills[4] = {0xB0, 0xB1, 0xB2, 0xDB};  // ░▒▓█
// The row is the corner's direction code, so the rows must keep the order from STROKE_TOP_LEFT to
// STROKE_BOTTOM_LEFT. The first of a pair goes to the vertical strokes, the second to the
// horizontal ones.
constexpr uint8_t solids[4][2] = {{0xDE, 0xDF}, {0xDD, 0xDF}, {0xDD, 0xDC}, {0xDE, 0xDC}};

// The direction codes of keypad digits 0-9 (-1: not a drawing key).
constexpr int keypadDirections[10] = {
    -1,           STROKE_BOTTOM_LEFT, STROKE_DOWN,     STROKE_BOTTOM_RIGHT, STROKE_LEFT,
    STROKE_CROSS, STROKE_RIGHT,       STROKE_TOP_LEFT, STROKE_UP,           STROKE_TOP_RIGHT};

// The mode decides what drawStroke writes and whether a corner key draws or selects.
enum Mode : int { MODE_LINES, MODE_SOLID, MODE_FILL };

struct BoxDrawState {
  int style = LINE_SINGLE;
  int mode = MODE_LINES;
  // While set, the shifted arrows and keypad 5 write spaces; corner keys are not affected.
  // Choosing a style or mode clears it.
  bool arrowsErase = false;
  int lastDirection = STROKE_CROSS;
  // The same pair that keypad 9 selects in solid mode.
  uint8_t vertical = 0xDD, horizontal = 0xDF;  // ▌ ▀
  // Also used in solid mode for keypad 5, which is neither vertical nor horizontal.
  uint8_t fill = 0xB0;                         // ░
  uint8_t mouseSymbol = ' ';
  // Ends the loop in boxDraw once the current key has been dealt with.
  bool leaving = false;
};

// Shared by the functions below and set back to its defaults at each start, so no mode or symbol
// carries over.
BoxDrawState st;

uint16_t menuText() { return colour(COLOUR_MENU_TEXT); }
uint16_t menuBorder() { return colour(COLOUR_MENU_BORDER); }

// A text of the program's own, written in UTF-8 here, put in code page 437.
void putGlyphs(int row, int col, uint16_t attr, std::string_view utf8) {
  std::string cells;
  // The conversion comes before any output, so a text that cannot be converted puts nothing on the
  // screen. Afterwards one byte stands for one cell.
  if (!utf8ToCp437(utf8, cells)) return;
  for (size_t i = 0; i < cells.size(); ++i) putCell(row, col + int(i), uint8_t(cells[i]), attr);
}

// ----------------------------------------------------------- the screen

// BoxDraw's own line on row 0 with 24-line cards.
void drawTitleLine() {
  // With 25-line cards the card itself takes row 0, which leaves no place for this line.
  if (cardLength != 24) return;
  uint16_t text = colour(COLOUR_STATUSBAR_TEXT);
  fillCells(0, 0, SCREEN_COLS, text);
  putText(0, 0, text, "Esc:Menu");
  putText(0, 36, text, "BoxDraw");
  putText(0, 72, text, "F10:Quit");
  if (macroRecording) putText(0, 67, colour(COLOUR_STATUSBAR_HILITE), "REC");
}

void redrawAll() {
  drawCard();
  drawTitleLine();
  placeCursor();
}

// The global settings that the drawing mode changes and has to give back.
struct Arrangement {
  int firstEditRow, lastEditRow;
  bool numLock;
};

// The card over the whole screen (25-line cards) or below BoxDraw's line.
Arrangement arrangeScreen() {
  // Taken before anything is changed, as this copy is what restoreArrangement puts back.
  Arrangement a{firstEditRow, lastEditRow, numLockFlag};
  CardWindow& w = current();
  // The card line is remembered, not the screen row, because the rows below are about to shift.
  int line = cursorLine(currentWindow);
  firstEditRow = cardLength == 25 ? 0 : 1;
  lastEditRow = SCREEN_ROWS - 1;
  if (cardLength == 25) w.topLine = int16_t(w.topLine < 25 ? 0 : 25);
  // One less than the number of rows shown, so topLine + rows is the last line in view.
  int rows = lastEditRow - firstEditRow;
  if (w.topLine > CARD_LINES - 1 - rows) w.topLine = int16_t(CARD_LINES - 1 - rows);
  if (line < w.topLine) line = w.topLine;
  if (line > w.topLine + rows) line = w.topLine + rows;
  w.cursorRow = int16_t(firstEditRow + line - w.topLine);
  return a;
}

void restoreArrangement(const Arrangement& a) {
  CardWindow& w = current();
  // Read before the edit rows change, so that the cursor stays on the same card line.
  int line = cursorLine(currentWindow);
  firstEditRow = a.firstEditRow;
  lastEditRow = a.lastEditRow;
  int rows = lastEditRow - firstEditRow;
  if (w.topLine > CARD_LINES - 1 - rows) w.topLine = int16_t(CARD_LINES - 1 - rows);
  if (line > w.topLine + rows) w.topLine = int16_t(line - rows);
  w.cursorRow = int16_t(firstEditRow + line - w.topLine);
  numLockFlag = a.numLock;
}

// ---------------------------------------------------------- the card

// `c` written into the cell at `row`, `col` of the card, the gap before it
// filled with spaces; a beep on a linkword or past the line's room.
bool writeCell(int row, int col, uint8_t c) {
  CardWindow& w = current();
  // The byte index and the linkword are found by moving the window's cursor to the cell for a
  // moment. It is put back and synced again before any return, so a mouse stroke does not move the
  // cursor.
  int16_t oldRow = w.cursorRow, oldCol = w.cursorCol;
  w.cursorRow = int16_t(row);
  w.cursorCol = int16_t(col);
  syncCursorIndex(currentWindow);
  int index = w.cursorIndex;
  bool onLink = w.linkAtCursor != 0;
  int line = cursorLine(currentWindow);
  w.cursorRow = oldRow;
  w.cursorCol = oldCol;
  syncCursorIndex(currentWindow);
  // Tested before the text is touched, so a refused write leaves the line as it was.
  if (onLink || index >= MAX_LINE_BYTES) {
    beep();
    return false;
  }
  uint8_t* text = w.lines[line];
  // Past the end the line has to grow first. With length 3 and index 6, bytes 3 to 5 become
  // spaces, byte 7 the closing zero, and the character goes into byte 6.
  if (index >= cardLineLength(text)) {
    padToPosition(text, index);
    text[index + 1] = 0;
  }
  text[index] = c;
  w.modified = 1;
  drawCardLine(row, line);
  return true;
}

bool writeAtCursor(uint8_t c) { return writeCell(current().cursorRow, current().cursorCol, c); }

void moveCursor(int dRow, int dCol) {
  CardWindow& w = current();
  int row = w.cursorRow + dRow, col = w.cursorCol + dCol;
  // Row and column are checked apart, so a move over an edge is dropped on that axis. The card
  // does not scroll.
  if (row >= firstEditRow && row <= lastEditRow) w.cursorRow = int16_t(row);
  if (col >= 0 && col <= LAST_COLUMN) w.cursorCol = int16_t(col);
  placeCursor();
}

// Typed characters, the arrow symbols and the rest go in and the cursor
// moves right.
void putCharacter(uint8_t c) {
  // After a refused write the cursor stays where it is.
  if (writeAtCursor(c)) moveCursor(0, 1);
}

uint8_t shownUnderCursor() {
  const CardWindow& w = current();
  // Read from the screen, since a column there need not match a byte index in the line. The low
  // byte is the character, the high byte its colour.
  return uint8_t(screenPtr[w.cursorRow * SCREEN_COLS + w.cursorCol] & 0xFF);
}

// Row and column steps for up, down, left and right, in the order of the direction codes from
// STROKE_UP.
constexpr int strokeMoves[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

void moveInDirection(int direction) {
  // Corners and the cross leave the cursor in place.
  if (direction < STROKE_UP || direction > STROKE_RIGHT) return;
  const int* d = strokeMoves[direction - STROKE_UP];
  moveCursor(d[0], d[1]);
}

void drawStroke(int direction) {
  uint8_t c;
  if (st.mode == MODE_FILL)
    c = st.fill;
  else if (st.mode == MODE_SOLID)
    c = direction == STROKE_UP || direction == STROKE_DOWN      ? st.vertical
        : direction == STROKE_LEFT || direction == STROKE_RIGHT ? st.horizontal
                                                                : st.fill;
  else
    c = strokeCharacter(st.style, shownUnderCursor(), direction);
  // The character was chosen from what the cell showed before this write, so the order cannot be
  // turned round.
  if (writeAtCursor(c)) moveInDirection(direction);
}

// A keypad digit 1-9: draw, select or erase.
void keypadKey(int digit) {
  int direction = keypadDirections[digit];
  if (direction < 0) return;
  st.lastDirection = direction;
  // The four corners have the lowest direction codes, so they also serve as indexes into fills and
  // solids. Only in line mode does a corner key draw, and it does so even while the arrows erase.
  if (direction <= STROKE_BOTTOM_LEFT) {
    if (st.mode == MODE_FILL) {
      st.fill = fills[direction];
    } else if (st.mode == MODE_SOLID) {
      st.vertical = solids[direction][0];
      st.horizontal = solids[direction][1];
    } else {
      drawStroke(direction);
    }
    return;
  }
  if (st.arrowsErase) {
    if (writeAtCursor(' ')) moveInDirection(direction);
    return;
  }
  drawStroke(direction);
}

// The drawing key a key stands for: the keypad digits, and Shift with the
// grey key of the same place for terminals that cannot send them (Shift
// with keypad 5 may arrive as Begin). -1 for any other key.
int drawingDigit(uint16_t key) {
  // Scan codes by digit. The entry for 0 is a filler, and the search starts at 1 so that a key
  // with scan code 0 matches nothing.
  constexpr uint8_t scans[10] = {0, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  uint8_t scan = uint8_t(key >> 8), ch = uint8_t(key & 0xFF);
  int digit = -1;
  for (int d = 1; d <= 9; ++d)
    if (scans[d] == scan) digit = d;
  if (digit < 0) return -1;
  if (ch == '0' + digit) return digit;
  // A grey key sends the same code with and without Shift, so the Shift state decides. Scan 0x48
  // with character 0 draws as digit 8 when Shift is down, and otherwise stays a cursor key.
  if ((ch == 0 || ch == 0xE0) && shiftPressed()) return digit;
  return -1;
}

// ------------------------------------------------------------ the boxes

// A settled click: its place and buttons; 0 when the buttons are up.
int settledClick(int* x, int* y) {
  int b = 0;
  kitMouseState(x, y, &b);
  // Only one button alone counts: left and right together, or the middle one, give 0.
  if (b != MOUSE_LEFT && b != MOUSE_RIGHT) return 0;
  // Waiting for the release keeps one press from being read as several clicks; x and y stay those
  // of the press.
  waitMouseRelease();
  return b;
}

constexpr std::string_view helpLines[17] = {
    "┌─∙Styles∙──┐  ┌─∙Arrow Keys∙──┐  ┌─∙Corner Keys∙────┐",
    "│           │  │               │  │                  │",
    "│ Grey-  ─┘ │  │ Unshifted:    │  │ Line Styles:     │",
    "│ Grey+  ═╝ │  │  Move cursor  │  │  Corners (w Shf) │",
    "│ Alt-S  ▄▌ │  │ Shifted:      │  │ Solid (select):  │",
    "│ Alt-F ░▒▓ │  │  Draw, Erase  │  │  Home ▐▀  PgUp ▀▌│",
    "└───────────┘  └───────────────┘  │  PgDn ▄▌  End ▐▄ │",
    "┌─∙Symbols∙─┐  ┌─∙Erasing∙─────┐  │  (arrows draw)   │",
    "│           │  │               │  │ Fill (select):   │",
    "│  Alt-L    │  │ Ins:Once      │  │  Home ░, PgUp ▒  │",
    "│  Alt-R    │  │ Space:Right   │  │  PgDn ▓, End █   │",
    "│  Alt-U    │  │ Bkspace:Left  │  │  (arrows draw)   │",
    "│  Alt-D    │  │ Alt-E:Arrows  │  └──────────────────┘",
    "└───────────┘  └───────────────┘  ┌─∙Shift-5∙────────┐",
    "  < F1:Help  >    < F2:Keep  >    │  ┼ ╪ ╫ ╬ ░ ▒ ▓ █ │",
    "  < F10:Exit >    < F4:Clear >    └──────────────────┘",
    "  < Esc:Menu >    < F8:Ruler >     < Tab:Mouse Menu >",
};

// The help screen's buttons and the keys they stand for.
constexpr ButtonRange helpButtons[] = {
    {19, 16, 25}, {20, 16, 25}, {21, 16, 25}, {19, 32, 41},
    {20, 32, 41}, {21, 32, 41}, {21, 49, 64},
};
// Entry for entry the keys of helpButtons, so a click goes the same way as its key: hit 3 stands
// for F2.
constexpr uint16_t helpButtonKeys[] = {KEY_F1, KEY_F10, KEY_ESC, KEY_F2, KEY_F4, KEY_F8, KEY_TAB};

// The help screen, until Esc (0) or another key, which is answered so that
// BoxDraw carries it out.
uint16_t helpScreen(std::vector<uint16_t>& saved) {
  kitMouseVisible(0);
  // `saved` must hold this whole rectangle; boxDraw sizes it for that.
  saveRect(saved.data(), 3, 10, 22, 69);
  drawDialogBox(3, 10, 22, 69, 0, 0, menuText(), menuBorder());
  putCell(3, 35, 0xB5, menuBorder());  // ╡
  putText(3, 36, menuText(), "BOXDRAW");
  putCell(3, 43, 0xC6, menuBorder());  // ╞
  for (int i = 0; i < 17; ++i) putGlyphs(5 + i, 13, menuText(), helpLines[i]);
  // These go into the gaps at column 22 of the Alt-L, Alt-R, Alt-U and Alt-D rows, so they must
  // follow the help text and keep that order.
  constexpr uint8_t arrows[4] = {27, 26, 24, 25};
  for (int i = 0; i < 4; ++i) putCell(14 + i, 22, arrows[i], menuText());
  uint16_t answer = 0;
  for (;;) {
    kitMouseVisible(1);
    uint16_t key = readKey();
    if (!key) {
      int x = 0, y = 0;
      int b = settledClick(&x, &y);
      if (!b) {
        platformWait(-1);
        continue;
      }
      // The right button closes like Esc, with the answer still 0.
      if (b == MOUSE_RIGHT) break;
      int hit = hitButton(7, helpButtons, x, y);
      if (hit < 0) continue;
      key = helpButtonKeys[hit];
    }
    if (key == KEY_ESC) break;
    if (key == KEY_F1) {
      showHelpTopic(TOPIC_BOXDRAW);
      continue;
    }
    if (key == KEY_ALT_F1) {
      showHelpTopic(TOPIC_RETRACE);
      continue;
    }
    // The key is only handed back here; the caller carries it out once the screen below has been
    // restored.
    answer = key;
    break;
  }
  kitMouseVisible(0);
  restoreRect(saved.data(), 3, 10, 22, 69);
  placeCursor();
  return answer;
}

// The symbol menu's rows: ┘┐─┌└│┤┼├┴┬, ╝╗═╔╚║╣╬╠╩╦, ╜╖╢╟╓╙╥╫╨◄►,
// ╛╕╡╞╒╘╤╪╧▲▼ and ▀▌▐▄░▒▓█■⌠⌡.
constexpr uint8_t symbolRows[5][11] = {
    {0xD9, 0xBF, 0xC4, 0xDA, 0xC0, 0xB3, 0xB4, 0xC5, 0xC3, 0xC1, 0xC2},
    {0xBC, 0xBB, 0xCD, 0xC9, 0xC8, 0xBA, 0xB9, 0xCE, 0xCC, 0xCA, 0xCB},
    {0xBD, 0xB7, 0xB6, 0xC7, 0xD6, 0xD3, 0xD2, 0xD7, 0xD0, 0x11, 0x10},
    {0xBE, 0xB8, 0xB5, 0xC6, 0xD5, 0xD4, 0xD1, 0xD8, 0xCF, 0x1E, 0x1F},
    {0xDF, 0xDD, 0xDE, 0xDC, 0xB0, 0xB1, 0xB2, 0xDB, 0xFE, 0xF4, 0xF5},
};

// The symbol menu (Tab): a click on a symbol makes it the mouse symbol;
// Done or Esc leave a space.
void symbolMenu(std::vector<uint16_t>& saved) {
  kitMouseVisible(0);
  // The cursor's former state is kept so that it can be set again when the menu closes.
  int cursor = hideCursor();
  // The same buffer as the help screen's may be used, as this rectangle is smaller and the two are
  // not open together.
  saveRect(saved.data(), 6, 24, 20, 54);
  drawDialogBox(6, 24, 20, 54, 18, 0, menuText(), menuBorder());
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 11; ++j) putCell(8 + 2 * i, 29 + 2 * j, symbolRows[i][j], menuText());
  uint16_t hot = colour(COLOUR_MENU_HILITE);
  drawButton(19, 29, "Help", menuText(), hot);
  drawButton(19, 42, "Done", menuText(), hot);
  for (;;) {
    kitMouseVisible(1);
    uint16_t key = readKey();
    uint8_t ch = uint8_t(key & 0xFF);
    if (!key) {
      int x = 0, y = 0;
      if (!settledClick(&x, &y)) {
        platformWait(-1);
        continue;
      }
      // Symbols stand on every second row and column, and a click between them picks nothing. A
      // click at x 35, y 12 gives row 2, entry 3.
      if (y >= 8 && y <= 16 && x >= 29 && x <= 49 && (y - 8) % 2 == 0 && (x - 29) % 2 == 0) {
        uint8_t symbol = symbolRows[(y - 8) / 2][(x - 29) / 2];
        // A symbol the card cannot hold beeps and leaves the menu open for another choice.
        if (!paintableSymbol(symbol)) {
          beep();
          continue;
        }
        st.mouseSymbol = symbol;
        break;
      }
      // A click on a button becomes its letter and goes through the key tests below.
      if (y == 19 && x >= 29 && x <= 36) ch = 'H';
      if (y == 19 && x >= 42 && x <= 49) ch = 'D';
    }
    if (key == KEY_F1 || ch == 'H' || ch == 'h') {
      showHelpTopic(TOPIC_BOXDRAW_KEYS);
    } else if (key == KEY_ALT_F1) {
      showHelpTopic(TOPIC_RETRACE);
    } else if (key == KEY_ESC || ch == 'D' || ch == 'd') {
      st.mouseSymbol = ' ';
      break;
    }
  }
  kitMouseVisible(0);
  restoreRect(saved.data(), 6, 24, 20, 54);
  setCursorPacked(cursor);
}

// ------------------------------------------------------------- leaving

// A line's trailing spaces go; with word wrap on, one stays after a last
// character that is no control code, so that the next word typed there
// does not join it.
void trimLine(uint8_t* line) {
  int len = cardLineLength(line);
  int end = len;
  while (end > 0 && line[end - 1] == ' ') --end;
  // Without trailing spaces the line is left untouched.
  if (end == len) return;
  int last = end - 1;
  // A linkword's end: its last character stands before the codes.
  if (end >= 3 && line[end - 3] == LINK_END) last = end - 4;
  // On a line of spaces alone `last` is -1 and nothing is kept. With wrap on, "ab" and three
  // spaces ends as "ab" and one space.
  bool keepOne = wrapMode > 0 && last >= 0 && line[last] >= 33;
  if (keepOne) ++end;
  // The whole rest of the line is zeroed, not just the byte after the text.
  std::memset(line + end, 0, size_t(LINE_SIZE - end));
}

// F10: message 18; 0 when the writer stays.
bool askToLeave() {
  int answer = askYesNo(MSG_SAVE_CHANGES, "", TOPIC_SAVE_CHANGES_BOXDRAW);
  if (answer == 0) return false;
  // Answer 1 trims and writes the card. Any other answer but 0 leaves without writing, and the
  // drawing stays in the window.
  if (answer == 1) {
    for (uint8_t* line : current().lines) trimLine(line);
    writeCard(currentWindow);
  }
  return true;
}

void keepRestorePoint() {
  // There is one restore point: each call replaces the one before.
  const CardWindow& w = current();
  for (int i = 0; i < CARD_LINES; ++i) std::memcpy(backupCard.lines[i], w.lines[i], LINE_SIZE);
}

void clearToRestorePoint() {
  CardWindow& w = current();
  // The copy itself is not changed, so the card can be taken back to it again and again.
  for (int i = 0; i < CARD_LINES; ++i) std::memcpy(w.lines[i], backupCard.lines[i], LINE_SIZE);
  w.modified = 1;
  redrawAll();
}

// -------------------------------------------------------------- the keys

void handleKey(uint16_t key, std::vector<uint16_t>& saved) {
  // Asked before the switch, because a grey arrow with Shift has the same key code as without and
  // would otherwise only move the cursor.
  int digit = drawingDigit(key);
  if (digit > 0) {
    keypadKey(digit);
    return;
  }
  switch (key) {
    case KEY_UP:
    case KEY_GREY_UP:
    case KEY_CTRL_E: moveCursor(-1, 0); return;
    case KEY_DOWN:
    case KEY_GREY_DOWN:
    case KEY_CTRL_X:
    case KEY_ENTER:
    case KEY_GREY_ENTER: moveCursor(1, 0); return;
    case KEY_LEFT:
    case KEY_GREY_LEFT:
    case KEY_CTRL_S: moveCursor(0, -1); return;
    case KEY_RIGHT:
    case KEY_GREY_RIGHT:
    case KEY_CTRL_D: moveCursor(0, 1); return;
    case KEY_HOME:
    case KEY_GREY_HOME:
    case KEY_CTRL_J: cursorHome(); return;
    case KEY_END:
    case KEY_GREY_END:
    case KEY_CTRL_L: cursorEnd(); return;
    case KEY_CTRL_R: cursorTop(); return;
    case KEY_CTRL_C: cursorBottom(); return;
    // Choosing a line style also goes back from solid or fill mode and ends erasing.
    case KEY_GREY_MINUS:
    case KEY_GREY_PLUS:
      st.style = key == KEY_GREY_PLUS ? LINE_DOUBLE : LINE_SINGLE;
      st.mode = MODE_LINES;
      st.arrowsErase = false;
      return;
    case KEY_ALT_S:
    case KEY_ALT_F:
      st.mode = key == KEY_ALT_S ? MODE_SOLID : MODE_FILL;
      st.arrowsErase = false;
      return;
    case KEY_ALT_E: st.arrowsErase = !st.arrowsErase; return;
    // Ins blanks the cell and stays, Del blanks it and goes right, Backspace blanks it and goes
    // left. All three clear the cell under the cursor, not a neighbour.
    case KEY_INS:
    case KEY_GREY_INS:
    case KEY_KP_0: writeAtCursor(' '); return;
    case KEY_DEL:
    case KEY_GREY_DEL:
    case KEY_KP_DOT: putCharacter(' '); return;
    case KEY_BACKSPACE:
      if (writeAtCursor(' ')) moveCursor(0, -1);
      return;
    case KEY_ALT_L: putCharacter(27); return;
    case KEY_ALT_R: putCharacter(26); return;
    case KEY_ALT_U: putCharacter(24); return;
    case KEY_ALT_D: putCharacter(25); return;
    case KEY_TAB: symbolMenu(saved); return;
    case KEY_ESC: {
      uint16_t next = helpScreen(saved);
      // helpScreen answers Esc with 0, so this call cannot open the help screen again by itself.
      if (next) handleKey(next, saved);
      return;
    }
    case KEY_F1: showHelpTopic(TOPIC_BOXDRAW); return;
    case KEY_ALT_F1: showHelpTopic(TOPIC_RETRACE); return;
    case KEY_F2: keepRestorePoint(); return;
    case KEY_F4: clearToRestorePoint(); return;
    case KEY_F8:
      showRuler();
      placeCursor();
      return;
    // Leaves at once, with no question about saving; F10 asks and may stay.
    case KEY_ALT_B: st.leaving = true; return;
    case KEY_F10: st.leaving = askToLeave(); return;
    default: break;
  }
  uint8_t ch = uint8_t(key & 0xFF), scan = uint8_t(key >> 8);
  if ((key == KEY_GRAVE || key == KEY_TILDE) && !accentsOff) {
    // After a letter the accent composes it, as in the editor.
    CardWindow& w = current();
    // composeAccent is given the byte index, so that is brought in line with the cursor's place
    // first.
    syncCursorIndex(currentWindow);
    setCursor(w.cursorRow, w.cursorCol);
    ch = composeAccent(w.lines[cursorLine(currentWindow)], w.cursorIndex, 1);
    if (ch) putCharacter(ch);
    return;
  }
  // The digits of the top row have low scan codes and are typed; those of the keypad must not end
  // up as text.
  bool keypadDigit = ch >= '0' && ch <= '9' && scan > 0x40;
  // Above 0x7E, and for control codes, a scan code of 0 is required, which tells a character from
  // a grey or function key.
  if ((ch >= 0x20 && ch <= 0x7E && !keypadDigit) || (scan == 0 && ch >= 0x80) ||
      (scan == 0 && cardHoldsControl(ch))) {
    putCharacter(ch);
    return;
  }
  if (key == KEY_ALT_A) {
    uint8_t code = asciiTable();
    placeCursor();
    // The table answers 0 when it was closed without a choice, and then nothing is typed.
    if (code) putCharacter(code);
  } else if (key == KEY_ALT_M) {
    macroBox();
    placeCursor();
  }
}

// ------------------------------------------------------------- the mouse

struct Stroke {
  bool painting = false;
  // Where the button went down; Ctrl and Shift hold the stroke to this row or column.
  int startRow = 0, startCol = 0;
  // No cell has the place -1, so the first cell of a stroke is always written.
  int lastRow = -1, lastCol = -1;
};

// One turn of the mouse: painting while the left button is held, the
// other buttons and BoxDraw's line.
void mouseTurn(Stroke& s, std::vector<uint16_t>& saved) {
  int x = 0, y = 0, b = 0;
  kitMouseState(&x, &y, &b);
  // Painting needs the left button alone, inside the card's rows.
  if (b == MOUSE_LEFT && y >= firstEditRow && y <= lastEditRow) {
    if (!s.painting) {
      s = Stroke{true, y, x, -1, -1};
      mouseMoved(0);
    } else if (!mouseMoved(1)) {
      platformWait(-1);
      return;
    }
    mouseMoved(0);
    // A press at row 5, column 10 dragged to row 8, column 14 paints row 5, column 14 with Ctrl,
    // and row 8, column 10 with Shift.
    if (ctrlPressed()) y = s.startRow;
    if (shiftPressed()) x = s.startCol;
    // The last place is noted even when the write was refused, so a mouse resting on a linkword
    // does not beep over and over.
    if (y != s.lastRow || x != s.lastCol) {
      writeCell(y, x, st.mouseSymbol);
      s.lastRow = y;
      s.lastCol = x;
    }
    return;
  }
  if (b & MOUSE_LEFT) {
    // A press on BoxDraw's line: acted on at release.
    waitMouseRelease();
  } else if (!b) {
    // The release ends the stroke, so the next press takes a new starting cell.
    s.painting = false;
    platformWait(-1);
    return;
  }
  s.painting = false;
  if (b & MOUSE_MIDDLE) {
    waitMouseRelease();
    symbolMenu(saved);
    return;
  }
  if (cardLength == 24 && y == 0) {
    waitMouseRelease();
    // The column limits match the texts in drawTitleLine: "Esc:Menu" covers columns 0 to 7, and
    // "F10:Quit" begins at 72.
    if (x <= 7) handleKey(KEY_ESC, saved);
    if (x >= 72) handleKey(KEY_F10, saved);
    return;
  }
  // The right button picks up the character shown under the mouse as the new mouse symbol.
  if (b & MOUSE_RIGHT) {
    waitMouseRelease();
    if (y >= firstEditRow && y <= lastEditRow)
      st.mouseSymbol = uint8_t(screenPtr[y * SCREEN_COLS + x] & 0xFF);
  }
}

}  // namespace

uint8_t strokeCharacter(int style, uint8_t under, int direction) {
  // Values outside the tables give a space and are not used as indexes.
  if (style < 0 || style > 1 || direction < 0 || direction > STROKE_CROSS) return ' ';
  // Only the four straight lines join. A single stroke to the right on a single vertical line
  // takes joins[0][0][7], 0xC3; a corner or crossing already there is replaced by the plain
  // character.
  for (int c = 0; c < 4; ++c)
    if (lineClasses[c] == under) return joins[style][c][direction];
  return lineSets[style][direction];
}

bool paintableSymbol(uint8_t symbol) { return symbol >= 0x20 || cardHoldsControl(symbol); }

void boxDraw(int quiet) {
  // Sized for the help screen, the larger of the two boxes that use it.
  std::vector<uint16_t> saved(size_t(rectCells(3, 10, 22, 69)));
  st = BoxDrawState{};
  CardWindow& w = current();
  w.modified = 1;
  if (!w.inUse) w.inUse = 1;
  blockMark.state = 0;
  kitMouseVisible(0);
  Arrangement arrangement = arrangeScreen();
  // Cleared only after arrangeScreen has noted the old value.
  numLockFlag = false;
  redrawAll();
  uint16_t first = quiet ? 0 : helpScreen(saved);
  // Set before the first key is carried out, so that F4 as the answer to the help screen finds
  // this card and not an older copy.
  keepRestorePoint();
  mouseMoved(0);
  if (first) handleKey(first, saved);
  Stroke stroke;
  while (!st.leaving) {
    kitMouseVisible(1);
    // Cleared anew on each turn, in case something called from a key has set it.
    numLockFlag = false;
    uint16_t key = readKey();
    if (key) {
      // A key breaks off a mouse stroke; if the button is still down, the next turn starts a new
      // one.
      stroke.painting = false;
      handleKey(key, saved);
      continue;
    }
    mouseTurn(stroke, saved);
  }
  kitMouseVisible(0);
  // Done however the mode was left, so spaces drawn at line ends do not stay in the card.
  for (uint8_t* line : w.lines) trimLine(line);
  // The edit rows must be back before the card is drawn in its old place.
  restoreArrangement(arrangement);
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}
