/*
 * Runs a modal table of character codes and hands back the one picked, or 0. The right panel shows
 * one page of 112 codes, and the left panel lists the fixed low codes. A Selection names a place
 * rather than a code, and codeAt turns it into a code through the current page, so a page switch
 * changes what the same place means. asciiTable saves the screen beneath, draws the table, then
 * loops on input: move changes the selection, drawBar repaints it, and codeUnder answers mouse
 * clicks. The page outlives the call, while the selection starts afresh.
 */
#include "tools/ascii_table.h"

#include <cstdio>

#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/messages.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

int asciiPage = 0;

namespace {

// The only codes below 32 that may stand in card text.
constexpr uint8_t lowCodes[] = {2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 17, 20, 21, 24, 25, 26, 27};
// The size in bytes equals the number of codes only because each element is one byte.
constexpr int LOW_ROWS = int(sizeof lowCodes);
constexpr int RIGHT_COLUMNS = 7, RIGHT_ROWS = 16;
constexpr int TOP = 3, LEFT = 4, BOTTOM = 22, RIGHT = 75, FIRST_ROW = 4;

// Where the selection stands: column -1 is the left panel.
struct Selection {
  // A new selection stands on the first code of the right panel.
  int column = 0, row = 0;
};

int base() { return asciiPage ? 144 : 32; }

uint8_t codeAt(const Selection& s) {
  // Row and column must lie inside the panel. The last place on page 1 gives 144 + 16 * 6 + 15 =
  // 255, the most a byte holds.
  return s.column < 0 ? lowCodes[s.row] : uint8_t(base() + 16 * s.column + s.row);
}

void putCode(int row, int col, uint8_t code, uint16_t attr) {
  // Three digits and the closing zero: 255 is the widest number that can come here.
  char digits[4];
  std::snprintf(digits, sizeof digits, "%3d", code);
  putText(row, col, attr, digits);
  putCell(row, col + 4, code, attr);
}

// This overwrites the bar's digits and character in plain colour, so a caller has to draw the bar
// again afterwards.
void drawRightPanel() {
  uint16_t text = colour(COLOUR_MENU_TEXT);
  for (int k = 0; k < RIGHT_COLUMNS; ++k)
    for (int r = 0; r < RIGHT_ROWS; ++r)
      putCode(FIRST_ROW + r, 14 + 9 * k, uint8_t(base() + 16 * k + r), text);
}

// The bar over a selection, in the bar colour or drawn back plain.
void drawBar(const Selection& s, bool on) {
  uint16_t attr = colour(on ? COLOUR_MENU_SELECTION_BAR : COLOUR_MENU_TEXT);
  int row = FIRST_ROW + s.row;
  int left = s.column < 0 ? 5 : 13 + 9 * s.column;
  int width = s.column < 0 ? 7 : 8;
  // The fill comes first because the number and character are then put on top of it.
  fillCells(row, left, width, attr);
  putCode(row, s.column < 0 ? 6 : 14 + 9 * s.column, codeAt(s), attr);
}

void drawTable() {
  uint16_t text = colour(COLOUR_MENU_TEXT), border = colour(COLOUR_MENU_BORDER);
  uint16_t hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(TOP, LEFT, BOTTOM, RIGHT, 20, 0, text, border);
  putText(TOP, 32, border, "\xB5 Ascii Table \xC6");
  for (int r = FIRST_ROW; r <= 21; ++r) putCell(r, 12, 186, border);
  // The low codes take 18 rows, 4 to 21, so they run through row 20, where the right panel has
  // already ended. That row is cleared on the left before the codes are written.
  for (int c = 5; c <= 11; ++c) putCell(20, c, ' ', text);
  putCell(20, 4, 186, border);
  putCell(20, 12, 0xD6, border);      // ╓
  putCell(BOTTOM, 12, 0xCA, border);  // ╩
  for (int k = 0; k < RIGHT_COLUMNS - 1; ++k)
    for (int r = FIRST_ROW; r < FIRST_ROW + RIGHT_ROWS; ++r) putCell(r, 21 + 9 * k, 179, text);
  for (int r = 0; r < LOW_ROWS; ++r) putCode(FIRST_ROW + r, 6, lowCodes[r], text);
  drawRightPanel();
  putText(21, 16, text, "Enter:Insert");
  putText(21, 31, text, "Spacebar:Switch");
  drawButton(21, 51, "Help", text, hot);
  drawButton(21, 62, "Cancel", text, hot);
}

bool isUp(uint16_t k) {
  return k == KEY_UP || k == KEY_GREY_UP || k == KEY_KP_8 || k == KEY_CTRL_E;
}
bool isDown(uint16_t k) {
  return k == KEY_DOWN || k == KEY_GREY_DOWN || k == KEY_KP_2 || k == KEY_CTRL_X;
}
bool isLeft(uint16_t k) {
  return k == KEY_LEFT || k == KEY_GREY_LEFT || k == KEY_KP_4 || k == KEY_CTRL_S;
}
bool isRight(uint16_t k) {
  return k == KEY_RIGHT || k == KEY_GREY_RIGHT || k == KEY_KP_6 || k == KEY_CTRL_D;
}
bool isHome(uint16_t k) {
  return k == KEY_HOME || k == KEY_GREY_HOME || k == KEY_KP_7 || k == KEY_CTRL_J;
}
bool isEnd(uint16_t k) {
  return k == KEY_END || k == KEY_GREY_END || k == KEY_KP_1 || k == KEY_CTRL_L;
}

int rowsOf(const Selection& s) { return s.column < 0 ? LOW_ROWS : RIGHT_ROWS; }

// Moves the selection for a cursor key; false for any other key.
bool move(Selection& s, uint16_t k) {
  if (isUp(k)) {
    // Adding the row count before taking one away keeps the remainder from going negative: row 0
    // on the left gives (0 + 18 - 1) % 18 = 17.
    s.row = (s.row + rowsOf(s) - 1) % rowsOf(s);
  } else if (isDown(k)) {
    s.row = (s.row + 1) % rowsOf(s);
  } else if (isLeft(k)) {
    if (s.column < 0) {
      s.column = RIGHT_COLUMNS - 1;
      // The left panel has two more rows than the right, so rows 16 and 17 become 15 on crossing
      // over.
      if (s.row > RIGHT_ROWS - 1) s.row = RIGHT_ROWS - 1;
    } else {
      // From column 0 this gives -1, the left panel, where each right-hand row exists too.
      --s.column;
    }
  } else if (isRight(k)) {
    if (s.column < 0) {
      s.column = 0;
      if (s.row > RIGHT_ROWS - 1) s.row = RIGHT_ROWS - 1;
    } else if (s.column == RIGHT_COLUMNS - 1) {
      s.column = -1;
    } else {
      ++s.column;
    }
  } else if (isHome(k)) {
    // The first press goes to the first column and keeps the row; a second press there goes to the
    // top.
    if (s.column == 0)
      s.row = 0;
    else
      s.column = 0;
    if (s.row > RIGHT_ROWS - 1) s.row = RIGHT_ROWS - 1;
  } else if (isEnd(k)) {
    if (s.column == RIGHT_COLUMNS - 1)
      s.row = RIGHT_ROWS - 1;
    else
      s.column = RIGHT_COLUMNS - 1;
    if (s.row > RIGHT_ROWS - 1) s.row = RIGHT_ROWS - 1;
  } else {
    return false;
  }
  return true;
}

// The code under a click in either panel, 0 when there is none.
uint8_t codeUnder(int x, int y) {
  if (y >= FIRST_ROW && y < FIRST_ROW + RIGHT_ROWS && x >= 13 && x <= 74) {
    // Each column is 9 cells wide, its separator included: x 13 to 21 gives 0, and x 22 gives (22
    // - 4) / 9 - 1 = 1.
    int k = (x - 4) / 9 - 1;
    if (k >= 0 && k < RIGHT_COLUMNS) return uint8_t(base() + 16 * k + (y - FIRST_ROW));
  }
  if (y >= FIRST_ROW && y < FIRST_ROW + LOW_ROWS && x >= 5 && x <= 11)
    return lowCodes[y - FIRST_ROW];
  return 0;
}

}  // namespace

