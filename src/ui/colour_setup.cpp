/*
 * Runs two modal screens on the editor's own settings. The colour screen nests two loops over one
 * input source: the outer one picks a sample cell and so a colour item, the inner one a palette
 * cell for it. A chosen colour goes straight into colourItems, from which the sample is redrawn,
 * so the copy taken on entry is what makes a cancel possible. The cursor box changes cursorType at
 * once and keeps no copy. Positions are screen rows and columns throughout.
 */
#include "ui/colour_setup.h"

#include <cstring>
#include <string>

#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "links/creating.h"
#include "platform/cp437.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/configuration.h"
#include "ui/help_viewer.h"

// Written in UTF-8, so a row's byte length is not its width; it must come to 46 cells after
// conversion and stay aligned, cell for cell, with sampleLetters below.
const char* const colourSampleText[17] = {
    "  File  Edit  Link  Window  Search  Project   ",
    "┌──────────────────┐                          ",
    "│ Pulldown Menu    │  Normal text with a menu ",
    "│ With Entry: [00] │  open and the statusbar  ",
    "└──────────────────┘  on the bottom.          ",
    "                                              ",
    " This sample of normal text contains a Door,  ",
    " a Note, a Crosslink,   ╔═══════════════════╗ ",
    " a Graphic link, text   ║     Message...    ║ ",
    " being marked, and      ║          < Okay > ║ ",
    " finally marked text.   ╚═══════════════════╝ ",
    "                      This is an Action link. ",
    " ╔══════════════════════════════════════════╗ ",
    " ║  Help text with hilite & selection bar.  ║ ",
    " ║  Additional Help text.                   ║ ",
    " ╚══════════════════════════════════════════╝ ",
    " Esc:Menu │1 2 3 4 V│    SAMPLE    More iwS   ",
};

