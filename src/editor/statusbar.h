// The statusbar: one screen row showing the editor's state at a glance and
// a row of mouse buttons.
#pragma once
#include "platform/keyboard.h"

// Fields of updateStatusbar.
enum : int {
  STATUS_PREVIEW = -2,
  STATUS_STARTUP = -1,
  STATUS_ALL = 0,
  STATUS_WINDOWS = 1,
  STATUS_MODE = 2,
  STATUS_MARK = 3,
  STATUS_LEFT_MARGIN = 4,
  STATUS_LINE = 5,
  STATUS_RIGHT_MARGIN = 6,
  STATUS_CHANGED = 7,
  STATUS_NAME = 8,
  STATUS_INIT = 9,
  STATUS_MACRO = 10,
  STATUS_WRAP = 11,
  STATUS_AUTO_INSERT = 12,
  STATUS_AUTO_SAVE = 13,
  STATUS_MORE = 14,
};

// The start-up banner, at most 40 characters.
extern const char startupBanner[];

void updateStatusbar(int field);

// FileView's file while it is open, -1 otherwise: the V field shows which.
extern int fileViewHandle;

// What a left click at `column` of the statusbar row means: 0 handled here
// or nothing; otherwise a key for the main loop to handle as if pressed.
enum : int {
  CLICK_NOTHING = 0,
  CLICK_MENU = 1,      // Esc
  CLICK_WINDOW_1 = 2,  // Alt-1; 3, 4 and 5 are Alt-2 to Alt-4
  CLICK_FILEVIEW = 6,  // Alt-V
  CLICK_MORE = 7,      // keypad 6
  CLICK_HOME = 8,      // keypad 7
  CLICK_BACK = 9,      // keypad 4
  CLICK_PARENT = 10,   // keypad 9
  CLICK_INIT = 11,     // Alt-I
  CLICK_UNMARK = 12,   // F5
};
int statusbarClick(int column);

// The block-mark chooser over the mark field: runs while the pointer stays
// over it. The kind of block a right-button drag marks and what a left
// click does with a marked block.
extern int markKind;     // 0 stream, 1 line, 2 column
extern int blockAction;  // 0 move, 1 copy, 2 frame
// 1 when Esc closed it (the pointer then counts as left behind by a key, so
// the chooser does not open again until the mouse moves), 0 when the
// pointer left it.
int markChooser();
// The mark type for the chosen kind: 0 stream, 3 line, 4 column.
int chosenMarkType();
int chosenBlockAction();
