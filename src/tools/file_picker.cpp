/*
 * Runs a full-screen loop that lists a directory, moves a selection bar over it and copies the
 * chosen name into the caller's buffer. One Picker holds the state; key and click handlers change
 * it, redraw what changed and answer an Outcome, and anything but STAY ends the loop. A new
 * listing must be read before the page is drawn, since drawing and movement both work from the
 * entries held. The screen beneath is saved at the start and restored on either way out.
 */
#include "tools/file_picker.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/colours.h"
#include "editor/file_name_field.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/input_event.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

// Three full pages of 110. The parent entry counts towards the limit, and names beyond it are left
// out without a message.
constexpr int MAX_ENTRIES = 330;
constexpr int COLUMN_ENTRIES = 22;
constexpr int PAGE_COLUMNS = 5;
constexpr int PAGE_ENTRIES = COLUMN_ENTRIES * PAGE_COLUMNS;
constexpr int FIRST_LIST_ROW = 2;
constexpr int LAST_LIST_ROW = FIRST_LIST_ROW + COLUMN_ENTRIES - 1;
constexpr int COLUMN_STEP = 16;
constexpr int BAR_WIDTH = 14;
// The bar starts one column left of the name, which leaves 13 of its 14 cells for text.
constexpr int NAME_CELLS = BAR_WIDTH - 1;
constexpr uint8_t DIRECTORY_MARK = 25;  // down arrow
constexpr uint8_t PARENT_MARK = 24;     // up arrow
constexpr uint8_t CUT_MARK = 175;       // a name longer than its cells goes on
constexpr int DRIVE_COLUMN = 9;

enum EntryKind : int { ENTRY_FILE, ENTRY_DIRECTORY, ENTRY_PARENT };

struct Entry {
  std::string name;  // whole, however long the host made it
  int kind;
};

// The selection is an index into the entries and stays 0 when there are none, so check for an
// empty list before using it.
struct Picker {
  bool anyDirectory;
  std::string entryDir;  // where the picker started
  std::string shownDir;  // what it lists: empty for the current directory
  std::vector<Entry> entries;
  int selected = 0;
};

int pageOf(int entry) { return entry / PAGE_ENTRIES; }
// Takes a place within the page, not an entry number: entry 137 is place 27 of page 1, so it
// stands in column 2 + 16 = 18, row 2 + 5 = 7.
int entryColumn(int k) { return 2 + COLUMN_STEP * (k / COLUMN_ENTRIES); }
int entryRow(int k) { return FIRST_LIST_ROW + k % COLUMN_ENTRIES; }

void listDirectory(Picker& p) {
  p.entries.clear();
  p.selected = 0;
  std::string dir = p.anyDirectory ? p.shownDir : "";
  if (!parentDirectory(p.anyDirectory ? dir : dosCurrentDirectory()).empty())
    p.entries.push_back({"..", ENTRY_PARENT});
  // The directories are listed alone first, to tell them from files in the mixed list that
  // follows. The binary search needs this list in ascending order.
  std::vector<std::string> directories = dosListDirectory(dir.c_str(), false, true);
  for (const std::string& name : dosListDirectory(dir.c_str(), true, true)) {
    if (int(p.entries.size()) >= MAX_ENTRIES) break;
    bool isDirectory = std::binary_search(directories.begin(), directories.end(), name);
    p.entries.push_back({name, isDirectory ? ENTRY_DIRECTORY : ENTRY_FILE});
  }
}

