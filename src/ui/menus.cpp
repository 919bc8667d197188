/*
 * Runs the pull-down menus as a modal loop over the text screen, from saving row 0 to carrying out
 * the chosen item. runMenu polls keys and mouse and passes them to handleKey or handleClick, which
 * move the selection bar, switch menus, choose an item or back out. Open boxes form a stack, each
 * holding the cells it covers, so they must be closed from the innermost outwards. The helpers
 * work on the state that `run` points to, so it has to be set before they are called.
 */
#include "ui/menus.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "editor/colours.h"
#include "editor/hooks.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/menu_tables.h"
#include "ui/menu_values.h"

int lastMenu = 0;

namespace {

// Single-line frame characters of code page 437; each goes into the low byte of a screen cell.
constexpr uint8_t BOX_TOP_LEFT = 0xDA, BOX_TOP_RIGHT = 0xBF, BOX_BOTTOM_LEFT = 0xC0,
                  BOX_BOTTOM_RIGHT = 0xD9, BOX_HORIZONTAL = 0xC4, BOX_VERTICAL = 0xB3,
                  BOX_TEE_LEFT = 0xC3, BOX_TEE_RIGHT = 0xB4, SUBMENU_ARROW = 16;

struct OpenBox {
  int menu;
  int item;                     // under the selection bar
  std::vector<uint16_t> saved;  // the cells under the box
};

// The run in progress.
struct Run {
  // The front is the box opened first, the back the innermost one, which takes the keys.
  std::vector<OpenBox> stack;  // empty: the bar alone
  int barTitle = 0;            // the title under the bar while the bar is alone
  bool fileView = false;
  uint16_t savedRow0[SCREEN_COLS];
  int savedCursor = 0;
  bool done = false;
};

// Null outside runMenu; otherwise it points at a Run living in runMenu's own stack frame.
Run* run = nullptr;

uint16_t menuText() { return colour(COLOUR_MENU_TEXT); }

}  // namespace

bool menuBoxOpen(int menu) {
  // A finished run counts as closed, so an operation started by endRun gets false here.
  if (!run || run->done) return false;
  for (const OpenBox& box : run->stack)
    if (box.menu == menu) return true;
  return false;
}

