#include "links/crosslinks.h"

#include <cctype>
#include <cstring>
#include <optional>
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
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"

namespace {

constexpr int LINK_ROOM = MAX_LINE_BYTES - 4;  // a link adds four bytes

// A card a crosslink can join: a card of the project, read from its place
// in the project's directories (or the Homecard).
bool projectCardIn(int window) {
  const CardWindow& w = windows[window];
  return w.inUse && w.kind != KIND_PLAIN && !w.looseFile;
}

bool isEnter(uint16_t key) { return key == KEY_ENTER || key == KEY_GREY_ENTER; }

constexpr int WINDOW_BUTTON_ROW = 9, HELP_ROW = 15;
constexpr int windowButtonColumns[WINDOW_COUNT] = {22, 32, 42, 52};

// One end of a crosslink being made: the line and the bytes of its
// linkword in its window.
struct Crossword {
  int line = 0, first = 0, last = 0;
};

void crosswordPrompt(int pass) {
  fillCells(statusbarRow, 0, SCREEN_COLS, colour(COLOUR_STATUSBAR_TEXT));
  putText(statusbarRow, 13, colour(COLOUR_STATUSBAR_TEXT),
          "Place cursor on     crossword, press Enter when done.");
  putText(statusbarRow, 29, colour(COLOUR_STATUSBAR_HILITE), pass == 1 ? "1st" : "2nd");
}

// The writer puts the current window's cursor on the word for end `pass`
// (1 or 2) and sizes it: 1 with its place, 0 when the whole command is to
// end (Esc, or the resize box cancelled).
int placeCrossword(int pass, Crossword* out) {
  CardWindow& w = current();
  crosswordPrompt(pass);
  for (;;) {
    placeCursor();
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    bool enter = isEnter(key);
    if (!key) {
      if (y == statusbarRow || y < firstEditRow || y > lastEditRow) continue;
      w.cursorRow = int16_t(y);
      w.cursorCol = int16_t(x);
      syncCursorIndex(currentWindow);
      enter = true;
    }
    if (key == KEY_ESC) return 0;
    if (key == KEY_F1) showHelpTopic(TOPIC_PLACE_CROSSLINK);
    if (key == KEY_ALT_F1) showHelpTopic(TOPIC_RETRACE);
    moveLinkwordCursor(key);
    if (!enter) continue;
    placeCursor();
    const int lineIndex = cursorLine(currentWindow);
    uint8_t* line = w.lines[lineIndex];
    const int p = w.cursorIndex;
    if (w.linkAtCursor) {
      beep();
      continue;
    }
    // A control code anchors no linkword any more than a space does.
    if (p < 0 || p >= MAX_LINE_BYTES || line[p] <= ' ') {
      showMessage(MESSAGE_WAIT, MSG_CURSOR_ON_CHARACTER, "");
      crosswordPrompt(pass);
      continue;
    }
    int f = 0, l = 0;
    wordAround(line, p, &f, &l);
    int firstCol = columnOfIndex(line, f), lastCol = columnOfIndex(line, l);
    const uint16_t attr = linkColour(LINK_CROSS);
    for (int i = f; i <= l; ++i) putCell(w.cursorRow, columnOfIndex(line, i), line[i], attr);
    char text[81];
    if (resizeBox(text, &firstCol, &lastCol, &f, &l, attr) != 1) {
      drawCardLine(w.cursorRow, lineIndex);
      return 0;
    }
    out->line = lineIndex;
    out->first = f;
    out->last = l;
    return 1;
  }
}

// Puts the crosslink codes round bytes `first` to `last` of `line`: the
// start code before them, LINK_END and `target`'s reference after them.
// The caller has made sure the line has room for the four bytes.
void insertCrosslink(uint8_t* line, int first, int last, int target) {
  uint8_t ref[2];
  encodeCardRef(target, ref);
  const int length = cardLineLength(line);
  uint8_t rebuilt[LINE_SIZE] = {};
  int n = 0;
  for (int i = 0; i < first; ++i) rebuilt[n++] = line[i];
  rebuilt[n++] = LINK_CROSS;
  for (int i = first; i <= last; ++i) rebuilt[n++] = line[i];
  rebuilt[n++] = LINK_END;
  rebuilt[n++] = ref[0];
  rebuilt[n++] = ref[1];
  for (int i = last + 1; i < length; ++i) rebuilt[n++] = line[i];
  std::memcpy(line, rebuilt, LINE_SIZE);
}

// Takes a link's start code at `start` and its three end bytes at `end`
// out of `line`; the linkword stays as plain text.
void removeLinkCodes(uint8_t* line, int start, int end) {
  const int length = cardLineLength(line);
  uint8_t rebuilt[LINE_SIZE] = {};
  int n = 0;
  for (int i = 0; i < length; ++i)
    if (i != start && (i < end || i > end + 2)) rebuilt[n++] = line[i];
  std::memcpy(line, rebuilt, LINE_SIZE);
}

// The link whose linkword holds byte `index` of `line`: its start code's
// and LINK_END's indexes.
bool linkAround(const uint8_t* line, int index, int* start, int* end) {
  int s = index - 1;
  while (s > 0 && !isLinkStart(line[s]) && line[s] != LINK_END) --s;
  if (s < 0 || !isLinkStart(line[s])) return false;
  int e = s + 1;
  while (e < MAX_LINE_BYTES && line[e] && line[e] != LINK_END) ++e;
  if (e + 2 >= MAX_LINE_BYTES || line[e] != LINK_END) return false;
  *start = s;
  *end = e;
  return true;
}

// The first crosslink in `window`'s card that leads to card `number`:
// found behind any other kind of link to that card.
bool findReturnCrosslink(int window, int number, int* lineIndex, int* start, int* end) {
  uint8_t ref[2];
  encodeCardRef(number, ref);
  const CardWindow& w = windows[window];
  for (int j = 0; j < CARD_LINES; ++j) {
    const uint8_t* line = w.lines[j];
    const int length = cardLineLength(line);
    for (int e = 0; e + 2 < length; ++e) {
      if (line[e] != LINK_END || line[e + 1] != ref[0] || line[e + 2] != ref[1]) continue;
      int s = e - 1;
      while (s >= 0 && !isLinkStart(line[s]) && line[s] != LINK_END) --s;
      if (s < 0 || line[s] != LINK_CROSS) continue;
      *lineIndex = j;
      *start = s;
      *end = e;
      return true;
    }
  }
  return false;
}

// Ends a command on the first card's window with every window's state on
// screen.
void showFirstWindow(int window, int previous) {
  currentWindow = window;
  previousWindow = previous;
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

}  // namespace

int chooseOtherWindow() {
  const int top = 7, left = 17, bottom = 16, right = 61;
  const uint16_t text = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE);
  kitMouseVisible(0);
  const int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(top, left, bottom, right)));
  saveRect(saved.data(), top, left, bottom, right);
  drawDialogBox(top, left, bottom, right, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(12, 21, text, "Which window contains the OTHER card?");
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    const char digit[2] = {char('1' + i), 0};
    uint16_t c = i == previousWindow ? hot : text;
    drawButton(WINDOW_BUTTON_ROW, windowButtonColumns[i], digit, c, c);
  }
  drawButton(HELP_ROW, 28, "Help", text, hot);
  drawButton(HELP_ROW, 41, "Cancel", text, hot);
  int answer = -2;
  while (answer == -2) {
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    uint8_t ch = uint8_t(std::toupper(uint8_t(key & 0xFF)));
    if (!key) {
      for (int i = 0; i < WINDOW_COUNT; ++i)
        if (y == WINDOW_BUTTON_ROW && x >= windowButtonColumns[i] &&
            x <= windowButtonColumns[i] + 4)
          ch = uint8_t('1' + i);
      if (y == HELP_ROW && x >= 28 && x <= 35) ch = 'H';
      if (y == HELP_ROW && x >= 41 && x <= 50) ch = 'C';
    }
    int chosen = -1;
    if (ch >= '1' && ch <= '4')
      chosen = ch - '1';
    else if (isEnter(key))
      chosen = previousWindow;
    else if (ch == 'C' || key == KEY_ESC)
      answer = -1;
    else if (ch == 'H' || key == KEY_F1)
      showHelpTopic(TOPIC_CROSSLINK_TARGET);
    else if (key == KEY_ALT_F1)
      showHelpTopic(TOPIC_RETRACE);
    if (chosen < 0 || chosen >= WINDOW_COUNT) continue;
    if (chosen == currentWindow || !projectCardIn(chosen))
      beep();
    else if (windows[chosen].cardNumber == current().cardNumber)
      showMessage(MESSAGE_WAIT, MSG_SAME_CARD_IN_WINDOW, "");
    else
      answer = chosen;
  }
  kitMouseVisible(0);
  restoreRect(saved.data(), top, left, bottom, right);
  setCursorPacked(cursor);
  return answer;
}

