#include "links/unlink.h"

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
#include "editor/statusbar.h"
#include "links/creating.h"
#include "links/crosslinks.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"

namespace {

enum : int { UNLINK_MORE = 0, UNLINK_LINKWORD = 1, UNLINK_INIT = 2 };
enum : int { FATE_CANCELLED = 0, FATE_ORPHAN = 1, FATE_DELETE = 2, FATE_LINK_ONLY = 3 };

void message(int m, const char* argument) { reportMessage(MESSAGE_WAIT, m, argument); }

// Whether a card has links of its own: a More or an Init link, or any
// in-line link of its 50 lines. Its Init card counts, since deleting the
// card would leave that one on disk with nothing leading to it.
bool hasChildLinks(const CardWindow& c) {
  if (c.hasMore || c.hasInit) return true;
  for (const uint8_t* line : c.lines)
    for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i)
      if (isLinkStart(line[i]) || line[i] == LINK_END) return true;
  return false;
}

// Takes a link's start code and its three end bytes out of a line; the
// linkword's text stays.
void removeLinkCodes(uint8_t* line, int start, int end) {
  std::string kept(reinterpret_cast<const char*>(line), size_t(start));
  kept.append(reinterpret_cast<const char*>(line + start + 1), size_t(end - start - 1));
  kept.append(reinterpret_cast<const char*>(line + end + 3),
              size_t(cardLineLength(line) - end - 3));
  std::memset(line, 0, LINE_SIZE);
  std::memcpy(line, kept.data(), kept.size());
}

// What Unlink changes in the current card, to put back when its save fails.
struct CardState {
  uint8_t line[LINE_SIZE];
  uint8_t kind;
  int16_t hasMore, moreCard, hasInit, initCard, cardNumber, parentCard, modified;
  explicit CardState(const CardWindow& w, int lineIndex)
      : kind(w.kind),
        hasMore(w.hasMore),
        moreCard(w.moreCard),
        hasInit(w.hasInit),
        initCard(w.initCard),
        cardNumber(w.cardNumber),
        parentCard(w.parentCard),
        modified(w.modified) {
    std::memcpy(line, w.lines[lineIndex], LINE_SIZE);
  }
  void restore(CardWindow& w, int lineIndex) const {
    std::memcpy(w.lines[lineIndex], line, LINE_SIZE);
    w.kind = kind;
    w.hasMore = hasMore;
    w.moreCard = moreCard;
    w.hasInit = hasInit;
    w.initCard = initCard;
    w.cardNumber = cardNumber;
    w.parentCard = parentCard;
    w.modified = modified;
  }
};

uint8_t upper(uint16_t key) { return uint8_t(std::toupper(uint8_t(key & 0xFF))); }

}  // namespace

std::string orphanName(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot == 0 || path[dot - 1] == '\\') return "";
  std::string name = path;
  name[dot - 1] = '{';
  return name;
}

int orphanFile(const std::string& path) {
  std::string orphan = orphanName(path);
  if (orphan.empty() || !dosRename(path.c_str(), orphan.c_str())) {
    message(MSG_CANNOT_RENAME, path.c_str());
    message(MSG_ATTEMPTED_RENAME, orphan.c_str());
    return 0;
  }
  return 1;
}

int deleteCardFile(const std::string& path) {
  if (!dosDeleteFile(path.c_str())) {
    message(MSG_CANNOT_DELETE, path.c_str());
    return 0;
  }
  return 1;
}

int fateOfLinkedCard(int cannotOrphan) {
  constexpr int top = 7, left = 26, bottom = 14, right = 53;
  kitMouseVisible(0);
  int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(top, left, bottom, right)));
  saveRect(saved.data(), top, left, bottom, right);
  const uint16_t text = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(top, left, bottom, right, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(8, 30, text, "Fate of linked card:");
  putText(10, 30, text, "Delete");
  putCell(10, 30, 'D', hot);
  putText(11, 30, text, "Orphan");
  putCell(11, 30, 'O', hot);
  drawButton(13, 30, "Help", text, hot);
  drawButton(13, 40, "Cancel", text, hot);
  int answer = -1;
  while (answer < 0) {
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    uint8_t ch = key ? upper(key) : 0;
    if (!key) {
      if ((y == 10 || y == 11) && x >= 30 && x <= 35) ch = y == 10 ? 'D' : 'O';
      if (y == 13 && x >= 30 && x <= 37) ch = 'H';
      if (y == 13 && x >= 40 && x <= 49) ch = 'C';
    }
    if (ch == 'D') {
      answer = FATE_DELETE;
    } else if (ch == 'O') {
      if (cannotOrphan)
        message(MSG_CANNOT_ORPHAN_TYPE, "");
      else
        answer = FATE_ORPHAN;
    } else if (ch == 'C' || key == KEY_ESC) {
      answer = FATE_CANCELLED;
    } else if (ch == 'H' || key == KEY_F1) {
      showHelpTopic(TOPIC_UNLINK);
    } else if (key == KEY_ALT_F1) {
      showHelpTopic(TOPIC_RETRACE);
    }
  }
  kitMouseVisible(0);
  restoreRect(saved.data(), top, left, bottom, right);
  setCursorPacked(cursor);
  return answer;
}

