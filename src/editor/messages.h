// Messages and prompt boxes: the three ways of showing a numbered message,
// the yes/no prompt, push-buttons, and number and text fields.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/message_table.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

// Modes of showMessage.
enum : int {
  MESSAGE_BRIEF = 0,    // closes by itself after about 1.2 seconds
  MESSAGE_WAIT = 1,     // waits for a key or a click on Okay
  MESSAGE_STAYING = 2,  // stays open while work goes on; the next call closes it
};

void showMessage(int mode, int message, const char* argument);
// A message that ends a command: after it a keystroke macro being played
// or recorded stops, and the statusbar's macro field follows.
void reportMessage(int mode, int message, const char* argument);
// The same ending after a message the caller has shown itself.
void stopMacroAfterMessage();
// Text of the program's own, shown in a box like a message: up to four
// lines, each ended by '\n' but the last.
void showText(int mode, const char* text);
// 1 Yes, -1 No, 0 Cancel or Esc.
int askYesNo(int message, const char* argument, int helpTopic);
// The same prompt for a question of the program's own.
int askYesNoText(const char* text, int helpTopic);
void drawButton(int row, int col, const char* text, uint16_t colour, uint16_t hotColour);
// 1 accepted, 0 Esc.
int editNumberField(int row, int col, int width, int maximum, int helpTopic, int* variable,
                    uint16_t colourAfter);
// 1 Enter, 0 Esc or cancel, -1 the exit key, 10 + n a click on button n.
int editTextField(int row, int col, int width, int helpTopic, uint16_t exitKey,
                  uint16_t colourAfter, char* buffer, int buttonCount, const ButtonRange* buttons);

// A box's own copy of the cells it covers, so that boxes opened inside
// other boxes never overwrite each other's saved cells.
struct SavedCells {
  int top = 0, left = 0, bottom = -1, right = -1;
  int cursor = 0;
  std::vector<uint16_t> cells;

  void save(int t, int l, int b, int r) {
    top = std::max(t, 0);
    left = std::max(l, 0);
    bottom = std::min(b, SCREEN_ROWS - 1);
    right = std::min(r, SCREEN_COLS - 1);
    cells.assign(size_t(rectCells(top, left, bottom, right)), 0);
    cursor = hideCursor();
    saveRect(cells.data(), top, left, bottom, right);
  }
  void restore() {
    restoreRect(cells.data(), top, left, bottom, right);
    setCursorPacked(cursor);
    cells.clear();
  }
};

// Waits for a key or a settled click; returns the key, or 0 with the click
// in `*x`, `*y`, `*buttons` (left or right alone, after release).
uint16_t waitInput(int* x, int* y, int* buttons);
// The same for boxes that scroll while the left button is held: a left
// press comes at once, the button still down; a right click after its
// release.
uint16_t waitBoxInput(int* x, int* y, int* buttons);

// Whether a staying box is open.
int stayingBoxOpen();

void resetMessageState();
