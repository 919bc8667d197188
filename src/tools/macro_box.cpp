/*
 * Runs the Keystroke Macros box and the actions chosen in it. The box returns a choice and is off
 * the screen before macroBox() acts on it, so a key prompt never opens on top of it. Both prompts
 * go through askForKey(), and a full record buffer leads straight to the assignment without the
 * box. While the box or a prompt reads keys, macros are paused.
 */
#include "tools/macro_box.h"

#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/messages.h"
#include "macros/macros.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

// The box's own reads are neither recorded nor played nor start a macro.
struct Paused {
  // The earlier value is put back, not 0, so a pause already in force outlasts this one.
  int was = macroPaused;
  Paused() { macroPaused = 1; }
  ~Paused() { macroPaused = was; }
};

void putHot(int row, int col, const char* text, int hot) {
  putText(row, col, colour(COLOUR_MENU_TEXT), text);
  putCell(row, col + hot, uint8_t(text[hot]), colour(COLOUR_MENU_HILITE));
}

// "<text> next keypress:" in a message box; the next key read (Alt-M, for
// an assignment, beeps and is read again).
uint16_t askForKey(int left, int right, const char* text, int textCol, int keyCol, int cursorCol,
                   bool refuseAltM) {
  Paused paused;
  SavedCells saved;
  saved.save(10, left, 12, right);
  uint16_t inside = colour(COLOUR_MESSAGE_TEXT);
  clearRect(10, left, 12, right, inside);
  drawFrame(10, left, 12, right, 1, colour(COLOUR_MESSAGE_BORDER));
  putText(11, textCol, inside, text);
  putText(11, keyCol, inside, " next keypress:");
  setCursor(11, cursorCol);
  uint16_t key;
  // Alt-M is refused for an assignment alone; unassigning accepts any key.
  for (;;) {
    key = waitKey();
    if (refuseAltM && key == KEY_ALT_M) {
      beep();
      continue;
    }
    break;
  }
  saved.restore();
  return key;
}

// The recording becomes the macro of the next key pressed; a recording
// with no keys beeps and ends, assigning nothing.
void assign() {
  // endRecording() is needed here too, or the empty recording would go on.
  if (recordedKeys <= 0) {
    beep();
    endRecording();
    return;
  }
  // The columns follow from the texts: 15 characters from column 24 end at 38, the prompt fills 39
  // to 53, and the cursor waits at 55.
  uint16_t key = askForKey(21, 57, "Assign macro to", 24, 39, 55, true);
  assignRecording(key);
}

void unassign() {
  uint16_t key = askForKey(25, 54, "Unassign", 28, 36, 51, false);
  unassignMacro(key);
}

enum Choice { NONE, RECORD, ASSIGN, UNASSIGN };

// The box itself: which action was chosen (it closes before the action).
Choice chooseInBox() {
  Paused paused;
  SavedCells saved;
  saved.save(7, 26, 15, 53);
  uint16_t text = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(7, 26, 15, 53, 9, 13, text, colour(COLOUR_MENU_BORDER));
  putText(8, 30, text, "Keystroke Macros:");
  // Both labels begin with R, so the same hot letter starts a recording or cancels one.
  putHot(10, 30, macroRecording ? "Recording: Cancel" : "Record Keystrokes", 0);
  putHot(11, 30, "Assign to Key", 0);
  putHot(12, 30, "Unassign Key", 0);
  drawButton(14, 30, "Help", text, hot);
  drawButton(14, 40, "Cancel", text, hot);
  // The order matters: a button's place in this table is its case number in the switch below, and
  // the keys set the same numbers.
  const ButtonRange buttons[] = {
      {10, 31, 49}, {11, 31, 45}, {12, 31, 44}, {14, 31, 36}, {14, 37, 48},
  };
  Choice choice = NONE;
  kitMouseVisible(1);
  for (bool open = true; open;) {
    int x = 0, y = 0, b = 0;
    uint16_t key = waitInput(&x, &y, &b);
    // -1 falls to the default case, so an unknown key or a click beside the buttons leaves the box
    // open.
    int hit = -1;
    if (key) {
      uint8_t c = uint8_t(key);
      if (c == 'R' || c == 'r') hit = 0;
      if (c == 'A' || c == 'a') hit = 1;
      if (c == 'U' || c == 'u') hit = 2;
      if (key == KEY_F1 || c == 'H' || c == 'h') hit = 3;
      if (key == KEY_ALT_F1) showHelpTopic(TOPIC_RETRACE);
      if (key == KEY_ESC || c == 'C' || c == 'c') hit = 4;
    } else if (b == MOUSE_RIGHT) {
      hit = 4;
    } else {
      hit = hitButton(5, buttons, x, y);
    }
    switch (hit) {
      case 0:
        choice = RECORD;
        open = false;
        break;
      case 1:
        // Assigning needs a recording under way, and unassigning needs at least one macro;
        // otherwise the box beeps and stays.
        if (macroRecording) {
          choice = ASSIGN;
          open = false;
        } else {
          beep();
        }
        break;
      case 2:
        if (macroCount > 0) {
          choice = UNASSIGN;
          open = false;
        } else {
          beep();
        }
        break;
      case 3: showHelpTopic(TOPIC_MACROS); break;
      case 4: open = false; break;
      default: break;
    }
  }
  kitMouseVisible(0);
  saved.restore();
  return choice;
}

}  // namespace

void macroBox() {
  switch (chooseInBox()) {
    case RECORD:
      if (macroRecording)
        stopMacro();  // "Recording aborted"
      else
        startRecording();
      break;
    case ASSIGN: assign(); break;
    case UNASSIGN: unassign(); break;
    case NONE: break;
  }
}

void recordBufferFull() {
  beep();
  waitTicks(12);
  // Keys typed ahead are dropped before the prompt, or one of them could be taken as the key to
  // assign.
  clearKeyBuffer();
  showText(MESSAGE_WAIT, "Record buffer is full");
  assign();
}
