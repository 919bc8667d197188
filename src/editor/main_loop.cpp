#include "editor/main_loop.h"

#include "blocks/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/hooks.h"
#include "editor/line_editing.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

CardWindow& current() { return windows[currentWindow]; }

// Help topic of F1 in the editor, by the kind of the current card.
int editorHelpTopic() {
  switch (current().kind) {
    case KIND_GRAPHIC: return 40;
    case KIND_INIT: return 110;
    case KIND_COMMAND: return 178;
    default: return 0;
  }
}

// Moving to another card of the project.
void navigate(int code) {
  if (editorHooks.goToCard) editorHooks.goToCard(code);
}

// The menus, and the card drawn again where they covered it.
void openMenu(int menu) {
  if (!editorHooks.runMenu) return;
  editorHooks.runMenu(menu);
  placeCursor();
}

void toWindow(int window) {
  if (window != currentWindow) switchWindow(window);
}

void nextLinkwordAndLine() {
  nextLinkword();
  updateStatusbar(STATUS_LINE);
}

void saveCard() {
  if (writeCard(currentWindow)) updateStatusbar(STATUS_CHANGED);
}

// Ins without Shift puts one space at the cursor, in overwrite mode too.
void insertSpace() {
  if (shiftPressed()) return;
  int mode = pushright;
  pushright = 1;
  typeChar(' ');
  pushright = mode;
}

// Del and Ins with Shift slide text, which belongs to the paragraph
// commands; without Shift they delete and insert.
void deleteKey() {
  if (shiftPressed()) return;
  if (blockMark.state == 2) {
    if (blockMark.window != currentWindow) beep();
    return;  // deleting the block belongs to the block commands
  }
  deleteChar();
}

void deleteLineKey() { deleteToEnd(current().cursorRow, 0, colour(COLOUR_NORMAL_TEXT)); }

void deleteToEndKey() {
  deleteToEnd(current().cursorRow, current().cursorIndex, colour(COLOUR_NORMAL_TEXT));
}

// Ctrl-[ and Ctrl-]: the margin goes to the cursor column, or back to the
// default when it is already away from it; with Shift all four windows
// take the result. A margin that would meet or cross the other is refused.
void setMargin(bool left) {
  CardWindow& w = current();
  int value;
  if (left)
    value = w.leftMargin > defaultLeftMargin ? defaultLeftMargin : w.cursorCol;
  else
    value = w.rightMargin != defaultRightMargin ? defaultRightMargin : w.cursorCol;
  bool all = shiftPressed();
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    if (!all && i != currentWindow) continue;
    const CardWindow& t = windows[i];
    if (left ? value >= t.rightMargin : value <= t.leftMargin) {
      beep();
      return;
    }
  }
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    if (!all && i != currentWindow) continue;
    (left ? windows[i].leftMargin : windows[i].rightMargin) = int16_t(value);
  }
  updateStatusbar(left ? STATUS_LEFT_MARGIN : STATUS_RIGHT_MARGIN);
}

void toggleTypingMode() {
  pushright = !pushright;
  setCursorShape(1, pushright);
  updateStatusbar(STATUS_MODE);
}

void nextWrapMode() {
  wrapMode = (wrapMode + 1) % 3;
  updateStatusbar(STATUS_WRAP);
}

// Commands that need a card in the window say so when there is none.
void needsCard() {
  if (!current().inUse) showMessage(MESSAGE_BRIEF, 1, "");
}

void unmarkIfMarked() {
  if (blockMark.state > 0 && blockMark.window == currentWindow) {
    blockMark.state = 0;
    drawCard();
    updateStatusbar(STATUS_ALL);
  }
}

void pictureOrCommand() {
  uint8_t kind = current().kind;
  if (kind != KIND_INIT && kind != KIND_COMMAND && kind != KIND_GRAPHIC) beep();
}

// Which keyboards a binding holds on: the keypad's cursor keys move the
// cursor only on a keyboard without the grey block; on an enhanced one
// they move between cards and linkwords.
enum Keyboards : uint8_t { ANY, NOT_ENHANCED, ENHANCED };

