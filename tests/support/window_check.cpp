/*
 * Checks the invariants of the card window and describes what is broken as text, so a test can
 * compare the result with "" and show it on failure. lineProblem stops at the first fault in a
 * line, while windowProblems gathers faults from its separate checks. The cursor and screen checks
 * compare the state that editing kept up step by step with the same state worked out afresh, which
 * catches updates that missed something. The check is not passive: it leaves the recomputed cursor
 * fields and the redrawn screen behind.
 */
#include "support/window_check.h"

#include <sstream>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/screen.h"

std::string describeCell(uint16_t cell) {
  std::ostringstream s;
  unsigned c = cell & 0xFF;
  s << "'";
  if (c >= 0x20 && c < 0x7F)
    s << char(c);
  else
    s << "\\x"
      << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
  s << "' attr 0x" << std::hex << (cell >> 8);
  return s.str();
}

// `line` must have LINE_SIZE readable bytes. The checks build on one another: the closing NUL
// bounds the length, and the length bounds the scan for linkwords.
std::string lineProblem(const uint8_t* line) {
  if (line[LINE_SIZE - 1] != 0) return "byte 120 is not NUL";
  int len = 0;
  while (len < LINE_SIZE - 1 && line[len]) ++len;
  for (int i = len; i < LINE_SIZE; ++i)
    if (line[i]) return "byte " + std::to_string(i) + " after the end is not zero";
  int visible = 0;
  for (int i = 0; i < len; ++i) {
    uint8_t c = line[i];
    if (c == LINK_END) return "LINK_END outside a linkword at byte " + std::to_string(i);
    if (!isLinkStart(c)) {
      ++visible;
      continue;
    }
    int chars = 0, j = i + 1;
    while (j < len && line[j] != LINK_END) {
      if (isLinkStart(line[j]))
        return "a start code inside a linkword at byte " + std::to_string(j);
      ++chars;
      ++j;
    }
    if (j >= len) return "linkword at byte " + std::to_string(i) + " has no LINK_END";
    if (chars == 0) return "linkword at byte " + std::to_string(i) + " has no character";
    // Both number bytes must lie before the terminating NUL. For a start code at 0, one letter,
    // LINK_END at 2 and numbers at 3 and 4, len is at least 5, and j + 2 = 4 passes.
    if (j + 2 >= len) return "linkword at byte " + std::to_string(i) + " lacks its number bytes";
    for (int k = j + 1; k <= j + 2; ++k)
      if (line[k] < 33 || line[k] > 232)
        return "number byte " + std::to_string(k) + " out of range: " + std::to_string(line[k]);
    visible += chars;
    // Moves to the second number byte; the loop's own step then goes past it. Only the word's
    // characters count as visible, not the start code, LINK_END or the numbers.
    i = j + 2;
  }
  if (visible > SCREEN_COLS) return std::to_string(visible) + " visible characters";
  return "";
}

std::string windowProblems(LineCheck lines) {
  CardWindow& w = windows[currentWindow];
  std::ostringstream why;
  // The highest topLine puts the last card line on the last edit row: with 50 lines and edit rows
  // 0 to 23 it is 50 - 1 - 23 = 26.
  if (w.topLine < 0 || w.topLine > CARD_LINES - 1 - (lastEditRow - firstEditRow))
    why << "topLine " << w.topLine << "; ";
  if (w.cursorRow < firstEditRow || w.cursorRow > lastEditRow)
    why << "cursorRow " << w.cursorRow << "; ";
  if (w.cursorCol < 0 || w.cursorCol > SCREEN_COLS - 1) why << "cursorCol " << w.cursorCol << "; ";
  int row, col;
  bool block;
  cursorState(&row, &col, &block);
  if (row != w.cursorRow || col != w.cursorCol)
    why << "hardware cursor at " << row << "," << col << " but the window's at " << w.cursorRow
        << "," << w.cursorCol << "; ";
  // Saved first, because syncCursorIndex overwrites both fields with what the cursor's column
  // gives.
  int16_t index = w.cursorIndex, link = w.linkAtCursor;
  syncCursorIndex(currentWindow);
  if (index != w.cursorIndex || link != w.linkAtCursor)
    why << "cursorIndex/linkAtCursor " << index << "/" << link << " but the column gives "
        << w.cursorIndex << "/" << w.linkAtCursor << "; ";
  for (int l = 0; lines == LINES_VALID && l < CARD_LINES; ++l) {
    std::string problem = lineProblem(w.lines[l]);
    if (!problem.empty()) why << "line " << l << ": " << problem << "; ";
  }
  // A copy, not a pointer, since the redraw below changes the displayed page.
  std::vector<uint16_t> shown(displayedPage(), displayedPage() + SCREEN_CELLS);
  drawCard();
  updateStatusbar(STATUS_ALL);
  const uint16_t* full = displayedPage();
  for (int i = 0; i < SCREEN_CELLS; ++i) {
    // Only the first differing cell is reported; one missed update often leaves many cells wrong.
    if (shown[size_t(i)] == full[i]) continue;
    why << "row " << i / SCREEN_COLS << " col " << i % SCREEN_COLS << ": shown "
        << describeCell(shown[size_t(i)]) << ", a full redraw gives " << describeCell(full[i]);
    break;
  }
  return why.str();
}