void drawEntry(const Picker& p, int entry, bool selected) {
  int k = entry % PAGE_ENTRIES, row = entryRow(k), col = entryColumn(k);
  uint16_t attr = colour(selected ? COLOUR_MENU_SELECTION_BAR : COLOUR_MENU_TEXT);
  fillCells(row, col - 1, BAR_WIDTH, attr);
  // An entry past the end gets a bar without text, which is how an empty list still shows a
  // selection.
  if (entry >= int(p.entries.size())) return;
  const Entry& e = p.entries[size_t(entry)];
  std::string text =
      e.kind == ENTRY_FILE
          ? e.name
          : std::string(1, char(e.kind == ENTRY_PARENT ? PARENT_MARK : DIRECTORY_MARK)) + e.name;
  // The arrow before a directory counts as a cell: a text of 14 characters keeps 12 and ends in
  // the mark, 13 in all.
  if (int(text.size()) > NAME_CELLS) text = text.substr(0, NAME_CELLS - 1) + char(CUT_MARK);
  for (size_t i = 0; i < text.size(); ++i) putCell(row, col + int(i), uint8_t(text[i]), attr);
}

void drawPage(const Picker& p) {
  clearRect(FIRST_LIST_ROW, 1, LAST_LIST_ROW, SCREEN_COLS - 2, colour(COLOUR_MENU_TEXT));
  int first = pageOf(p.selected) * PAGE_ENTRIES;
  for (int e = first; e < first + PAGE_ENTRIES && e < int(p.entries.size()); ++e)
    drawEntry(p, e, e == p.selected);
  if (p.entries.empty()) drawEntry(p, 0, true);
}

void drawFrameAndTitle(const Picker& p) {
  uint16_t text = colour(COLOUR_STATUSBAR_TEXT), hilite = colour(COLOUR_STATUSBAR_HILITE);
  clearRect(1, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, colour(COLOUR_MENU_TEXT));
  clearRect(0, 0, 0, SCREEN_COLS - 1, text);
  putText(0, 0, text, "F1:Help");
  putText(0, 70, text, "Esc:Cancel");
  // One drive, C:, the host's root: fewer than nine, so the title fits.
  putCell(0, DRIVE_COLUMN, 'C', hilite);
  if (p.anyDirectory)
    putText(0, 27, text, "Select from any directory");
  else
    putText(0, 21, text, "Pick a file from the current directory");
  drawFrame(1, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, 1, colour(COLOUR_MENU_BORDER));
}

// Moves the selection to `entry`, showing its page.
void select(Picker& p, int entry) {
  // Callers may pass an entry one step outside the list, or -1 from an empty one; it is ignored
  // here.
  if (entry < 0 || entry >= int(p.entries.size()) || entry == p.selected) return;
  bool samePage = pageOf(entry) == pageOf(p.selected);
  int old = p.selected;
  p.selected = entry;
  if (!samePage) {
    // drawPage finds its page from the selection, so the selection has to be changed before this
    // call.
    drawPage(p);
    return;
  }
  drawEntry(p, old, false);
  drawEntry(p, entry, true);
}

int lastEntry(const Picker& p) { return int(p.entries.size()) - 1; }

// From the first column this goes to the last entry of the page before, which is always full: from
// entry 115 to 109.
void columnLeft(Picker& p) {
  int page = pageOf(p.selected), k = p.selected % PAGE_ENTRIES;
  if (k >= COLUMN_ENTRIES)
    select(p, p.selected - COLUMN_ENTRIES);
  else if (page > 0)
    select(p, page * PAGE_ENTRIES - 1);
}

void columnRight(Picker& p) {
  int page = pageOf(p.selected), k = p.selected % PAGE_ENTRIES;
  if (k / COLUMN_ENTRIES < PAGE_COLUMNS - 1) {
    int to = p.selected + COLUMN_ENTRIES;
    // With 100 entries, a step from 80 aims at 102 and stops at 99, the last one.
    select(p, to > lastEntry(p) ? lastEntry(p) : to);
  } else if ((page + 1) * PAGE_ENTRIES <= lastEntry(p)) {
    select(p, (page + 1) * PAGE_ENTRIES);
  }
}

// Another page with the selection at the same place of it, or at the
// list's last entry when the page is shorter.
void turnPage(Picker& p, int pages) {
  // With 150 entries and 60 selected, the next page aims at 170 and lands on 149.
  int page = pageOf(p.selected) + pages;
  if (page < 0 || page * PAGE_ENTRIES > lastEntry(p)) return;
  int to = page * PAGE_ENTRIES + p.selected % PAGE_ENTRIES;
  select(p, to > lastEntry(p) ? lastEntry(p) : to);
}