struct KeyBinding {
  uint16_t key;
  Keyboards keyboards;
  void (*action)();  // null: its command is not part of this build yet
};

// The editor's keys. Alt with a grey navigation key stands for the keypad
// key of the same place, for terminals that cannot send the keypad apart;
// Alt-Enter, Alt-Backspace, Alt-comma and Alt-period stand for Ctrl-Enter,
// Ctrl-Backspace, Ctrl-[ and Ctrl-] where only their plain forms arrive.
const KeyBinding keyTable[] = {
    // Menus.
    {KEY_ESC, ANY, [] { openMenu(-2); }},
    {0x2100, ANY, [] { openMenu(0); }},  // Alt-F
    {0x1200, ANY, [] { openMenu(1); }},  // Alt-E
    {0x2600, ANY, [] { openMenu(2); }},  // Alt-L
    {0x1100, ANY, [] { openMenu(3); }},  // Alt-W
    {0x1F00, ANY, [] { openMenu(4); }},  // Alt-S
    {0x1900, ANY, [] { openMenu(5); }},  // Alt-P
    {0x1400, ANY, [] { openMenu(6); }},  // Alt-T
    {0x1800, ANY, [] { openMenu(7); }},  // Alt-O
    {0x2300, ANY, [] { openMenu(8); }},  // Alt-H

    // Editing.
    {KEY_ENTER, ANY, splitLine},
    {KEY_GREY_ENTER, ANY, splitLine},
    {KEY_BACKSPACE, ANY, backspace},
    {KEY_CTRL_BACKSPACE, ANY, deleteWordLeft},
    {0x0E00, ANY, deleteWordLeft},   // Alt-Backspace
    {0x2207, ANY, deleteChar},       // Ctrl-G
    {0x1414, ANY, deleteWordRight},  // Ctrl-T
    {0x1519, ANY, deleteLineKey},    // Ctrl-Y
    {KEY_CTRL_ENTER, ANY, deleteToEndKey},
    {KEY_GREY_CTRL_ENTER, ANY, deleteToEndKey},
    {0x1C00, ANY, deleteToEndKey},  // Alt-Enter
    {KEY_GREY_DEL, ANY, deleteKey},
    {KEY_DEL, NOT_ENHANCED, deleteKey},
    {KEY_GREY_INS, ANY, insertSpace},
    {KEY_INS, NOT_ENHANCED, insertSpace},

    // Cursor movements.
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

    // Between cards and linkwords: the keypad, and Alt with the grey key.
    {KEY_HOME, ENHANCED, [] { navigate(25); }},  // keypad Home: the Homecard
    {0x4737, ANY, [] { navigate(25); }},
    {0x9700, ANY, [] { navigate(25); }},
    {KEY_PGUP, ENHANCED, [] { navigate(23); }},  // keypad PgUp: the parent card
    {0x4939, ANY, [] { navigate(23); }},
    {0x9900, ANY, [] { navigate(23); }},
    {KEY_LEFT, ENHANCED, [] { navigate(16); }},  // keypad Left: back
    {0x4B34, ANY, [] { navigate(16); }},
    {0x9B00, ANY, [] { navigate(16); }},
    {KEY_RIGHT, ENHANCED, [] { navigate(26); }},  // keypad Right: the More card
    {0x4D36, ANY, [] { navigate(26); }},
    {0x9D00, ANY, [] { navigate(26); }},
    {KEY_END, ENHANCED, [] { navigate(15); }},  // keypad End: the bookmarked card
    {0x4F31, ANY, [] { navigate(15); }},
    {0x9F00, ANY, [] { navigate(15); }},
    {KEY_PGDN, ENHANCED, [] { navigate(18); }},  // keypad PgDn: follow the link
    {0x5133, ANY, [] { navigate(18); }},
    {0xA100, ANY, [] { navigate(18); }},
    {KEY_UP, ENHANCED, previousLinkword},
    {0x4838, ANY, previousLinkword},  // keypad 8
    {0x9800, ANY, previousLinkword},  // Alt-Up
    {KEY_DOWN, ENHANCED, nextLinkwordAndLine},
    {0x5032, ANY, nextLinkwordAndLine},   // keypad 2
    {0xA000, ANY, nextLinkwordAndLine},   // Alt-Down
    {0x1700, ANY, [] { navigate(73); }},  // Alt-I: the Init card
    {0x7500, ANY,
     [] {  // Ctrl-End: set the bookmark
       if (editorHooks.setBookmark) editorHooks.setBookmark();
     }},
    {0x75E0, ANY,
     [] {  // grey Ctrl-End, as terminals send it
       if (editorHooks.setBookmark) editorHooks.setBookmark();
     }},

    // Windows.
    {0x7800, ANY, [] { toWindow(0); }},  // Alt-1 to Alt-4
    {0x7900, ANY, [] { toWindow(1); }},
    {0x7A00, ANY, [] { toWindow(2); }},
    {0x7B00, ANY, [] { toWindow(3); }},
    {0x2F16, ANY, [] { toWindow(previousWindow); }},  // Ctrl-V

    // Help, saving.
    {KEY_F1, ANY, [] { showHelpTopic(editorHelpTopic()); }},
    {KEY_ALT_F1, ANY, [] { showHelpTopic(-1); }},
    {KEY_F2, ANY, saveCard},
    {0x5500, ANY, saveAllCards},  // Shift-F2

    // Blocks.
    {0x3D00, ANY, nullptr},  // F3
    {0x1910, ANY, nullptr},  // Ctrl-P
    {0x3E00, ANY, nullptr},  // F4
    {KEY_F5, ANY, nullptr},
    {0x1615, ANY, nullptr},  // Ctrl-U
    {0x4000, ANY, nullptr},  // F6
    {0x320D, ANY, nullptr},  // Ctrl-M
    {0x4100, ANY, nullptr},  // F7
    {0x6400, ANY, nullptr},  // Ctrl-F7
    {0x6200, ANY, nullptr},  // Ctrl-F5
    {0x6100, ANY, nullptr},  // Ctrl-F4
    {KEY_F8, ANY, nullptr},
    {0x250B, ANY, nullptr},  // Ctrl-K
    {0x6600, ANY, nullptr},  // Ctrl-F9: Frame Block

    // Formatting and modes.
    {0x4300, ANY, nullptr},                   // F9: Center Text
    {0x6E00, ANY, nullptr},                   // Alt-F7: Reformat Para.
    {0x8500, ANY, nullptr},                   // F11
    {0x7000, ANY, needsCard},                 // Alt-F9: Justify Paragraph
    {0x1A1B, ANY, [] { setMargin(true); }},   // Ctrl-[
    {0x3300, ANY, [] { setMargin(true); }},   // Alt-comma
    {0x1B1D, ANY, [] { setMargin(false); }},  // Ctrl-]
    {0x3400, ANY, [] { setMargin(false); }},  // Alt-period
    {0x4400, ANY, toggleTypingMode},          // F10
    {0x5A00, ANY, nextWrapMode},              // Shift-F7

    // Search.
    {KEY_GREY_PLUS, ANY, unmarkIfMarked},
    {KEY_GREY_MINUS, ANY, unmarkIfMarked},
    {KEY_GREY_STAR, ANY, unmarkIfMarked},

    // Tools.
    {0x2200, ANY, pictureOrCommand},  // Alt-G
    {0x2500, ANY,
     [] {
       if (editorHooks.keynameBox) editorHooks.keynameBox();
     }},                        // Alt-K
    {0x1E00, ANY, nullptr},     // Alt-A: ASCII table
    {0x3000, ANY, nullptr},     // Alt-B: BoxDraw
    {0x2E00, ANY, nullptr},     // Alt-C: Check Card
    {0x1300, ANY, nullptr},     // Alt-R: Ruler
    {0x2F00, ANY, nullptr},     // Alt-V: FileView
    {KEY_ALT_M, ANY, nullptr},  // macros
    {0x6900, ANY, needsCard},   // Alt-F2: print
    {0x6A00, ANY, nullptr},     // Alt-F3: Add to List
    {KEY_ALT_F4, ANY, exitProgram},
    {0x3002, ANY, blinkOff},  // Ctrl-B
    {0x2C00, ANY, nullptr},   // Alt-Z
    {0x3100, ANY, nullptr},   // Alt-N
};

