#include "tools/check_box.h"

#include <algorithm>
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
#include "links/following.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/input_event.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "tools/project_check.h"
#include "tools/project_scan.h"

namespace {

// The box covers every row between the statusbar's two places, so that
// the statusbar stays in view wherever it stands.
constexpr int BOX_TOP = 1, BOX_BOTTOM = SCREEN_ROWS - 2, BOX_LEFT = 0, BOX_RIGHT = SCREEN_COLS - 1;
constexpr int TEXT_TOP = BOX_TOP + 1, TEXT_ROWS = BOX_BOTTOM - BOX_TOP - 1;
// Text stands in columns 2 to 77; columns 1 and 78 hold the marks of a
// line that goes on to the left or right.
constexpr int TEXT_LEFT = BOX_LEFT + 2, TEXT_COLS = BOX_RIGHT - BOX_LEFT - 3;
constexpr int SHIFT_STEP = 8;
constexpr uint8_t GOES_ON_LEFT = 174, GOES_ON_RIGHT = 175;

constexpr const char* TITLE = "\xB5 CHECK PROJECT: the cards as saved \xC6";
constexpr const char* LABELS = "\xB5 Help  Jump  Close \xC6";
constexpr int LABEL_COL = BOX_RIGHT - 22;
constexpr int HELP_COL = LABEL_COL + 2, JUMP_COL = LABEL_COL + 8, CLOSE_COL = LABEL_COL + 14;
constexpr int POSITION_COL = BOX_LEFT + 2;

struct BoxLine {
  std::string text;
  bool heading = false;
  int card = NO_CARD;  // the card to open, NO_CARD for none
  std::string path;    // its file, when not the one its number leads to
  int line = -1;       // the card's line the finding is about, or -1
  int column = 0;      // and its screen column
};

struct Box {
  std::vector<BoxLine> lines;
  int selected = 0, top = 0, shift = 0, widest = 0;
};

int lineCount(const Box& b) { return int(b.lines.size()); }

// The report as the box shows it: the summary, then each section's
// heading and its findings, indented, as `corvane --check` prints them.
Box reportLines(const CheckReport& r, const ScannedProject& p) {
  Box b;
  b.lines.push_back({r.summary, false, NO_CARD, ""});
  for (const CheckSection& s : r.sections) {
    b.lines.push_back({"", false, NO_CARD, ""});
    b.lines.push_back({s.heading + ":", true, NO_CARD, ""});
    for (const CheckLine& l : s.lines) {
      std::string path = l.file >= 0 ? p.cards[size_t(l.file)].path : "";
      b.lines.push_back({"  " + l.text, false, l.card, path, l.line, l.column});
    }
  }
  for (const BoxLine& l : b.lines) b.widest = std::max(b.widest, int(l.text.size()));
  // The first finding that names a card is where the writer starts.
  for (int i = 0; i < lineCount(b); ++i)
    if (b.lines[size_t(i)].card != NO_CARD) {
      b.selected = i;
      break;
    }
  return b;
}

// The view follows the selection; neither goes past the report's ends.
void settle(Box& b) {
  int last = lineCount(b) - 1;
  b.selected = std::clamp(b.selected, 0, last);
  if (b.selected < b.top) b.top = b.selected;
  if (b.selected >= b.top + TEXT_ROWS) b.top = b.selected - TEXT_ROWS + 1;
  b.top = std::clamp(b.top, 0, std::max(lineCount(b) - TEXT_ROWS, 0));
  b.shift = std::clamp(b.shift, 0, std::max(b.widest - TEXT_COLS, 0));
}

// The view moved by the mouse: the selection stays on a row shown.
void scrollView(Box& b, int rows) {
  b.top = std::clamp(b.top + rows, 0, std::max(lineCount(b) - TEXT_ROWS, 0));
  b.selected = std::clamp(b.selected, b.top, b.top + TEXT_ROWS - 1);
  settle(b);
}

void drawRow(const Box& b, int row) {
  int index = b.top + row;
  const bool chosen = index == b.selected;
  const bool exists = index < lineCount(b);
  const BoxLine* line = exists ? &b.lines[size_t(index)] : nullptr;
  uint16_t attr = colour(chosen                  ? COLOUR_MENU_SELECTION_BAR
                         : line && line->heading ? COLOUR_MENU_HILITE
                                                 : COLOUR_MENU_TEXT);
  const int y = TEXT_TOP + row;
  fillCells(y, BOX_LEFT + 1, BOX_RIGHT - BOX_LEFT - 1, attr);
  if (!line) return;
  const std::string& t = line->text;
  for (int c = 0; c < TEXT_COLS && size_t(b.shift + c) < t.size(); ++c)
    putCell(y, TEXT_LEFT + c, uint8_t(t[size_t(b.shift + c)]), attr);
  if (b.shift > 0 && !t.empty()) putCell(y, TEXT_LEFT - 1, GOES_ON_LEFT, attr);
  if (int(t.size()) > b.shift + TEXT_COLS) putCell(y, TEXT_LEFT + TEXT_COLS, GOES_ON_RIGHT, attr);
}

// "line 5 of 40" in the bottom border.
void drawPosition(const Box& b) {
  uint16_t border = colour(COLOUR_MENU_BORDER);
  for (int c = POSITION_COL; c < LABEL_COL; ++c) putCell(BOX_BOTTOM, c, frameTable[1][7], border);
  std::string text = "\xB5 line " + std::to_string(b.selected + 1) + " of " +
                     std::to_string(lineCount(b)) + " \xC6";
  putText(BOX_BOTTOM, POSITION_COL, border, text.c_str());
}

void drawLines(const Box& b) {
  for (int r = 0; r < TEXT_ROWS; ++r) drawRow(b, r);
  drawPosition(b);
}

void drawBox() {
  uint16_t border = colour(COLOUR_MENU_BORDER), hot = colour(COLOUR_MENU_HILITE);
  clearRect(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT, colour(COLOUR_MENU_TEXT));
  drawFrame(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT, 1, border);
  putText(BOX_TOP, (SCREEN_COLS - int(std::char_traits<char>::length(TITLE))) / 2, border, TITLE);
  putText(BOX_BOTTOM, LABEL_COL, border, LABELS);
  putCell(BOX_BOTTOM, HELP_COL, 'H', hot);
  putCell(BOX_BOTTOM, JUMP_COL, 'J', hot);
  putCell(BOX_BOTTOM, CLOSE_COL, 'C', hot);
}

enum Outcome : int { STAY, CLOSE, JUMP };

void help(int topic) {
  showHelpTopic(topic);
  kitMouseVisible(1);
}

// A line that names a card is opened; any other line beeps.
Outcome jump(const Box& b) {
  if (b.lines[size_t(b.selected)].card != NO_CARD) return JUMP;
  beep();
  return STAY;
}

Outcome onKey(Box& b, uint16_t key) {
  uint16_t k = plainKey(key);
  uint8_t ch = uint8_t(k);
  if (k == KEY_ESC || ch == 'C' || ch == 'c') return CLOSE;
  if (k == KEY_ENTER || ch == 'J' || ch == 'j') return jump(b);
  if (k == KEY_F1 || ch == 'H' || ch == 'h') {
    help(TOPIC_CHECK_PROJECT);
    return STAY;
  }
  if (k == KEY_ALT_F1) {
    help(TOPIC_RETRACE);
    return STAY;
  }
  switch (k) {
    case KEY_UP:
    case KEY_CTRL_E: --b.selected; break;
    case KEY_DOWN:
    case KEY_CTRL_X: ++b.selected; break;
    case KEY_PGUP:
    case KEY_CTRL_R:
      b.selected -= TEXT_ROWS;
      b.top -= TEXT_ROWS;
      break;
    case KEY_PGDN:
    case KEY_CTRL_C:
      b.selected += TEXT_ROWS;
      b.top += TEXT_ROWS;
      break;
    case KEY_HOME: b.selected = 0; break;
    case KEY_END: b.selected = lineCount(b) - 1; break;
    case KEY_LEFT:
    case KEY_CTRL_S: b.shift -= SHIFT_STEP; break;
    case KEY_RIGHT:
    case KEY_CTRL_D: b.shift += SHIFT_STEP; break;
    default: return STAY;
  }
  settle(b);
  return STAY;
}

// A left press: the top and bottom edges scroll while the button is held;
// a click on a line selects it, a click on the selected line opens its
// card.
Outcome onLeftPress(Box& b, int x, int y) {
  bool topEdge = y == BOX_TOP && x > BOX_LEFT && x < BOX_RIGHT;
  bool bottomEdge = y == BOX_BOTTOM && x > BOX_LEFT && x < LABEL_COL;
  if (topEdge || bottomEdge) {
    for (;;) {
      scrollView(b, topEdge ? -1 : 1);
      drawLines(b);
      waitTicks(1);
      int mx, my, buttons;
      kitMouseState(&mx, &my, &buttons);
      if (!(buttons & MOUSE_LEFT)) return STAY;
    }
  }
  waitMouseRelease();
  if (y == BOX_BOTTOM && x >= HELP_COL && x < HELP_COL + 4) {
    help(TOPIC_CHECK_PROJECT);
    return STAY;
  }
  if (y == BOX_BOTTOM && x >= JUMP_COL && x < JUMP_COL + 4) return jump(b);
  if (y == BOX_BOTTOM && x >= CLOSE_COL && x < CLOSE_COL + 5) return CLOSE;
  if (y < TEXT_TOP || y >= TEXT_TOP + TEXT_ROWS || x <= BOX_LEFT || x >= BOX_RIGHT) return STAY;
  int index = b.top + y - TEXT_TOP;
  if (index >= lineCount(b)) return STAY;
  if (index == b.selected) return jump(b);
  b.selected = index;
  return STAY;
}

// The box until it closes: JUMP with the line to open selected.
Outcome runBox(Box& b) {
  kitMouseVisible(0);
  SavedCells saved;
  saved.save(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT);
  drawBox();
  settle(b);
  drawLines(b);
  kitMouseVisible(1);
  Outcome outcome = STAY;
  while (outcome == STAY) {
    int x = 0, y = 0, buttons = 0;
    const uint16_t key = waitBoxInput(&x, &y, &buttons);
    outcome = key ? onKey(b, key) : buttons == MOUSE_RIGHT ? CLOSE : onLeftPress(b, x, y);
    if (outcome == STAY) drawLines(b);
  }
  kitMouseVisible(0);
  saved.restore();
  return outcome;
}

// Opens the line's card in the current window, as following a link does:
// the card left goes on the window's history, and a card that cannot be
// loaded leaves the window as it was.
void openCard(const BoxLine& line) {
  std::string path = line.path;
  if (path.empty()) path = line.card == HOMECARD ? homecardName : findCardFile(line.card);
  if (path.empty()) {
    char ext[4];
    cardExtension(line.card, ext);
    reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
    return;
  }
  if (!leaveCard()) {
    updateStatusbar(STATUS_ALL);
    placeCursor();
    return;
  }
  CardWindow& w = current();
  if (blockMark.state > 0 && blockMark.window == currentWindow) blockMark.state = 0;
  const bool remembered = w.inUse && w.kind != KIND_PLAIN;
  backupWindow(currentWindow, BACKUP_SAVE);
  int16_t savedRow = w.cursorRow, savedCol = w.cursorCol;
  if (remembered) historyPush();
  clearWindow(currentWindow, 0);
  int mode = line.card == HOMECARD && line.path.empty() ? READ_HOMECARD : READ_CARD;
  if (loadCard(mode, path.c_str(), currentWindow) != 1) {
    clearWindow(currentWindow, 0);
    backupWindow(currentWindow, BACKUP_RESTORE);
    w.cursorRow = savedRow;
    w.cursorCol = savedCol;
    if (remembered) historyPop();
    stopMacroAfterMessage();
  } else if (line.line >= 0 && line.line < CARD_LINES) {
    // A finding about a line opens the card with the cursor there.
    const int rows = lastEditRow - firstEditRow + 1;
    w.topLine = int16_t(line.line < rows ? 0 : line.line - (rows - 1));
    w.cursorRow = int16_t(firstEditRow + line.line - w.topLine);
    w.cursorCol = int16_t(std::clamp(line.column, 0, SCREEN_COLS - 1));
  }
  drawCard();
  warnOfUnsavedCopies();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

}  // namespace

void checkProjectBox() {
  if (!projectLoaded || !homecardName[0]) {
    reportMessage(MESSAGE_BRIEF, MSG_NOTHING_TO_DO, "");
    return;
  }
  // A large project takes a moment to read.
  showMessage(MESSAGE_STAYING, MSG_VERIFYING_LINKS, "");
  ScannedProject p;
  std::string failure;
  int read = scanProject(homecardName, p, &failure);
  CheckReport report;
  if (read) report = checkProject(p);
  if (stayingBoxOpen()) showText(MESSAGE_STAYING, "");
  if (!read) {
    showText(MESSAGE_WAIT, failure.c_str());
    stopMacroAfterMessage();
    placeCursor();
    return;
  }
  Box b = reportLines(report, p);
  if (runBox(b) == JUMP)
    openCard(b.lines[size_t(b.selected)]);
  else
    placeCursor();
}