namespace {

// The colour item of each sample cell: A for item 0, B for item 1, ...
const char* const sampleLetters[17] = {
    "NPPPPPPNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN",
    "MMMMMMMMMMMMMMMMMMMMAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "MNONNNNNNNNNNNNNNNNMAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "MPQPPPPPPPPPPNNRRNNMAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "MMMMMMMMMMMMMMMMMMMMAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAADDDDAAA",
    "AAAEEEEAAAAGGGGGGGGGAAAASSSSSSSSSSSSSSSSSSSSSA",
    "AAAFFFFFFFAAAAAAAAAAAAAASTTTTTTTTTTTTTTTTTTTSA",
    "ABBBBBBBBBBBBAAAAAAAAAAASTTTTTTTTTTUUUUUUUUTSA",
    "AAAAAAAAACCCCCCCCCCCAAAASSSSSSSSSSSSSSSSSSSSSA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAZZZZZZAAAAAAA",
    "AVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVA",
    "AVWWWWWWWWWWWWWWWWWXXXXXXWWYYYYYYYYYYYYYYYWWVA",
    "AVWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWVA",
    "AVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVA",
    "HHHHHHHHHHHIHHHHHHHJHHHHHKKKKKKHHHHLLLLHJJHHHH",
};

// The size of both sample tables. colourSampleItem indexes sampleLetters by it with no further
// check, so a row of letters must never be shorter than 46.
constexpr int SAMPLE_WIDTH = 46;
constexpr int SAMPLE_ROWS = 17;
constexpr int NAME_ROW = 1, PANEL_LEFT = 49, PANEL_WIDTH = 30;
// Fifteen cells of two columns fill the panel's 30 columns exactly, 49 to 78.
constexpr int GRID_TOP = 2, GRID_LEFT = 49, GRID_CELLS = 15;
constexpr int MONO_TOP = 7, MONO_LEFT = 61, MONO_WIDTH = 6, BLINK_ROW = 16, BLINK_COL = 59;
// A screen cell is a 16-bit value with the attribute in the high byte; the low byte is left zero
// here.
constexpr uint16_t GREY = 0x0700, WHITE = 0x0F00;
// In the order of the palette rows from MONO_TOP down. The blink bit, 80h, is kept apart from
// these values and added when a cell is drawn or stored.
constexpr uint8_t monoAttributes[5] = {0x01, 0x09, 0x07, 0x0F, 0x70};
constexpr uint8_t PALETTE_CELL[2] = {0xD4, 0xB8};  // ╘╕
constexpr uint8_t PALETTE_MARK[2] = {0xDE, 0xDD};  // ▐▌

enum : int { BUTTON_HELP, BUTTON_DONE, BUTTON_CANCEL };
// In the order of the BUTTON_ values, since hitButton's result is compared with them. The rows and
// columns must move together with the drawButton calls.
constexpr ButtonRange setupButtons[] = {{20, 21, 26}, {20, 36, 41}, {20, 51, 58}};
constexpr ButtonRange cursorBoxButtons[] = {{17, 30, 35}, {17, 44, 49}};

bool monochrome() { return videoMode == 7; }

// The sample's characters in code page 437, from the texts above.
uint8_t sampleChar(int row, int col) {
  // Converted on the first call only and kept. A row that comes out short is filled with spaces,
  // and the parameters count from 1.
  static uint8_t cells[SAMPLE_ROWS][SAMPLE_WIDTH];
  static bool converted = false;
  if (!converted) {
    for (int r = 0; r < SAMPLE_ROWS; ++r) {
      std::string bytes;
      utf8ToCp437(colourSampleText[r], bytes);
      for (int c = 0; c < SAMPLE_WIDTH; ++c)
        cells[r][c] = c < int(bytes.size()) ? uint8_t(bytes[size_t(c)]) : ' ';
    }
    converted = true;
  }
  return cells[row - 1][col - 1];
}

// Counts from 1 because the frame takes row 0 and column 0, so sample and screen positions are the
// same numbers.
bool inSample(int row, int col) {
  return row >= 1 && row <= SAMPLE_ROWS && col >= 1 && col <= SAMPLE_WIDTH;
}

void drawSample() {
  for (int r = 1; r <= SAMPLE_ROWS; ++r)
    for (int c = 1; c <= SAMPLE_WIDTH; ++c)
      putCell(r, c, sampleChar(r, c), colourItems[colourSampleItem(r, c)]);
}

void showName(int item, uint16_t attr) {
  // The whole panel width is cleared first, or a shorter name would leave the ends of a longer one
  // standing.
  fillCells(NAME_ROW, PANEL_LEFT, PANEL_WIDTH, GREY);
  std::string_view name = colourItemNames[item];
  putText(NAME_ROW, PANEL_LEFT + (PANEL_WIDTH - int(name.size())) / 2, attr,
          std::string(name).c_str());
}

// The frame of the part being worked in is the bright one.
void drawFrames(bool picking) {
  drawFrame(0, 0, 18, 47, 1, picking ? GREY : WHITE);
  drawFrame(0, 48, 18, 79, 0, picking ? WHITE : GREY);
}

// The foreground shown at place `pos` of background `bg`'s row: the
// fifteen other than the background, in order.
int gridForeground(int bg, int pos) { return pos < bg ? pos : pos + 1; }

// `col` must be the left column of a cell. Row 5, column 55 is background 3, place 3, hence
// foreground 4 and attribute 34h. On a monochrome screen `col` is ignored and the row alone
// chooses; `monoBlink` counts only there.
void drawPaletteCell(int row, int col, bool marked, uint8_t monoBlink) {
  if (monochrome()) {
    uint16_t attr = uint16_t((monoAttributes[row - MONO_TOP] | monoBlink) << 8);
    for (int k = 0; k < MONO_WIDTH; ++k) putCell(row, MONO_LEFT + k, marked ? '=' : 'O', attr);
    return;
  }
  int bg = row - GRID_TOP;
  uint16_t attr = uint16_t((bg << 4 | gridForeground(bg, (col - GRID_LEFT) / 2)) << 8);
  const uint8_t* glyphs = marked ? PALETTE_MARK : PALETTE_CELL;
  putCell(row, col, glyphs[0], attr);
  putCell(row, col + 1, glyphs[1], attr);
}

void drawPalette() {
  if (monochrome()) {
    drawFrame(6, 59, 12, 68, 1, GREY);
    for (int i = 0; i < 5; ++i) drawPaletteCell(MONO_TOP + i, MONO_LEFT, false, 0);
    putText(BLINK_ROW, BLINK_COL, GREY, "Blink");
    putCell(BLINK_ROW, BLINK_COL, 'B', WHITE);
    return;
  }
  for (int bg = 0; bg < 16; ++bg)
    for (int pos = 0; pos < GRID_CELLS; ++pos)
      drawPaletteCell(GRID_TOP + bg, GRID_LEFT + 2 * pos, false, 0);
}

void drawSetupScreen() {
  clearScreen(GREY);
  drawFrames(false);
  drawSample();
  drawPalette();
  drawButton(20, 20, "Help", GREY, WHITE);
  drawButton(20, 35, "Done", GREY, WHITE);
  drawButton(20, 50, "Cancel", GREY, WHITE);
  putText(22, 2, GREY,
          "Using the keyboard: move the cursor over a selection and press Enter.  Using");
  putText(23, 2, GREY,
          "the mouse: move the mouse pointer over a selection and click the left button.");
}

// One input of the set-up screen: a key, a click (settled) or a movement
// of the pointer.
struct SetupInput {
  uint16_t key = 0;
  bool click = false, right = false, moved = false;
  int x = 0, y = 0;
};

// Blocks until there is something to report. A waiting key goes before the mouse and leaves x and
// y at 0; a click is reported only once the button is up, so a held button cannot act twice.
SetupInput nextInput() {
  for (;;) {
    kitMouseVisible(1);
    SetupInput in;
    in.key = readKey();
    if (in.key) return in;
    int b = 0;
    kitMouseState(&in.x, &in.y, &b);
    if (b == MOUSE_LEFT || b == MOUSE_RIGHT) {
      waitMouseRelease();
      mouseMoved(0);
      in.click = true;
      in.right = b == MOUSE_RIGHT;
      return in;
    }
    if (mouseMoved(1)) {
      mouseMoved(0);
      in.moved = true;
      return in;
    }
    platformWait(-1);
  }
}

// The movement a cursor key asks for.
bool keyDirection(uint16_t key, int* dRow, int* dCol) {
  *dRow = *dCol = 0;
  switch (key) {
    case KEY_UP:
    case KEY_GREY_UP:
    case KEY_KP_8:
    case KEY_CTRL_E: *dRow = -1; return true;
    case KEY_DOWN:
    case KEY_GREY_DOWN:
    case KEY_KP_2:
    case KEY_CTRL_X: *dRow = 1; return true;
    case KEY_LEFT:
    case KEY_GREY_LEFT:
    case KEY_KP_4:
    case KEY_CTRL_S: *dCol = -1; return true;
    case KEY_RIGHT:
    case KEY_GREY_RIGHT:
    case KEY_KP_6:
    case KEY_CTRL_D: *dCol = 1; return true;
    default: return false;
  }
}

bool helpKey(uint16_t key) {
  uint8_t c = uint8_t(key);
  if (key == KEY_F1 || c == 'H' || c == 'h') {
    showHelp(TOPIC_COLOUR_SETUP);
    return true;
  }
  if (key == KEY_ALT_F1) {
    showHelp(TOPIC_RETRACE);
    return true;
  }
  return false;
}

// `upper` must be a capital letter; the small one is found by its distance, so 'D' also accepts
// 'd'.
bool isLetter(uint16_t key, char upper) {
  uint8_t c = uint8_t(key);
  return c == upper || c == upper + ('a' - 'A');
}

enum : int { PICK_STORED, PICK_LEFT, PICK_DONE };

// Choosing the colour of `item` in the palette: PICK_STORED, PICK_LEFT
// (unchanged), or PICK_DONE (unchanged, and the screen is finished).
int pickColour(int item) {
  drawFrames(true);
  const bool mono = monochrome();
  const uint8_t attr = uint8_t(colourItems[item] >> 8);
  int row = GRID_TOP, col = GRID_LEFT;
  uint8_t blink = 0;
  if (mono) {
    row = MONO_TOP;
    // An attribute that is not in the table leaves the mark on the first row. The blink bit is
    // masked off for the comparison and kept in `blink`.
    for (int i = 0; i < 5; ++i)
      if (monoAttributes[i] == (attr & 0x7F)) row = MONO_TOP + i;
    blink = attr & 0x80;
    col = MONO_LEFT;
  } else {
    // The inverse of gridForeground: attribute 1Eh has background 1 and foreground 14, so place
    // 13, row 3, column 75. The grid has no cell with equal colours; such an item starts on a
    // neighbouring foreground, and 15 on 15 is held to the last place.
    int bg = attr >> 4, fg = attr & 0x0F;
    int pos = fg > bg ? fg - 1 : fg;
    row = GRID_TOP + bg;
    col = GRID_LEFT + 2 * (pos < GRID_CELLS ? pos : GRID_CELLS - 1);
  }
  // Reads row, col and blink by reference, so it gives the colour under the mark at the moment of
  // the call, both for the name line and for the final store.
  auto markAttr = [&]() -> uint16_t {
    if (mono) return uint16_t((monoAttributes[row - MONO_TOP] | blink) << 8);
    int bg = row - GRID_TOP;
    return uint16_t((bg << 4 | gridForeground(bg, (col - GRID_LEFT) / 2)) << 8);
  };
  // The cell of the panel under (x, y), if any.
  auto cellAt = [&](int x, int y, int* r, int* c) {
    if (mono) {
      if (y < MONO_TOP || y >= MONO_TOP + 5 || x < MONO_LEFT || x >= MONO_LEFT + MONO_WIDTH)
        return false;
      *r = y;
      *c = MONO_LEFT;
      return true;
    }
    // Either half of a cell counts, and the column is rounded down to the left half: x 56 gives
    // column 55.
    if (y < GRID_TOP || y >= GRID_TOP + 16 || x < GRID_LEFT || x > GRID_LEFT + 2 * GRID_CELLS - 1)
      return false;
    *r = y;
    *c = GRID_LEFT + (x - GRID_LEFT) / 2 * 2;
    return true;
  };
  int result = PICK_LEFT;
  for (;;) {
    drawPaletteCell(row, col, true, blink);
    showName(item, markAttr());
    // The mark shows the place here, so the text cursor is put on the row below the screen.
    setCursor(SCREEN_ROWS, 0);
    SetupInput in = nextInput();
    // Unmarked before the input is handled, while row and col still name the marked cell; the top
    // of the loop marks the new one.
    drawPaletteCell(row, col, false, mono ? blink : 0);
    if (in.click || in.moved) {
      // Here the right button leaves only the palette, with the item unchanged; in colourSetup it
      // cancels the whole screen.
      if (in.click && in.right) break;
      int r = row, c = col;
      if (cellAt(in.x, in.y, &r, &c)) {
        row = r;
        col = c;
        if (in.click) {
          result = PICK_STORED;
          break;
        }
        continue;
      }
      // Movement outside the cells leaves the mark where it was, so the pointer can travel to a
      // button without losing the choice.
      if (!in.click) continue;
      if (mono && in.y == BLINK_ROW && in.x >= BLINK_COL + 1 && in.x <= BLINK_COL + 9) {
        blink ^= 0x80;
        continue;
      }
      int button = hitButton(3, setupButtons, in.x, in.y);
      if (button == BUTTON_HELP) showHelp(TOPIC_COLOUR_SETUP);
      if (button == BUTTON_DONE) result = PICK_DONE;
      if (button == BUTTON_DONE || button == BUTTON_CANCEL) break;
      continue;
    }
    uint16_t key = in.key;
    int dRow, dCol;
    if (keyDirection(key, &dRow, &dCol)) {
      if (mono) {
        // The 5 is added before the remainder because -1 % 5 is -1 in C++: up from the first row
        // gives 4, the last row.
        row = MONO_TOP + (row - MONO_TOP + dRow + 5) % 5;
      } else {
        row = GRID_TOP + (row - GRID_TOP + dRow + 16) % 16;
        // Moving up or down keeps the place, not the foreground: place 3 is colour 4 on background
        // 3 but colour 3 on background 4.
        col = GRID_LEFT + ((col - GRID_LEFT) / 2 + dCol + GRID_CELLS) % GRID_CELLS * 2;
      }
      continue;
    }
    if (key == KEY_ENTER || key == KEY_GREY_ENTER) {
      result = PICK_STORED;
      break;
    }
    if (key == KEY_ESC || isLetter(key, 'C')) break;
    if (isLetter(key, 'D')) {
      result = PICK_DONE;
      break;
    }
    if (mono && isLetter(key, 'B')) {
      blink ^= 0x80;
      continue;
    }
    if (key == KEY_CTRL_B) blinkOff();
    helpKey(key);
  }
  // The only point where the item changes; the other ways out of the loop leave it as it was.
  if (result == PICK_STORED) {
    colourItems[item] = markAttr();
    drawSample();
  }
  drawFrames(false);
  return result;
}

void redrawEditor() {
  clearScreen(colour(COLOUR_NORMAL_TEXT));
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

}  // namespace

int colourSampleItem(int row, int col) {
  if (!inSample(row, col)) return COLOUR_NORMAL_TEXT;
  // Row 7, column 40 holds 'D', which is item 3.
  return sampleLetters[row - 1][col - 1] - 'A';
}

void colourSetup() {
  uint16_t copy[COLOUR_ITEM_COUNT];
  std::memcpy(copy, colourItems, sizeof copy);
  drawSetupScreen();
  mouseMoved(0);
  int row = 6, col = 25;
  for (;;) {
    int item = colourSampleItem(row, col);
    showName(item, colourItems[item]);
    setCursor(row, col);
    SetupInput in = nextInput();
    int finish = 0;  // 1 Done, -1 Cancel
    if (in.moved) {
      // Outside the sample the selection stays, so going to a button does not change the item
      // shown.
      if (inSample(in.y, in.x)) {
        row = in.y;
        col = in.x;
      }
    } else if (in.click) {
      if (in.right) {
        finish = -1;
      } else if (inSample(in.y, in.x)) {
        row = in.y;
        col = in.x;
        if (pickColour(colourSampleItem(row, col)) == PICK_DONE) finish = 1;
      } else {
        int button = hitButton(3, setupButtons, in.x, in.y);
        if (button == BUTTON_HELP) showHelp(TOPIC_COLOUR_SETUP);
        if (button == BUTTON_DONE) finish = 1;
        if (button == BUTTON_CANCEL) finish = -1;
      }
    } else {
      int dRow, dCol;
      if (keyDirection(in.key, &dRow, &dCol)) {
        // The selection stops at the sample's edges, while the palette's mark wraps round.
        if (inSample(row + dRow, col + dCol)) {
          row += dRow;
          col += dCol;
        }
      } else if (in.key == KEY_ENTER || in.key == KEY_GREY_ENTER) {
        if (pickColour(item) == PICK_DONE) finish = 1;
      } else if (isLetter(in.key, 'D')) {
        finish = 1;
      } else if (in.key == KEY_ESC || isLetter(in.key, 'C')) {
        finish = -1;
      } else if (in.key == KEY_CTRL_B) {
        blinkOff();
      } else {
        helpKey(in.key);
      }
    }
    if (!finish) continue;
    // Compares the values themselves, so a colour changed and then set back counts as no change
    // and the screen closes without a question, for Done and Cancel alike.
    if (std::memcmp(copy, colourItems, sizeof copy) == 0) break;
    if (finish > 0) {
      int answer = askYesNo(MSG_SAVE_CHANGES, "", TOPIC_SAVE_CHANGES_COLOURS);
      // Answer 0 goes back to the set-up screen with the changes still in place; an answer other
      // than 0 or 1 falls through to the restore below.
      if (answer == 0) continue;
      if (answer == 1) {
        // Writes the complete configuration, so other settings changed since the last save go into
        // the file too.
        writeConfiguration();
        break;
      }
    }
    // Must come before redrawEditor, which paints with whatever colourItems then holds.
    std::memcpy(colourItems, copy, sizeof copy);
    break;
  }
  kitMouseVisible(0);
  redrawEditor();
}

// Type 1 is index 4 and types 2 to 5 are indexes 0 to 3, so a cursorType of zero means type 2 in
// both modes. Only 1 to 5 may be passed in.
int cursorShapeIndex(int type) { return type == 1 ? 4 : type - 2; }
int cursorTypeOfIndex(int index) { return index == 4 ? 1 : index + 2; }

void cursorTypeBox() {
  constexpr int TOP = 11, LEFT = 22, BOTTOM = 18, RIGHT = 57, TYPE_COL = 45;
  constexpr int PUSHRIGHT_ROW = 14, OVERWRITE_ROW = 15;
  // One value for each cell of the box, 8 rows of 36; saveRect and restoreRect must be given the
  // same corners.
  uint16_t saved[(BOTTOM - TOP + 1) * (RIGHT - LEFT + 1)];
  int oldRow = 0, oldCol = 0;
  getCursor(&oldRow, &oldCol);
  saveRect(saved, TOP, LEFT, BOTTOM, RIGHT);
  const uint16_t text = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(TOP, LEFT, BOTTOM, RIGHT, 13, 16, text, colour(COLOUR_MENU_BORDER));
  putText(12, 27, text, "Thinnest = 1, thickest = 5");
  putCell(PUSHRIGHT_ROW, 34, 'P', hot);
  putText(PUSHRIGHT_ROW, 35, text, "ushright:");
  putCell(OVERWRITE_ROW, 34, 'O', hot);
  putText(OVERWRITE_ROW, 35, text, "verwrite:");
  drawButton(17, 29, "Help", text, hot);
  drawButton(17, 43, "Done", text, hot);
  // Selects which of the two shapes the digits change, starting with the current typing mode;
  // pushright itself is not touched.
  bool insertRow = pushright != 0;
  for (;;) {
    // The high byte holds the pushright shape and the low byte the overwrite one: 0400h shows 1
    // for pushright and 2 for overwrite.
    putCell(PUSHRIGHT_ROW, TYPE_COL, uint8_t('0' + cursorTypeOfIndex((cursorType >> 8) & 0xFF)),
            text);
    putCell(OVERWRITE_ROW, TYPE_COL, uint8_t('0' + cursorTypeOfIndex(cursorType & 0xFF)), text);
    setCursor(insertRow ? PUSHRIGHT_ROW : OVERWRITE_ROW, TYPE_COL);
    // Set again on each pass, so the real cursor shows the selected shape as soon as a digit
    // changes it.
    setCursorShape(1, insertRow);
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    // A zero key means a mouse click, with its place in x and y.
    if (!key) {
      if ((y == PUSHRIGHT_ROW || y == OVERWRITE_ROW) && x >= 34 && x <= 46)
        insertRow = y == PUSHRIGHT_ROW;
      int button = hitButton(2, cursorBoxButtons, x, y);
      if (button == 0) showHelp(TOPIC_CURSOR_TYPE);
      if (button == 1) break;
      continue;
    }
    uint8_t c = uint8_t(key);
    // Esc ends the box just as Done does, and a shape already changed stays changed.
    if (key == KEY_ESC || isLetter(key, 'D')) break;
    if (c >= '1' && c <= '5') {
      int index = cursorShapeIndex(c - '0');
      // Replaces one byte and keeps the other: '5' on the pushright row turns 0000h into 0300h.
      cursorType = insertRow ? (cursorType & 0x00FF) | index << 8 : (cursorType & 0xFF00) | index;
    } else if (isLetter(key, 'P')) {
      insertRow = true;
    } else if (isLetter(key, 'O')) {
      insertRow = false;
    } else if (key == KEY_F1 || isLetter(key, 'H')) {
      showHelp(TOPIC_CURSOR_TYPE);
    } else if (key == KEY_ALT_F1) {
      showHelp(TOPIC_RETRACE);
    }
  }
  restoreRect(saved, TOP, LEFT, BOTTOM, RIGHT);
  setCursor(oldRow, oldCol);
  // Goes by pushright, not insertRow, since the row last selected here may not be the mode being
  // typed in.
  setCursorShape(1, pushright != 0);
}