void runCommand(uint16_t key) {
  for (const KeyBinding& b : keyTable) {
    if (b.key != key) continue;
    if (b.keyboards == NOT_ENHANCED && enhancedKeyboard) continue;
    if (b.keyboards == ENHANCED && !enhancedKeyboard) continue;
    if (b.action) b.action();
    return;
  }
}

// Control characters entered with Alt and the keypad that are typed.
bool typeableControl(uint8_t c) {
  return (c >= 2 && c <= 6) || (c >= 11 && c <= 17) || c == 20 || c == 21 || (c >= 24 && c <= 27);
}

// One typed key: a character for the card, or a command.
void handleKey(uint16_t key) {
  uint8_t ch = uint8_t(key & 0xFF);
  uint8_t scan = uint8_t(key >> 8);
  if (key == 0x2960 || key == 0x297E) {
    // Accent keys compose accented characters where that is on and built.
    typeChar(ch);
    return;
  }
  switch (key) {
    case KEY_GREY_STAR:
    case KEY_GREY_MINUS:
    case KEY_GREY_PLUS:
    case KEY_INS:
    case KEY_KP_0:
    case KEY_DEL:
    case KEY_KP_DOT:
    case KEY_GREY_SLASH: runCommand(key); return;
    default: break;
  }
  if (ch >= 0x20 && ch <= 0x7E) {
    bool keypadDigit = ch >= '0' && ch <= '9' && scan > 0x40;
    if (!keypadDigit) {
      typeChar(ch);
      return;
    }
  }
  if (scan == 0 && ch >= 0x7F) {
    typeChar(ch);
    return;
  }
  if (scan == 0 && ch < 0x20) {
    if (typeableControl(ch)) typeChar(ch);
    return;
  }
  runCommand(key);
}

