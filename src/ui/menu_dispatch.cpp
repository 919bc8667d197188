// What the menu items do: the availability checks, the dispatcher with the
// settings it changes inside the open boxes, and the finishing steps.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/hooks.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "editor/statusbar.h"
#include "links/creating.h"
#include "macros/macros.h"
#include "platform/graphics_kit.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_commands.h"
#include "project/project_list.h"
#include "ui/configuration.h"
#include "ui/menu_tables.h"
#include "ui/menu_values.h"
#include "ui/menus.h"

namespace {

// The box cells carry their own brackets or parentheses, so a mark is one character written
// between them; an option that is off gets a space, which wipes an earlier mark.
constexpr uint8_t CHECK_MARK = 'X';
constexpr uint8_t RADIO_MARK = 7;
constexpr uint8_t EMPTY_FIELD = 250;  // a middle dot marks an empty text field
const char versionText[] = "This is Version 1.24 of Corvane Author.";

// Looks the window up again on each call. A reference taken before currentWindow changes goes on
// naming the old window.
CardWindow& current() { return windows[currentWindow]; }

uint16_t menuText() { return colour(COLOUR_MENU_TEXT); }

void put(int row, int col, const char* text) { putText(row, col, menuText(), text); }
void putMark(int row, int col, bool on, uint8_t mark) {
  putCell(row, col, on ? mark : ' ', menuText());
}
void putCheck(int row, int col, bool on) { putMark(row, col, on, CHECK_MARK); }
void putRadio(int row, int col, bool on) { putMark(row, col, on, RADIO_MARK); }

// A number right-aligned in `width` cells.
void putNumber(int row, int col, int width, int value) {
  char text[16];
  // The width is passed as an argument for the star. Width 2 and value 7 give a space and a 7, so
  // a field that showed 12 keeps no stray digit. A value with more digits than the width is not
  // cut and runs on into the next cells.
  std::snprintf(text, sizeof text, "%*d", width, value);
  put(row, col, text);
}

// A text field's contents: the text, or a row of dots when it is empty.
void putFieldText(int row, int col, int width, const char* text) {
  // The length decides between three fillings: dots if it is zero, the text while i is below it,
  // then blanks. With width 32 and a three-letter text, cells 0 to 2 hold letters and the other 29
  // are blanked; a longer text is cut at the width.
  int n = int(std::strlen(text));
  for (int i = 0; i < width; ++i)
    putCell(row, col + i, n == 0 ? EMPTY_FIELD : i < n ? uint8_t(text[i]) : ' ', menuText());
}

// The current card's file name as the File menu shows it: with its place in
// the project for a linked card, "untitled" before it has a name.
void putCardName() {
  const Menu& m = menus[MENU_FILE];
  std::string name = current().fileName[0] ? cardFilePath(currentWindow) : "untitled";
  // The File box ends at column 24, so 24 - 2 - 1 gives 21 cells, columns 2 to 22, with a blank
  // column left before the border. The row is cleared first because a shorter name would otherwise
  // leave the end of a longer one behind.
  int width = m.right - 2 - 1;
  fillCells(9, 2, width, menuText());
  put(9, 2, name.substr(0, size_t(width)).c_str());
}

// Window w gets its digit at column 43 + 2 * w, so the first three stand at 43, 45 and 47. The
// current window is tested first and is highlighted even when it holds no card.
void drawWindowStatus() {
  fillCells(7, 42, 9, colour(COLOUR_STATUSBAR_TEXT));
  for (int w = 0; w < WINDOW_COUNT; ++w) {
    uint16_t attr = w == currentWindow     ? colour(COLOUR_STATUSBAR_HILITE)
                    : windows[w].inUse > 0 ? colour(COLOUR_STATUSBAR_TEXT)
                                           : colour(COLOUR_STATUSBAR_DIMMED);
    putCell(7, 43 + 2 * w, uint8_t('1' + w), attr);
  }
}

// Each word fills the four cells between the brackets, hence the space after Yes, so a new word
// covers the old one completely. HOMECARD is tested first, so a current card with that number
// shows None rather than Here.
const char* designatedHomeWord() {
  if (designatedHome == HOMECARD) return "None";
  if (designatedHome == current().cardNumber) return "Here";
  return "Yes ";
}

// Items whose commands this build does not have yet: refused with a beep,
// the menus staying open.
bool notBuilt(int menu, int item) {
  // Some cases name the items that are refused, others the items that are accepted. In the second
  // kind a new menu item is refused until it is added here, besides getting its case in dispatch.
  switch (menu) {
    case MENU_FILE: return item == FILE_DOS_SHELL;
    case MENU_EDIT: return item != EDIT_SLIDE_AMOUNT;
    case MENU_LINK:
      return item != LINKMENU_DOOR && item != LINKMENU_NOTE && item != LINKMENU_GRAPHIC &&
             item != LINKMENU_ACTION && item != LINKMENU_RESIZE && item != LINKMENU_CHANGE_TYPE;
    case MENU_CROSSLINK:
    case MENU_SPLIT: return true;
    case MENU_WINDOW: return item == WINDOW_FILEVIEW;
    case MENU_SEARCH:
      return item != SEARCH_FIND_TEXT && item != SEARCH_REPLACE_TEXT &&
             item != SEARCH_PROMPT_BEFORE_JUMP && item != SEARCH_SWITCH_TEXTS;
    case MENU_PROJECT:
      return item == PROJECT_FRAME || item == PROJECT_COMPILE || item == PROJECT_ERASE;
    case MENU_TOOLS: return item != TOOLS_LIST_WINDOW;
    case MENU_PRINT: return item == PRINT_PRINT;
    case MENU_PRINT_OPTIONS: return item == PRINTOPT_SETUP_STRING;
    case MENU_SCREEN: return item == SCREEN_COLORS || item == SCREEN_CURSOR_TYPE;
    default: return false;
  }
}

// The Link menu's checks: refusals with their messages, else the class.
int checkLinkItem(int item) {
  const CardWindow& w = current();
  // Returns 0 so that a check can refuse in a single return statement. A refusal also stops a
  // running macro, whose next keys would otherwise go on as if the command had worked; the
  // statusbar is redrawn only if stopMacro reports that it did something.
  auto refuse = [](int message, const char* argument) {
    showMessage(MESSAGE_WAIT, message, argument);
    if (stopMacro()) updateStatusbar(STATUS_MACRO);
    return 0;
  };
  // Cards of these two kinds refuse the whole Link menu, so the cases below need not test for
  // them.
  if (w.kind == KIND_INIT) return refuse(46, "n Init link");
  if (w.kind == KIND_COMMAND) return refuse(46, " Command link");
  bool graphicCard = w.kind == KIND_GRAPHIC;
  // A plain card is held back from new links only while a project is loaded. With no project,
  // Door, Note, Graphic, Action and Split pass this test on a plain card.
  bool plainInProject = projectLoaded && w.kind == KIND_PLAIN;
  switch (item) {
    case LINKMENU_NOTE:
      // Note has one check more than Door, Graphic and Action, then falls through to share theirs.
      if (graphicCard) return refuse(46, " Graphic link");
      [[fallthrough]];
    case LINKMENU_DOOR:
    case LINKMENU_GRAPHIC:
    case LINKMENU_ACTION:
      if (plainInProject) return refuse(58, "");
      if (w.linkAtCursor) return refuse(74, "");
      return 2;
    case LINKMENU_SPLIT:
      if (graphicCard) return refuse(46, " Graphic link");
      if (plainInProject) return refuse(58, "");
      // Answers from 10 up mean that a submenu opens: 10 plus its menu number. Split itself
      // creates nothing.
      return 10 + MENU_SPLIT;
    case LINKMENU_CROSSLINK:
      if (w.kind == KIND_PLAIN) return refuse(1, "");
      return 10 + MENU_CROSSLINK;
    case LINKMENU_INIT: return 2;
    case LINKMENU_RESIZE:
      if (!w.linkAtCursor) return refuse(1, "");
      return 2;
    case LINKMENU_CHANGE_TYPE:
      // linkAtCursor is used both as a flag and as a type: zero means no link at the cursor,
      // otherwise it can be compared with the LINK_ constants.
      if (graphicCard || w.linkAtCursor == LINK_GRAPHIC) return refuse(46, " Graphic link");
      [[fallthrough]];
    case LINKMENU_UNLINK:
    case LINKMENU_RECOVER_ORPHAN:
      if (w.kind == KIND_PLAIN) return refuse(1, "");
      return 2;
    default: return 0;
  }
}

// The window chosen in a window field, remembered for the finishing step.
int chosenWindow = -1;

// File, Open: the name asked for and whether the writer agreed to lose the
// current card's changes, for the finishing step.
char openName[FILE_NAME_SIZE];
// Set by checkOpen, read and cleared by finishItem, since the question comes before the file name
// is asked for and the open itself comes last.
bool abandonForOpen = false;

// File, Open on a changed card without a name: its changes would be lost.
int checkOpen() {
  const CardWindow& w = current();
  // Cleared on each new attempt, so that an agreement given before a cancelled name prompt does
  // not carry over to a later open.
  abandonForOpen = false;
  // An unchanged card, or one that already has a file name, passes without a question. The answer
  // 1 keeps the menus open while dispatch asks for the name.
  if (!w.modified || w.fileName[0]) return 1;
  // askYesNo has three outcomes here: 1 wants the changes kept, so the writer is sent to Save As;
  // 0 backs out; any other answer agrees to lose them.
  int answer = askYesNo(18, "", 93);
  if (answer == 1) {
    showText(MESSAGE_WAIT, "Use Save As to name this file");
    return 0;
  }
  if (answer == 0) return 0;
  abandonForOpen = true;  // given up only when the open replaces the card
  return 1;
}

// A one-digit window field at (row, col): the window, or -1 when none was
// accepted; the current window and 0 beep.
int askWindow(int row, int col, int help, bool allowCurrent) {
  // Starting at -1 tells an untouched field from an entered 0: both are refused, but the beep is
  // for 0 alone. Each refusal also blanks the cell, so no rejected digit stays in the box.
  int digit = -1;
  if (!editNumberField(row, col, 1, WINDOW_COUNT, help, &digit, menuText()) || digit <= 0) {
    if (digit == 0) beep();
    putCell(row, col, ' ', menuText());
    return -1;
  }
  if (!allowCurrent && digit - 1 == currentWindow) {
    beep();
    putCell(row, col, ' ', menuText());
    return -1;
  }
  // The writer counts windows from 1 and the array from 0, so a typed 3 becomes window 2.
  return digit - 1;
}

// A default margin edited as shown (the column plus 1): a value that would
// meet or cross the other margin beeps and the field stays open.
void editDefaultMargin(bool left, int row) {
  // A reference, so the assignment below changes the global default itself.
  int& margin = left ? defaultLeftMargin : defaultRightMargin;
  CardWindow& w = current();
  for (;;) {
    int shown = margin + 1;
    // The limits are in shown numbers: 80 stands for column 79. A shown 0 or less is taken as
    // column 0, the same as a shown 1.
    int maximum = left ? 70 : 80;
    int accepted = editNumberField(row, 53, 2, maximum, 60, &shown, menuText());
    int value = shown > 0 ? shown - 1 : 0;
    // A window whose margin equals the default is taken to follow it and is changed along with it;
    // a window with its own margin keeps it. This must be worked out before the default is
    // overwritten, or the comparison would be with the new value.
    bool windowFollows = (left ? w.leftMargin : w.rightMargin) == margin;
    // Equal margins count as crossing. With the right default at column 64, a left entry of 65
    // becomes 64 and is refused, while 64 becomes 63 and passes. A following window must also
    // clear its own other margin, which may differ from the default.
    bool crosses = left ? value >= defaultRightMargin : value <= defaultLeftMargin;
    if (windowFollows) crosses = crosses || (left ? value >= w.rightMargin : value <= w.leftMargin);
    if (crosses) {
      beep();
      // The loop reads margin afresh, so the field reopens with the old value. Leaving the field
      // without accepting ends the edit with the margin unchanged.
      if (accepted) continue;
      return;
    }
    margin = value;
    if (windowFollows) (left ? w.leftMargin : w.rightMargin) = int16_t(value);
    return;
  }
}

// Moves the statusbar to the top or the bottom row, the card with it.
void moveStatusbar(bool toTop) {
  if (toTop) {
    // The statusbar takes one of the 25 rows and the card the other 24. Scrolling the whole screen
    // by one row carries the text from rows 0-23 to 1-24 and pushes the old statusbar off the
    // bottom. The caller must check that the bar is really on the other side, or the text would
    // shift a second time.
    firstEditRow = 1;
    lastEditRow = 24;
    statusbarRow = 0;
    scrollRectDown(1, 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, colour(COLOUR_NORMAL_TEXT));
  } else {
    firstEditRow = 0;
    lastEditRow = 23;
    statusbarRow = 24;
    scrollRectUp(1, 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, colour(COLOUR_NORMAL_TEXT));
  }
  // Every window's cursor keeps its text line.
  for (CardWindow& w : windows) {
    // A cursor on row 5 moves to row 6 with its line. The row tests and the clamps after them keep
    // windows with out-of-the-way cursor rows inside the new edit area.
    if (toTop && w.cursorRow <= 23) ++w.cursorRow;
    if (!toTop && w.cursorRow >= 1) --w.cursorRow;
    if (w.cursorRow < firstEditRow) w.cursorRow = int16_t(firstEditRow);
    if (w.cursorRow > lastEditRow) w.cursorRow = int16_t(lastEditRow);
  }
  placeCursor();
}

// Offers two changes in turn: make this card the designated home, or go back to HOMECARD.
// Answering 0 to the first question ends it, 1 designates the card, and any other answer goes on
// to the second. A card already designated gets the second question at once.
void designatedHomeItem() {
  const CardWindow& w = current();
  if (w.cardNumber != designatedHome) {
    int answer = askYesNo(32, "", 125);
    if (answer == 0) return;
    if (answer == 1) {
      designatedHome = w.cardNumber;
      return;
    }
  }
  // On the home card with HOMECARD still designated there is nothing to undo, so it beeps instead
  // of asking.
  if (designatedHome == HOMECARD && w.kind == KIND_HOME) {
    beep();
    return;
  }
  if (askYesNo(65, "", 88) == 1) designatedHome = HOMECARD;
}

// Edits a copy, so a field that is not accepted leaves the text as it was. width is the number of
// cells on screen and size the bytes in text, terminator included; width must stay within the 80
// characters that buffer can hold.
void editText(int row, int col, int width, int help, char* text, int size) {
  char buffer[81] = {};
  // Keeps what fits both the field and the array. For the full title, width 32 and size 33 give 32
  // characters, and the zeroed buffer supplies the terminator.
  size_t keep = size_t(width < size ? width : size - 1);
  std::memcpy(buffer, text, strnlen(text, keep));
  if (editTextField(row, col, width, help, 0, menuText(), buffer, 0, nullptr) == 1) {
    // Zeroing the whole array first clears the tail of a longer old text and guarantees the
    // terminator, as at most size - 1 bytes are copied back.
    std::memset(text, 0, size_t(size));
    std::memcpy(text, buffer, strnlen(buffer, size_t(size - 1)));
  }
}

// Also marks an empty window as in use, because a setting such as a keyname or a lock now belongs
// to a card there. Without it the window status would go on showing the window dimmed.
void markCardChanged() {
  CardWindow& w = current();
  w.modified = 1;
  if (!w.inUse) w.inUse = 1;
}

// All three copies use the size of findText, so replaceText must be at least that large; a change
// to one array's size must be made to the other.
void swapTexts() {
  char temporary[sizeof findText];
  std::memcpy(temporary, findText, sizeof findText);
  std::memcpy(findText, replaceText, sizeof findText);
  std::memcpy(replaceText, temporary, sizeof findText);
}

}  // namespace

