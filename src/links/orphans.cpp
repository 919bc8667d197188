/*
 * Lets the user browse orphaned cards by directory, look at one and tie it back to the current
 * card. recoverOrphan fills a Browser through listCardDirectories and listOrphans, then runs one
 * loop that turns keys and clicks into moves, a view or a link. The chosen card is loaded into a
 * borrowed work window, which must stay held until linkOrphan has saved it and the project list
 * has been updated from it. Linking starts after the box is gone, and the orphan's old file is
 * deleted last.
 */
#include "links/orphans.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "links/creating.h"
#include "links/unlink.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_list.h"

namespace {

// The box and its two panes. The panes show seven rows from row 9, each
// inside a frame of its own; the box reaches past their lower frame.
constexpr int BOX_TOP = 6, BOX_LEFT = 17, BOX_BOTTOM = 17, BOX_RIGHT = 63;
constexpr int PANE_TOP = 9, PANE_ROWS = 7;
constexpr int DIR_COL = 38, DIR_WIDTH = 6;
constexpr int FILE_COL = 49, FILE_WIDTH = 12;
constexpr int BUTTON_COL = 22, BUTTON_WIDTH = 8;
constexpr uint8_t EMPTY_CELL = 249;  // a small bullet marks a row with nothing in it
constexpr uint8_t MORE_LINK = 26;    // selectLinkType's answer for a More link
// A link adds four bytes to a line: a start code before the linkword, then an end code and a
// two-byte card reference after it. A line of at most LINK_ROOM bytes still fits in MAX_LINE_BYTES
// once wrapped.
constexpr int LINK_ROOM = MAX_LINE_BYTES - 4;

void message(int m) { reportMessage(MESSAGE_WAIT, m, ""); }

// Only the low byte of the key counts here, so special keys have to be compared by their full
// 16-bit value.
uint8_t upper(uint16_t key) { return uint8_t(std::toupper(uint8_t(key & 0xFF))); }

bool isKey(uint16_t key, std::initializer_list<uint16_t> keys) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string directoryPath(int directory) {
  return std::string(projectDirName) + "\\D" + std::to_string(directory);
}

// What Recover Orphan browses: the directories and the orphans of the
// selected one, each with its selection and its pane's first row.
struct Browser {
  int dirs[MAX_CARD_DIRECTORIES];
  int dirCount = 0, dirSel = 0, dirTop = 0;
  char names[MAX_ORPHANS][FILE_NAME_SIZE];
  int nameCount = 0, nameSel = 0, nameTop = 0;

  // Has to run after each change of dirSel, or the right pane would still list the old directory.
  // It reads dirs[dirSel], so dirCount must be above zero.
  void loadNames() {
    nameCount = listOrphans(dirs[dirSel], names);
    nameSel = nameTop = 0;
  }

  void drawRow(int row, int col, int width, const char* text, bool selected) {
    uint16_t attr = colour(selected ? COLOUR_MENU_SELECTION_BAR : COLOUR_MENU_TEXT);
    int n = int(std::strlen(text));
    // Text is cut at the width and padded with blanks, so the selection bar spans the pane and
    // nothing of the row's earlier text stays.
    for (int i = 0; i < width; ++i) putCell(row, col + i, i < n ? uint8_t(text[i]) : ' ', attr);
  }
  void drawEmpty(int row, int col, int width) {
    for (int i = 0; i < width; ++i) putCell(row, col + i, EMPTY_CELL, colour(COLOUR_MENU_TEXT));
  }

  void drawDirs() {
    for (int r = 0; r < PANE_ROWS; ++r) {
      int i = dirTop + r;
      if (i >= dirCount) {
        drawEmpty(PANE_TOP + r, DIR_COL, DIR_WIDTH);
        continue;
      }
      char text[16];
      std::snprintf(text, sizeof text, "\\D%d", dirs[i]);
      drawRow(PANE_TOP + r, DIR_COL, DIR_WIDTH, text, i == dirSel);
    }
  }

