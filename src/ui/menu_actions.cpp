// What the menu items do: their checks, the commands and settings they run
// inside the open boxes or after them, their finishing steps, and the value
// fields they show.
#include "ui/menu_actions.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/block_operations.h"
#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/line_editing.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/paragraph.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "editor/statusbar.h"
#include "links/creating.h"
#include "links/crosslinks.h"
#include "links/init_cards.h"
#include "links/orphans.h"
#include "links/splitting.h"
#include "links/unlink.h"
#include "platform/graphics_kit.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/compiler.h"
#include "project/erase.h"
#include "project/project.h"
#include "project/project_commands.h"
#include "project/project_list.h"
#include "tools/ascii_table.h"
#include "tools/boxdraw.h"
#include "tools/check_card.h"
#include "tools/fileview.h"
#include "tools/fileview_settings.h"
#include "tools/frames.h"
#include "tools/macro_box.h"
#include "tools/print_settings.h"
#include "tools/printing.h"
#include "tools/ruler.h"
#include "tools/search.h"
#include "tools/search_settings.h"
#include "tools/shell.h"
#include "ui/colour_setup.h"
#include "ui/configuration.h"
#include "ui/menu_tables.h"
#include "ui/menu_values.h"
#include "ui/menus.h"

namespace {

constexpr uint8_t CHECK_MARK = 'X';
// Code page 437 shows code 7 as a bullet. It goes to the screen as a cell, not as text.
constexpr uint8_t RADIO_MARK = 7;
constexpr uint8_t EMPTY_FIELD = 250;  // a middle dot marks an empty text field
// CORVANE_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
const char versionText[] = "This is Version " CORVANE_VERSION " of Corvane Author.";

uint16_t menuText() { return colour(COLOUR_MENU_TEXT); }

void put(int row, int col, const char* text) { putText(row, col, menuText(), text); }
// A mark that is off is written as a blank, which erases the one shown before.
void putMark(int row, int col, bool on, uint8_t mark) {
  putCell(row, col, on ? mark : ' ', menuText());
}
void putCheck(int row, int col, bool on) { putMark(row, col, on, CHECK_MARK); }
void putRadio(int row, int col, bool on) { putMark(row, col, on, RADIO_MARK); }

// A number right-aligned in `width` cells.
void putNumber(int row, int col, int width, int value) {
  // The width is a minimum: 5 in two cells gives a blank and 5, while 123 would spill into a third
  // cell. Callers keep their values within the field.
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  put(row, col, text);
}

// A text field's contents: the text, or a row of dots when it is empty.
void putFieldText(int row, int col, int width, const char* text) {
  // Dots appear only for an empty text. Otherwise the text is cut at `width` or padded with
  // blanks: "ab" in four cells is a, b and two blanks.
  int n = int(std::strlen(text));
  for (int i = 0; i < width; ++i)
    putCell(row, col + i, n == 0 ? EMPTY_FIELD : i < n ? uint8_t(text[i]) : ' ', menuText());
}

// HOMECARD stands for no designated card. Each word fills the field's four cells, hence the blank
// after "Yes", so the new word covers the old.
const char* designatedHomeWord() {
  if (designatedHome == HOMECARD) return "None";
  if (designatedHome == current().cardNumber) return "Here";
  return "Yes ";
}

// Text fields on the row under their item, inside brackets: the Search
// menu's texts, the Project menu's full title and keyname, the print file.
constexpr int SEARCH_FIELD_COLUMN = 29, SEARCH_FIELD_WIDTH = 40;
constexpr int PROJECT_FIELD_COLUMN = 37, PROJECT_FIELD_WIDTH = 32;
constexpr int PRINT_FILE_COLUMN = 32, PRINT_FILE_WIDTH = 12;
// The window status digits, right of the Window menu's box line.
constexpr int WINDOW_STATUS_COLUMN = 42, WINDOW_STATUS_WIDTH = 9;

void putBrackets(int row, int col, int width) {
  // The brackets stand outside the field, so the column before it and the one after it must be
  // free.
  put(row, col - 1, "[");
  put(row, col + width, "]");
}

const MenuItem& itemOf(int menu, int item) { return menus[menu].items[item]; }

// An item that changed a setting shown in its box shows it again.
int redrawn(int menu) {
  // All the menu's values are drawn again, not just the changed one, because one setting can alter
  // another: runAutoReformat, for example, clears autoInsert.
  drawMenuValues(menu);
  return ANSWER_DONE;
}

// Reports and answers in one step, so that a check can end with `return refuse(...)`.
int refuse(int message, const char* argument) {
  reportMessage(MESSAGE_WAIT, message, argument);
  return ANSWER_REFUSED;
}

// Init and Command cards take none of the Link menu's commands.
bool linkRefusedOnThisCard() {
  // When this is true the message has already been given; callers return ANSWER_REFUSED without
  // another one.
  const CardWindow& w = current();
  if (w.kind != KIND_INIT && w.kind != KIND_COMMAND) return false;
  // The argument brings the characters that join it to the message, an "n" for Init and a blank
  // for Command, so keep them when changing the words.
  refuse(MSG_NOT_ALLOWED_IN, w.kind == KIND_INIT ? "n Init link" : " Command link");
  return true;
}

// A new link at the cursor: not on a plain card of a project, not over a
// linkword.
int checkNewLinkPlace() {
  // A plain card passes only while no project is loaded.
  const CardWindow& w = current();
  if (projectLoaded && w.kind == KIND_PLAIN) return refuse(MSG_ONE_PROJECT_AT_A_TIME, "");
  if (w.linkAtCursor) return refuse(MSG_LINKWORD_AT_CURSOR, "");
  return ANSWER_CLOSE;
}

// The window chosen in a window field, remembered for the finishing step.
int chosenWindow = -1;

// Reading the choice also clears it, so a later finishing step cannot act on an old window number.
int takeChosenWindow() {
  int chosen = chosenWindow;
  chosenWindow = -1;
  return chosen;
}

// File, Open: the name asked for and whether the writer agreed to lose the
// current card's changes, for the finishing step.
char openName[FILE_NAME_SIZE];
bool abandonForOpen = false;

// A one-digit window field at (row, col): the window, or -1 when none was
// accepted; the current window and 0 beep.
int askWindow(int row, int col, int help, bool allowCurrent) {
  // Starting from -1 tells an untouched field from a typed 0, and only the 0 beeps here. Windows
  // are typed from 1 and returned from 0: a 3 gives window 2.
  int digit = -1;
  if (!editNumberField(row, col, 1, WINDOW_COUNT, help, &digit, menuText()) || digit <= 0) {
    if (digit == 0) beep();
    putCell(row, col, ' ', menuText());
    return -1;
  }
  // runAskWindow refuses the current window, as copying or switching to itself makes no sense;
  // runListWindow allows it.
  if (!allowCurrent && digit - 1 == currentWindow) {
    beep();
    putCell(row, col, ' ', menuText());
    return -1;
  }
  return digit - 1;
}

// A default margin edited as shown (the column plus 1): a value that would
// meet or cross the other margin beeps and the field stays open.
void editDefaultMargin(bool left, int row, int col) {
  // Edits the default margin itself and, if the current card was using that default, the card's
  // margin with it.
  int& margin = left ? defaultLeftMargin : defaultRightMargin;
  CardWindow& w = current();
  for (;;) {
    // Set afresh from the margin on each round, so a refused value is not offered again.
    int shown = margin + 1;
    // Shown values start at 1, so 70 is column 69 and 80 is column 79.
    int maximum = left ? 70 : 80;
    int accepted = editNumberField(row, col, 2, maximum, TOPIC_MARGIN_FIELD, &shown, menuText());
    // Typing 0 or 1 gives column 0 either way.
    int value = shown > 0 ? shown - 1 : 0;
    // Must be worked out before `margin` is assigned: a card whose margin differs from the default
    // has its own, and keeps it.
    bool windowFollows = (left ? w.leftMargin : w.rightMargin) == margin;
    // Equal margins count as crossing. With the right default at 9, a typed left margin of 10 is 9
    // and is refused, while 9 is 8 and passes.
    bool crosses = left ? value >= defaultRightMargin : value <= defaultLeftMargin;
    // A card that follows must also stay clear of its own opposite margin, which may differ from
    // the default one.
    if (windowFollows) crosses = crosses || (left ? value >= w.rightMargin : value <= w.leftMargin);
    if (crosses) {
      beep();
      // The field reopens only after an accepted entry; leaving it any other way ends the edit
      // with the margin unchanged.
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
  // The three row settings and the scroll belong together: the card moves by one row to free the
  // edge the bar goes to. The scroll happens on each call, so callers first test that the bar is
  // at the other edge.
  if (toTop) {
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
    // The rows of all windows are adjusted, not only the current one's, since the edit rows are
    // shared. Going to the top, row 23 becomes 24; going to the bottom, row 1 becomes 0, and the
    // limits below catch what falls outside.
    if (toTop && w.cursorRow <= 23) ++w.cursorRow;
    if (!toTop && w.cursorRow >= 1) --w.cursorRow;
    if (w.cursorRow < firstEditRow) w.cursorRow = int16_t(firstEditRow);
    if (w.cursorRow > lastEditRow) w.cursorRow = int16_t(lastEditRow);
  }
  placeCursor();
}

void designatedHomeItem() {
  const CardWindow& w = current();
  // Two questions may follow each other: a card that is not the designated one is first offered as
  // such. Answer 1 takes it and 0 gives up; any other answer is a no and leads on to doing without
  // one.
  if (w.cardNumber != designatedHome) {
    int answer = askYesNo(MSG_USE_AS_DESIGNATED_HOME, "", TOPIC_USE_AS_DESIGNATED_HOME);
    if (answer == 0) return;
    if (answer == 1) {
      designatedHome = w.cardNumber;
      return;
    }
  }
  // With none designated, the Home card has nothing to give up.
  if (designatedHome == HOMECARD && w.kind == KIND_HOME) {
    beep();
    return;
  }
  if (askYesNo(MSG_WITHOUT_DESIGNATED_HOME, "", TOPIC_NO_DESIGNATED_HOME) == 1)
    designatedHome = HOMECARD;
}

// Edits a copy, so a text that is not accepted stays as it was. `width` may be at most 80, because
// the buffer keeps one byte for the terminator.
void editText(int row, int col, int width, int help, char* text, int size) {
  char buffer[81] = {};
  // The smaller of the field and the room in `text`: for the full title, width 32 and size 33 keep
  // 32 characters.
  size_t keep = size_t(width < size ? width : size - 1);
  std::memcpy(buffer, text, strnlen(text, keep));
  if (editTextField(row, col, width, help, 0, menuText(), buffer, 0, nullptr) == 1) {
    // The whole array is cleared first, so nothing of a longer old text is left after the new one,
    // and the last byte stays zero.
    std::memset(text, 0, size_t(size));
    std::memcpy(text, buffer, strnlen(buffer, size_t(size - 1)));
  }
}

void markCardChanged() {
  CardWindow& w = current();
  w.modified = 1;
  // A change brings an unused window into use; a value already nonzero is left as it is.
  if (!w.inUse) w.inUse = 1;
}

// The size of findText serves for both arrays, so the two must be declared with the same size.
void swapTexts() {
  char temporary[sizeof findText];
  std::memcpy(temporary, findText, sizeof findText);
  std::memcpy(findText, replaceText, sizeof findText);
  std::memcpy(replaceText, temporary, sizeof findText);
}

// A Print options number edited in its field, up to `maximum`.
int editPrintNumber(const MenuItem& it, int* value, int maximum) {
  // The number is edited in place, and the field is drawn again whatever the outcome.
  editNumberField(it.row, it.valueColumn, 2, maximum, TOPIC_PRINT_OPTIONS, value, menuText());
  return redrawn(MENU_PRINT_OPTIONS);
}

int togglePrintOption(int* flag) {
  *flag = !*flag;
  return redrawn(MENU_PRINT_OPTIONS);
}

}  // namespace

// File.

// Open on a changed card without a name: its changes would be lost.
int checkFileOpen(const MenuItem&) {
  const CardWindow& w = current();
  // Cleared at the start of each Open, so consent given for an earlier one is not used again.
  abandonForOpen = false;
  // Only a card that is changed and has no file name leads to the question; any other goes
  // straight on.
  if (!w.modified || w.fileName[0]) return ANSWER_STAY;
  // Yes stops the Open with a hint to use Save As, and 0 just stops it. A no lets it go on and
  // records the consent for finishFileOpen.
  int answer = askYesNo(MSG_SAVE_CHANGES, "", TOPIC_SAVE_CHANGES);
  if (answer == 1) {
    showText(MESSAGE_WAIT, "Use Save As to name this file");
    return ANSWER_REFUSED;
  }
  if (answer == 0) return ANSWER_REFUSED;
  abandonForOpen = true;  // given up only when the open replaces the card
  return ANSWER_STAY;
}

int checkFileReread(const MenuItem&) { return current().inUse ? ANSWER_CLOSE : ANSWER_REFUSED; }

int runFileNew(const MenuItem&) {
  newProject();
  return ANSWER_DONE;
}

// Only asks for the name. ANSWER_FINISH leaves the opening to finishFileOpen; with no name given
// nothing follows.
int runFileOpen(const MenuItem&) { return askOpenFileName(openName) ? ANSWER_FINISH : ANSWER_DONE; }

void finishFileOpen() {
  openFile(openName, abandonForOpen);
  abandonForOpen = false;
}

int runFileReread(const MenuItem&) {
  rereadCard();
  return ANSWER_DONE;
}

int runFileSave(const MenuItem&) {
  // The statusbar's changed mark is refreshed only when the card was really written.
  if (writeCard(currentWindow)) updateStatusbar(STATUS_CHANGED);
  return ANSWER_DONE;
}

int runFileSaveAll(const MenuItem&) {
  saveAllCards();
  return ANSWER_DONE;
}

int runFileSaveAs(const MenuItem&) {
  const CardWindow& w = current();
  // Only plain cards and the Home card can get a new name here. Any other kind gets the message,
  // and the menu is drawn again in all three cases.
  if (w.kind == KIND_PLAIN)
    saveAsPlain();
  else if (w.kind == KIND_HOME)
    saveAsHomecard();
  else
    showMessage(MESSAGE_WAIT, MSG_LINKED_NAMES_FIXED, "");
  return redrawn(MENU_FILE);
}

int runDosShell(const MenuItem&) {
  dosShell(SHELL_INTERACTIVE, {});
  return ANSWER_DONE;
}

int runFileExit(const MenuItem&) {
  exitProgram();
  return ANSWER_DONE;
}

// The current card's file name under Save As: with its place in the
// project for a linked card, "untitled" before it has a name.
void drawCardName() {
  const Menu& m = menus[MENU_FILE];
  int row = m.items[FILE_SAVE_AS].row + 1;
  std::string name = current().fileName[0] ? cardFilePath(currentWindow) : "untitled";
  // Column 2 up to two before the right border: with the border at 30 this is 27 cells, columns 2
  // to 28. The row is blanked first, and a longer name is cut.
  int width = m.right - 2 - 1;
  fillCells(row, 2, width, menuText());
  put(row, 2, name.substr(0, size_t(width)).c_str());
}

// Edit.

int checkPaste(const MenuItem&) { return blockMark.state > 1 ? ANSWER_CLOSE : ANSWER_REFUSED; }
// Stricter than checkPaste: exactly state 2, a marked block, where Paste takes any state above 1.
int checkMoveOrDelete(const MenuItem&) {
  return blockMark.state == 2 ? ANSWER_CLOSE : ANSWER_REFUSED;
}

// The marks; a marked block takes no new one.
int runMark(int type) {
  // A mark still in progress is below 2 and passes on to markBlock. Mark All and Unmark call
  // markBlock without this test, so they also work over a marked block.
  if (blockMark.state == 2)
    beep();
  else
    markBlock(type);
  return ANSWER_DONE;
}
int runStreamMark(const MenuItem&) { return runMark(MARK_STREAM); }
int runLineMark(const MenuItem&) { return runMark(MARK_LINE); }
int runColumnMark(const MenuItem&) { return runMark(MARK_COLUMN); }
int runMarkAll(const MenuItem&) {
  markBlock(MARK_ALL);
  return ANSWER_DONE;
}
int runUnmark(const MenuItem&) {
  markBlock(MARK_UNMARK);
  return ANSWER_DONE;
}

int runEditChangeCase(const MenuItem&) {
  blockCommand(BLOCK_CHANGE_CASE);
  return ANSWER_DONE;
}
int runEditPaste(const MenuItem&) {
  blockCommand(BLOCK_PASTE);
  return ANSWER_DONE;
}
int runEditMove(const MenuItem&) {
  blockCommand(BLOCK_MOVE);
  return ANSWER_DONE;
}
int runEditDelete(const MenuItem&) {
  blockCommand(BLOCK_DELETE);
  return ANSWER_DONE;
}
int runEditUndelete(const MenuItem&) {
  blockCommand(BLOCK_UNDELETE);
  return ANSWER_DONE;
}

int runSlideAmount(const MenuItem& it) {
  // The field writes straight into slideAmount, with 78 as its limit.
  editNumberField(it.row, it.valueColumn, 2, 78, TOPIC_SLIDE_AMOUNT, &slideAmount, menuText());
  return ANSWER_DONE;
}
void drawSlideAmountField(int row, int col) { putNumber(row, col, 2, slideAmount); }

// Paragraph formatting.

int runReformat(const MenuItem&) {
  reformatParagraph(currentWindow, cursorLine(currentWindow), 0, 1);
  return ANSWER_DONE;
}

int runCenter(const MenuItem&) {
  centerText();
  return ANSWER_DONE;
}

int runSlideLeft(const MenuItem&) {
  slideText(-2);
  return ANSWER_DONE;
}

int runSlideRight(const MenuItem&) {
  slideText(2);
  return ANSWER_DONE;
}

int runJustify(const MenuItem&) {
  justifyParagraph();
  return ANSWER_DONE;
}

int runUnjustify(const MenuItem&) {
  unjustifyParagraph();
  return ANSWER_DONE;
}

// Link.

int checkNewLink(const MenuItem&) {
  // The card's kind is judged before the place of the cursor, so an Init or Command card gets that
  // message whatever lies under the cursor.
  if (linkRefusedOnThisCard()) return ANSWER_REFUSED;
  return checkNewLinkPlace();
}

int checkNoteLink(const MenuItem&) {
  if (linkRefusedOnThisCard()) return ANSWER_REFUSED;
  // The one difference from checkNewLink: a note cannot start on a Graphic card.
  if (current().kind == KIND_GRAPHIC) return refuse(MSG_NOT_ALLOWED_IN, " Graphic link");
  return checkNewLinkPlace();
}

int checkSplitLink(const MenuItem& it) {
  if (linkRefusedOnThisCard()) return ANSWER_REFUSED;
  const CardWindow& w = current();
  if (w.kind == KIND_GRAPHIC) return refuse(MSG_NOT_ALLOWED_IN, " Graphic link");
  // The same project rule as for a new link, but a linkword under the cursor does not matter here.
  // Once past the checks, the submenu's own answer is the result.
  if (projectLoaded && w.kind == KIND_PLAIN) return refuse(MSG_ONE_PROJECT_AT_A_TIME, "");
  return answerSubmenu(it.submenu);
}

int checkCrosslink(const MenuItem& it) {
  if (linkRefusedOnThisCard()) return ANSWER_REFUSED;
  // A plain card belongs to no project, so there is nothing to link it across to.
  if (current().kind == KIND_PLAIN) return refuse(MSG_NOTHING_TO_DO, "");
  return answerSubmenu(it.submenu);
}

// A second Init link would leave the first Init card out of reach.
int checkInitLink(const MenuItem&) {
  if (linkRefusedOnThisCard()) return ANSWER_REFUSED;
  const CardWindow& w = current();
  if (projectLoaded && w.kind == KIND_PLAIN) return refuse(MSG_ONE_PROJECT_AT_A_TIME, "");
  if (w.hasInit) return refuse(MSG_TEXT, INIT_LINK_EXISTS);
  return ANSWER_CLOSE;
}

int runInitLink(const MenuItem&) {
  createInitCard();
  return ANSWER_DONE;
}

int checkResizeLinkword(const MenuItem&) {
  if (linkRefusedOnThisCard()) return ANSWER_REFUSED;
  // This item works on an existing linkword, so the test is the reverse of the one in
  // checkNewLinkPlace.
  if (!current().linkAtCursor) return refuse(MSG_NOTHING_TO_DO, "");
  return ANSWER_CLOSE;
}

int checkChangeLinkType(const MenuItem&) {
  if (linkRefusedOnThisCard()) return ANSWER_REFUSED;
  const CardWindow& w = current();
  // Refused on a Graphic card and also on another card when the cursor is on a graphic link.
  if (w.kind == KIND_GRAPHIC || w.linkAtCursor == LINK_GRAPHIC)
    return refuse(MSG_NOT_ALLOWED_IN, " Graphic link");
  if (w.kind == KIND_PLAIN) return refuse(MSG_NOTHING_TO_DO, "");
  return ANSWER_CLOSE;
}

int checkUnlink(const MenuItem&) {
  if (linkRefusedOnThisCard()) return ANSWER_REFUSED;
  if (current().kind == KIND_PLAIN) return refuse(MSG_NOTHING_TO_DO, "");
  return ANSWER_CLOSE;
}

int runDoorLink(const MenuItem&) {
  createLink(LINK_DOOR);
  return ANSWER_DONE;
}

int runNoteLink(const MenuItem&) {
  createLink(LINK_NOTE);
  return ANSWER_DONE;
}

int runGraphicLink(const MenuItem&) {
  createLink(LINK_GRAPHIC);
  return ANSWER_DONE;
}

int runActionLink(const MenuItem&) {
  createLink(LINK_ACTION);
  return ANSWER_DONE;
}

int runResizeLinkword(const MenuItem&) {
  resizeLinkword();
  return ANSWER_DONE;
}

int runChangeLinkType(const MenuItem&) {
  changeLinkType();
  return ANSWER_DONE;
}

// Crosslink submenu.

int runOneWayCrosslink(const MenuItem&) {
  createCrosslink(0);
  return ANSWER_DONE;
}

int runTwoWayCrosslink(const MenuItem&) {
  createCrosslink(1);
  return ANSWER_DONE;
}

// Unlink and Recover Orphan.

int runUnlink(const MenuItem&) {
  unlink();
  return ANSWER_DONE;
}

// A recovered card the list cannot simply take in: the list is built again
// when the writer wishes.
int runRecoverOrphan(const MenuItem&) {
  // The order matters: the orphan is recovered first, and the question appears only when that
  // returns 1.
  if (recoverOrphan() == 1 && askYesNo(MSG_REBUILD_LIST, "", TOPIC_ORPHAN_RECOVERED) == 1)
    rebuildProjectList();
  return ANSWER_DONE;
}

// Split submenu.

int runSplitAbove(const MenuItem&) {
  splitCard(SPLIT_MODE_ABOVE);
  return ANSWER_DONE;
}

int runSplitBelow(const MenuItem&) {
  splitCard(SPLIT_MODE_BELOW);
  return ANSWER_DONE;
}

int runSplitAtCursor(const MenuItem&) {
  splitCard(SPLIT_MODE_AT_CURSOR);
  return ANSWER_DONE;
}

// Window.

int runUpperSpace(const MenuItem&) {
  upperSpace();
  return ANSWER_DONE;
}

int runLowerSpace(const MenuItem&) {
  lowerSpace();
  return ANSWER_DONE;
}

int runExchangeWindows(const MenuItem&) {
  exchangeUpperLower();
  return ANSWER_DONE;
}

int runPreviousWindow(const MenuItem&) {
  switchWindow(previousWindow);
  return ANSWER_DONE;
}

int runFileView(const MenuItem&) {
  // With no argument this calls the viewer's own function of the same name, so it is not a
  // recursion.
  runFileView();
  return ANSWER_DONE;
}

int runAskWindow(const MenuItem& it) {
  // The choice waits in chosenWindow until a finishing step takes it. The same function serves
  // copying to, copying from and switching, which differ only in that step.
  chosenWindow = askWindow(it.row, it.valueColumn, TOPIC_WINDOW_NUMBER_FIELD, false);
  return chosenWindow >= 0 ? ANSWER_FINISH : ANSWER_DONE;
}

void finishCopyWindowTo() {
  int chosen = takeChosenWindow();
  // copyWindow takes the target first. The current card is only read here, so no question and no
  // redraw are needed.
  if (chosen >= 0) copyWindow(chosen, currentWindow);
}

void finishCopyWindowFrom() {
  int chosen = takeChosenWindow();
  if (chosen < 0) return;
  // The copy replaces the current card. Answer 0 keeps it, and a yes goes on only if the card
  // could be written; any other answer gives up its changes.
  if (current().modified) {
    int answer = askYesNo(MSG_SAVE_CHANGES, "", TOPIC_COPY_WINDOW_FROM);
    if (answer == 0) return;
    if (answer == 1 && !writeCard(currentWindow)) return;
  }
  copyWindow(currentWindow, chosen);
  // The current window now holds another card, so screen and cursor must follow.
  drawCard();
  placeCursor();
}

void finishSwitchWindow() {
  int chosen = takeChosenWindow();
  if (chosen >= 0) switchWindow(chosen);
}

// The digits 1-4 of the windows on Copy FROM's row: the current one lit,
// those in use plain, the others dimmed.
void drawWindowStatus() {
  // The row comes from the menu table, so the digits move with their item.
  int row = itemOf(MENU_WINDOW, WINDOW_COPY_FROM).row;
  fillCells(row, WINDOW_STATUS_COLUMN, WINDOW_STATUS_WIDTH, colour(COLOUR_STATUSBAR_TEXT));
  for (int w = 0; w < WINDOW_COUNT; ++w) {
    // The current window is tested first, so it is lit even when it is not in use.
    uint16_t attr = w == currentWindow     ? colour(COLOUR_STATUSBAR_HILITE)
                    : windows[w].inUse > 0 ? colour(COLOUR_STATUSBAR_TEXT)
                                           : colour(COLOUR_STATUSBAR_DIMMED);
    // The digits fall on columns 43, 45, 47 and 49, inside the nine cells cleared from column 42.
    putCell(row, WINDOW_STATUS_COLUMN + 1 + 2 * w, uint8_t('1' + w), attr);
  }
}

// Search.

int runFindText(const MenuItem& it) {
  // The field is one row below its item, the same place drawSearchTexts computes; change both
  // together.
  editText(it.row + 1, SEARCH_FIELD_COLUMN, SEARCH_FIELD_WIDTH, TOPIC_FIND_TEXT, findText,
           sizeof findText);
  return redrawn(MENU_SEARCH);
}

int runReplaceText(const MenuItem& it) {
  editText(it.row + 1, SEARCH_FIELD_COLUMN, SEARCH_FIELD_WIDTH, TOPIC_REPLACE_TEXT, replaceText,
           sizeof replaceText);
  return redrawn(MENU_SEARCH);
}

int runPromptBeforeJump(const MenuItem&) {
  // The flag is the opposite of the item's wording: drawPromptBeforeJumpField shows the check mark
  // when it is 0.
  jumpWithoutPrompt = !jumpWithoutPrompt;
  return redrawn(MENU_SEARCH);
}

int runSwitchTexts(const MenuItem&) {
  swapTexts();
  return redrawn(MENU_SEARCH);
}

namespace {

// The search commands start with no block marked anywhere.
int searchWithoutMark(int kind) {
  if (blockMark.state > 0) {
    // A mark in another window is cleared too, but only one in the current window calls for a
    // redraw. This must happen before the search starts.
    bool here = blockMark.window == currentWindow;
    blockMark.state = 0;
    if (here) drawCard();
  }
  searchProject(kind);
  return ANSWER_DONE;
}

}  // namespace

int runSearchDown(const MenuItem&) { return searchWithoutMark(SEARCHING_DOWN); }
int runSearchUp(const MenuItem&) { return searchWithoutMark(SEARCHING_UP); }
int runReplaceAllAuto(const MenuItem&) { return searchWithoutMark(REPLACING_ALL); }
int runReplaceAllConfirm(const MenuItem&) { return searchWithoutMark(REPLACING_CONFIRMED); }

void drawPromptBeforeJumpField(int row, int col) { putCheck(row, col, jumpWithoutPrompt == 0); }

void drawSearchTexts() {
  int findRow = itemOf(MENU_SEARCH, SEARCH_FIND_TEXT).row + 1;
  int replaceRow = itemOf(MENU_SEARCH, SEARCH_REPLACE_TEXT).row + 1;
  for (int row : {findRow, replaceRow}) putBrackets(row, SEARCH_FIELD_COLUMN, SEARCH_FIELD_WIDTH);
  putFieldText(findRow, SEARCH_FIELD_COLUMN, SEARCH_FIELD_WIDTH, findText);
  putFieldText(replaceRow, SEARCH_FIELD_COLUMN, SEARCH_FIELD_WIDTH, replaceText);
}

// Project.

int runCardlength(const MenuItem&) {
  // Only 24 and 25 can result; any other value found here becomes 24.
  cardLength = cardLength == 24 ? 25 : 24;
  return redrawn(MENU_PROJECT);
}

int runIncludeNotes(const MenuItem&) {
  includeNotes = !includeNotes;
  return redrawn(MENU_PROJECT);
}

int runDesignatedHome(const MenuItem&) {
  designatedHomeItem();
  return redrawn(MENU_PROJECT);
}

int runFullTitle(const MenuItem& it) {
  // The 32 cells of the field plus the terminator make 33, so fullTitle must have at least that
  // many bytes.
  editText(it.row + 1, PROJECT_FIELD_COLUMN, PROJECT_FIELD_WIDTH, TOPIC_FULL_TITLE, fullTitle, 33);
  return redrawn(MENU_PROJECT);
}

int runKeyname(const MenuItem& it) {
  CardWindow& w = current();
  char keyname[KEYNAME_SIZE] = {};
  // Works on a copy so that an abandoned edit changes nothing. The keyname belongs to the card,
  // not to the settings, so accepting it marks the card changed, which is why editText is not
  // used.
  std::memcpy(keyname, w.keyname, sizeof keyname);
  if (editTextField(it.row + 1, PROJECT_FIELD_COLUMN, PROJECT_FIELD_WIDTH, TOPIC_KEYNAME, 0,
                    menuText(), keyname, 0, nullptr) == 1) {
    std::memcpy(w.keyname, keyname, sizeof keyname);
    // Ends the text whatever the field left in the last byte.
    w.keyname[KEYNAME_SIZE - 1] = 0;
    markCardChanged();
  }
  return redrawn(MENU_PROJECT);
}

int runProjectFrame(const MenuItem&) {
  int answer = frameTypeBox();
  // 0 leaves the frame as it was, a negative answer removes it and a positive one is the new type.
  if (answer != 0) frameType = answer < 0 ? 0 : answer;
  return redrawn(MENU_PROJECT);
}

int runRebuildList(const MenuItem&) {
  if (askYesNo(MSG_ARE_YOU_SURE, "", TOPIC_REBUILD_LIST) == 1) rebuildProjectList();
  return redrawn(MENU_PROJECT);
}

void drawCardlengthField(int row, int col) {
  putBrackets(row, col, 2);
  putNumber(row, col, 2, cardLength);
}

void drawIncludeNotesField(int row, int col) {
  putBrackets(row, col, 3);
  put(row, col, includeNotes ? "Yes" : "No ");
}

void drawProjectFrameField(int row, int col) {
  putBrackets(row, col, 3);
  put(row, col, frameType > 0 ? "Yes" : "No ");
}

void drawDesignatedHomeField(int row, int col) {
  putBrackets(row, col, 4);
  put(row, col, designatedHomeWord());
}

// The full title and the keyname, each on the row under its item.
void drawProjectTexts() {
  int titleRow = itemOf(MENU_PROJECT, PROJECT_FULL_TITLE).row + 1;
  int keynameRow = itemOf(MENU_PROJECT, PROJECT_KEYNAME).row + 1;
  for (int row : {titleRow, keynameRow})
    putBrackets(row, PROJECT_FIELD_COLUMN, PROJECT_FIELD_WIDTH);
  putFieldText(titleRow, PROJECT_FIELD_COLUMN, PROJECT_FIELD_WIDTH, fullTitle);
  // The row is blanked before the keyname is written, as `put` covers only the text's own length.
  // An empty keyname shows "---", not the dots of putFieldText.
  fillCells(keynameRow, PROJECT_FIELD_COLUMN, PROJECT_FIELD_WIDTH, menuText());
  put(keynameRow, PROJECT_FIELD_COLUMN, current().keyname[0] ? current().keyname : "---");
}

// Compile Project.

int runCompileProject(const MenuItem&) {
  // The test is made here, in the run step: without a project the item beeps and asks nothing.
  if (!projectLoaded) {
    beep();
    return ANSWER_DONE;
  }
  if (askYesNo(MSG_ARE_YOU_SURE, "", TOPIC_COMPILE_PROJECT) == 1) compileProject();
  return redrawn(MENU_PROJECT);
}

// Erase Project.

int checkEraseProject(const MenuItem&) {
  if (!projectLoaded) return refuse(MSG_NOTHING_TO_DO, "");
  return ANSWER_CLOSE;
}

int runEraseProject(const MenuItem&) {
  eraseProject();
  return ANSWER_DONE;
}

// Tools.

int runBoxDraw(const MenuItem&) {
  boxDraw(0);
  return ANSWER_DONE;
}

int runCheckCard(const MenuItem&) {
  checkCard();
  return ANSWER_DONE;
}

int runRuler(const MenuItem&) {
  showRuler();
  updateStatusbar(STATUS_LEFT_MARGIN);
  updateStatusbar(STATUS_RIGHT_MARGIN);
  return ANSWER_DONE;
}

int runFrameBlock(const MenuItem&) {
  frameBlock();
  return ANSWER_DONE;
}

int runListWindow(const MenuItem& it) {
  int window = askWindow(it.row, it.valueColumn, TOPIC_LIST_WINDOW, true);
  if (window < 0) return ANSWER_DONE;
  // Kept from 1, with 0 for no window: a typed 3 comes back from askWindow as 2 and is stored as
  // 3. The current window is a valid choice here.
  listWindow = window + 1;
  return redrawn(MENU_TOOLS);
}

int runAddToList(const MenuItem&) {
  addToList();
  return ANSWER_DONE;
}

void drawListWindowField(int row, int col) {
  // With no list window set the cell is left alone.
  if (listWindow > 0) putNumber(row, col, 1, listWindow);
}

// Options.

int runTabs(const MenuItem& it) {
  editNumberField(it.row, it.valueColumn, 2, 20, TOPIC_TABS_FIELD, &tabWidth, menuText());
  return redrawn(MENU_OPTIONS);
}

int runLeftMargin(const MenuItem& it) {
  editDefaultMargin(true, it.row, it.valueColumn);
  return redrawn(MENU_OPTIONS);
}

int runRightMargin(const MenuItem& it) {
  editDefaultMargin(false, it.row, it.valueColumn);
  return redrawn(MENU_OPTIONS);
}

int runWordwrap(const MenuItem&) {
  // wrapMode is 0 for off, 1 for wordwrap and 2 for wordwrap with automatic reformatting.
  // Switching wordwrap off from 2 therefore ends both.
  wrapMode = wrapMode == 0 ? 1 : 0;
  return redrawn(MENU_OPTIONS);
}

int runAutoReformat(const MenuItem&) {
  // From 0 or 1 this goes to 2, which brings wordwrap with it; from 2 it falls back to 1, so
  // wordwrap stays on.
  wrapMode = wrapMode == 2 ? 1 : 2;
  // Automatic reformatting and autoInsert exclude each other. runAutoInsert keeps the same rule
  // from its side by lowering mode 2 to 1.
  if (wrapMode == 2) autoInsert = 0;
  return redrawn(MENU_OPTIONS);
}

int runCardLocked(const MenuItem&) {
  CardWindow& w = current();
  w.locked = !w.locked;
  // The lock is kept with the card, so changing it counts as a change to the card.
  markCardChanged();
  return redrawn(MENU_OPTIONS);
}

int runPushright(const MenuItem&) {
  pushright = 1;
  // The cursor's shape shows the typing mode, so it is set together with the flag.
  setCursorShape(1, pushright);
  return redrawn(MENU_OPTIONS);
}

int runOverwrite(const MenuItem&) {
  pushright = 0;
  setCursorShape(1, pushright);
  return redrawn(MENU_OPTIONS);
}

int runAutoSave(const MenuItem&) {
  autoSave = !autoSave;
  return redrawn(MENU_OPTIONS);
}

int runAutoInsert(const MenuItem&) {
  autoInsert = !autoInsert;
  if (autoInsert && wrapMode == 2) wrapMode = 1;
  return redrawn(MENU_OPTIONS);
}

int runSaveOptions(const MenuItem&) {
  // The result can be ignored because writeConfiguration gives its own message when a step fails.
  writeConfiguration();
  return redrawn(MENU_OPTIONS);
}

void drawTabsField(int row, int col) { putNumber(row, col, 2, tabWidth); }
// Margins are kept from 0 and shown from 1, as editDefaultMargin takes them: 0 appears as 1.
void drawLeftMarginField(int row, int col) { putNumber(row, col, 2, defaultLeftMargin + 1); }
void drawRightMarginField(int row, int col) { putNumber(row, col, 2, defaultRightMargin + 1); }
// Mode 2 sets this check mark as well as the one for automatic reformatting.
void drawWordwrapField(int row, int col) { putCheck(row, col, wrapMode > 0); }
void drawAutoReformatField(int row, int col) { putCheck(row, col, wrapMode == 2); }
void drawCardLockedField(int row, int col) { putCheck(row, col, current().locked != 0); }
// The two radio fields test the same variable in opposite ways, so exactly one of them is marked.
void drawPushrightField(int row, int col) { putRadio(row, col, pushright != 0); }
void drawOverwriteField(int row, int col) { putRadio(row, col, pushright == 0); }
void drawAutoSaveField(int row, int col) { putCheck(row, col, autoSave != 0); }
void drawAutoInsertField(int row, int col) { putCheck(row, col, autoInsert != 0); }

// Help.

int runOpenHelp(const MenuItem&) {
  showHelpTopic(TOPIC_CONTENTS);
  return ANSWER_DONE;
}

int runRetraceHelp(const MenuItem&) {
  showHelpTopic(TOPIC_RETRACE);
  return ANSWER_DONE;
}

int runVersion(const MenuItem&) {
  showText(MESSAGE_WAIT, versionText);
  return ANSWER_DONE;
}

int runAbout(const MenuItem&) {
  showHelpTopic(TOPIC_ABOUT);
  return ANSWER_DONE;
}

// Print.

int runToPrinter(const MenuItem&) {
  printToPrinter = 1;
  return redrawn(MENU_PRINT);
}

// The print file's name is edited on the row under the item.
int runToDiskFile(const MenuItem& it) {
  printToPrinter = 0;
  // Drawn before the name is edited, so the radio mark has already moved to this item while the
  // field is open.
  drawMenuValues(MENU_PRINT);
  editText(it.row + 1, PRINT_FILE_COLUMN, PRINT_FILE_WIDTH, TOPIC_PRINT_FILE_NAME, printFileName,
           sizeof printFileName);
  // An emptied field gets a name, so the disk file is not left nameless. printFileName needs at
  // least 9 bytes for it.
  if (!printFileName[0]) std::strcpy(printFileName, "untitled");
  return redrawn(MENU_PRINT);
}

int runOneCard(const MenuItem&) {
  printAllCards = 0;
  return redrawn(MENU_PRINT);
}

int runAllCards(const MenuItem&) {
  printAllCards = 1;
  return redrawn(MENU_PRINT);
}

int runPrint(const MenuItem&) {
  printFromMenu();
  return ANSWER_DONE;
}

void drawToPrinterField(int row, int col) { putRadio(row, col, printToPrinter != 0); }
void drawToDiskFileField(int row, int col) { putRadio(row, col, printToPrinter == 0); }
void drawOneCardField(int row, int col) { putRadio(row, col, printAllCards == 0); }
void drawAllCardsField(int row, int col) { putRadio(row, col, printAllCards != 0); }

void drawPrintFileName() {
  int row = itemOf(MENU_PRINT, PRINT_TO_DISK_FILE).row + 1;
  put(row, PRINT_FILE_COLUMN - 1, "[");
  // Blanked first, or a short name would leave the end of a longer one standing.
  fillCells(row, PRINT_FILE_COLUMN, PRINT_FILE_WIDTH, menuText());
  put(row, PRINT_FILE_COLUMN, printFileName);
  put(row, PRINT_FILE_COLUMN + PRINT_FILE_WIDTH, "]");
}

// Print options.

int runLinesPerPage(const MenuItem& it) { return editPrintNumber(it, &printLinesPerPage, 99); }
int runPrintTopMargin(const MenuItem& it) { return editPrintNumber(it, &printTopMargin, 40); }
int runPrintLeftMargin(const MenuItem& it) { return editPrintNumber(it, &printLeftMargin, 40); }
int runPrintHeader(const MenuItem& it) { return editPrintNumber(it, &printHeader, 40); }
int runPrintFooter(const MenuItem& it) { return editPrintNumber(it, &printFooter, 40); }
int runPrintDelay(const MenuItem& it) { return editPrintNumber(it, &printDelaySeconds, 99); }
int runBracketLinkwords(const MenuItem&) { return togglePrintOption(&bracketLinkwords); }
int runIncludeExtension(const MenuItem&) { return togglePrintOption(&includeExtension); }
// The flag says keep while the item says remove, so drawRemoveCtrlCodesField shows the check mark
// when it is 0.
int runRemoveCtrlCodes(const MenuItem&) { return togglePrintOption(&keepCtrlCodes); }

int runSetupString(const MenuItem&) {
  editSetupString();
  return ANSWER_DONE;
}

int runSavePrintOptions(const MenuItem&) {
  writeConfiguration();
  return redrawn(MENU_PRINT_OPTIONS);
}

void drawLinesPerPageField(int row, int col) { putNumber(row, col, 2, printLinesPerPage); }
void drawPrintTopMarginField(int row, int col) { putNumber(row, col, 2, printTopMargin); }
void drawPrintLeftMarginField(int row, int col) { putNumber(row, col, 2, printLeftMargin); }
void drawPrintHeaderField(int row, int col) { putNumber(row, col, 2, printHeader); }
void drawPrintFooterField(int row, int col) { putNumber(row, col, 2, printFooter); }
void drawPrintDelayField(int row, int col) { putNumber(row, col, 2, printDelaySeconds); }
void drawBracketLinkwordsField(int row, int col) { putCheck(row, col, bracketLinkwords != 0); }
void drawIncludeExtensionField(int row, int col) { putCheck(row, col, includeExtension != 0); }
void drawRemoveCtrlCodesField(int row, int col) { putCheck(row, col, keepCtrlCodes == 0); }

// FileView's menu: the viewer reads the command chosen after the menus close.

int runFileViewOpen(const MenuItem&) {
  // The number is all the viewer gets: 0 for Open, 1 for Search, 2 for a new tab width, 3 for
  // Close and 4 for Return. These values must agree with the ones the viewer tests.
  fileViewCommand = 0;
  return ANSWER_DONE;
}

int runFileViewSearch(const MenuItem&) {
  fileViewCommand = 1;
  return ANSWER_DONE;
}

int runFileViewMarkBlock(const MenuItem&) {
  // Opens a help topic only; fileViewCommand keeps its value.
  showHelpTopic(TOPIC_FILEVIEW_MARK);
  return ANSWER_DONE;
}

int runTabExpansion(const MenuItem& it) {
  // Command 2 is set only once a width has been accepted, so an abandoned edit sends the viewer
  // nothing.
  if (!editNumberField(it.row, it.valueColumn, 1, 9, TOPIC_FILEVIEW_TABS, &fileViewTabExpansion,
                       menuText()))
    return ANSWER_DONE;
  fileViewCommand = 2;
  return ANSWER_FINISH;
}

int runFileViewAbout(const MenuItem&) {
  showHelpTopic(TOPIC_ABOUT_FILEVIEW);
  return ANSWER_DONE;
}

int runFileViewClose(const MenuItem&) {
  fileViewCommand = 3;
  return ANSWER_DONE;
}

int runFileViewReturn(const MenuItem&) {
  fileViewCommand = 4;
  return ANSWER_DONE;
}

void drawTabExpansionField(int row, int col) { putNumber(row, col, 1, fileViewTabExpansion); }

// Screen: choosing where the statusbar already is leaves the menus open.

int checkToplineStatusbar(const MenuItem&) {
  return statusbarRow == 24 ? ANSWER_CLOSE : ANSWER_STAY;
}

int checkBottomlineStatusbar(const MenuItem&) {
  return statusbarRow != 24 ? ANSWER_CLOSE : ANSWER_STAY;
}

int runToplineStatusbar(const MenuItem&) {
  // Tested again because moveStatusbar scrolls the card on each call: a second move to the same
  // edge would push the text one row too far.
  if (statusbarRow == 24) moveStatusbar(true);
  return ANSWER_DONE;
}

int runBottomlineStatusbar(const MenuItem&) {
  if (statusbarRow != 24) moveStatusbar(false);
  return ANSWER_DONE;
}

int runColours(const MenuItem&) {
  colourSetup();
  return ANSWER_DONE;
}

int runCursorType(const MenuItem&) {
  cursorTypeBox();
  return ANSWER_DONE;
}

int runRestoreBlink(const MenuItem&) {
  // Another flag with the opposite sense of its item: the check mark is shown while it is 0, as
  // for accentsOff.
  noBlinkRestore = !noBlinkRestore;
  return redrawn(MENU_SCREEN);
}

void drawToplineStatusbarField(int row, int col) { putRadio(row, col, statusbarRow != 24); }
void drawBottomlineStatusbarField(int row, int col) { putRadio(row, col, statusbarRow == 24); }
void drawRestoreBlinkField(int row, int col) { putCheck(row, col, noBlinkRestore == 0); }

// Keyboard.

int runAccents(const MenuItem&) {
  accentsOff = !accentsOff;
  return redrawn(MENU_KEYBOARD);
}

void drawAccentsField(int row, int col) { putCheck(row, col, accentsOff == 0); }

int runAsciiTable(const MenuItem&) {
  uint8_t code = asciiTable();
  // The cursor is put back in the card before the character is typed. Code 0 types nothing, and
  // neither does a window that is not in use.
  placeCursor();
  if (code && current().inUse) typeChar(code);
  return ANSWER_DONE;
}

int runMacroBox(const MenuItem&) {
  macroBox();
  updateStatusbar(STATUS_ALL);
  return ANSWER_DONE;
}

// The same edit as runKeyname, in a box of its own. The field takes columns 24 to 55 of an
// interior running from 21 to 58.
void keynameBox() {
  CardWindow& w = current();
  kitMouseVisible(0);
  int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(9, 20, 13, 59)));
  // Saving, framing and restoring must use the same rectangle, rows 9 to 13 and columns 20 to 59,
  // or parts of the box would stay behind.
  saveRect(saved.data(), 9, 20, 13, 59);
  drawFrame(9, 20, 13, 59, 1, colour(COLOUR_MENU_BORDER));
  clearRect(10, 21, 12, 58, menuText());
  putCell(9, 23, 0xB5, colour(COLOUR_MENU_BORDER));  // ╡
  put(9, 24, "Keyname");
  putCell(9, 31, 0xC6, colour(COLOUR_MENU_BORDER));  // ╞
  char keyname[KEYNAME_SIZE] = {};
  std::memcpy(keyname, w.keyname, sizeof keyname);
  bool accepted = editTextField(11, 24, 32, TOPIC_KEYNAME, 0, menuText(), keyname, 0, nullptr) == 1;
  // Hidden again after the edit, before the saved cells go back.
  kitMouseVisible(0);
  restoreRect(saved.data(), 9, 20, 13, 59);
  setCursorPacked(cursor);
  // The keyname is stored only after the box is gone, so the statusbar is refreshed on the
  // restored screen.
  if (accepted) {
    std::memcpy(w.keyname, keyname, sizeof keyname);
    w.keyname[KEYNAME_SIZE - 1] = 0;
    markCardChanged();
    updateStatusbar(STATUS_ALL);
  }
}