namespace {

uint16_t menuHilite() { return colour(COLOUR_MENU_HILITE); }
uint16_t barColour() { return colour(COLOUR_MENU_SELECTION_BAR); }
uint16_t barHilite() { return colour(COLOUR_MENU_SELECTION_HILITE); }

// Recolours cells of row 0 or a box row, keeping their characters.
void recolour(int row, int col, int count, uint16_t attr) {
  // The character is read back from the low byte of the screen cell, so only the colour changes;
  // columns off either edge are skipped.
  for (int c = col; c < col + count && c < SCREEN_COLS; ++c)
    if (c >= 0) putCell(row, c, uint8_t(screenPtr[row * SCREEN_COLS + c]), attr);
}

const MenuTitle& titleOf(int menu) {
  // FileView's menu number lies beyond the nine entries of menuTitles; submenus have no title and
  // must not be passed.
  return menu == MENU_FILEVIEW ? fileViewTitle : menuTitles[menu];
}

// Row 0: the titles, and the selection bar over one of them.
void drawTitles() {
  fillCells(0, 0, SCREEN_COLS, menuText());
  for (const MenuTitle& t : menuTitles) putText(0, t.column, menuText(), t.text);
}

void drawTitleBar(int menu, bool withInitial) {
  const MenuTitle& t = titleOf(menu);
  recolour(0, t.column - 1, t.barWidth, barColour());
  if (withInitial) recolour(0, t.column, 1, barHilite());
}

void clearTitleBar(int menu) {
  const MenuTitle& t = titleOf(menu);
  recolour(0, t.column - 1, t.barWidth, menuText());
}

void drawInitials() {
  for (const MenuTitle& t : menuTitles) recolour(0, t.column, 1, menuHilite());
}

const MenuItem& itemOf(int menu, int item) { return menus[menu].items[item]; }

// An item's text and hot letter in the box's colours, or its row under the
// selection bar.
void drawItem(int menu, int item, bool selected, bool hotActive) {
  const Menu& m = menus[menu];
  const MenuItem& it = itemOf(menu, item);
  int col = m.left + 2;
  if (selected) {
    // Recolouring first keeps whatever values are already on the row; the hot letter is then
    // written over its own cell.
    recolour(it.row, m.left + 1, it.bar, barColour());
    putCell(it.row, col + it.hotPosition, uint8_t(it.hotLetter), barHilite());
  } else {
    recolour(it.row, m.left + 1, it.bar, menuText());
    putCell(it.row, col + it.hotPosition, uint8_t(it.hotLetter),
            hotActive ? menuHilite() : menuText());
  }
}

// Drops menu `menu`: the cells under it saved, its image drawn, its values
// written and the selection bar on its first item.
void dropBox(int menu) {
  const Menu& m = menus[menu];
  kitMouseVisible(0);
  OpenBox box{menu, 0, std::vector<uint16_t>(size_t(rectCells(m.top, m.left, m.bottom, m.right)))};
  // The covered cells have to be read before the image goes up, or closing the box would put back
  // the box itself.
  saveRect(box.saved.data(), m.top, m.left, m.bottom, m.right);

  int width = m.right - m.left + 1, height = m.bottom - m.top + 1;
  std::vector<uint16_t> image(size_t(width * height));
  auto at = [&](int row, int col) -> uint16_t& {
    // Row-major index into the image: with top 1, left 2 and width 20, the cell at row 2, column 2
    // is 20.
    return image[size_t((row - m.top) * width + (col - m.left))];
  };
  auto cell = [](uint8_t ch, uint16_t attr) { return uint16_t((attr & 0xFF00) | ch); };
  uint16_t border = colour(COLOUR_MENU_BORDER);
  for (int r = m.top; r <= m.bottom; ++r)
    for (int c = m.left; c <= m.right; ++c) at(r, c) = cell(' ', menuText());
  for (int c = m.left + 1; c < m.right; ++c) {
    at(m.top, c) = cell(BOX_HORIZONTAL, border);
    at(m.bottom, c) = cell(BOX_HORIZONTAL, border);
  }
  for (int r = m.top + 1; r < m.bottom; ++r) {
    at(r, m.left) = cell(BOX_VERTICAL, border);
    at(r, m.right) = cell(BOX_VERTICAL, border);
  }
  at(m.top, m.left) = cell(BOX_TOP_LEFT, border);
  at(m.top, m.right) = cell(BOX_TOP_RIGHT, border);
  at(m.bottom, m.left) = cell(BOX_BOTTOM_LEFT, border);
  at(m.bottom, m.right) = cell(BOX_BOTTOM_RIGHT, border);
  // The list ends at a 0 or after MAX_SEPARATORS entries. The tees replace side characters drawn
  // above, so this follows the frame.
  for (int s = 0; s < MAX_SEPARATORS && m.separators[s]; ++s) {
    int r = m.separators[s];
    at(r, m.left) = cell(BOX_TEE_LEFT, border);
    at(r, m.right) = cell(BOX_TEE_RIGHT, border);
    for (int c = m.left + 1; c < m.right; ++c) at(r, c) = cell(BOX_HORIZONTAL, border);
  }
  for (int i = 0; i < m.itemCount; ++i) {
    const MenuItem& it = m.items[i];
    int col = m.left + 2;
    for (int k = 0; it.text[k] && col + k < m.right; ++k)
      at(it.row, col + k) = cell(uint8_t(it.text[k]), menuText());
    if (col + it.hotPosition < m.right)
      at(it.row, col + it.hotPosition) = cell(uint8_t(it.hotLetter), menuHilite());
    if (it.arrowColumn > m.left && it.arrowColumn < m.right)
      at(it.row, it.arrowColumn) = cell(SUBMENU_ARROW, menuText());
  }
  restoreRect(image.data(), m.top, m.left, m.bottom, m.right);
  if (menu < MAIN_MENU_COUNT || menu == MENU_FILEVIEW) drawTitleBar(menu, false);
  // Pushed before the values are written, so menuBoxOpen already reports this box while they are
  // drawn. The bar comes last because it recolours the row together with its value.
  run->stack.push_back(std::move(box));
  drawMenuValues(menu);
  drawItem(menu, 0, true, true);
}

// Closes the innermost box, putting back what it covered.
void closeBox() {
  OpenBox& box = run->stack.back();
  const Menu& m = menus[box.menu];
  kitMouseVisible(0);
  // Puts back only what was on screen when this box opened, which for a submenu includes parts of
  // its parent.
  restoreRect(box.saved.data(), m.top, m.left, m.bottom, m.right);
  if (box.menu < MAIN_MENU_COUNT || box.menu == MENU_FILEVIEW) clearTitleBar(box.menu);
  run->stack.pop_back();
}

void closeAll() {
  while (!run->stack.empty()) closeBox();
}

void moveBar(int to) {
  OpenBox& box = run->stack.back();
  drawItem(box.menu, box.item, false, true);
  box.item = to;
  drawItem(box.menu, box.item, true, true);
}

// Opens main menu `menu` from whatever is open now.
void switchToMain(int menu) {
  closeAll();
  if (!run->fileView) {
    clearTitleBar(run->barTitle);
    // With a box open, letters choose items and not titles, so the initials lose their highlight.
    for (const MenuTitle& t : menuTitles) recolour(0, t.column, 1, menuText());
  }
  // Left and right count from barTitle with a box open too, so it has to follow the box.
  run->barTitle = menu;
  dropBox(menu);
}

void showBarAlone() {
  // Initials first: the other order would paint the selected title's initial in the unselected
  // highlight.
  drawInitials();
  drawTitleBar(run->barTitle, true);
}

// The closing of the menus: every box and row 0 put back, `lastMenu` kept,
// then the operation.
enum : int { AFTER_NOTHING, AFTER_DISPATCH, AFTER_FINISH };

void endRun(int after, int menu, int item) {
  // Read before closeAll empties the stack; the front box tells which main menu was in use, even
  // from a submenu.
  int bottom = run->stack.empty() ? -1 : run->stack.front().menu;
  closeAll();
  kitMouseVisible(0);
  // Closing boxes recolours titles on row 0, so the saved row goes back after them.
  restoreRect(run->savedRow0, 0, 0, 0, SCREEN_COLS - 1);
  setCursorPacked(run->savedCursor);
  // Kept before the operation runs, so an operation that resets the menu state has the last word.
  if (!run->fileView && bottom >= 0 && bottom < MAIN_MENU_COUNT) lastMenu = bottom;
  bool fileView = run->fileView;
  run->done = true;
  if (after == AFTER_DISPATCH) dispatch(menu, item);
  if (after == AFTER_FINISH) finishItem(menu, item);
  if (!fileView) updateStatusbar(STATUS_ALL);
}

// Chooses the item under the bar of the innermost box.
void choose() {
  OpenBox& box = run->stack.back();
  // Copied out because dropBox and endRun change the stack, which can leave `box` dangling.
  int menu = box.menu, item = box.item;
  int answer = checkItem(menu, item);
  if (answer == 0) {
    beep();
    return;
  }
  if (answer >= 10) {
    // The parent's bar goes and its hot letters no longer react.
    const Menu& m = menus[menu];
    drawItem(menu, item, false, false);
    for (int i = 0; i < m.itemCount; ++i) drawItem(menu, i, false, false);
    // Takes the submenu number out of the answer: 19 drops menu 9.
    dropBox(answer - 10);
    return;
  }
  if (answer == 1) {
    // The item runs with its box still on screen; only an answer of 3 closes the menus and calls
    // its finish.
    if (dispatch(menu, item) == 3) endRun(AFTER_FINISH, menu, item);
    return;
  }
  endRun(AFTER_DISPATCH, menu, item);
}

// Esc: the bar alone or a main menu closes everything; a submenu goes back
// to its parent, whose bar returns to its first item.
void escape() {
  if (run->stack.size() <= 1) {
    endRun(AFTER_NOTHING, 0, 0);
    return;
  }
  closeBox();
  OpenBox& parent = run->stack.back();
  const Menu& m = menus[parent.menu];
  // choose took the highlight from the parent's hot letters when the submenu opened; they react
  // again now.
  for (int i = 0; i < m.itemCount; ++i) drawItem(parent.menu, i, false, true);
  parent.item = 0;
  drawItem(parent.menu, 0, true, true);
}

bool isKey(uint16_t key, std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys)
    if (k == key) return true;
  return false;
}

