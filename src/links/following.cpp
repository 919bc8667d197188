/*
 * Moves a window from card to card and remembers the way back. goToCard is the centre: it checks
 * that the move is possible, finds the target, lets leaveCard settle unsaved changes, backs the
 * window up, records the card being left, then clears the window and loads the target. When the
 * load fails, or once a Graphic link's picture has been shown, the backup is restored. Histories
 * are kept per window, so each window retraces its own path. jumpPrompt and vacateWindow stand
 * apart from this path and serve commands that open a card in a chosen window.
 */
#include "links/following.h"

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
#include "macros/macros.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"

namespace {

struct History {
  // Oldest card first; the entry at count - 1 is the next one to go back to.
  int16_t cards[HISTORY_SIZE];
  int count;
};
History histories[WINDOW_COUNT];

// The card a link at the cursor leads to: walks right from the cursor to
// the link's end and decodes its reference; -2 when there is no end.
int linkTarget() {
  const CardWindow& w = current();
  const uint8_t* line = w.lines[cursorLine(currentWindow)];
  // The bound i + 2 keeps both reference bytes inside the line. With LINK_END at byte 9, the
  // reference is read from bytes 10 and 11.
  for (int i = w.cursorIndex < 0 ? 0 : w.cursorIndex; i + 2 < LINE_SIZE && line[i]; ++i)
    if (line[i] == LINK_END) return decodeCardRef(line + i + 1);
  return -2;
}

// Loads card `number` into the current window (cleared before): the
// Homecard by its name, any other card by the file with its extension.
bool loadCard(int number) {
  if (number == HOMECARD) return loadCard(READ_HOMECARD, homecardName, currentWindow) == 1;
  std::string path = findCardFile(number);
  if (path.empty()) {
    char ext[4];
    cardExtension(number, ext);
    reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
    return false;
  }
  return loadCard(READ_CARD, path.c_str(), currentWindow) == 1;
}

// On coming back to a card, the cursor goes to the linkword that leads to
// the card just left, scrolled into view.
void cursorOnLinkTo(int left) {
  CardWindow& w = current();
  // A card reached through More is not looked up among the linkwords, so the cursor stays where
  // loading put it.
  if (w.hasMore && w.moreCard == left) return;
  uint8_t ref[2];
  encodeCardRef(left, ref);
  for (int l = 0; l < CARD_LINES; ++l) {
    const uint8_t* line = w.lines[l];
    for (int i = 0; i + 2 < LINE_SIZE && line[i]; ++i) {
      if (line[i] != LINK_END || line[i + 1] != ref[0] || line[i + 2] != ref[1]) continue;
      int start = i;
      while (start > 0 && !isLinkStart(line[start])) --start;
      int rows = lastEditRow - firstEditRow + 1;
      if (l < rows) {
        w.topLine = 0;
        w.cursorRow = int16_t(firstEditRow + l);
      } else {
        w.topLine = int16_t(l - (rows - 1));
        w.cursorRow = int16_t(lastEditRow);
      }
      // The start code sits at start, so the linkword's first character is one byte further on.
      w.cursorCol = int16_t(columnOfIndex(line, start + 1));
      return;
    }
  }
}

}  // namespace

bool leaveCard() {
  CardWindow& w = current();
  if (!w.modified) return true;
  if (!autoSave) {
    int answer = askYesNo(MSG_SAVE_CHANGES, "", TOPIC_SAVE_CHANGES);
    if (answer == 0) return false;
    // The writer chose to abandon the changes. The card stays in the window, still marked
    // modified, until the caller replaces it.
    if (answer == -1) return true;
  }
  return writeCard(currentWindow) == 1;
}

void warnOfUnsavedCopies() {
  const CardWindow& w = current();
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    const CardWindow& o = windows[i];
    // Plain cards are passed over even when their number matches, since they are not cards of the
    // project.
    if (i == currentWindow || !o.inUse || !o.modified || o.cardNumber != w.cardNumber ||
        o.kind == KIND_PLAIN)
      continue;
    char number[3] = {char('1' + i), '!', 0};
    reportMessage(MESSAGE_WAIT, MSG_COPY_UNSAVED, number);
  }
}