void createCrosslink(int twoWay) {
  if (blockMark.state > 0) blockMark.state = 0;
  const int first = currentWindow, previous = previousWindow;
  const int other = chooseOtherWindow();
  if (other < 0) {
    placeCursor();
    return;
  }
  CardWindow& a = windows[first];
  CardWindow& b = windows[other];
  // The other end goes into the other card's text, which an Init or a
  // Command card keeps for commands alone.
  if (twoWay && (b.kind == KIND_INIT || b.kind == KIND_COMMAND)) {
    reportMessage(MESSAGE_WAIT, MSG_NOT_ALLOWED_IN,
                  b.kind == KIND_INIT ? "n Init link" : " Command link");
    placeCursor();
    return;
  }
  Crossword here, there;
  if (!placeCrossword(1, &here)) {
    showFirstWindow(first, previous);
    return;
  }
  if (twoWay) {
    currentWindow = other;
    previousWindow = first;
    drawCard();
    updateStatusbar(STATUS_ALL);
    if (!placeCrossword(2, &there)) {
      showFirstWindow(first, previous);
      return;
    }
  }
  // Both lines must take their four bytes before either is touched, so
  // that a crosslink is never made at one end only.
  uint8_t* lineHere = a.lines[here.line];
  uint8_t* lineThere = b.lines[there.line];
  if (cardLineLength(lineHere) > LINK_ROOM || (twoWay && cardLineLength(lineThere) > LINK_ROOM)) {
    reportMessage(MESSAGE_WAIT, MSG_NO_MORE_ROOM, "");
    showFirstWindow(first, previous);
    return;
  }
  // Each card is marked changed as its codes go in: when a save fails,
  // neither card's new link is lost without the question on leaving it.
  insertCrosslink(lineHere, here.first, here.last, b.cardNumber);
  a.modified = 1;
  if (twoWay) {
    insertCrosslink(lineThere, there.first, there.last, a.cardNumber);
    b.modified = 1;
  }
  currentWindow = first;
  previousWindow = previous;
  if (writeCard(first) && twoWay) writeCard(other);
  showFirstWindow(first, previous);
}

