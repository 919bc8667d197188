/*
 * Runs a modal loop in which a one-row scale painted over the screen turns keys and clicks into
 * margin changes. A Ruler value carries the state through the helpers: where the scale lies, the
 * cells beneath it, which margins the window holds as its own, and the mark taken by a click. The
 * margin setters only change numbers and report a refusal, upon which the caller beeps; after a
 * success drawRuler repaints the whole row, so marks at old columns vanish. A row's cells must be
 * saved before the scale is first drawn there and put back before it leaves.
 */
#include "tools/ruler.h"

#include <cstdint>

#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/settings.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

constexpr int LAST_COLUMN = SCREEN_COLS - 1;

struct Ruler {
  int row = 0;
  int col = 0;
  // The window margins that are the window's own: set when the ruler finds
  // them away from the defaults, cleared only by the "[" and "]" keys.
  bool ownLeft = false, ownRight = false;
  char picked = 0;  // 'L' or 'R' while the mouse holds that mark
  // The cells of `row` as they were before the scale was painted there; code that changes `row`
  // must put them back first and then refill them.
  uint16_t under[SCREEN_COLS];
};

// Column 4 gives '+', column 9 gives '1', and column 19 gives '1' + 1, which is '2': the digits
// count tens of columns from one.
uint8_t rulerCharacter(int col) {
  if (col % 10 == 4) return '+';
  if (col % 10 == 9) return uint8_t('1' + col / 10);
  return 249;  // ∙
}

void drawRuler(Ruler& r) {
  const CardWindow& w = current();
  uint16_t text = colour(COLOUR_STATUSBAR_TEXT), hilite = colour(COLOUR_STATUSBAR_HILITE);
  for (int c = 0; c < SCREEN_COLS; ++c) putCell(r.row, c, rulerCharacter(c), text);
  putCell(r.row, defaultLeftMargin, 'L', hilite);
  putCell(r.row, defaultRightMargin, 'R', hilite);
  // The brackets are painted after L and R, so a window margin lying on the other side's default
  // mark hides that letter.
  if (w.leftMargin != defaultLeftMargin) {
    putCell(r.row, w.leftMargin, '[', hilite);
    r.ownLeft = true;
  }
  if (w.rightMargin != defaultRightMargin) {
    putCell(r.row, w.rightMargin, ']', hilite);
    r.ownRight = true;
  }
  setCursor(r.row, r.col);
}

// The upper bound is row 0 rather than firstEditRow. A move that ends on the same row after
// clamping does nothing.
void moveRuler(Ruler& r, int row) {
  if (row < 0) row = 0;
  if (row > lastEditRow) row = lastEditRow;
  if (row == r.row) return;
  restoreRect(r.under, r.row, 0, r.row, LAST_COLUMN);
  r.row = row;
  saveRect(r.under, r.row, 0, r.row, LAST_COLUMN);
  drawRuler(r);
}

// The default margins: the window's margin moves with its default unless
// it is the window's own. False when the margins would meet or cross.
bool setDefaultLeft(const Ruler& r, int col) {
  // With defaults at 5 and 70, column 69 is accepted and column 70 refused, leaving both margins
  // as they were.
  if (col >= defaultRightMargin) return false;
  defaultLeftMargin = col;
  if (!r.ownLeft) current().leftMargin = int16_t(col);
  return true;
}

bool setDefaultRight(const Ruler& r, int col) {
  if (col <= defaultLeftMargin) return false;
  defaultRightMargin = col;
  if (!r.ownRight) current().rightMargin = int16_t(col);
  return true;
}

// "[" and "]": the column becomes the window's own margin, or, pressed
// again there, the window follows the default once more.
bool setOwnMargin(Ruler& r, bool left) {
  CardWindow& w = current();
  int16_t& margin = left ? w.leftMargin : w.rightMargin;
  bool& own = left ? r.ownLeft : r.ownRight;
  // An own margin is measured against the window's other margin, not against the defaults.
  if (left ? r.col >= w.rightMargin : r.col <= w.leftMargin) return false;
  // The flag is tested as well because a margin still following its default may already lie at
  // this column: the first press then makes it own without moving it, and the second releases it.
  if (own && margin == r.col) {
    margin = int16_t(left ? defaultLeftMargin : defaultRightMargin);
    own = false;
  } else {
    margin = int16_t(r.col);
    own = true;
  }
  return true;
}

// Works in two stages. With defaults 5 and 70 and window margins 10 and 60, the first call gives
// the window 5 and 70; the next finds them equal and widens both pairs to the full row.
void resetMargins() {
  CardWindow& w = current();
  if (w.leftMargin == defaultLeftMargin && w.rightMargin == defaultRightMargin) {
    defaultLeftMargin = 0;
    defaultRightMargin = LAST_COLUMN;
  }
  w.leftMargin = int16_t(defaultLeftMargin);
  w.rightMargin = int16_t(defaultRightMargin);
}