void drawMenuValues(int menu) {
  // An item that closed the menus leaves no box to write into.
  if (!menuBoxOpen(menu)) return;
  switch (menu) {
    case MENU_FILE: putCardName(); break;
    case MENU_EDIT: putNumber(22, 26, 2, slideAmount); break;
    case MENU_WINDOW: drawWindowStatus(); break;
    case MENU_SEARCH:
      for (int row : {3, 5}) {
        put(row, 28, "[");
        put(row, 69, "]");
      }
      putFieldText(3, 29, 40, findText);
      putFieldText(5, 29, 40, replaceText);
      // jumpWithoutPrompt is the opposite of what the box says, so the mark shows when it is zero.
      // noBlinkRestore, accentsOff and keepCtrlCodes are turned round in the same way below.
      putCheck(13, 29, jumpWithoutPrompt == 0);
      break;
    case MENU_PROJECT: {
      // Row, left bracket, right bracket. The gap fits the value written into it: 52 and 55 leave
      // two cells for the card length, 52 and 57 leave four for the home word, and 36 and 69 leave
      // 32 for the title and the keyname.
      const int brackets[6][3] = {{2, 52, 55}, {3, 52, 56}, {4, 52, 56},
                                  {5, 52, 57}, {7, 36, 69}, {9, 36, 69}};
      for (const auto& b : brackets) {
        put(b[0], b[1], "[");
        put(b[0], b[2], "]");
      }
      putNumber(2, 53, 2, cardLength);
      put(3, 53, includeNotes ? "Yes" : "No ");
      put(4, 53, frameType > 0 ? "Yes" : "No ");
      put(5, 53, designatedHomeWord());
      putFieldText(7, 37, 32, fullTitle);
      fillCells(9, 37, 32, menuText());
      put(9, 37, current().keyname[0] ? current().keyname : "---");
      break;
    }
    case MENU_TOOLS:
      // listWindow counts from 1, with 0 for no window chosen; then the field stays blank.
      if (listWindow > 0) putNumber(8, 60, 1, listWindow);
      break;
    case MENU_OPTIONS:
      putNumber(2, 53, 2, tabWidth);
      putNumber(3, 53, 2, defaultLeftMargin + 1);
      putNumber(4, 53, 2, defaultRightMargin + 1);
      // One variable drives two boxes: 0 leaves both blank, 1 marks Wordwrap, and 2 marks both,
      // since AutoReformat includes wrapping.
      putCheck(6, 53, wrapMode > 0);
      putCheck(7, 53, wrapMode == 2);
      putCheck(8, 53, current().locked != 0);
      putRadio(10, 53, pushright != 0);
      putRadio(11, 53, pushright == 0);
      putCheck(12, 53, autoSave != 0);
      putCheck(13, 53, autoInsert != 0);
      break;
    case MENU_PRINT:
      putRadio(7, 28, printToPrinter != 0);
      putRadio(8, 28, printToPrinter == 0);
      put(9, 31, "[");
      fillCells(9, 32, 12, menuText());
      put(9, 32, printFileName);
      put(9, 44, "]");
      putRadio(13, 28, printAllCards == 0);
      putRadio(14, 28, printAllCards != 0);
      break;
    case MENU_PRINT_OPTIONS: {
      // The order must follow the item rows from 11 down and match the pointer list in dispatch,
      // or a number would be shown beside one label and edited beside another.
      const int values[6] = {printLinesPerPage, printTopMargin, printLeftMargin,
                             printHeader,       printFooter,    printDelaySeconds};
      for (int i = 0; i < 6; ++i) putNumber(11 + i, 54, 2, values[i]);
      putCheck(18, 54, bracketLinkwords != 0);
      putCheck(19, 54, includeExtension != 0);
      putCheck(20, 54, keepCtrlCodes == 0);
      break;
    }
    case MENU_FILEVIEW: putNumber(5, 17, 1, fileViewTabExpansion); break;
    case MENU_SCREEN:
      putRadio(18, 24, statusbarRow != 24);
      putRadio(19, 24, statusbarRow == 24);
      putCheck(20, 24, noBlinkRestore == 0);
      break;
    case MENU_KEYBOARD: putCheck(15, 24, accentsOff == 0); break;
    default: break;
  }
}

