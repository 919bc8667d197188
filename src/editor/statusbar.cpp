/*
 * Paints the editor's one-row status display and turns mouse clicks on it into setting changes or
 * codes for the main loop. Painting goes through updateStatusbar, which redraws one field or the
 * whole row from the current window and the global settings, so the state must be changed before
 * the call. statusbarClick tests the same column numbers the drawing helpers use, so a field that
 * moves must move in both. markChooser covers part of the row, runs its own input loop and then
 * puts the saved cells back.
 */
#include "editor/statusbar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "macros/macros.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

int fileViewHandle = -1;

const char startupBanner[] = "Corvane " CORVANE_VERSION " - hypertext authoring";
// sizeof counts the closing zero, hence the - 1. The limit matches the 40 cells from column 23
// that updateStatusbar blanks once the banner has been shown.
static_assert(sizeof startupBanner - 1 <= 40, "the banner must fit 40 cells");

int markKind = 0;
int blockAction = 0;

namespace {

uint16_t textColour() { return colour(COLOUR_STATUSBAR_TEXT); }
uint16_t hiliteColour() { return colour(COLOUR_STATUSBAR_HILITE); }
uint16_t dimmedColour() { return colour(COLOUR_STATUSBAR_DIMMED); }

void put(int col, const char* text, uint16_t attr) { putText(statusbarRow, col, attr, text); }
void putChar(int col, uint8_t ch, uint16_t attr) { putCell(statusbarRow, col, ch, attr); }

void drawFixed() {
  put(0, "Esc:Menu", textColour());
  for (int col : {9, 19, 68, 72, 76}) putChar(col, 179, textColour());
  putChar(70, 17, textColour());   // Home button
  putChar(74, 239, textColour());  // Back button
  putChar(78, 16, textColour());   // Parent button
}

void drawWindows() {
  for (int w = 0; w < WINDOW_COUNT; ++w) {
    // The highlight for the current window is tested first, so it shows whatever its inUse value
    // is.
    uint16_t attr = w == currentWindow     ? hiliteColour()
                    : windows[w].inUse > 0 ? textColour()
                                           : dimmedColour();
    // The digits stand two columns apart from column 10, and statusbarClick reverses this sum:
    // column 14 gives (14 - 10) / 2 = 2, the third window.
    putChar(10 + 2 * w, uint8_t('1' + w), attr);
  }
  putChar(18, 'V', fileViewHandle >= 0 ? textColour() : dimmedColour());
}

void drawMode() { put(21, pushright ? "Push" : "Over", textColour()); }

void drawLine() {
  const CardWindow& w = windows[currentWindow];
  // One-based line within the card: the cursor's distance from the first edit row plus the lines
  // scrolled off above. It is held to 0..99 because the field has two cells, with the right
  // margin's mark next to it at column 64.
  int line = w.cursorRow - firstEditRow + w.topLine + 1;
  char text[8];
  std::snprintf(text, sizeof text, "%2d", line < 0 ? 0 : line > 99 ? 99 : line);
  put(62, text, textColour());
}

void drawLeftMargin() {
  // The blank is written on purpose: it wipes the bracket once the margin is back at its default.
  putChar(61, windows[currentWindow].leftMargin != defaultLeftMargin ? '[' : ' ', textColour());
}

void drawRightMargin() {
  putChar(64, windows[currentWindow].rightMargin != defaultRightMargin ? ']' : ' ', textColour());
}

void drawChanged() {
  if (windows[currentWindow].modified)
    putChar(66, '*', hiliteColour());
  else
    putChar(66, ' ', textColour());
}

// The name takes columns 35 to 48, so that a quoted 8.3 name fits whole;
// "Init" is drawn after it, over its last two cells.
constexpr int NAME_COL = 35;
// Two quotes, eight letters, a dot and three letters: 2 + 8 + 1 + 3 = 14.
constexpr int NAME_CELLS = 14;

void drawName() {
  const CardWindow& w = windows[currentWindow];
  // Zero-filled and one longer than the field, so the text stays terminated even when the project
  // label fills all 14 cells.
  char text[NAME_CELLS + 1] = {};
  if (w.kind == KIND_HOME || w.kind == KIND_PLAIN) {
    int n = 0;
    text[n++] = '"';
    for (int i = 0; i < FILE_NAME_SIZE - 1 && w.fileName[i]; ++i)
      text[n++] = char(std::toupper(uint8_t(w.fileName[i])));
    text[n++] = '"';
  } else {
    std::memcpy(text, projectLabel, std::min(std::strlen(projectLabel), size_t(NAME_CELLS)));
  }
  put(NAME_COL, text, textColour());
}

// Draws nothing when no mark exists, so the old word must be wiped before the call. The longest
// result, "Marking" plus "C", fills the eight cells 26 to 33, the same range that statusbarClick
// takes for unmarking.
void drawMark() {
  if (blockMark.state <= 0) return;
  char word[12] = {};
  if (blockMark.state == 1)
    std::strcpy(word, "Marking");
  else
    std::strcpy(word, blockMark.window == currentWindow ? "Marked" : "Import");
  if (blockMark.window == -1 || blockMark.lineMode)
    for (char* c = word; *c; ++c) *c = char(std::toupper(uint8_t(*c)));
  // Added after the capitals are made, so the letter is a capital in both forms, as in "MarkedC"
  // and "MARKEDC".
  if (blockMark.columnMode) std::strcat(word, "C");
  put(26, word, colour(COLOUR_STATUSBAR_MESSAGE));
}

// Must come after drawName, which would otherwise write over the first two letters when the name
// is long.
void drawInit() {
  if (windows[currentWindow].hasInit) put(47, "Init", colour(COLOUR_MORE_FLAG));
}

void drawMore() {
  if (windows[currentWindow].hasMore) put(52, "More", colour(COLOUR_MORE_FLAG));
}

// Takes columns 57 to 59, the cells of the auto-insert, wrap and auto-save letters. Those three
// are therefore left undrawn while a macro is being recorded.
void drawMacro() { put(57, "REC", hiliteColour()); }

void drawAutoInsert() {
  putChar(57, autoInsert ? 'I' : 'i', autoInsert ? textColour() : dimmedColour());
}

void drawWrap() {
  // A locked window hides the wrap letter altogether.
  if (windows[currentWindow].locked) {
    putChar(58, 'L', hiliteColour());
    return;
  }
  static const char letters[3] = {'w', 'W', 'R'};
  // A value outside the three letters is shown as mode 0, which keeps the table index in range.
  int mode = wrapMode < 0 || wrapMode > 2 ? 0 : wrapMode;
  putChar(58, uint8_t(letters[mode]), mode == 0 ? dimmedColour() : textColour());
}

void drawAutoSave() { putChar(59, autoSave ? 'S' : 's', autoSave ? textColour() : dimmedColour()); }

// Draws on row 0 with its own column layout, not on statusbarRow.
void drawPreview() {
  fillCells(0, 0, SCREEN_COLS, textColour());
  putText(0, 0, textColour(), "Esc:Menu");
  for (int col : {10, 14, 62, 68, 74}) putCell(0, col, 179, textColour());
  putCell(0, 65, 17, textColour());
  putCell(0, 71, 239, textColour());
  putCell(0, 77, 16, textColour());
  putCell(0, 12, 'X', textColour());
  const char* title = fullTitle[0] ? fullTitle : "Full Title Goes Here";
  // Centred about column 38: the 20-character stand-by title starts at 38 - 10 = 28.
  putText(0, 38 - int(std::strlen(title)) / 2, textColour(), title);
}

}  // namespace