void pageEnd(Picker& p) {
  int end = pageOf(p.selected) * PAGE_ENTRIES + PAGE_ENTRIES - 1;
  select(p, end > lastEntry(p) ? lastEntry(p) : end);
}

void changeDirectory(Picker& p, const std::string& dir) {
  // Tested before anything changes, so a refused move leaves the list as it was. A root's parent
  // comes as an empty string and is refused here too.
  if (dir.empty() || !dosDirectoryExists(dir.c_str())) {
    beep();
    return;
  }
  p.shownDir = dir;
  listDirectory(p);
  drawPage(p);
}

enum Outcome : int { STAY, CHOSEN, CANCELLED };

// Enter, or a click on the selected entry. An empty list acts as if its
// blank first entry were the parent's.
int choose(Picker& p, char* name, int size) {
  bool empty = p.entries.empty();
  int kind = empty ? ENTRY_PARENT : p.entries[size_t(p.selected)].kind;
  if (!p.anyDirectory) {
    if (kind != ENTRY_FILE) {
      showMessage(MESSAGE_WAIT, MSG_NAME_IN_CURRENT_DIRECTORY, "");
      return STAY;
    }
  } else if (kind == ENTRY_PARENT) {
    changeDirectory(p, parentDirectory(p.shownDir));
    return STAY;
  } else if (kind == ENTRY_DIRECTORY) {
    // The empty entryDir keeps the directory in front of the name. With the real one, a
    // subdirectory of the starting directory would come back as a bare name, and parentDirectory
    // could not find the way up from it.
    changeDirectory(p, pickedPath(p.shownDir, "", p.entries[size_t(p.selected)].name));
    return STAY;
  }
  const std::string& file = p.entries[size_t(p.selected)].name;
  std::string chosen = p.anyDirectory ? pickedPath(p.shownDir, p.entryDir, file) : file;
  // The closing zero needs a byte too: a name of 12 characters is refused when the size is 12 and
  // fits when it is 13.
  if (int(chosen.size()) >= size) {
    beep();
    return STAY;
  }
  std::memcpy(name, chosen.c_str(), chosen.size() + 1);
  return CHOSEN;
}

// Ctrl and a letter: the one drive is C, already current; no other
// letter names a drive.
void changeDrive(uint16_t key) {
  if (key != ctrlKeyCode('C')) beep();
}

bool isCtrlLetter(uint16_t key) {
  for (uint8_t c = 'A'; c <= 'Z'; ++c)
    if (key == ctrlKeyCode(c)) return true;
  return false;
}

int onKey(Picker& p, uint16_t key, char* name, int size) {
  switch (key) {
    case KEY_ESC: return CANCELLED;
    case KEY_UP:
    case KEY_GREY_UP:
    case KEY_KP_8:
    case KEY_CTRL_E: select(p, p.selected - 1); return STAY;
    case KEY_DOWN:
    case KEY_GREY_DOWN:
    case KEY_KP_2:
    case KEY_CTRL_X: select(p, p.selected + 1); return STAY;
    case KEY_LEFT:
    case KEY_GREY_LEFT:
    case KEY_KP_4:
    case KEY_CTRL_S: columnLeft(p); return STAY;
    case KEY_RIGHT:
    case KEY_GREY_RIGHT:
    case KEY_KP_6:
    case KEY_CTRL_D: columnRight(p); return STAY;
    case KEY_HOME:
    case KEY_GREY_HOME:
    case KEY_KP_7: select(p, pageOf(p.selected) * PAGE_ENTRIES); return STAY;
    case KEY_END:
    case KEY_GREY_END:
    case KEY_KP_1: pageEnd(p); return STAY;
    case KEY_ENTER:
    case KEY_GREY_ENTER: return choose(p, name, size);
    case KEY_F1: showHelpTopic(TOPIC_FILE_PICKER); return STAY;
    case KEY_ALT_F1: showHelpTopic(TOPIC_RETRACE); return STAY;
    default: break;
  }
  // Reached only by keys without a case above, so Ctrl-E, Ctrl-X, Ctrl-S and Ctrl-D move the
  // selection and are not taken as drives.
  if (p.anyDirectory && isCtrlLetter(key)) changeDrive(key);
  return STAY;
}