// Decides what choosing an item does, without running it: 0 refuses, 1 runs it with the menus
// open, 2 closes them first, and 10 or more opens submenu answer - 10. dispatch comes after an
// answer of 1 or 2.
int checkItem(int menu, int item) {
  if (menu < 0 || menu >= MENU_COUNT || item < 0 || item >= menus[menu].itemCount) return 0;
  const MenuItem& it = menus[menu].items[item];
  int answer;
  if (menu == MENU_LINK) {
    answer = checkLinkItem(item);
  } else if (menu == MENU_SCREEN && item == SCREEN_TOPLINE) {
    // Moving the bar scrolls the whole screen, open boxes included, so the menus close first. If
    // the bar is already there nothing scrolls and the box can stay.
    answer = statusbarRow == 24 ? 2 : 1;
  } else if (menu == MENU_SCREEN && item == SCREEN_BOTTOMLINE) {
    answer = statusbarRow != 24 ? 2 : 1;
  } else if (it.itemClass == ITEM_RULE) {
    // Menu and item are packed into one case number, which stays unique while a menu has fewer
    // than 100 items.
    switch (menu * 100 + item) {
      case MENU_FILE * 100 + FILE_REREAD: answer = current().inUse ? 2 : 0; break;
      case MENU_FILE * 100 + FILE_OPEN: answer = checkOpen(); break;
      // Paste accepts any block state above 1, whereas Move and Delete need exactly 2.
      case MENU_EDIT * 100 + EDIT_PASTE: answer = blockMark.state > 1 ? 2 : 0; break;
      case MENU_EDIT * 100 + EDIT_MOVE:
      case MENU_EDIT * 100 + EDIT_DELETE: answer = blockMark.state == 2 ? 2 : 0; break;
      default: answer = 2; break;
    }
  } else if (it.itemClass == ITEM_SUBMENU) {
    answer = 10 + it.submenu;
  } else {
    answer = it.itemClass == ITEM_STAY ? 1 : 2;
  }
  // Submenu answers leave before the notBuilt test, so the Split and Crosslink boxes can open
  // although the items inside them are refused.
  if (answer == 0 || answer >= 10) return answer;
  return notBuilt(menu, item) ? 0 : answer;
}