// The keys a click on the statusbar stands for, by statusbarClick's answer.
constexpr uint16_t clickKeys[13] = {0,      KEY_ESC, 0x7800, 0x7900, 0x7A00, 0x7B00, 0x2F00,
                                    0x4D36, 0x4737,  0x4B34, 0x4939, 0x1700, KEY_F5};

// A left click in the edit area puts the cursor on the clicked cell; a
// click on the linkword holding the cursor follows it.
void clickInCard(int col, int row) {
  if (row < firstEditRow || row > lastEditRow) return;
  CardWindow& w = current();
  col = col < 0 ? 0 : col > SCREEN_COLS - 1 ? SCREEN_COLS - 1 : col;
  if (w.linkAtCursor && row == w.cursorRow) {
    int16_t oldCol = w.cursorCol, oldIndex = w.cursorIndex, oldLink = w.linkAtCursor;
    w.cursorCol = int16_t(col);
    syncCursorIndex(currentWindow);
    bool sameLink = w.linkAtCursor == oldLink &&
                    countLinkEnds(cursorLine(currentWindow),
                                  oldIndex < w.cursorIndex ? oldIndex : w.cursorIndex,
                                  cursorLine(currentWindow),
                                  oldIndex < w.cursorIndex ? w.cursorIndex : oldIndex) == 0;
    w.cursorCol = oldCol;
    syncCursorIndex(currentWindow);
    if (sameLink) {
      runCommand(0x5133);
      return;
    }
  }
  w.cursorRow = int16_t(row);
  w.cursorCol = int16_t(col);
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
      waitMouseRelease();
      if (buttons & MOUSE_LEFT) {
        if (y == statusbarRow) {
          int answer = statusbarClick(x);
          if (answer > 0 && answer < 13) runCommand(clickKeys[answer]);
        } else {
          clickInCard(x, y);
        }
        updateStatusbar(STATUS_LINE);
      }
      kitMouseVisible(1);
      continue;
    }
    if (pointerShown) {
      kitMouseVisible(0);
      mouseMoved(0);
      pointerShown = false;
    }
    handleKey(key);
    setCursor(current().cursorRow, current().cursorCol);
  }
}