// One key: false when it leaves the ruler.
bool rulerKey(Ruler& r, uint16_t key) {
  uint8_t ch = uint8_t(key & 0xFF);
  switch (key) {
    case KEY_ESC:
    case KEY_ENTER:
    case KEY_GREY_ENTER: return false;
    case KEY_UP:
    case KEY_KP_8:
    case KEY_GREY_UP:
    case KEY_CTRL_E: moveRuler(r, r.row - 1); return true;
    case KEY_DOWN:
    case KEY_KP_2:
    case KEY_GREY_DOWN:
    case KEY_CTRL_X: moveRuler(r, r.row + 1); return true;
    case KEY_CTRL_R:
    case KEY_GREY_CTRL_UP: moveRuler(r, 0); return true;
    case KEY_CTRL_C:
    case KEY_GREY_CTRL_DOWN: moveRuler(r, lastEditRow); return true;
    case KEY_LEFT:
    case KEY_KP_4:
    case KEY_GREY_LEFT:
    case KEY_CTRL_S:
      if (r.col > 0) --r.col;
      setCursor(r.row, r.col);
      return true;
    case KEY_RIGHT:
    case KEY_KP_6:
    case KEY_GREY_RIGHT:
    case KEY_CTRL_D:
      if (r.col < LAST_COLUMN) ++r.col;
      setCursor(r.row, r.col);
      return true;
    case KEY_HOME:
    case KEY_KP_7:
    case KEY_GREY_HOME:
    case KEY_CTRL_J:
      r.col = 0;
      setCursor(r.row, r.col);
      return true;
    case KEY_END:
    case KEY_KP_1:
    case KEY_GREY_END:
    case KEY_CTRL_L:
      r.col = LAST_COLUMN;
      setCursor(r.row, r.col);
      return true;
    case KEY_F4:
      resetMargins();
      drawRuler(r);
      return true;
    case KEY_F1: showHelpTopic(TOPIC_RULER); return true;
    case KEY_ALT_F1: showHelpTopic(TOPIC_RETRACE); return true;
    default: break;
  }
  bool changed = true;
  if (ch == 'L' || ch == 'l')
    changed = setDefaultLeft(r, r.col);
  else if (ch == 'R' || ch == 'r')
    changed = setDefaultRight(r, r.col);
  else if (ch == '[' || ch == '{' || key == KEY_CTRL_LEFT_BRACKET)
    changed = setOwnMargin(r, true);
  else if (ch == ']' || ch == '}' || key == KEY_CTRL_RIGHT_BRACKET)
    changed = setOwnMargin(r, false);
  else
    return true;
  // A refused column changes nothing, so the row needs no repaint. Keys without a meaning here
  // have already returned, without a beep.
  if (!changed)
    beep();
  else
    drawRuler(r);
  return true;
}

// One settled left click at `x`, `y`.
void rulerClick(Ruler& r, int x, int y) {
  // A click on another row only moves the ruler; a mark already picked stays picked.
  if (y != r.row) {
    moveRuler(r, y);
    return;
  }
  if (!r.picked) {
    if (x == defaultLeftMargin) r.picked = 'L';
    if (x == defaultRightMargin) r.picked = 'R';
    return;
  }
  // A refused drop keeps the mark picked, so another click can still place it, while any key lets
  // go of it.
  if (!(r.picked == 'L' ? setDefaultLeft(r, x) : setDefaultRight(r, x))) {
    beep();
    return;
  }
  r.picked = 0;
  drawRuler(r);
}

}  // namespace

void showRuler() {
  const CardWindow& w = current();
  Ruler r;
  // The ruler starts next to the cursor's row, never on it: below when the cursor is in the first
  // edit row, otherwise above.
  r.row = w.cursorRow == firstEditRow ? w.cursorRow + 1 : w.cursorRow - 1;
  r.col = w.cursorCol;
  int cursorRow = 0, cursorCol = 0;
  getCursor(&cursorRow, &cursorCol);
  saveRect(r.under, r.row, 0, r.row, LAST_COLUMN);
  drawRuler(r);
  kitMouseVisible(1);
  for (;;) {
    uint16_t key = readKey();
    if (key) {
      kitMouseVisible(0);
      r.picked = 0;
      if (!rulerKey(r, key)) break;
      continue;
    }
    int x = 0, y = 0, b = 0;
    kitMouseState(&x, &y, &b);
    if (b != MOUSE_LEFT && b != MOUSE_RIGHT) {
      platformWait(-1);
      continue;
    }
    // Waiting for the release makes one press count once; `x` and `y` remain those of the press.
    waitMouseRelease();
    if (b == MOUSE_RIGHT) break;
    kitMouseVisible(1);
    rulerClick(r, x, y);
  }
  kitMouseVisible(0);
  restoreRect(r.under, r.row, 0, r.row, LAST_COLUMN);
  setCursor(cursorRow, cursorCol);
}