uint8_t asciiTable() {
  SavedCells saved;
  saved.save(TOP, LEFT, BOTTOM, RIGHT);
  drawTable();
  Selection sel;
  drawBar(sel, true);
  // The order matters, as hitButton's answer is tested by position: 0 is Help, 1 is Cancel.
  const ButtonRange buttons[] = {{21, 52, 57}, {21, 63, 70}};
  uint8_t chosen = 0;
  kitMouseVisible(1);
  for (bool open = true; open;) {
    int x = 0, y = 0, b = 0;
    uint16_t k = waitInput(&x, &y, &b);
    if (!k) {
      if (b == MOUSE_RIGHT) break;
      int hit = hitButton(2, buttons, x, y);
      if (hit == 0) {
        showHelpTopic(TOPIC_ASCII_TABLE);
      } else if (hit == 1) {
        break;
      } else if (uint8_t code = codeUnder(x, y)) {
        chosen = code;
        break;
      }
      continue;
    }
    uint8_t c = uint8_t(k);
    // The old place is kept because move changes the selection itself, and the old bar must be
    // drawn back plain.
    Selection before = sel;
    if (move(sel, k)) {
      drawBar(before, false);
      drawBar(sel, true);
    } else if (c == ' ') {
      // The selection stays where it is, so on the right code 33 turns into 145.
      asciiPage = !asciiPage;
      drawRightPanel();
      drawBar(sel, true);
    } else if (k == KEY_ENTER || k == KEY_GREY_ENTER) {
      chosen = codeAt(sel);
      open = false;
    } else if (k == KEY_ESC || c == 'C' || c == 'c') {
      open = false;
    } else if (k == KEY_F1 || c == 'H' || c == 'h') {
      showHelpTopic(TOPIC_ASCII_TABLE);
    } else if (k == KEY_ALT_F1) {
      showHelpTopic(TOPIC_RETRACE);
    }
  }
  kitMouseVisible(0);
  saved.restore();
  return chosen;
}
