#include "links/splitting.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "links/creating.h"
#include "links/following.h"
#include "platform/dos_fs.h"
#include "project/project.h"
#include "project/project_list.h"

// The cards of a split: K the current card, N the new one, P K's parent
// (above), M K's former More card, and the cards of the links in the lines
// that move (at the cursor).

namespace {

std::string extensionOf(int number) {
  if (number < 0 || number > MAX_CARD_NUMBER) return "";
  char ext[4];
  cardExtension(number, ext);
  return ext;
}

void reportMissing(int number) {
  reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, extensionOf(number).c_str());
}

// A More card's name: its parent's extension (none under the Homecard),
// "_more." and its own.
std::string moreCardName(int parent, int number) {
  return extensionOf(parent) + "_more." + extensionOf(number);
}

void setText(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

// The cards that the links of `w`'s lines from `first` on lead to, each
// once; Crosslinks lead to cards with parents of their own.
std::vector<int> linkedCards(const CardWindow& w, int first) {
  std::vector<int> cards;
  for (int l = first; l < CARD_LINES; ++l) {
    const uint8_t* line = w.lines[l];
    uint8_t code = 0;
    for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i) {
      if (isLinkStart(line[i])) {
        code = line[i];
      } else if (line[i] == LINK_END) {
        if (i + 2 >= MAX_LINE_BYTES || !line[i + 1] || !line[i + 2]) break;
        int card = decodeCardRef(line + i + 1);
        if (code && code != LINK_CROSS && card >= 0 && card != w.cardNumber &&
            std::find(cards.begin(), cards.end(), card) == cards.end())
          cards.push_back(card);
        code = 0;
        i += 2;
      }
    }
  }
  return cards;
}

// Every link of `w` to card `from` leads to card `to` instead.
void redirectLinks(CardWindow& w, int from, int to) {
  uint8_t old[2], now[2];
  encodeCardRef(from, old);
  encodeCardRef(to, now);
  for (uint8_t* line : w.lines) {
    for (int i = 0; i + 2 < MAX_LINE_BYTES && line[i]; ++i) {
      if (line[i] != LINK_END) continue;
      if (line[i + 1] == old[0] && line[i + 2] == old[1]) {
        line[i + 1] = now[0];
        line[i + 2] = now[1];
      }
      i += 2;
    }
  }
}

// The window other than `skipA` and `skipB` that shows project card
// `number`, one with unsaved changes first; -1 when none does.
int windowShowing(int number, int skipA, int skipB) {
  int found = -1;
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    const CardWindow& o = windows[i];
    if (i == skipA || i == skipB || !o.inUse || o.kind == KIND_PLAIN || o.cardNumber != number)
      continue;
    if (found < 0 || (o.modified && !windows[found].modified)) found = i;
  }
  return found;
}

// The window the split makes the new card in and loads other cards into,
// its own card set aside meanwhile.
struct Scratch {
  int window;
  bool setAside;
  explicit Scratch(int w) : window(w), setAside(windows[w].inUse != 0) {
    if (setAside) backupWindow(window, BACKUP_SAVE);
    clearWindow(window, 0);
  }
  bool setAsideShows(int number) const {
    return setAside && backupCard.inUse && backupCard.kind != KIND_PLAIN &&
           backupCard.cardNumber == number;
  }
  void release() {
    clearWindow(window, 0);
    if (setAside) backupWindow(window, BACKUP_RESTORE);
  }
};

// Where a card the split changes is changed: in the window that shows it,
// in the scratch window from the card set aside there, or in the scratch
// window from its file. A card shown in a window keeps its unsaved edits,
// and no copy of it is left behind stale.
enum : int { HELD_IN_WINDOW, HELD_SET_ASIDE, HELD_ON_DISK };
struct Place {
  int card = NO_CARD;
  int held = HELD_ON_DISK;
  int window = -1;
  std::string path;
};

int readMode(int number) { return number == HOMECARD ? READ_HOMECARD : READ_CARD; }

// Finds card `number`; a card only on disk must have a file that loads.
bool locate(int number, const Scratch& scratch, Place& p) {
  p.card = number;
  p.window = windowShowing(number, currentWindow, scratch.window);
  if (p.window >= 0) {
    p.held = HELD_IN_WINDOW;
    return true;
  }
  p.window = scratch.window;
  if (scratch.setAsideShows(number)) {
    p.held = HELD_SET_ASIDE;
    return true;
  }
  p.held = HELD_ON_DISK;
  p.path = findCardFile(number);
  if (p.path.empty()) {
    reportMissing(number);
    return false;
  }
  bool loaded = loadCard(readMode(number), p.path.c_str(), scratch.window) == 1;
  clearWindow(scratch.window, 0);
  return loaded;
}

// Puts the card of `p` in its window to be changed.
bool bring(const Place& p) {
  if (p.held == HELD_IN_WINDOW) return true;
  clearWindow(p.window, 0);
  if (p.held == HELD_SET_ASIDE) {
    backupWindow(p.window, BACKUP_RESTORE);
    return true;
  }
  return loadCard(readMode(p.card), p.path.c_str(), p.window) == 1;
}