  void drawNames() {
    for (int r = 0; r < PANE_ROWS; ++r) {
      int i = nameTop + r;
      if (nameCount == 0 && r == 0)
        drawRow(PANE_TOP, FILE_COL, FILE_WIDTH, "None here", false);
      else if (i >= nameCount)
        drawEmpty(PANE_TOP + r, FILE_COL, FILE_WIDTH);
      else
        drawRow(PANE_TOP + r, FILE_COL, FILE_WIDTH, names[i], i == nameSel);
    }
  }

  // Moves a selection by one, scrolling its pane by one row at its ends.
  static bool step(int* sel, int* top, int count, int by) {
    int next = *sel + by;
    // With a count of 0 both directions fail here too; false tells the caller that nothing needs
    // drawing again.
    if (next < 0 || next >= count) return false;
    *sel = next;
    if (*sel < *top) *top = *sel;
    // Moving from entry 6 to 7 with top at 0 gives top = 7 - 7 + 1 = 1, which keeps the selection
    // on the last row.
    if (*sel >= *top + PANE_ROWS) *top = *sel - PANE_ROWS + 1;
    return true;
  }
};

void drawBox(Browser& b) {
  const uint16_t text = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE),
                 border = colour(COLOUR_MENU_BORDER);
  drawDialogBox(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT, 0, 0, text, border);
  putText(BOX_TOP + 1, DIR_COL, text, "PgUp/Dn    Up/Dn Arrows");
  drawFrame(PANE_TOP - 1, DIR_COL - 1, PANE_TOP + PANE_ROWS, DIR_COL + DIR_WIDTH, 0, border);
  drawFrame(PANE_TOP - 1, FILE_COL - 1, PANE_TOP + PANE_ROWS, FILE_COL + FILE_WIDTH, 0, border);
  const char* const buttons[] = {"Help", "View", "Link", "Done"};
  // The buttons land on rows 9, 11, 13 and 15. The mouse code in recoverOrphan depends on this
  // spacing and on their order.
  for (int i = 0; i < 4; ++i) drawButton(PANE_TOP + 2 * i, BUTTON_COL, buttons[i], text, hot);
  b.drawDirs();
  b.drawNames();
}

void showStatusbarTitle() {
  fillCells(statusbarRow, 0, SCREEN_COLS, colour(COLOUR_STATUSBAR_TEXT));
  putText(statusbarRow, 27, colour(COLOUR_STATUSBAR_TEXT), "Recover an orphaned file");
}