void unlink() {
  CardWindow& w = current();
  if (blockMark.state > 0 && blockMark.window == currentWindow) blockMark.state = 0;
  const int which = chooseLinkTarget(3);
  if (which < 0) return;
  if (which == UNLINK_LINKWORD && w.linkAtCursor == LINK_CROSS) {
    removeCrosslink();
    return;
  }
  const int lineIndex = cursorLine(currentWindow);
  uint8_t* line = w.lines[lineIndex];
  int start = -1, end = -1;
  int target;
  if (which == UNLINK_MORE) {
    target = w.moreCard;
  } else if (which == UNLINK_INIT) {
    target = w.initCard;
  } else {
    if (!linkAtCursorBytes(&start, &end)) return;
    target = decodeCardRef(line + end + 1);
  }
  const bool cannotOrphan =
      which == UNLINK_INIT || (which == UNLINK_LINKWORD && w.linkAtCursor == LINK_ACTION);

  // The linked card: in another window that shows it, else loaded into
  // the work window. A reference to no ordinary card, to the Homecard or
  // to this card itself names no file Unlink may touch.
  const bool ordinary = target >= 0 && target <= MAX_CARD_NUMBER && target != w.cardNumber;
  int holder = -1;
  for (int i = 0; ordinary && i < WINDOW_COUNT; ++i)
    if (holder < 0 && i != currentWindow && windows[i].inUse && windows[i].kind != KIND_PLAIN &&
        windows[i].cardNumber == target)
      holder = i;
  const bool shownElsewhere = holder >= 0;
  std::optional<WorkWindow> work;
  std::string path;
  bool reached = ordinary;
  if (shownElsewhere) {
    path = cardPath(target, windows[holder].fileName);
  } else if (ordinary) {
    work.emplace(workWindow());
    holder = work->window;
    path = findCardFile(target);
    if (path.empty()) {
      char ext[4];
      cardExtension(target, ext);
      message(MSG_NO_FILE_WITH_EXTENSION, ext);
      reached = false;
    } else if (!loadCard(READ_CARD, path.c_str(), holder)) {
      reached = false;
    }
  }
  auto finish = [&] {
    if (work) work->release();
    drawCard();
    updateStatusbar(STATUS_ALL);
    placeCursor();
  };

  int fate;
  if (!reached) {
    if (askYesNo(MSG_REMOVE_LINK_DATA, "", TOPIC_REMOVE_LINK_DATA) != 1) return finish();
    fate = FATE_LINK_ONLY;
  } else if (hasChildLinks(windows[holder])) {
    if (askYesNo(MSG_ONLY_ORPHAN, "L", TOPIC_UNLINK) != 1) return finish();
    fate = FATE_ORPHAN;
  } else {
    fate = fateOfLinkedCard(cannotOrphan ? 1 : 0);
    if (fate == FATE_CANCELLED) return finish();
  }

  // The linked card leaves the tree under its orphan name before the card
  // that linked to it is saved, so that the saved card never names a file
  // that is gone; a deletion waits until that save has succeeded.
  std::string orphan;
  if (fate == FATE_ORPHAN || fate == FATE_DELETE) {
    if (!orphanFile(path)) return finish();
    orphan = orphanName(path);
  }

  const CardState before(w, lineIndex);
  if (which == UNLINK_LINKWORD) {
    removeLinkCodes(line, start, end);
    --w.cursorIndex;
    w.linkAtCursor = 0;
  } else if (which == UNLINK_INIT) {
    w.hasInit = 0;
    w.initCard = NO_CARD;
  } else {
    w.hasMore = 0;
    w.moreCard = NO_CARD;
  }
  if (w.kind == KIND_HOME && !hasChildLinks(w)) {
    w.kind = KIND_PLAIN;
    w.cardNumber = w.parentCard = NO_CARD;
  }
  w.modified = 1;
  if (!writeCard(currentWindow)) {
    before.restore(w, lineIndex);
    if (!orphan.empty() && !dosRename(orphan.c_str(), path.c_str())) {
      message(MSG_CANNOT_RENAME, orphan.c_str());
      message(MSG_ATTEMPTED_RENAME, path.c_str());
    }
    return finish();
  }
  if (fate == FATE_DELETE) deleteCardFile(orphan);

  if (work) {
    work->release();
    work.reset();
  }
  // Windows that showed the card now gone from the tree show this card.
  if (!orphan.empty())
    for (int i = 0; i < WINDOW_COUNT; ++i)
      if (i != currentWindow && windows[i].inUse && windows[i].kind != KIND_PLAIN &&
          windows[i].cardNumber == target)
        copyWindow(i, currentWindow);
  finish();
}
