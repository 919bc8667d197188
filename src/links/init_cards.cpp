#include "links/init_cards.h"

#include <cstring>
#include <string>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "links/creating.h"
#include "links/following.h"
#include "platform/dos_fs.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_list.h"

namespace {

const char* const initTemplate[] = {";  <F1> Help on Inits", ";"};

// The longest line Add to List appends to; a longer one gets a line of
// its own below, so that no line grows past 79 characters.
constexpr int LIST_LINE_ROOM = 74;

// "init_", the parent's extension (none for the Homecard), ".", and the
// Init card's own extension.
std::string initFileName(const CardWindow& parent, int number) {
  std::string name = "init_";
  if (parent.kind != KIND_HOME) {
    size_t length = std::strlen(parent.fileName);
    name += length >= 3 ? std::string(parent.fileName + length - 3) : std::string(parent.fileName);
  }
  char ext[4];
  cardExtension(number, ext);
  return name + "." + ext;
}

// Opens the Init card in `target` as following a link opens a card: the
// card left there saved, the way back in the history.
void openInitCard(int number, int target) {
  historyPush();
  if (windows[target].modified && !writeCard(target)) return;
  std::string path = findCardFile(number);
  if (path.empty()) {
    char ext[4];
    cardExtension(number, ext);
    reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
    return;
  }
  clearWindow(target, 0);
  if (!loadCard(READ_CARD, path.c_str(), target)) return;
  if (target != currentWindow) previousWindow = currentWindow;
  currentWindow = target;
}

}  // namespace

void createInitCard() {
  const bool wasPlain = current().kind == KIND_PLAIN;
  if (!prepareNewCard()) return;
  CardWindow& w = current();
  WorkWindow work(workWindow());
  CardWindow& init = windows[work.window];
  const int number = lastCardNumber + 1;
  lastCardNumber = number;
  init.inUse = 1;
  init.cardNumber = int16_t(number);
  init.parentCard = w.cardNumber;
  init.kind = KIND_INIT;
  init.locked = 1;
  std::string name = initFileName(w, number);
  std::strncpy(init.fileName, name.c_str(), sizeof init.fileName - 1);
  for (int i = 0; i < 2; ++i) std::strcpy(reinterpret_cast<char*>(init.lines[i]), initTemplate[i]);

  const int16_t oldModified = w.modified;
  w.hasInit = 1;
  w.initCard = int16_t(number);
  w.modified = 1;
  // The Init card is written first, so that the parent on disk never names
  // a card that is not there; when the parent cannot be written, the Init
  // card goes again and the parent is as it was.
  bool made = false;
  if (writeCard(work.window)) {
    if (writeCard(currentWindow))
      made = true;
    else
      dosDeleteFile(cardPath(number, init.fileName).c_str());
  }
  if (made) {
    listAdd(number);
    if (listValid) writeListFile(0);
  } else {
    w.hasInit = 0;
    w.initCard = NO_CARD;
    // A card that became the Homecard keeps its new header, unsaved.
    w.modified = wasPlain ? 1 : oldModified;
  }
  work.release();
  const CardWindow& set = windows[work.window];
  if (made && set.inUse && set.cardNumber == w.cardNumber && set.kind != KIND_PLAIN)
    copyWindow(work.window, currentWindow);
  if (made)
    openInitCard(number, currentWindow < WINDOW_COUNT - 1 ? currentWindow + 1 : currentWindow);
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

void addToList() {
  CardWindow& from = current();
  if (listWindow < 1 || listWindow > WINDOW_COUNT || windows[listWindow - 1].kind != KIND_INIT ||
      !from.inUse) {
    showHelpTopic(TOPIC_LIST_WINDOW);
    return;
  }
  if (from.kind == KIND_INIT || from.kind == KIND_COMMAND) {
    reportMessage(MESSAGE_WAIT, MSG_TEXT, "Inits & Commands must NOT be listed");
    return;
  }
  // A card list names cards by their extension, which neither the
  // Homecard nor a card outside a project has.
  if (from.kind == KIND_HOME || from.kind == KIND_PLAIN) {
    beep();
    return;
  }
  const int lw = listWindow - 1;
  CardWindow& list = windows[lw];
  int index = cursorLine(lw);
  int col = list.cursorCol;
  if (col != visibleCount(list.lines[index])) {
    reportMessage(MESSAGE_WAIT, MSG_INIT_CURSOR_AT_LINE_END, "");
    return;
  }
  if (col > LIST_LINE_ROOM) {
    if (list.lines[CARD_LINES - 1][0] || index + 1 >= CARD_LINES) {
      reportMessage(MESSAGE_WAIT, MSG_INIT_NO_MORE_ROOM, "");
      return;
    }
    for (int i = CARD_LINES - 1; i > index + 1; --i)
      std::memcpy(list.lines[i], list.lines[i - 1], LINE_SIZE);
    std::memset(list.lines[index + 1], 0, LINE_SIZE);
    ++index;
    col = 0;
    if (list.cursorRow < lastEditRow)
      ++list.cursorRow;
    else
      ++list.topLine;
  }
  uint8_t* line = list.lines[index];
  const int end = cardLineLength(line);
  std::string added;
  if (col > 0 && end > 0 && line[end - 1] != ',') added += ',';
  char ext[4];
  cardExtension(from.cardNumber, ext);
  added += ext;
  added += ',';
  if (end + int(added.size()) > MAX_LINE_BYTES) {
    reportMessage(MESSAGE_WAIT, MSG_INIT_NO_MORE_ROOM, "");
    return;
  }
  std::memcpy(line + end, added.data(), added.size());
  list.cursorCol = int16_t(col + int(added.size()));
  syncCursorIndex(lw);
  list.modified = 1;
  showMessage(MESSAGE_BRIEF, MSG_TEXT, "Added to list");
}