void updateStatusbar(int field) {
  // When recording has ended, "REC" must give way to three separate letters, so the whole row is
  // drawn.
  if (field == STATUS_MACRO && !macroRecording) field = STATUS_ALL;
  if (field == STATUS_PREVIEW) {
    drawPreview();
    return;
  }
  // STATUS_STARTUP and STATUS_ALL both land here; the preview, also negative, has already
  // returned.
  if (field <= STATUS_ALL) {
    // The row is blanked first because the mark, "Init" and "More" helpers write nothing when
    // their flag is off.
    fillCells(statusbarRow, 0, SCREEN_COLS, textColour());
    if (field == STATUS_STARTUP) {
      put(23, startupBanner, hiliteColour());
      waitTicks(18);
      fillCells(statusbarRow, 23, 40, textColour());
    }
    drawFixed();
    drawWindows();
    drawMode();
    drawMark();
    drawLeftMargin();
    drawLine();
    drawRightMargin();
    drawChanged();
    drawName();
    drawInit();
    if (macroRecording) {
      drawMacro();
    } else {
      drawWrap();
      drawAutoInsert();
      drawAutoSave();
    }
    drawMore();
    return;
  }
  switch (field) {
    case STATUS_WINDOWS: drawWindows(); break;
    case STATUS_MODE: drawMode(); break;
    case STATUS_MARK:
      fillCells(statusbarRow, 26, 8, textColour());
      drawMark();
      break;
    case STATUS_LEFT_MARGIN: drawLeftMargin(); break;
    case STATUS_LINE: drawLine(); break;
    case STATUS_RIGHT_MARGIN: drawRightMargin(); break;
    case STATUS_CHANGED:
      // More than a repaint: a window that was not in use counts as in use from its first change.
      // Its digit needs no redraw, since the current window is highlighted anyway.
      if (windows[currentWindow].inUse == 0) windows[currentWindow].inUse = 1;
      drawChanged();
      break;
    case STATUS_NAME:
    case STATUS_INIT:
      // The name and "Init" share two cells: both are drawn again.
      fillCells(statusbarRow, NAME_COL, 51 - NAME_COL, textColour());
      drawName();
      drawInit();
      break;
    case STATUS_MACRO: drawMacro(); break;
    case STATUS_WRAP:
      // While recording, this cell belongs to "REC"; the letter comes back with the full redraw at
      // the end.
      if (!macroRecording) drawWrap();
      break;
    case STATUS_AUTO_INSERT:
      if (!macroRecording) drawAutoInsert();
      break;
    case STATUS_AUTO_SAVE:
      if (!macroRecording) drawAutoSave();
      break;
    case STATUS_MORE:
      if (!windows[currentWindow].hasMore) fillCells(statusbarRow, 52, 4, textColour());
      drawMore();
      break;
    default: break;
  }
}