void handleKey(uint16_t key) {
  const bool alone = run->stack.empty();
  const bool inSub = run->stack.size() > 1;
  if (key == KEY_ESC) return escape();
  if (key == KEY_ALT_F1) return showHelpTopic(-1);
  if (key == KEY_F1) {
    if (alone) return showHelpTopic(0);
    const OpenBox& box = run->stack.back();
    return showHelpTopic(itemOf(box.menu, box.item).help);
  }
  // These key tests come before the letter search because some codes carry a printable low byte:
  // 0x4B34 ends in 0x34, the digit 4.
  const bool left = isKey(key, {KEY_LEFT, KEY_GREY_LEFT, 0x1F13, 0x4B34});
  const bool right = isKey(key, {KEY_RIGHT, KEY_GREY_RIGHT, 0x2004, 0x4D36});
  const bool up = isKey(key, {KEY_UP, KEY_GREY_UP, 0x1205, 0x4838});
  const bool down = isKey(key, {KEY_DOWN, KEY_GREY_DOWN, 0x2D18, 0x5032});
  const bool enter = key == KEY_ENTER || key == KEY_GREY_ENTER;
  if (left || right) {
    if (inSub || run->fileView) return;
    // Stepping left adds 8 and not -1, so the remainder stays in range: from 0 it gives 8, and
    // right from 8 gives 0.
    int next = (run->barTitle + (right ? 1 : MAIN_MENU_COUNT - 1)) % MAIN_MENU_COUNT;
    if (alone) {
      clearTitleBar(run->barTitle);
      drawInitials();
      run->barTitle = next;
      drawTitleBar(next, true);
    } else {
      switchToMain(next);
    }
    return;
  }
  if (alone) {
    if (down || enter) return switchToMain(run->barTitle);
    uint8_t ch = uint8_t(std::toupper(uint8_t(key & 0xFF)));
    if (ch > ' ' && ch < 0x7F)
      for (int m = 0; m < MAIN_MENU_COUNT; ++m)
        if (uint8_t(menuTitles[m].text[0]) == ch) return switchToMain(m);
    return;
  }
  OpenBox& box = run->stack.back();
  const Menu& m = menus[box.menu];
  if (up) return moveBar((box.item + m.itemCount - 1) % m.itemCount);
  if (down) return moveBar((box.item + 1) % m.itemCount);
  if (enter) return choose();
  uint8_t ch = uint8_t(key & 0xFF);
  if (ch <= ' ' || ch >= 0x7F) return;
  for (int i = 0; i < m.itemCount; ++i) {
    // Case is ignored, and the first match in table order wins. The bar moves first because choose
    // acts on the item under it.
    if (std::tolower(uint8_t(m.items[i].hotLetter)) != std::tolower(ch)) continue;
    moveBar(i);
    return choose();
  }
}

