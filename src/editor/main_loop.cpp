#include "editor/main_loop.h"

#include "editor/accents.h"
#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/line_editing.h"
#include "editor/menu_numbers.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/navigation.h"
#include "editor/paragraph.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

// Help topic of F1 in the editor, by the kind of the current card.
int editorHelpTopic() {
  switch (current().kind) {
    case KIND_GRAPHIC: return TOPIC_GRAPHIC_CARD;
    case KIND_INIT: return TOPIC_INIT_CARD;
    case KIND_COMMAND: return TOPIC_COMMAND_CARD;
    default: return TOPIC_CONTENTS;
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

void blockCommand(int command) {
  if (editorHooks.blockCommand) editorHooks.blockCommand(command);
}

// The block in this window deleted; one elsewhere cannot be.
void deleteMarkedBlock() {
  if (blockMark.window != currentWindow)
    beep();
  else
    blockCommand(BLOCK_DELETE);
}

// F3, F6 and their Ctrl keys: a stream mark started or finished, or, with
// a block marked, the block pasted or moved to the cursor.
void markOr(int command) {
  if (blockMark.state == 2)
    blockCommand(command);
  else
    markBlock(MARK_STREAM);
}

// F4 finishes a mark being made and deletes it in the same keystroke.
void markAndDelete() {
  if (blockMark.state != 2) markBlock(MARK_STREAM);
  if (blockMark.state == 2) deleteMarkedBlock();
}

void markUnlessMarked(int type) {
  if (blockMark.state != 2) markBlock(type);
}

// FileView, then the whole statusbar for what it leaves: the V, a mark.
void fileView() {
  if (editorHooks.fileView) editorHooks.fileView();
  updateStatusbar(STATUS_ALL);
}

// Ins without Shift puts one space at the cursor, in overwrite mode too;
// with Shift it slides the text right.
void insertSpace() {
  if (shiftPressed()) {
    slideText(1);
    return;
  }
  int mode = pushright;
  pushright = 1;
  typeChar(' ');
  pushright = mode;
}

// Del and Ins with Shift slide text; without Shift they delete and insert.
void deleteKey() {
  if (shiftPressed()) {
    slideText(-1);
    return;
  }
  if (blockMark.state == 2) {
    deleteMarkedBlock();
    return;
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
  if (!current().inUse) showMessage(MESSAGE_BRIEF, MSG_NOTHING_TO_DO, "");
}

void reformatKey() { reformatParagraph(currentWindow, cursorLine(currentWindow), 1, 1); }

void justifyKey() {
  needsCard();
  justifyParagraph();
}

void unmarkIfMarked() {
  if (blockMark.state > 0 && blockMark.window == currentWindow) {
    blockMark.state = 0;
    drawCard();
    updateStatusbar(STATUS_ALL);
  }
}

// The character chosen in the ASCII table is typed at the cursor.
void asciiTableKey() {
  if (!editorHooks.asciiTable) return;
  uint8_t code = editorHooks.asciiTable();
  placeCursor();
  if (code) typeChar(code);
}

void macroBoxKey() {
  if (!editorHooks.macroBox) return;
  editorHooks.macroBox();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

// Grey+ and Grey* search down (Grey* at the match it shows replaces it),
// Grey- up; a block marked in this window goes first.
void searchKey(int kind) {
  unmarkIfMarked();
  if (editorHooks.search) editorHooks.search(kind);
}

void pictureOrCommand() {
  uint8_t kind = current().kind;
  if (kind == KIND_GRAPHIC && editorHooks.showGraphic) {
    editorHooks.showGraphic(0);
    drawCard();
    updateStatusbar(STATUS_ALL);
    placeCursor();
    return;
  }
  if (kind == KIND_INIT || kind == KIND_COMMAND) {
    if (editorHooks.runCommandAtCursor) editorHooks.runCommandAtCursor();
    return;
  }
  if (kind != KIND_GRAPHIC) beep();
}

// Which keyboards a binding holds on: the keypad's cursor keys move the
// cursor only on a keyboard without the grey block; on an enhanced one
// they move between cards and linkwords.
enum Keyboards : uint8_t { ANY, NOT_ENHANCED, ENHANCED };

// Which way a cursor movement extends a mark being made.
enum Extends : int8_t { BACK = -1, NOWHERE = 0, FORWARD = 1 };

struct KeyBinding {
  uint16_t key;
  Keyboards keyboards;
  void (*action)();  // null: its command is not part of this build yet
  Extends extends = NOWHERE;
};

// The editor's keys. Alt with a grey navigation key stands for the keypad
// key of the same place, for terminals that cannot send the keypad apart;
// Alt-Enter, Alt-Backspace, Alt-comma and Alt-period stand for Ctrl-Enter,
// Ctrl-Backspace, Ctrl-[ and Ctrl-] where only their plain forms arrive.
const KeyBinding keyTable[] = {
    // Menus.
    {KEY_ESC, ANY, [] { openMenu(MENU_LAST_USED); }},
    {KEY_ALT_F, ANY, [] { openMenu(MENU_FILE); }},
    {KEY_ALT_E, ANY, [] { openMenu(MENU_EDIT); }},
    {KEY_ALT_L, ANY, [] { openMenu(MENU_LINK); }},
    {KEY_ALT_W, ANY, [] { openMenu(MENU_WINDOW); }},
    {KEY_ALT_S, ANY, [] { openMenu(MENU_SEARCH); }},
    {KEY_ALT_P, ANY, [] { openMenu(MENU_PROJECT); }},
    {KEY_ALT_T, ANY, [] { openMenu(MENU_TOOLS); }},
    {KEY_ALT_O, ANY, [] { openMenu(MENU_OPTIONS); }},
    {KEY_ALT_H, ANY, [] { openMenu(MENU_HELP); }},

    // Editing.
    {KEY_ENTER, ANY, splitLine},
    {KEY_GREY_ENTER, ANY, splitLine},
    {KEY_BACKSPACE, ANY, backspace},
    {KEY_CTRL_BACKSPACE, ANY, deleteWordLeft},
    {KEY_ALT_BACKSPACE, ANY, deleteWordLeft},
    {KEY_CTRL_G, ANY, deleteChar},
    {KEY_CTRL_T, ANY, deleteWordRight},
    {KEY_CTRL_Y, ANY, deleteLineKey},
    {KEY_CTRL_ENTER, ANY, deleteToEndKey},
    {KEY_GREY_CTRL_ENTER, ANY, deleteToEndKey},
    {KEY_ALT_ENTER, ANY, deleteToEndKey},
    {KEY_GREY_DEL, ANY, deleteKey},
    {KEY_DEL, NOT_ENHANCED, deleteKey},
    {KEY_GREY_INS, ANY, insertSpace},
    {KEY_INS, NOT_ENHANCED, insertSpace},
    // Shift with keypad period and keypad 0, for terminals that send no
    // Shift-Del or Shift-Ins: the keypad's Del and Ins slide text.
    {KEY_DEL, ENHANCED,
     [] {
       if (shiftPressed()) slideText(-1);
     }},
    {KEY_INS, ENHANCED,
     [] {
       if (shiftPressed()) slideText(1);
     }},

    // Cursor movements.
    {KEY_TAB, ANY, tabRight, FORWARD},
    {KEY_SHIFT_TAB, ANY, tabLeft},
    {KEY_CTRL_H, ANY, tabLeft},
    {KEY_LEFT, NOT_ENHANCED, cursorLeft, BACK},
    {KEY_GREY_LEFT, ANY, cursorLeft, BACK},
    {KEY_CTRL_S, ANY, cursorLeft, BACK},
    {KEY_RIGHT, NOT_ENHANCED, cursorRight, FORWARD},
    {KEY_GREY_RIGHT, ANY, cursorRight, FORWARD},
    {KEY_CTRL_D, ANY, cursorRight, FORWARD},
    {KEY_UP, NOT_ENHANCED, cursorUp, BACK},
    {KEY_GREY_UP, ANY, cursorUp, BACK},
    {KEY_CTRL_E, ANY, cursorUp, BACK},
    {KEY_DOWN, NOT_ENHANCED, cursorDown, FORWARD},
    {KEY_GREY_DOWN, ANY, cursorDown, FORWARD},
    {KEY_CTRL_X, ANY, cursorDown, FORWARD},
    {KEY_HOME, NOT_ENHANCED, cursorHome, BACK},
    {KEY_GREY_HOME, ANY, cursorHome, BACK},
    {KEY_CTRL_J, ANY, cursorHome, BACK},
    {KEY_END, NOT_ENHANCED, cursorEnd, FORWARD},
    {KEY_GREY_END, ANY, cursorEnd, FORWARD},
    {KEY_CTRL_L, ANY, cursorEnd, FORWARD},
    {KEY_PGUP, NOT_ENHANCED, scrollBack, BACK},
    {KEY_GREY_PGUP, ANY, scrollBack, BACK},
    {KEY_CTRL_W, ANY, scrollBack, BACK},
    {KEY_PGDN, NOT_ENHANCED, scrollForward, FORWARD},
    {KEY_GREY_PGDN, ANY, scrollForward, FORWARD},
    {KEY_CTRL_Z, ANY, scrollForward, FORWARD},
    {KEY_CTRL_R, ANY, cursorTop, BACK},
    {KEY_GREY_CTRL_UP, ANY, cursorTop, BACK},
    {KEY_CTRL_C, ANY, cursorBottom, FORWARD},
    {KEY_GREY_CTRL_DOWN, ANY, cursorBottom, FORWARD},
    {KEY_CTRL_LEFT, ANY, wordLeft, BACK},
    {KEY_GREY_CTRL_LEFT, ANY, wordLeft, BACK},
    {KEY_CTRL_A, ANY, wordLeft, BACK},
    {KEY_CTRL_RIGHT, ANY, wordRight, FORWARD},
    {KEY_GREY_CTRL_RIGHT, ANY, wordRight, FORWARD},
    {KEY_CTRL_F, ANY, wordRight, FORWARD},
    {KEY_CTRL_PGUP, ANY, upperSpace, BACK},
    {KEY_GREY_CTRL_PGUP, ANY, upperSpace, BACK},
    {KEY_CTRL_PGDN, ANY, lowerSpace, FORWARD},
    {KEY_GREY_CTRL_PGDN, ANY, lowerSpace, FORWARD},

    // Between cards and linkwords: the keypad, and Alt with the grey key.
    {KEY_HOME, ENHANCED, [] { navigate(GO_HOME); }},
    {KEY_KP_7, ANY, [] { navigate(GO_HOME); }},
    {KEY_ALT_HOME, ANY, [] { navigate(GO_HOME); }},
    {KEY_PGUP, ENHANCED, [] { navigate(GO_PARENT); }},
    {KEY_KP_9, ANY, [] { navigate(GO_PARENT); }},
    {KEY_ALT_PGUP, ANY, [] { navigate(GO_PARENT); }},
    {KEY_LEFT, ENHANCED, [] { navigate(GO_BACK); }},
    {KEY_KP_4, ANY, [] { navigate(GO_BACK); }},
    {KEY_ALT_LEFT, ANY, [] { navigate(GO_BACK); }},
    {KEY_RIGHT, ENHANCED, [] { navigate(GO_MORE); }},
    {KEY_KP_6, ANY, [] { navigate(GO_MORE); }},
    {KEY_ALT_RIGHT, ANY, [] { navigate(GO_MORE); }},
    {KEY_END, ENHANCED, [] { navigate(GO_BOOKMARK); }},
    {KEY_KP_1, ANY, [] { navigate(GO_BOOKMARK); }},
    {KEY_ALT_END, ANY, [] { navigate(GO_BOOKMARK); }},
    {KEY_PGDN, ENHANCED, [] { navigate(GO_LINK); }},
    {KEY_KP_3, ANY, [] { navigate(GO_LINK); }},
    {KEY_ALT_PGDN, ANY, [] { navigate(GO_LINK); }},
    {KEY_UP, ENHANCED, previousLinkword, BACK},
    {KEY_KP_8, ANY, previousLinkword, BACK},
    {KEY_ALT_UP, ANY, previousLinkword, BACK},
    {KEY_DOWN, ENHANCED, nextLinkwordAndLine, FORWARD},
    {KEY_KP_2, ANY, nextLinkwordAndLine, FORWARD},
    {KEY_ALT_DOWN, ANY, nextLinkwordAndLine, FORWARD},
    {KEY_ALT_I, ANY, [] { navigate(GO_INIT); }},
    {KEY_CTRL_END, ANY,
     [] {
       if (editorHooks.setBookmark) editorHooks.setBookmark();
     }},
    {KEY_GREY_CTRL_END, ANY,
     [] {
       if (editorHooks.setBookmark) editorHooks.setBookmark();
     }},

    // Windows.
    {KEY_ALT_1, ANY, [] { toWindow(0); }},
    {KEY_ALT_2, ANY, [] { toWindow(1); }},
    {KEY_ALT_3, ANY, [] { toWindow(2); }},
    {KEY_ALT_4, ANY, [] { toWindow(3); }},
    {KEY_CTRL_V, ANY, [] { toWindow(previousWindow); }},

    // Help, saving.
    {KEY_F1, ANY, [] { showHelpTopic(editorHelpTopic()); }},
    {KEY_ALT_F1, ANY, [] { showHelpTopic(TOPIC_RETRACE); }},
    {KEY_F2, ANY, saveCard},
    {KEY_SHIFT_F2, ANY, saveAllCards},

    // Blocks.
    {KEY_F3, ANY, [] { markOr(BLOCK_PASTE); }},
    {KEY_CTRL_P, ANY, [] { markOr(BLOCK_PASTE); }},
    {KEY_F4, ANY, markAndDelete},
    {KEY_F5, ANY, [] { markBlock(MARK_UNMARK); }},
    {KEY_CTRL_U, ANY, [] { markBlock(MARK_UNMARK); }},
    {KEY_F6, ANY, [] { markOr(BLOCK_MOVE); }},
    {KEY_CTRL_M, ANY, [] { markOr(BLOCK_MOVE); }},
    {KEY_F7, ANY, [] { markUnlessMarked(MARK_LINE); }},
    {KEY_CTRL_F7, ANY, [] { markUnlessMarked(MARK_COLUMN); }},
    {KEY_CTRL_F5, ANY, [] { markBlock(MARK_ALL); }},
    {KEY_CTRL_F4, ANY, [] { blockCommand(BLOCK_UNDELETE); }},
    {KEY_F8, ANY, [] { blockCommand(BLOCK_CHANGE_CASE); }},
    {KEY_CTRL_K, ANY, [] { blockCommand(BLOCK_CHANGE_CASE); }},
    {KEY_CTRL_F9, ANY,
     [] {
       if (editorHooks.frameBlock) editorHooks.frameBlock();
     }},

    // Formatting and modes.
    {KEY_F9, ANY, centerText},
    {KEY_ALT_F7, ANY, reformatKey},
    {KEY_F11, ANY, reformatKey},
    {KEY_ALT_F9, ANY, justifyKey},
    {KEY_CTRL_LEFT_BRACKET, ANY, [] { setMargin(true); }},
    {KEY_ALT_COMMA, ANY, [] { setMargin(true); }},
    {KEY_CTRL_RIGHT_BRACKET, ANY, [] { setMargin(false); }},
    {KEY_ALT_PERIOD, ANY, [] { setMargin(false); }},
    {KEY_F10, ANY, toggleTypingMode},
    {KEY_SHIFT_F7, ANY, nextWrapMode},

    // Search.
    {KEY_GREY_PLUS, ANY, [] { searchKey(1); }},
    {KEY_GREY_MINUS, ANY, [] { searchKey(0); }},
    {KEY_GREY_STAR, ANY, [] { searchKey(1); }},

    // Tools.
    {KEY_ALT_G, ANY, pictureOrCommand},
    {KEY_ALT_K, ANY,
     [] {
       if (editorHooks.keynameBox) editorHooks.keynameBox();
     }},
    {KEY_ALT_A, ANY, asciiTableKey},
    {KEY_ALT_B, ANY,
     [] {
       if (editorHooks.boxDraw) editorHooks.boxDraw(1);
     }},
    {KEY_ALT_C, ANY,
     [] {
       if (editorHooks.checkCard) editorHooks.checkCard();
     }},
    {KEY_ALT_R, ANY,
     [] {
       if (!editorHooks.showRuler) return;
       editorHooks.showRuler();
       updateStatusbar(STATUS_LEFT_MARGIN);
       updateStatusbar(STATUS_RIGHT_MARGIN);
     }},
    {KEY_ALT_V, ANY, fileView},
    {KEY_ALT_M, ANY, macroBoxKey},
    {KEY_ALT_F2, ANY,
     [] {
       if (editorHooks.printCard) editorHooks.printCard();
     }},
    {KEY_ALT_F3, ANY,
     [] {
       if (editorHooks.addToList) editorHooks.addToList();
     }},
    {KEY_ALT_F4, ANY, exitProgram},
    {KEY_CTRL_B, ANY, blinkOff},
    {KEY_ALT_J, ANY,
     [] {
       if (editorHooks.checkProject) editorHooks.checkProject();
     }},
    {KEY_ALT_Z, ANY, nullptr},
    {KEY_ALT_N, ANY, nullptr},
};

void runCommand(uint16_t key) {
  for (const KeyBinding& b : keyTable) {
    if (b.key != key) continue;
    if (b.keyboards == NOT_ENHANCED && enhancedKeyboard) continue;
    if (b.keyboards == ENHANCED && !enhancedKeyboard) continue;
    if (b.action) b.action();
    if (b.extends != NOWHERE && blockMark.state == 1) extendMark(b.extends);
    return;
  }
}

// One typed key: a character for the card, or a command.
void handleKey(uint16_t key) {
  uint8_t ch = uint8_t(key & 0xFF);
  uint8_t scan = uint8_t(key >> 8);
  if (key == KEY_GRAVE || key == KEY_TILDE) {
    // After a letter the accent keys compose it, unless accents are off.
    if (!accentsOff && current().inUse)
      ch = composeAccent(current().lines[cursorLine(currentWindow)], current().cursorIndex, 1);
    if (ch) typeChar(ch);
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
    if (cardHoldsControl(ch)) typeChar(ch);
    return;
  }
  runCommand(key);
}

// The keys a click on the statusbar stands for, by statusbarClick's answer.
constexpr uint16_t clickKeys[13] = {0,         KEY_ESC,   KEY_ALT_1, KEY_ALT_2, KEY_ALT_3,
                                    KEY_ALT_4, KEY_ALT_V, KEY_KP_6,  KEY_KP_7,  KEY_KP_4,
                                    KEY_KP_9,  KEY_ALT_I, KEY_F5};

// The cursor put on the clicked cell of the edit area; false when the
// cell lies outside it.
bool cursorToCell(int col, int row) {
  if (row < firstEditRow || row > lastEditRow) return false;
  CardWindow& w = current();
  w.cursorRow = int16_t(row);
  w.cursorCol = int16_t(col < 0 ? 0 : col > SCREEN_COLS - 1 ? SCREEN_COLS - 1 : col);
  placeCursor();
  return true;
}

// What a click does to a marked block at the new cursor: lines from no
// window are pasted; a block of a window is moved, copied or framed as
// the statusbar's action says.
void completeBlockAction() {
  if (blockMark.state != 2) return;
  if (blockMark.window == -1) {
    runCommand(KEY_F3);
    return;
  }
  constexpr uint16_t actionKeys[3] = {KEY_F6, KEY_F3, KEY_CTRL_F9};
  runCommand(actionKeys[chosenBlockAction() % 3]);
}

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
      runCommand(KEY_KP_3);
      return;
    }
  }
  cursorToCell(col, row);
  completeBlockAction();
}

// Marking with the right button held: the mark follows the pointer, back
// when it moved to an earlier row (or an earlier column, but for a line
// mark), forward otherwise. False when the mark ended on its own.
bool dragTo(int col, int row) {
  CardWindow& w = current();
  int oldRow = w.cursorRow, oldCol = w.cursorCol;
  if (row == oldRow && col == oldCol) return true;
  if (!cursorToCell(col, row)) return true;
  bool back = row < oldRow || (row == oldRow && col < oldCol && !blockMark.lineMode);
  extendMark(back ? BACK : FORWARD);
  updateStatusbar(STATUS_LINE);
  return blockMark.state == 1;
}

// The button let go: the cursor on the pointer's cell and the mark
// finished; a column block with Frame chosen is framed at once.
void endDrag(int col, int row) {
  if (blockMark.state != 1) return;
  dragTo(col, row);
  if (blockMark.state != 1) return;
  markBlock(blockMark.lineMode ? MARK_LINE : blockMark.columnMode ? MARK_COLUMN : MARK_STREAM);
  if (blockMark.state == 2 && blockMark.columnMode && chosenBlockAction() == 2)
    runCommand(KEY_CTRL_F9);
}

}  // namespace

void mainLoop() {
  kitMouseVisible(1);
  kitMouseMove(0, statusbarRow);
  bool pointerShown = true;
  bool dragging = false;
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
        if (dragging) {
          dragging = false;
          endDrag(x, y);
          updateStatusbar(STATUS_LINE);
        } else if (y == statusbarRow && x >= 24 && x <= 34 && markChooser()) {
          kitMouseVisible(0);
          mouseMoved(0);
          pointerShown = false;
        }
        platformWait(-1);
        continue;
      }
      if (buttons & MOUSE_RIGHT) {
        if (dragging) {
          if (!dragTo(x, y)) dragging = false;
        } else if (y != statusbarRow && blockMark.state > 0) {
          waitMouseRelease();
          runCommand(KEY_F5);
        } else if (y != statusbarRow && cursorToCell(x, y)) {
          markBlock(chosenMarkType());
          dragging = blockMark.state == 1;
          updateStatusbar(STATUS_LINE);
        } else {
          waitMouseRelease();
        }
        kitMouseVisible(1);
        platformWait(-1);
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
    handleKey(key);
    setCursor(current().cursorRow, current().cursorCol);
  }
}