void resetHistories() { std::memset(histories, 0, sizeof histories); }

int historyCount(int window) { return histories[window].count; }
int historyEntry(int window, int index) { return histories[window].cards[index]; }

void historyPush() {
  History& h = histories[currentWindow];
  // At 49 entries the oldest is dropped: 48 move down, count becomes 48, and the new card goes in
  // at index 48.
  if (h.count >= HISTORY_KEPT) {
    std::memmove(h.cards, h.cards + 1, sizeof(int16_t) * (HISTORY_KEPT - 1));
    --h.count;
  }
  h.cards[h.count++] = current().cardNumber;
}

int historyPop() {
  History& h = histories[currentWindow];
  if (h.count == 0) {
    beep();
    // -1 means an empty history. It cannot be mistaken for the Homecard, whose number is negative
    // too but different.
    return -1;
  }
  return h.cards[--h.count];
}

void goToCard(int code) {
  CardWindow& w = current();
  // A mark in another window survives the move; one in this window is dropped even if the move is
  // then refused.
  if (blockMark.state > 0 && blockMark.window == currentWindow) blockMark.state = 0;
  bool refused = w.kind == KIND_PLAIN ||
                 (code == GO_HOME && w.kind == KIND_HOME && designatedHome == HOMECARD) ||
                 (code == GO_PARENT && w.kind == KIND_HOME) ||
                 (code == GO_BOOKMARK && w.bookmark < 0) || (code == GO_MORE && !w.hasMore) ||
                 (code == GO_LINK && !w.linkAtCursor) || (code == GO_INIT && !w.hasInit);
  if (refused) {
    beep();
    return;
  }
  int target = 0;
  // Back takes its target here, so the switch below leaves it to the default case.
  if (code == GO_BACK) {
    target = historyPop();
    if (target == -1) return;
  }
  // Both values are taken now because w refers to the window itself, and after the load it
  // describes the new card.
  int left = w.cardNumber;
  bool graphic = code == GO_LINK && w.linkAtCursor == LINK_GRAPHIC;
  switch (code) {
    case GO_HOME:
      // With card 12 as Designated Home, Home leads from card 5 to 12, and from 12 on to the
      // Homecard.
      target =
          designatedHome != HOMECARD && designatedHome != w.cardNumber ? designatedHome : HOMECARD;
      break;
    case GO_LINK:
      target = linkTarget();
      // Catches the -2 linkTarget gives for a link without an end, while letting the Homecard's
      // negative number through.
      if (target < 0 && target != HOMECARD) {
        reportMessage(MESSAGE_WAIT, MSG_FILE_CORRUPTED, w.fileName);
        return;
      }
      break;
    case GO_BOOKMARK: target = w.bookmark; break;
    case GO_PARENT: target = w.parentCard; break;  // -10: the Homecard itself
    case GO_MORE: target = w.moreCard; break;
    case GO_INIT: target = w.initCard; break;
    default: break;
  }
  // A cancel or a failed save returns here, before the window is cleared.
  if (!leaveCard()) return;
  backupWindow(currentWindow, BACKUP_SAVE);
  int16_t savedRow = w.cursorRow, savedCol = w.cursorCol;
  // Must come before clearWindow, because historyPush reads the number from the current window.
  if (code != GO_BACK) historyPush();
  clearWindow(currentWindow, 0);
  if (!loadCard(target)) {
    reportMessage(MESSAGE_WAIT, MSG_LINKED_FILE_LOST, "");
    clearWindow(currentWindow, 0);
    backupWindow(currentWindow, BACKUP_RESTORE);
    w.cursorRow = savedRow;
    w.cursorCol = savedCol;
    // Takes off the entry pushed above; Back pushed none.
    if (code != GO_BACK) historyPop();
    drawCard();
    updateStatusbar(STATUS_ALL);
    placeCursor();
    return;
  }
  // A Graphic link shows its picture to be looked at, then the card it
  // was followed from comes back; a picture refused leaves its card open.
  if (graphic && w.kind == KIND_GRAPHIC && editorHooks.showGraphic &&
      editorHooks.showGraphic(1) == 1) {
    clearWindow(currentWindow, 0);
    backupWindow(currentWindow, BACKUP_RESTORE);
    w.cursorRow = savedRow;
    w.cursorCol = savedCol;
    // Only GO_LINK gets here, so there is always an entry pushed above to take off.
    historyPop();
    drawCard();
    updateStatusbar(STATUS_ALL);
    placeCursor();
    return;
  }
  // Going back or up, the cursor lands on the linkword that leads down
  // again; the Designated Home is reached as by a link.
  if (code == GO_BACK || code == GO_PARENT || (code == GO_HOME && target == HOMECARD))
    cursorOnLinkTo(left);
  drawCard();
  warnOfUnsavedCopies();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

void setBookmark() {
  CardWindow& w = current();
  // The Homecard is left out because goToCard reads a negative bookmark as none set.
  if (w.kind != KIND_PLAIN && w.kind != KIND_HOME) w.bookmark = w.cardNumber;
  showMessage(MESSAGE_BRIEF, MSG_BOOKMARK_SET, "");
}

int jumpPrompt(int defaultWindow, int variant, const char* name) {
  kitMouseVisible(0);
  int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(6, 18, 16, 61)));
  saveRect(saved.data(), 6, 18, 16, 61);
  uint16_t text = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(6, 18, 16, 61, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(14, 21, text, "Press < Enter > or a window # to jump.");
  putText(15, 21, text, "Press < Esc > to remain where you are.");
  std::string line = variant == 0 ? "Jump now to the child card?" : std::string("Found in ") + name;
  // The box is 44 cells wide, so 40 characters stay clear of its borders.
  if (line.size() > 40) line.resize(40);
  putText(11, (SCREEN_COLS - int(line.size())) / 2, text, line.c_str());
  const int buttonCols[4] = {22, 32, 42, 52};
  for (int i = 0; i < 4; ++i)
    putCell(8, buttonCols[i], uint8_t('1' + i), i == defaultWindow ? hot : text);
  // -2 means no answer yet; -1 is a real answer, to stay.
  int answer = -2;
  kitMouseVisible(1);
  while (answer == -2) {
    uint16_t key = readKey();
    if (key) {
      uint8_t ch = uint8_t(key);
      // The high byte is the scan code, so only the digits of the top row count: 0x0433 is its 3
      // and gives window 2, while a 3 from the numeric keypad is ignored.
      if (ch >= '1' && ch <= '4' && (key >> 8) >= 0x02 && (key >> 8) <= 0x05)
        answer = ch - '1';
      else if (key == KEY_ENTER || key == KEY_GREY_ENTER)
        answer = defaultWindow;
      else if (key == KEY_ESC)
        answer = -1;
      else if (key == KEY_F1)
        showHelpTopic(variant == 0 ? TOPIC_JUMP_TO_CHILD : TOPIC_FOUND_IN);
      else if (key == KEY_ALT_F1)
        showHelpTopic(TOPIC_RETRACE);
      continue;
    }
    int x = 0, y = 0, b = 0;
    kitMouseState(&x, &y, &b);
    if (b == MOUSE_LEFT || b == MOUSE_RIGHT) {
      waitMouseRelease();
      if (b == MOUSE_RIGHT) {
        answer = -1;
      } else if (y == 8) {
        for (int i = 0; i < 4; ++i)
          if (x == buttonCols[i]) answer = i;
      } else if (y == 14) {
        // A click anywhere on the row of the Enter prompt counts as Enter.
        answer = defaultWindow;
      }
      continue;
    }
    platformWait(-1);
  }
  kitMouseVisible(0);
  restoreRect(saved.data(), 6, 18, 16, 61);
  setCursorPacked(cursor);
  return answer;
}

void vacateWindow(int window) {
  CardWindow& w = windows[window];
  // When the save fails the card stays in the window, so a caller has to check before loading over
  // it.
  if (w.modified && !writeCard(window)) return;
  clearWindow(window, 0);
  clearRect(firstEditRow, 0, lastEditRow, SCREEN_COLS - 1, colour(COLOUR_NORMAL_TEXT));
}