namespace {

// Redraws a field with the pointer hidden, as the bar writes straight to
// the screen.
void redrawField(int field) {
  kitMouseVisible(0);
  updateStatusbar(field);
  kitMouseVisible(1);
}

}  // namespace

// Settings are switched here at once and give CLICK_NOTHING; the other fields give a code. "More",
// "Init", the change star and the mark answer only while they are showing.
int statusbarClick(int column) {
  CardWindow& w = windows[currentWindow];
  if (column >= 0 && column <= 7) return CLICK_MENU;
  if (column >= 10 && column <= 16 && column % 2 == 0) return CLICK_WINDOW_1 + (column - 10) / 2;
  if (column == 18) return CLICK_FILEVIEW;
  if (column >= 21 && column <= 24) {
    pushright = !pushright;
    setCursorShape(1, pushright);
    redrawField(STATUS_MODE);
    return CLICK_NOTHING;
  }
  if (column >= 52 && column <= 55 && w.hasMore) return CLICK_MORE;
  if (column == 57) {
    autoInsert = !autoInsert;
    // Auto-insert and wrap mode 2 exclude each other. Switching auto-insert on in mode 2 drops the
    // wrap to 1, and as two letters then change, the whole row is redrawn.
    if (autoInsert && wrapMode == 2) {
      wrapMode = 1;
      redrawField(STATUS_ALL);
    } else {
      redrawField(STATUS_AUTO_INSERT);
    }
    return CLICK_NOTHING;
  }
  if (column == 58) {
    wrapMode = (wrapMode + 1) % 3;
    // The other half of the same rule: stepping from mode 1 to 2 switches auto-insert off.
    if (wrapMode == 2 && autoInsert) {
      autoInsert = 0;
      redrawField(STATUS_ALL);
    } else {
      redrawField(STATUS_WRAP);
    }
    return CLICK_NOTHING;
  }
  if (column == 59) {
    autoSave = !autoSave;
    redrawField(STATUS_AUTO_SAVE);
    return CLICK_NOTHING;
  }
  if (column >= 69 && column <= 71) return CLICK_HOME;
  if (column >= 73 && column <= 75) return CLICK_BACK;
  if (column >= 77 && column <= 79) return CLICK_PARENT;
  if (column >= 47 && column <= 50 && w.hasInit) return CLICK_INIT;
  if (column >= 65 && column <= 67 && w.modified) {
    kitMouseVisible(0);
    // The star is redrawn only after a successful write.
    if (writeCard(currentWindow)) updateStatusbar(STATUS_CHANGED);
    kitMouseVisible(1);
    return CLICK_NOTHING;
  }
  if (column >= 26 && column <= 33 && blockMark.state > 0) return CLICK_UNMARK;
  return CLICK_NOTHING;
}

