#include "editor/main_loop.h"

#include "editor/card_window.h"
#include "editor/hooks.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "editor/statusbar.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

// Help topic of F1 in the editor, by the kind of the current card.
int editorHelpTopic() {
  switch (windows[currentWindow].kind) {
    case KIND_GRAPHIC: return 40;
    case KIND_INIT: return 110;
    case KIND_COMMAND: return 178;
    default: return 0;
  }
}

void toWindow(int window) {
  if (window != currentWindow) switchWindow(window);
}

void nextLinkwordAndLine() {
  nextLinkword();
  updateStatusbar(STATUS_LINE);
}

// Which keyboards a binding holds on: the keypad's cursor keys move the
// cursor only on a keyboard without the grey block; on an enhanced one
// they move between cards and linkwords.
enum Keyboards : uint8_t { ANY, NOT_ENHANCED, ENHANCED };

struct KeyBinding {
  uint16_t key;
  Keyboards keyboards;
  void (*action)();
};

const KeyBinding keyTable[] = {
    {KEY_TAB, ANY, tabRight},
    {KEY_SHIFT_TAB, ANY, tabLeft},
    {0x2308, ANY, tabLeft},  // Ctrl-H
    {KEY_LEFT, NOT_ENHANCED, cursorLeft},
    {KEY_GREY_LEFT, ANY, cursorLeft},
    {0x1F13, ANY, cursorLeft},  // Ctrl-S
    {KEY_RIGHT, NOT_ENHANCED, cursorRight},
    {KEY_GREY_RIGHT, ANY, cursorRight},
    {0x2004, ANY, cursorRight},  // Ctrl-D
    {KEY_UP, NOT_ENHANCED, cursorUp},
    {KEY_GREY_UP, ANY, cursorUp},
    {0x1205, ANY, cursorUp},  // Ctrl-E
    {KEY_DOWN, NOT_ENHANCED, cursorDown},
    {KEY_GREY_DOWN, ANY, cursorDown},
    {0x2D18, ANY, cursorDown},  // Ctrl-X
    {KEY_HOME, NOT_ENHANCED, cursorHome},
    {KEY_GREY_HOME, ANY, cursorHome},
    {0x240A, ANY, cursorHome},  // Ctrl-J
    {KEY_END, NOT_ENHANCED, cursorEnd},
    {KEY_GREY_END, ANY, cursorEnd},
    {0x260C, ANY, cursorEnd},  // Ctrl-L
    {KEY_PGUP, NOT_ENHANCED, scrollBack},
    {KEY_GREY_PGUP, ANY, scrollBack},
    {0x1117, ANY, scrollBack},  // Ctrl-W
    {KEY_PGDN, NOT_ENHANCED, scrollForward},
    {KEY_GREY_PGDN, ANY, scrollForward},
    {0x2C1A, ANY, scrollForward},  // Ctrl-Z
    {0x1312, ANY, cursorTop},      // Ctrl-R
    {0x8DE0, ANY, cursorTop},      // grey Ctrl-Up
    {0x2E03, ANY, cursorBottom},   // Ctrl-C
    {0x91E0, ANY, cursorBottom},   // grey Ctrl-Down
    {0x7300, ANY, wordLeft},       // Ctrl-Left
    {0x73E0, ANY, wordLeft},
    {0x1E01, ANY, wordLeft},   // Ctrl-A
    {0x7400, ANY, wordRight},  // Ctrl-Right
    {0x74E0, ANY, wordRight},
    {0x2106, ANY, wordRight},   // Ctrl-F
    {0x8400, ANY, upperSpace},  // Ctrl-PgUp
    {0x84E0, ANY, upperSpace},
    {0x7600, ANY, lowerSpace},  // Ctrl-PgDn
    {0x76E0, ANY, lowerSpace},
    {KEY_UP, ENHANCED, previousLinkword},  // keypad Up
    {0x4838, ANY, previousLinkword},       // keypad 8
    {KEY_DOWN, ENHANCED, nextLinkwordAndLine},
    {0x5032, ANY, nextLinkwordAndLine},  // keypad 2
    {0x7800, ANY, [] { toWindow(0); }},  // Alt-1 to Alt-4
    {0x7900, ANY, [] { toWindow(1); }},
    {0x7A00, ANY, [] { toWindow(2); }},
    {0x7B00, ANY, [] { toWindow(3); }},
    {0x2F16, ANY, [] { toWindow(previousWindow); }},  // Ctrl-V
    {KEY_F1, ANY, [] { showHelpTopic(editorHelpTopic()); }},
    {KEY_ALT_F1, ANY, [] { showHelpTopic(-1); }},
    {KEY_ALT_F4, ANY, exitProgram},
    {0x3002, ANY, blinkOff},  // Ctrl-B
};

void runCommand(uint16_t key) {
  for (const KeyBinding& b : keyTable) {
    if (b.key != key) continue;
    if (b.keyboards == NOT_ENHANCED && enhancedKeyboard) continue;
    if (b.keyboards == ENHANCED && !enhancedKeyboard) continue;
    b.action();
    return;
  }
}

// The keys a click on the statusbar stands for, by statusbarClick's answer.
constexpr uint16_t clickKeys[13] = {0,      KEY_ESC, 0x7800, 0x7900, 0x7A00, 0x7B00, 0x2F00,
                                    0x4D36, 0x4737,  0x4B34, 0x4939, 0x1700, KEY_F5};

// A left click in the edit area puts the cursor on the clicked cell.
void clickInCard(int col, int row) {
  if (row < firstEditRow || row > lastEditRow) return;
  CardWindow& w = windows[currentWindow];
  w.cursorRow = int16_t(row);
  w.cursorCol = int16_t(col < 0 ? 0 : col > SCREEN_COLS - 1 ? SCREEN_COLS - 1 : col);
  placeCursor();
}

}  // namespace

void mainLoop() {
  kitMouseVisible(1);
  kitMouseMove(0, statusbarRow);
  bool pointerShown = true;
  for (;;) {
    uint16_t key = readEditorKey();
    if (!key) {
      if (!pointerShown) {
        if (!mouseMoved(1)) {
          platformWait(-1);
          continue;
        }
        kitMouseVisible(1);
        pointerShown = true;
      }
      int x = 0, y = 0, buttons = 0;
      kitMouseState(&x, &y, &buttons);
      if (buttons == (MOUSE_LEFT | MOUSE_RIGHT)) {
        platformWait(-1);
        continue;
      }
      if (!buttons) {
        if (y == statusbarRow && x >= 24 && x <= 34 && markChooser()) {
          kitMouseVisible(0);
          mouseMoved(0);
          pointerShown = false;
        }
        platformWait(-1);
        continue;
      }
      if (!(buttons & MOUSE_LEFT)) {
        waitMouseRelease();
        continue;
      }
      waitMouseRelease();
      if (y == statusbarRow) {
        int answer = statusbarClick(x);
        if (answer > 0 && answer < 13) runCommand(clickKeys[answer]);
      } else {
        clickInCard(x, y);
      }
      updateStatusbar(STATUS_LINE);
      kitMouseVisible(1);
      continue;
    }
    if (pointerShown) {
      kitMouseVisible(0);
      mouseMoved(0);
      pointerShown = false;
    }
    runCommand(key);
    setCursor(windows[currentWindow].cursorRow, windows[currentWindow].cursorCol);
  }
}