// After the card of `p` is saved: a card set aside goes back aside, as
// saved; the scratch window is empty again.
void putAway(const Place& p) {
  if (p.held == HELD_SET_ASIDE) backupWindow(p.window, BACKUP_SAVE);
  if (p.held != HELD_IN_WINDOW) clearWindow(p.window, 0);
}

// A file as it was before the split first wrote it.
struct KeptFile {
  std::string path;
  bool existed = false;
  std::vector<uint8_t> bytes;
};

// Saves a window's card. Once the save has gone through, the bytes its
// file held before are kept (a save that fails leaves the file whole).
// False after a message.
bool saveKept(std::vector<KeptFile>& kept, int window) {
  KeptFile f;
  f.path = cardFilePath(window);
  f.bytes.resize(LOAD_BUFFER_SIZE + 1);
  int got = 0;
  int read = readWholeFile(f.bytes.data(), LOAD_BUFFER_SIZE, 0, 0, 0, &got, f.path.c_str());
  if (read < 0) return false;
  f.existed = read == 1;
  f.bytes.resize(size_t(got));
  if (!writeCard(window)) return false;
  kept.push_back(std::move(f));
  return true;
}

// Puts every kept file back as it was: old bytes written again, files
// that were not there removed.
void putFilesBack(const std::vector<KeptFile>& kept) {
  for (auto f = kept.rbegin(); f != kept.rend(); ++f) {
    const char* path = f->path.c_str();
    if (f->existed) {
      int result = dosWriteWholeFile(path, f->bytes.data(), int(f->bytes.size()));
      if (result != WRITE_DONE) reportMessage(MESSAGE_WAIT, writeFailureMessage(result), path);
    } else if (dosFileExists(path) && !dosDeleteFile(path)) {
      reportMessage(MESSAGE_WAIT, MSG_CANNOT_DELETE, path);
    }
  }
}

// The windows, the card set aside and the card counter before the split,
// to go back to when it fails.
struct KeptState {
  WindowsSnapshot windows;
  int lastCard;
};

void keepState(KeptState& s) {
  takeWindowsSnapshot(s.windows);
  s.lastCard = lastCardNumber;
}

void restoreState(const KeptState& s) {
  restoreWindowsSnapshot(s.windows);
  lastCardNumber = s.lastCard;
}

// A window set aside during the split comes back showing a card the split
// rewrote: it takes the card as now saved, keeping its own place in it.
void refreshRestored(int window, const std::vector<Place>& changed, int splitCard) {
  CardWindow& r = windows[window];
  if (!r.inUse || r.kind == KIND_PLAIN) return;
  bool rewritten = r.cardNumber == splitCard;
  for (const Place& p : changed) rewritten = rewritten || p.card == r.cardNumber;
  if (!rewritten) return;
  int fresh = windowShowing(r.cardNumber, window, -1);
  if (fresh < 0) return;  // it was changed where it lay aside
  CardWindow place = r;
  copyWindow(window, fresh);
  r.cursorRow = place.cursorRow;
  r.cursorCol = place.cursorCol;
  r.topLine = place.topLine;
  r.bookmark = place.bookmark;
  r.leftMargin = place.leftMargin;
  r.rightMargin = place.rightMargin;
  syncCursorIndex(window);
}

// Offers to open the new card; a window whose card cannot be saved is
// left alone.
void offerJump(int card) {
  int picked =
      jumpPrompt(currentWindow < WINDOW_COUNT - 1 ? currentWindow + 1 : currentWindow, 0, "");
  if (picked < 0) return;
  historyPush();
  vacateWindow(picked);
  if (windows[picked].inUse) {
    historyPop();
    return;
  }
  std::string path = findCardFile(card);
  if (path.empty()) {
    reportMissing(card);
    historyPop();
    return;
  }
  if (!loadCard(READ_CARD, path.c_str(), picked)) {
    historyPop();
    return;
  }
  if (picked != currentWindow) previousWindow = currentWindow;
  currentWindow = picked;
  CardWindow& w = current();
  w.cursorRow = int16_t(firstEditRow);
  w.cursorCol = 0;
  w.topLine = 0;
}