// Shows the orphan loaded in the work window in place of the current
// card, with the Okay and Link prompt; the screen comes back after it.
int viewOrphan(int work) {
  const int old = currentWindow;
  std::vector<uint16_t> screen(static_cast<size_t>(SCREEN_CELLS));
  saveRect(screen.data(), 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
  // Current only while it is shown: linkOrphan takes current() as the card to link from, so the
  // old window must be back before this returns.
  currentWindow = work;
  drawCard();
  int answer = orphanViewPrompt();
  currentWindow = old;
  restoreRect(screen.data(), 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
  return answer;
}

// Links the orphan in the work window, read from `oldPath`, to the
// current card. 1 when it was linked and saved, 0 when the writer stopped
// or a save failed (every file as it was).
int linkOrphan(int work, const std::string& oldPath) {
  CardWindow& w = current();
  CardWindow& orphan = windows[work];
  const int type = selectLinkType();
  // Nothing has been changed yet, so this way out needs no undo.
  if (type == 0) return 0;
  const int number = orphan.cardNumber;
  char ext[4];
  cardExtension(number, ext);
  const int16_t oldHasMore = w.hasMore, oldMoreCard = w.moreCard, oldModified = w.modified;
  // A More link leaves this line alone, but undo copies oldLine back in either case, so it has to
  // be filled before the two paths part.
  int lineIndex = cursorLine(currentWindow);
  uint8_t oldLine[LINE_SIZE];
  std::memcpy(oldLine, w.lines[lineIndex], LINE_SIZE);
  std::string name;
  if (type == MORE_LINK) {
    // The name starts with the parent's extension, and with nothing when the parent is the
    // Homecard.
    if (w.kind != KIND_HOME) {
      char own[4];
      cardExtension(w.cardNumber, own);
      name = own;
    }
    name += std::string("_more.") + ext;
    w.hasMore = 1;
    w.moreCard = int16_t(number);
  } else {
    int first = 0, last = 0;
    char text[81] = {};
    if (!chooseLinkword(uint8_t(type), &first, &last, text)) return 0;
    // Taken again in case the cursor moved while the linkword was being chosen; undo must put back
    // the line that was really wrapped.
    lineIndex = cursorLine(currentWindow);
    uint8_t* line = w.lines[lineIndex];
    if (cardLineLength(line) >= LINK_ROOM + 1) {
      message(MSG_NO_MORE_ROOM);
      return 0;
    }
    std::memcpy(oldLine, line, LINE_SIZE);
    wrapLinkword(line, first, last, uint8_t(type), number);
    name = nameStem(reinterpret_cast<const uint8_t*>(text), int(std::strlen(text))) + "." + ext;
  }
  w.modified = 1;
  std::memset(orphan.fileName, 0, sizeof orphan.fileName);
  // Cut one byte short of the field, so that the zeros set above still end the name.
  std::memcpy(orphan.fileName, name.data(), std::min(name.size(), sizeof orphan.fileName - 1));
  orphan.parentCard = int16_t(w.kind == KIND_HOME ? HOMECARD : w.cardNumber);
  orphan.modified = 1;
  // Covers the current card only; the changed orphan sits in the work window, which recoverOrphan
  // releases afterwards.
  auto undo = [&] {
    std::memcpy(w.lines[lineIndex], oldLine, LINE_SIZE);
    w.hasMore = oldHasMore;
    w.moreCard = oldMoreCard;
    w.modified = oldModified;
  };
  // The card is written under its new name first and the current card
  // after it, so that a failed save can be undone by removing the new
  // file: the orphan file goes only when both are on disk.
  if (!writeCard(work)) {
    undo();
    return 0;
  }
  if (!writeCard(currentWindow)) {
    // The path now comes from the new fileName, so this removes the file just written and leaves
    // oldPath in place.
    deleteCardFile(cardFilePath(work));
    undo();
    return 0;
  }
  // If this fails, deleteCardFile reports it, yet the link still counts as made because both cards
  // are saved.
  deleteCardFile(oldPath);
  return 1;
}

}  // namespace

int listCardDirectories(int numbers[MAX_CARD_DIRECTORIES]) {
  int count = 0;
  for (const std::string& name : dosListDirectory(projectDirName, false, true)) {
    if (count == MAX_CARD_DIRECTORIES) break;
    // A "D" and one to three digits. The length limit also keeps std::stoi below from overflowing.
    if (name.size() < 2 || name.size() > 4 || std::toupper(uint8_t(name[0])) != 'D') continue;
    if (!std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
      continue;
    int k = std::stoi(name.substr(1));
    // D0 and D321 are dropped here, as no card directory has those numbers.
    if (k >= 1 && k <= MAX_CARD_DIRECTORIES) numbers[count++] = k;
  }
  return count;
}

int listOrphans(int directory, char names[MAX_ORPHANS][FILE_NAME_SIZE]) {
  int count = 0;
  for (const std::string& name : dosListDirectory(directoryPath(directory).c_str(), true, false)) {
    if (count == MAX_ORPHANS) break;
    // Unlink marks an orphan by putting "{" in place of the last character before the dot.
    if (name.find('{') == std::string::npos || !dosShortName(name)) continue;
    // Only a card of this directory: saved again, it is written where its
    // number says.
    int number = cardNumberOfName(name.c_str());
    // Card 250 gives 250 / 100 + 1 = 3, so it is listed only under \D3. Negative numbers need
    // their own test, since -1 / 100 + 1 would pass for directory 1.
    if (number < 0 || number / 100 + 1 != directory) continue;
    std::memset(names[count], 0, FILE_NAME_SIZE);
    std::memcpy(names[count], name.data(), std::min(name.size(), size_t(FILE_NAME_SIZE - 1)));
    ++count;
  }
  return count;
}

int orphanViewPrompt() {
  const uint16_t text = colour(COLOUR_STATUSBAR_TEXT), hot = colour(COLOUR_STATUSBAR_HILITE);
  fillCells(statusbarRow, 0, SCREEN_COLS, text);
  putText(statusbarRow, 28, text, "Okay");
  putCell(statusbarRow, 28, 'O', hot);
  putText(statusbarRow, 44, text, "Link");
  putCell(statusbarRow, 44, 'L', hot);
  for (;;) {
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    // Zero stands for a mouse click, with its cell in x and y; a click elsewhere just waits for
    // the next input.
    if (!key) {
      if (y == statusbarRow && x >= 29 && x <= 34) return 0;
      if (y == statusbarRow && x >= 45 && x <= 50) return 1;
      continue;
    }
    uint8_t ch = upper(key);
    if (ch == 'O' || key == KEY_ENTER || key == KEY_GREY_ENTER) return 0;
    if (ch == 'L') return 1;
    if (key == KEY_ESC) return -1;
    if (key == KEY_F1) showHelpTopic(TOPIC_RECOVER_ORPHAN);
    if (key == KEY_ALT_F1) showHelpTopic(TOPIC_RETRACE);
  }
}

int recoverOrphan() {
  if (blockMark.state > 0) blockMark.state = 0;
  CardWindow& w = current();
  Browser b;
  b.dirCount = listCardDirectories(b.dirs);
  // Must come before loadNames, which needs at least one directory to index.
  if (b.dirCount == 0) {
    message(MSG_NOTHING_TO_DO);
    return 0;
  }
  WorkWindow work(workWindow());
  // With more than six directories the pane opens at the current card's own one: card 250 starts
  // at \D3, the Homecard at \D1. If that directory is not listed, the first stays selected.
  if (b.dirCount > PANE_ROWS - 1) {
    const int own = w.kind == KIND_HOME ? 1 : w.cardNumber / 100 + 1;
    for (int i = 0; i < b.dirCount; ++i)
      if (b.dirs[i] == own) b.dirSel = b.dirTop = i;
  }
  b.loadNames();

  // Hidden before the cells are saved, so that the pointer is not saved with them.
  kitMouseVisible(0);
  const int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT)));
  saveRect(saved.data(), BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT);
  showStatusbarTitle();
  drawBox(b);

  std::string orphanPath;
  bool link = false;
  for (bool done = false; !done;) {
    kitMouseVisible(1);
    uint16_t key = readKey();
    if (!key) {
      int x = 0, y = 0, button = 0;
      kitMouseState(&x, &y, &button);
      // Neither a key nor a button: wait for something to happen, then look again.
      if (button != MOUSE_LEFT && button != MOUSE_RIGHT) {
        platformWait(-1);
        continue;
      }
      // Without this wait, one press held down would be taken as several clicks.
      waitMouseRelease();
      if (button == MOUSE_RIGHT) {
        key = KEY_ESC;
      } else if (y >= PANE_TOP && y < PANE_TOP + PANE_ROWS) {
        const int r = y - PANE_TOP;
        // Rows past the end of the list show bullets and cannot be selected.
        if (x >= DIR_COL && x < DIR_COL + DIR_WIDTH && b.dirTop + r < b.dirCount) {
          b.dirSel = b.dirTop + r;
          b.loadNames();
          b.drawDirs();
          b.drawNames();
        } else if (x >= FILE_COL && x < FILE_COL + FILE_WIDTH && b.nameTop + r < b.nameCount) {
          b.nameSel = b.nameTop + r;
          b.drawNames();
        } else if (x >= BUTTON_COL && x < BUTTON_COL + BUTTON_WIDTH && r % 2 == 0) {
          // Buttons sit on the even rows of the pane: a click on row 13 gives r = 4 and index 2,
          // the key for Link. The click then runs the same code as the key.
          static const uint16_t buttonKeys[] = {KEY_F1, 'V', 'L', 'D'};
          key = buttonKeys[r / 2];
        }
      }
      // Clicks that changed a selection are already done with, and those that hit nothing need no
      // more.
      if (!key) continue;
    }
    const uint8_t ch = upper(key);
    if (isKey(key, {KEY_UP, KEY_GREY_UP, KEY_KP_8, KEY_CTRL_E})) {
      if (Browser::step(&b.nameSel, &b.nameTop, b.nameCount, -1)) b.drawNames();
    } else if (isKey(key, {KEY_DOWN, KEY_GREY_DOWN, KEY_KP_2, KEY_CTRL_X})) {
      if (Browser::step(&b.nameSel, &b.nameTop, b.nameCount, 1)) b.drawNames();
    } else if (isKey(key, {KEY_PGUP, KEY_GREY_PGUP, KEY_KP_9, KEY_CTRL_R}) ||
               isKey(key, {KEY_PGDN, KEY_GREY_PGDN, KEY_KP_3, KEY_CTRL_C})) {
      const int by = isKey(key, {KEY_PGUP, KEY_GREY_PGUP, KEY_KP_9, KEY_CTRL_R}) ? -1 : 1;
      if (Browser::step(&b.dirSel, &b.dirTop, b.dirCount, by)) {
        b.loadNames();
        b.drawDirs();
        b.drawNames();
      }
    } else if (key == KEY_F1 || ch == 'H') {
      showHelpTopic(TOPIC_RECOVER_ORPHAN);
    } else if (key == KEY_ALT_F1) {
      showHelpTopic(TOPIC_RETRACE);
    } else if (key == KEY_ESC || ch == 'D') {
      done = true;
    } else if (isKey(key, {KEY_ENTER, KEY_GREY_ENTER, KEY_F5}) || ch == 'V' || ch == 'L') {
      // Enter, V and the View button show the card first; F5 and L go straight to linking.
      const bool view = key != KEY_F5 && ch != 'L';
      if (b.nameCount == 0) {
        message(MSG_NOTHING_TO_DO);
        continue;
      }
      // Kept outside the loop because linkOrphan needs the old path to delete the file once the
      // box has closed.
      orphanPath = directoryPath(b.dirs[b.dirSel]) + "\\" + b.names[b.nameSel];
      clearWindow(work.window, 0);
      // A card that does not load leaves the user in the list.
      if (!loadCard(READ_CARD, orphanPath.c_str(), work.window)) continue;
      int answer = view ? viewOrphan(work.window) : 1;
      if (answer == 1) link = true;
      // 1 links and ends, -1 ends without linking, and 0 goes back to the list for another choice.
      if (answer != 0) done = true;
    }
  }
  kitMouseVisible(0);
  // The box goes before linkOrphan runs, since that asks for a link type and a linkword on the
  // same screen.
  restoreRect(saved.data(), BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT);
  setCursorPacked(cursor);

  int answer = 0;
  if (link && linkOrphan(work.window, orphanPath)) {
    const int number = windows[work.window].cardNumber;
    // A card of another kind cannot just be added, so the list is marked invalid and 1 is
    // returned. An ordinary card is added and the list file written, but only to a list that is
    // still valid.
    if (windows[work.window].kind != KIND_CARD) {
      listValid = 0;
      answer = 1;
    } else if (listValid) {
      listAdd(number);
      writeListFile(LIST_FILE_PROJECT);
    }
  }
  // Only now, as the number and kind above are read from this window.
  work.release();
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
  return answer;
}