// Carries out an item that checkItem let through. Settings are changed on the spot and the box
// values redrawn. The result 3 asks for the menus to be closed and a finishing step to follow,
// with the choice waiting in a variable such as openName or chosenWindow; 1 means nothing is left
// to do.
int dispatch(int menu, int item) {
  CardWindow& w = current();
  switch (menu) {
    case MENU_FILE:
      switch (item) {
        case FILE_REREAD: rereadCard(); break;
        case FILE_SAVE:
          if (writeCard(currentWindow)) updateStatusbar(STATUS_CHANGED);
          break;
        case FILE_SAVE_ALL: saveAllCards(); break;
        case FILE_NEW: newProject(); break;
        // Only the name is asked for here; the open waits for finishItem. If no name is given, the
        // result 1 leaves the current card alone.
        case FILE_OPEN: return askOpenFileName(openName) ? 3 : 1;
        case FILE_SAVE_AS:
          if (w.kind == KIND_PLAIN)
            saveAsPlain();
          else if (w.kind == KIND_HOME)
            saveAsHomecard();
          else
            showMessage(MESSAGE_WAIT, 88, "");
          drawMenuValues(MENU_FILE);
          return 1;
        case FILE_EXIT: exitProgram(); break;
        default: break;
      }
      return 1;
    case MENU_EDIT:
      if (item == EDIT_SLIDE_AMOUNT) editNumberField(22, 26, 2, 78, 135, &slideAmount, menuText());
      return 1;
    case MENU_LINK:
      switch (item) {
        case LINKMENU_DOOR: createLink(LINK_DOOR); break;
        case LINKMENU_NOTE: createLink(LINK_NOTE); break;
        case LINKMENU_GRAPHIC: createLink(LINK_GRAPHIC); break;
        case LINKMENU_ACTION: createLink(LINK_ACTION); break;
        case LINKMENU_RESIZE: resizeLinkword(); break;
        case LINKMENU_CHANGE_TYPE: changeLinkType(); break;
        default: break;
      }
      return 1;
    case MENU_WINDOW:
      switch (item) {
        case WINDOW_UPPER_SPACE: upperSpace(); break;
        case WINDOW_LOWER_SPACE: lowerSpace(); break;
        case WINDOW_EXCHANGE: exchangeUpperLower(); break;
        case WINDOW_PREVIOUS: switchWindow(previousWindow); break;
        case WINDOW_COPY_TO:
        case WINDOW_COPY_FROM:
        case WINDOW_SWITCH_TO:
          // The row comes from the menu table, so the three window fields share this code. The
          // current window is refused, as copying or switching to itself would do nothing.
          chosenWindow = askWindow(menus[MENU_WINDOW].items[item].row, 38, 91, false);
          return chosenWindow >= 0 ? 3 : 1;
        default: break;
      }
      return 1;
    case MENU_SEARCH:
      switch (item) {
        case SEARCH_FIND_TEXT: editText(3, 29, 40, 61, findText, sizeof findText); break;
        case SEARCH_REPLACE_TEXT: editText(5, 29, 40, 52, replaceText, sizeof replaceText); break;
        case SEARCH_PROMPT_BEFORE_JUMP: jumpWithoutPrompt = !jumpWithoutPrompt; break;
        case SEARCH_SWITCH_TEXTS: swapTexts(); break;
        default: break;
      }
      drawMenuValues(MENU_SEARCH);
      return 1;
    case MENU_PROJECT:
      switch (item) {
        case PROJECT_CARDLENGTH: cardLength = cardLength == 24 ? 25 : 24; break;
        case PROJECT_INCLUDE_NOTES: includeNotes = !includeNotes; break;
        case PROJECT_DESIGNATED_HOME: designatedHomeItem(); break;
        case PROJECT_REBUILD_LIST:
          if (askYesNo(2, "", 87) == 1) {
            // The list file is written only after a successful build, so a failed one does not
            // replace it.
            listValid = buildList(0, 1);
            if (listValid) writeListFile(0);
          }
          break;
        case PROJECT_FULL_TITLE: editText(7, 37, 32, 96, fullTitle, 33); break;
        case PROJECT_KEYNAME: {
          char keyname[KEYNAME_SIZE] = {};
          std::memcpy(keyname, w.keyname, sizeof keyname);
          if (editTextField(9, 37, 32, 151, 0, menuText(), keyname, 0, nullptr) == 1) {
            std::memcpy(w.keyname, keyname, sizeof keyname);
            w.keyname[KEYNAME_SIZE - 1] = 0;
            markCardChanged();
          }
          break;
        }
        default: break;
      }
      drawMenuValues(MENU_PROJECT);
      return 1;
    case MENU_TOOLS:
      if (item == TOOLS_LIST_WINDOW) {
        int window = askWindow(8, 60, 176, true);
        if (window >= 0) {
          listWindow = window + 1;
          drawMenuValues(MENU_TOOLS);
        }
      }
      return 1;
    case MENU_OPTIONS:
      switch (item) {
        case OPTIONS_TABS: editNumberField(2, 53, 2, 20, 59, &tabWidth, menuText()); break;
        case OPTIONS_LEFT_MARGIN: editDefaultMargin(true, 3); break;
        case OPTIONS_RIGHT_MARGIN: editDefaultMargin(false, 4); break;
        // Wordwrap turns off from 1 and from 2 alike, taking AutoReformat with it. Turning
        // AutoReformat off goes back to 1, so wrapping remains.
        case OPTIONS_WORDWRAP: wrapMode = wrapMode == 0 ? 1 : 0; break;
        case OPTIONS_AUTOREFORMAT:
          wrapMode = wrapMode == 2 ? 1 : 2;
          // AutoReformat and AutoInsert exclude each other. Whichever is turned on last wins, and
          // turning on AutoInsert lowers the wrap mode from 2 to 1.
          if (wrapMode == 2) autoInsert = 0;
          break;
        case OPTIONS_CARD_LOCKED:
          w.locked = !w.locked;
          markCardChanged();
          break;
        case OPTIONS_PUSHRIGHT:
        case OPTIONS_OVERWRITE:
          pushright = item == OPTIONS_PUSHRIGHT;
          setCursorShape(1, pushright);
          break;
        case OPTIONS_AUTOSAVE: autoSave = !autoSave; break;
        case OPTIONS_AUTOINSERT:
          autoInsert = !autoInsert;
          if (autoInsert && wrapMode == 2) wrapMode = 1;
          break;
        case OPTIONS_SAVE_CONFIG: writeConfiguration(); break;
        default: break;
      }
      drawMenuValues(MENU_OPTIONS);
      return 1;
    case MENU_HELP:
      switch (item) {
        case HELP_OPEN: showHelpTopic(0); break;
        case HELP_RETRACE: showHelpTopic(-1); break;
        case HELP_VERSION: showText(MESSAGE_WAIT, versionText); break;
        case HELP_ABOUT: showHelpTopic(4); break;
        default: break;
      }
      return 1;
    case MENU_PRINT:
      switch (item) {
        case PRINT_TO_PRINTER: printToPrinter = 1; break;
        case PRINT_TO_DISK_FILE:
          printToPrinter = 0;
          // Redrawn before the edit so that the radio mark has already moved while the name field
          // is open.
          drawMenuValues(MENU_PRINT);
          editText(9, 32, 12, 19, printFileName, sizeof printFileName);
          // Printing to disk needs some name, so an emptied field falls back to this one.
          if (!printFileName[0]) std::strcpy(printFileName, "untitled");
          break;
        case PRINT_ONE_CARD: printAllCards = 0; break;
        case PRINT_ALL_CARDS: printAllCards = 1; break;
        default: break;
      }
      drawMenuValues(MENU_PRINT);
      return 1;
    case MENU_PRINT_OPTIONS: {
      int* numbers[6] = {&printLinesPerPage, &printTopMargin, &printLeftMargin,
                         &printHeader,       &printFooter,    &printDelaySeconds};
      // This range test also guards the index into numbers. The rows follow the item order: item 2
      // is edited on row 13 and changes printLeftMargin.
      if (item >= PRINTOPT_LINES_PER_PAGE && item <= PRINTOPT_DELAY) {
        int maximum = item == PRINTOPT_LINES_PER_PAGE || item == PRINTOPT_DELAY ? 99 : 40;
        editNumberField(11 + item, 54, 2, maximum, 18, numbers[item], menuText());
      }
      if (item == PRINTOPT_BRACKET_LINKWORDS) bracketLinkwords = !bracketLinkwords;
      if (item == PRINTOPT_INCLUDE_EXTENSION) includeExtension = !includeExtension;
      if (item == PRINTOPT_REMOVE_CTRL_CODES) keepCtrlCodes = !keepCtrlCodes;
      if (item == PRINTOPT_SAVE_CONFIG) writeConfiguration();
      drawMenuValues(MENU_PRINT_OPTIONS);
      return 1;
    }
    case MENU_FILEVIEW:
      switch (item) {
        case FILEVIEW_OPEN: fileViewCommand = 0; break;
        case FILEVIEW_SEARCH: fileViewCommand = 1; break;
        case FILEVIEW_MARK_BLOCK: showHelpTopic(81); break;
        case FILEVIEW_TAB_EXPANSION:
          // A changed tab width has to reach the viewer as command 2, so an accepted digit answers
          // 3; an abandoned field sets no command.
          if (editNumberField(5, 17, 1, 9, 85, &fileViewTabExpansion, menuText())) {
            fileViewCommand = 2;
            return 3;
          }
          break;
        case FILEVIEW_ABOUT: showHelpTopic(79); break;
        case FILEVIEW_CLOSE: fileViewCommand = 3; break;
        case FILEVIEW_RETURN: fileViewCommand = 4; break;
        default: break;
      }
      return 1;
    case MENU_SCREEN:
      // Tested again here because moveStatusbar scrolls without looking at where the bar is.
      if (item == SCREEN_TOPLINE && statusbarRow == 24) moveStatusbar(true);
      if (item == SCREEN_BOTTOMLINE && statusbarRow != 24) moveStatusbar(false);
      if (item == SCREEN_RESTORE_BLINK) {
        noBlinkRestore = !noBlinkRestore;
        drawMenuValues(MENU_SCREEN);
      }
      return 1;
    case MENU_KEYBOARD:
      if (item == KEYBOARD_ACCENTS) accentsOff = !accentsOff;
      drawMenuValues(MENU_KEYBOARD);
      return 1;
    default: return 1;
  }
}