namespace {

constexpr int CHOOSER_LEFT = 23;
// Columns 23 to 35: parentheses at both ends, the kind from 24, the dash at 29 and the action from
// 31.
constexpr int CHOOSER_CELLS = 13;
const char* const markKindNames[3] = {"Strm", "Line", "Clmn"};
const char* const blockActionNames[3] = {"Move", "Copy", "Fram"};

void drawChooserNames() {
  uint16_t hilite = hiliteColour();
  put(24, markKindNames[markKind % 3], hilite);
  put(31, blockActionNames[blockAction % 3], hilite);
}

}  // namespace

int markChooser() {
  kitMouseVisible(0);
  uint16_t saved[CHOOSER_CELLS];
  // These cells are restored on the way out, so every exit from the loop has to be a break, not a
  // return.
  saveRect(saved, statusbarRow, CHOOSER_LEFT, statusbarRow, CHOOSER_LEFT + CHOOSER_CELLS - 1);
  put(CHOOSER_LEFT, "(     -     )", hiliteColour());
  drawChooserNames();
  kitMouseVisible(1);
  int byKey = 0;
  for (;;) {
    uint16_t key = readKey();
    if (key == KEY_ESC) {
      byKey = 1;
      break;
    }
    if (key == KEY_F1) {
      showHelpTopic(TOPIC_MARK_CHOOSER);
      kitMouseVisible(1);
      continue;
    }
    // Other keys are read and dropped.
    if (key) continue;
    int x = 0, y = 0, buttons = 0;
    kitMouseState(&x, &y, &buttons);
    // Leaving the field ends the chooser with byKey still 0.
    if (y != statusbarRow || x < CHOOSER_LEFT || x > CHOOSER_LEFT + CHOOSER_CELLS - 1) break;
    if (buttons & MOUSE_LEFT) {
      // Waiting for the release makes one press advance a name by one step; otherwise a held
      // button would keep cycling.
      waitMouseRelease();
      if (x >= 24 && x <= 28) markKind = (markKind + 1) % 3;
      if (x >= 30 && x <= 34) blockAction = (blockAction + 1) % 3;
      kitMouseVisible(0);
      drawChooserNames();
      kitMouseVisible(1);
      continue;
    }
    platformWait(-1);
  }
  kitMouseVisible(0);
  restoreRect(saved, statusbarRow, CHOOSER_LEFT, statusbarRow, CHOOSER_LEFT + CHOOSER_CELLS - 1);
  kitMouseVisible(1);
  return byKey;
}

int chosenMarkType() {
  static const int types[3] = {0, 3, 4};
  // The mark types are not consecutive, so the kind goes through a table: kind 2, column, gives 4.
  return types[markKind % 3];
}

int chosenBlockAction() { return blockAction; }