void removeCrosslink() {
  CardWindow& w = current();
  if (w.linkAtCursor != LINK_CROSS) return;
  const int lineIndex = cursorLine(currentWindow);
  int start = 0, end = 0;
  if (!linkAround(w.lines[lineIndex], w.cursorIndex, &start, &end)) return;
  const int target = decodeCardRef(w.lines[lineIndex] + end + 1);
  const int self = w.cardNumber;

  // The other card: in a window that shows it, else in the work window. A
  // crosslink to its own card has no other end.
  int holder = -1;
  std::optional<WorkWindow> work;
  if (target != self) {
    for (int i = 0; i < WINDOW_COUNT; ++i)
      if (i != currentWindow && projectCardIn(i) && windows[i].cardNumber == target) holder = i;
    if (holder < 0) {
      std::string path = findCardFile(target);
      if (path.empty()) {
        showMessage(MESSAGE_WAIT, MSG_LINKED_FILE_LOST, "");
        showMessage(MESSAGE_WAIT, MSG_CROSSLINK_REMOVED_HERE, "");
      } else {
        work.emplace(workWindow());
        holder = work->window;
        if (!loadCard(target == HOMECARD ? READ_HOMECARD : READ_CARD, path.c_str(), holder)) {
          showMessage(MESSAGE_WAIT, MSG_CROSSLINK_REMOVED_HERE, "");
          work->release();
          work.reset();
          holder = -1;
        }
      }
    }
  }

  if (holder >= 0) {
    int otherLine = 0, otherStart = 0, otherEnd = 0;
    if (!findReturnCrosslink(holder, self, &otherLine, &otherStart, &otherEnd)) {
      showText(MESSAGE_WAIT, "No \"return Crosslink\" found in other card");
      showMessage(MESSAGE_WAIT, MSG_CROSSLINK_REMOVED_HERE, "");
    } else {
      int answer = askYesNo(MSG_REMOVE_CROSSLINK_OTHER_END, "", TOPIC_REMOVE_CROSSLINK_OTHER_END);
      if (answer == 0) {
        if (work) work->release();
        placeCursor();
        return;
      }
      if (answer == 1) {
        CardWindow& o = windows[holder];
        uint8_t kept[LINE_SIZE];
        std::memcpy(kept, o.lines[otherLine], LINE_SIZE);
        const int16_t keptModified = o.modified;
        removeLinkCodes(o.lines[otherLine], otherStart, otherEnd);
        o.modified = 1;
        if (!writeCard(holder)) {
          // Nothing is removed at either end, in memory as on disk.
          std::memcpy(o.lines[otherLine], kept, LINE_SIZE);
          o.modified = keptModified;
          if (work) work->release();
          placeCursor();
          return;
        }
      }
    }
  }

  removeLinkCodes(w.lines[lineIndex], start, end);
  w.modified = 1;
  drawCardLine(w.cursorRow, lineIndex);
  syncCursorIndex(currentWindow);
  const bool saved = writeCard(currentWindow) == 1;
  if (work) {
    work->release();
    // The restored window may show this very card as it was before.
    CardWindow& restored = windows[work->window];
    if (saved && restored.inUse && restored.cardNumber == w.cardNumber &&
        restored.kind != KIND_PLAIN)
      copyWindow(work->window, currentWindow);
  }
  updateStatusbar(STATUS_ALL);
  placeCursor();
}