void handleClick(int x, int y, int buttons) {
  if (y == 0) {
    if (run->fileView || buttons != MOUSE_LEFT) return;
    for (int m = 0; m < MAIN_MENU_COUNT; ++m) {
      const MenuTitle& t = menuTitles[m];
      // The bar starts one column left of the title, so its last cell is column + barWidth - 2:
      // column 1 and width 8 accept x from 1 to 7.
      if (x < t.column || x > t.column + t.barWidth - 2) continue;
      if (!run->stack.empty() && run->stack.front().menu == m) return;
      return switchToMain(m);
    }
    return;
  }
  if (run->stack.empty()) return escape();
  OpenBox& box = run->stack.back();
  const Menu& m = menus[box.menu];
  if (y > m.top && y < m.bottom && x > m.left && x < m.right) {
    for (int i = 0; i < m.itemCount; ++i) {
      if (m.items[i].row != y) continue;
      // A click on another item only moves the bar there; a second left click chooses it.
      if (i == box.item) {
        if (buttons == MOUSE_LEFT) return choose();
        return showHelpTopic(m.items[i].help);
      }
      moveBar(i);
      if (buttons == MOUSE_RIGHT) showHelpTopic(m.items[i].help);
      return;
    }
    return;  // a row without an item
  }
  // On the frame or outside it, a click acts as Esc, so from a submenu it goes back one level.
  escape();
}

}  // namespace

void resetMenuState() { lastMenu = 0; }

void runMenu(int menu) {
  Run state;
  // Remembered so that a run started inside another hands `run` back when it ends.
  Run* outer = run;
  run = &state;
  kitMouseVisible(0);
  saveRect(state.savedRow0, 0, 0, 0, SCREEN_COLS - 1);
  state.savedCursor = hideCursor();
  state.fileView = menu == MENU_FILEVIEW;
  drawTitles();
  if (state.fileView) {
    fillCells(0, 0, 8, menuText());
    putText(0, fileViewTitle.column, barColour(), fileViewTitle.text);
    dropBox(MENU_FILEVIEW);
  } else if (menu >= 0 && menu < MAIN_MENU_COUNT) {
    state.barTitle = menu;
    dropBox(menu);
  } else {
    // Numbers other than 0-8 and FileView's, such as -1, end up here.
    state.barTitle = 0;
    showBarAlone();
  }
  while (!state.done) {
    kitMouseVisible(1);
    uint16_t key = readKey();
    if (key) {
      kitMouseVisible(0);
      handleKey(key);
      continue;
    }
    int x = 0, y = 0, buttons = 0;
    kitMouseState(&x, &y, &buttons);
    if (buttons == MOUSE_LEFT || buttons == MOUSE_RIGHT) {
      // The position was taken before this wait, so the place of the press counts, not that of the
      // release.
      waitMouseRelease();
      kitMouseVisible(0);
      handleClick(x, y, buttons);
      continue;
    }
    platformWait(-1);
  }
  run = outer;
}