int onLeftClick(Picker& p, int x, int y, char* name, int size) {
  if (y == 0 && x >= 0 && x <= 6) {
    showHelpTopic(TOPIC_FILE_PICKER);
    return STAY;
  }
  if (y == 0 && x >= 70 && x <= 79) return CANCELLED;
  // The frame's top and bottom edges turn the page. Both lie outside the list rows, so the test
  // below then returns.
  if (y == 1 && x >= 1 && x <= 78) turnPage(p, -1);
  if (y == SCREEN_ROWS - 1) turnPage(p, 1);
  if (y < FIRST_LIST_ROW || y > LAST_LIST_ROW || x < 1 || x > 78) return STAY;
  // The division drops the remainder before the multiplication, so the gap right of a bar belongs
  // to that bar's column. A click at x 20, y 5 gives 19 / 16 = 1, then 22 + 3 = place 25. A place
  // past the last entry is ignored by select.
  int entry = pageOf(p.selected) * PAGE_ENTRIES + (x - 1) / COLUMN_STEP * COLUMN_ENTRIES +
              (y - FIRST_LIST_ROW);
  if (entry == p.selected) return choose(p, name, size);
  select(p, entry);
  return STAY;
}

}  // namespace

std::string pickedPath(const std::string& dir, const std::string& entryDir,
                       const std::string& file) {
  if (dir == entryDir || dir.empty()) return file;
  return dir + (dir.back() == '\\' ? "" : "\\") + file;
}

std::string parentDirectory(const std::string& dir) {
  size_t slash = dir.find_last_of('\\');
  if (slash == std::string::npos || slash + 1 == dir.size()) return "";
  size_t first = dir.find('\\');
  // The first backslash is kept when it is the only one: "C:\A" gives "C:\", while "C:\A\B" gives
  // "C:\A".
  return dir.substr(0, slash == first ? slash + 1 : slash);
}

int pickFile(char* name, int size) {
  Picker p;
  p.anyDirectory = anyDirectoryMode != 0;
  p.entryDir = dosCurrentDirectory();
  // Starting equal to entryDir makes pickedPath give bare names until the writer moves to another
  // directory.
  p.shownDir = p.entryDir;
  criticalErrorFlag = 0;
  kitMouseVisible(0);
  int cursor = hideCursor();
  std::vector<uint16_t> saved(SCREEN_CELLS);
  saveRect(saved.data(), 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
  drawFrameAndTitle(p);
  listDirectory(p);
  drawPage(p);
  int outcome = STAY;
  kitMouseVisible(1);
  while (outcome == STAY) {
    uint16_t key = readKey();
    if (key) {
      outcome = onKey(p, key, name, size);
      continue;
    }
    int x = 0, y = 0, buttons = 0;
    kitMouseState(&x, &y, &buttons);
    if (!buttons) {
      platformWait(-1);
      continue;
    }
    // Waiting for the release keeps one press from being handled again on the next pass. The click
    // counts at the position read before the wait.
    waitMouseRelease();
    if (buttons & MOUSE_RIGHT)
      outcome = CANCELLED;
    else if (buttons & MOUSE_LEFT)
      outcome = onLeftClick(p, x, y, name, size);
  }
  kitMouseVisible(0);
  restoreRect(saved.data(), 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
  setCursorPacked(cursor);
  // The caller's buffer is written only on the way to CHOSEN, so a cancel leaves it untouched.
  return outcome == CHOSEN ? 1 : 0;
}