// Makes the split's changes in the windows and saves every card it
// touches, K last; the file K or M leaves under its old name goes once all
// are saved. False at the first failure, with what was saved kept in
// `kept`.
bool makeSplit(int mode, const Scratch& scratch, std::vector<Place>& places, int more,
               std::vector<KeptFile>& kept, int* newCard) {
  CardWindow& k = current();
  CardWindow& n = windows[scratch.window];
  const int cursorAt = cursorLine(currentWindow);
  const std::string oldPath = cardFilePath(currentWindow);
  std::string leftBehind;  // the old file of a renamed card

  if (mode == SPLIT_MODE_ABOVE) {
    assignNewCard(scratch.window, k.parentCard, KIND_CARD, k.fileName);
    setText(n.keyname, sizeof n.keyname, k.keyname);
    n.hasMore = 1;
    n.moreCard = k.cardNumber;
    setText(k.keyname, sizeof k.keyname, "more");
    setText(k.fileName, sizeof k.fileName, moreCardName(n.cardNumber, k.cardNumber).c_str());
    k.parentCard = n.cardNumber;
    leftBehind = oldPath;
  } else {
    assignNewCard(scratch.window, k.cardNumber, KIND_CARD, "");
    setText(n.keyname, sizeof n.keyname, "more");
    if (more != NO_CARD) {
      n.hasMore = 1;
      n.moreCard = int16_t(more);
    }
    k.hasMore = 1;
    k.moreCard = n.cardNumber;
    if (mode == SPLIT_MODE_AT_CURSOR) {
      for (int l = cursorAt; l < CARD_LINES; ++l) {
        std::memcpy(n.lines[l - cursorAt], k.lines[l], LINE_SIZE);
        std::memset(k.lines[l], 0, LINE_SIZE);
      }
    }
  }
  n.inUse = 1;
  if (k.kind != KIND_HOME) k.kind = KIND_CARD;
  k.modified = 1;
  *newCard = n.cardNumber;

  if (!saveKept(kept, scratch.window)) return false;
  clearWindow(scratch.window, 0);
  for (Place& p : places) {
    if (!bring(p)) return false;
    CardWindow& c = windows[p.window];
    if (mode == SPLIT_MODE_ABOVE) {
      if (c.hasMore && c.moreCard == k.cardNumber)
        c.moreCard = int16_t(*newCard);
      else
        redirectLinks(c, k.cardNumber, *newCard);
    } else {
      c.parentCard = int16_t(*newCard);
      // Only the More card moves under a new name; the children of moved
      // links keep theirs, which their linkwords gave them.
      if (p.card == more) {
        leftBehind = cardFilePath(p.window);
        setText(c.fileName, sizeof c.fileName, moreCardName(*newCard, more).c_str());
      }
    }
    c.modified = 1;
    if (!saveKept(kept, p.window)) return false;
    putAway(p);
  }
  if (!saveKept(kept, currentWindow)) return false;
  if (!leftBehind.empty() &&
      hostPath(leftBehind.c_str()) != hostPath(cardFilePath(currentWindow).c_str()) &&
      !dosDeleteFile(leftBehind.c_str())) {
    reportMessage(MESSAGE_WAIT, MSG_CANNOT_DELETE, leftBehind.c_str());
    return false;
  }
  return true;
}

}  // namespace

int splitCard(int mode) {
  CardWindow& k = current();
  if (blockMark.state > 0 && blockMark.window == currentWindow) blockMark.state = 0;
  if (mode == SPLIT_MODE_ABOVE && (k.kind == KIND_HOME || k.kind == KIND_PLAIN)) {
    reportMessage(MESSAGE_WAIT, MSG_CANNOT_SPLIT_ABOVE_HOME, "");
    return 0;
  }
  const int more = k.kind != KIND_PLAIN && k.hasMore ? k.moreCard : NO_CARD;
  Scratch scratch(workWindow());

  // Every card besides K and N is found, and loads, before anything changes.
  std::vector<int> cards;
  if (mode == SPLIT_MODE_ABOVE)
    cards.push_back(k.parentCard);
  else if (more != NO_CARD)
    cards.push_back(more);
  if (mode == SPLIT_MODE_AT_CURSOR && k.kind != KIND_PLAIN)
    for (int c : linkedCards(k, cursorLine(currentWindow)))
      if (std::find(cards.begin(), cards.end(), c) == cards.end()) cards.push_back(c);
  std::vector<Place> places(cards.size());
  for (size_t i = 0; i < cards.size(); ++i) {
    if (!locate(cards[i], scratch, places[i])) {
      scratch.release();
      return 0;
    }
  }

  const bool wasPlain = k.kind == KIND_PLAIN;
  if (!prepareNewCard()) {
    scratch.release();
    return 0;
  }
  // A card that became the Homecard keeps its new header, unsaved, if the
  // split goes no further.
  if (wasPlain) k.modified = 1;

  KeptState before;
  keepState(before);
  std::vector<KeptFile> kept;
  int newCard = NO_CARD;
  bool made = makeSplit(mode, scratch, places, more, kept, &newCard);
  if (made) {
    listAdd(newCard);
    // NAME.LST is written only over a list known to be whole.
    if (listValid) writeListFile(0);
  } else {
    putFilesBack(kept);
    restoreState(before);
  }
  scratch.release();
  if (made) {
    refreshRestored(scratch.window, places, k.cardNumber);
    if (mode == SPLIT_MODE_AT_CURSOR) k.cursorCol = 0;
  }
  syncCursorIndex(currentWindow);
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
  if (!made) return 0;
  offerJump(newCard);
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
  return 1;
}