// Runs after dispatch has answered 3. It handles File Open and the three window fields; for other
// menus it returns without doing anything.
void finishItem(int menu, int item) {
  if (menu == MENU_FILE && item == FILE_OPEN) {
    openFile(openName, abandonForOpen);
    abandonForOpen = false;
    return;
  }
  if (menu != MENU_WINDOW || chosenWindow < 0) return;
  int chosen = chosenWindow;
  // The choice is used up before acting, so an early return below cannot leave it for a later
  // item.
  chosenWindow = -1;
  switch (item) {
    case WINDOW_COPY_TO: copyWindow(chosen, currentWindow); break;
    case WINDOW_COPY_FROM: {
      // Copying into the current window replaces its card, so unsaved changes are asked about: 0
      // stops, 1 saves first and stops if the save fails, and any other answer lets them go.
      // Copying to another window leaves the screen as it is and needs no redraw.
      if (current().modified) {
        int answer = askYesNo(18, "", 75);
        if (answer == 0) return;
        if (answer == 1 && !writeCard(currentWindow)) return;
      }
      copyWindow(currentWindow, chosen);
      drawCard();
      placeCursor();
      break;
    }
    case WINDOW_SWITCH_TO: switchWindow(chosen); break;
    default: break;
  }
}

// The keyname edit from the Project menu in a box of its own, for use without the menus. The cells
// under the box and the cursor are saved first and put back whether or not the name is accepted.
void keynameBox() {
  CardWindow& w = current();
  kitMouseVisible(0);
  int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(9, 20, 13, 59)));
  saveRect(saved.data(), 9, 20, 13, 59);
  drawFrame(9, 20, 13, 59, 1, colour(COLOUR_MENU_BORDER));
  clearRect(10, 21, 12, 58, menuText());
  putCell(9, 23, 0xB5, colour(COLOUR_MENU_BORDER));  // ╡
  // The seven letters fill columns 24 to 30, exactly between the two border pieces at 23 and 31.
  put(9, 24, "Keyname");
  putCell(9, 31, 0xC6, colour(COLOUR_MENU_BORDER));  // ╞
  char keyname[KEYNAME_SIZE] = {};
  std::memcpy(keyname, w.keyname, sizeof keyname);
  bool accepted = editTextField(11, 24, 32, 151, 0, menuText(), keyname, 0, nullptr) == 1;
  kitMouseVisible(0);
  restoreRect(saved.data(), 9, 20, 13, 59);
  setCursorPacked(cursor);
  // The card is touched only now, so a cancelled edit does not mark it as changed.
  if (accepted) {
    std::memcpy(w.keyname, keyname, sizeof keyname);
    w.keyname[KEYNAME_SIZE - 1] = 0;
    markCardChanged();
    updateStatusbar(STATUS_ALL);
  }
}
