#include "tools/search.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cards/card_format.h"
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
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_commands.h"
#include "project/project_list.h"
#include "tools/search_settings.h"

namespace {

constexpr uint16_t SPACE_KEY = 0x3920;

constexpr int LOOK_TOP = 10, LOOK_LEFT = 32, LOOK_BOTTOM = 12, LOOK_RIGHT = 45;
uint16_t lookingCells[(LOOK_BOTTOM - LOOK_TOP + 1) * (LOOK_RIGHT - LOOK_LEFT + 1)];
bool lookingShown = false;

// The match last shown, which Grey* and the replace-all modes replace.
SearchPosition shownMatch = {-1, -1};

// A replacement's visible and byte limits: the line keeps a column and a
// byte to spare.
constexpr int REPLACED_MAX_BYTES = MAX_LINE_BYTES - 1;
constexpr int REPLACED_MAX_VISIBLE = SCREEN_COLS - 1;

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// Bytes that end a stretch of visible text: a link's start and end codes
// (the end code's two reference bytes are passed over with it), and the
// NUL and line feed that end a line.
bool barrier(uint8_t c) { return c == 0 || c == '\n' || c == LINK_END || isLinkStart(c); }

// The first or last place in [lo, hi) where the upper-cased pattern of
// length n starts, or -1.
int findInRun(int direction, const uint8_t* text, int lo, int hi, const uint8_t* pattern, int n) {
  const uint8_t first = pattern[0];
  auto at = [&](int k) {
    if (upper(text[k]) != first) return false;
    for (int j = 1; j < n; ++j)
      if (upper(text[k + j]) != pattern[j]) return false;
    return true;
  };
  if (direction == DIRECTION_DOWN) {
    for (int k = lo; k + n <= hi; ++k)
      if (at(k)) return k;
  } else {
    for (int k = hi - n; k >= lo; --k)
      if (at(k)) return k;
  }
  return -1;
}

// findInText with the pattern already upper-cased.
int findUpper(int direction, const uint8_t* text, int from, int end, const uint8_t* pattern,
              int n) {
  int found = -1;
  int i = 0;
  while (i < end) {
    uint8_t c = text[i];
    if (c == LINK_END) {
      i += 3;
      continue;
    }
    if (barrier(c)) {
      ++i;
      continue;
    }
    int start = i;
    for (;;) {
      i = firstControlByte(text, i, end);
      if (i >= end || barrier(text[i])) break;
      ++i;  // a typed control character is text
    }
    int lo = std::max(start, from);
    if (i - lo < n) continue;
    int k = findInRun(direction, text, lo, i, pattern, n);
    if (k < 0) continue;
    if (direction == DIRECTION_DOWN) return k;
    found = k;
  }
  return found;
}

// Whether the upper-cased pattern of length n occurs in bytes [from, end)
// with case ignored and every byte taken as text. Each match of the search
// is one of these, so most cards are passed over by this scan alone,
// which memchr runs over one character of the pattern in both cases: the
// first that is not a space, spaces being everywhere in text.
bool occursAnywhere(const uint8_t* text, int from, int end, const uint8_t* pattern, int n) {
  if (end - from < n) return false;
  int anchor = 0;
  while (anchor < n - 1 && pattern[anchor] == ' ') ++anchor;
  const uint8_t one = pattern[anchor];
  const uint8_t other = one >= 'A' && one <= 'Z' ? uint8_t(one + 32) : one;
  // Where the anchor lies in every place the pattern fits.
  const uint8_t* const stop = text + end - n + anchor + 1;
  auto next = [stop](const uint8_t* p, uint8_t c) {
    return p < stop ? static_cast<const uint8_t*>(std::memchr(p, c, size_t(stop - p))) : nullptr;
  };
  const uint8_t* a = next(text + from + anchor, one);
  const uint8_t* b = other != one ? next(text + from + anchor, other) : nullptr;
  while (a || b) {
    const uint8_t* hit = !b || (a && a < b) ? a : b;
    const uint8_t* k = hit - anchor;
    int j = 0;
    while (j < n && upper(k[j]) == pattern[j]) ++j;
    if (j == n) return true;
    if (hit == a)
      a = next(hit + 1, one);
    else
      b = next(hit + 1, other);
  }
  return false;
}

// The Find text upper-cased, and its length.
struct Pattern {
  uint8_t bytes[sizeof findText];
  int length;
};

Pattern findPattern() {
  Pattern p{};
  p.length = int(std::strlen(findText));
  for (int i = 0; i < p.length; ++i) p.bytes[i] = upper(uint8_t(findText[i]));
  return p;
}

// Esc typed while cards are visited; other keys typed ahead stay for what
// comes after the search.
bool escapePressed() { return keyWaiting() && peekKeyBuffer() == KEY_ESC && readKey(); }

// Whether byte `index` of `line` lies inside a linkword.
bool onLinkword(const uint8_t* line, int index) {
  bool inside = false;
  for (int i = 0; i < index && i < MAX_LINE_BYTES && line[i]; ++i) {
    if (isLinkStart(line[i])) {
      inside = true;
    } else if (line[i] == LINK_END) {
      inside = false;
      i += 2;
    }
  }
  return inside;
}

// The screen row of card line `line` in the current window, or -1 when it
// is not in view.
int rowOfLine(int line) {
  const CardWindow& w = current();
  int row = firstEditRow + line - w.topLine;
  return row >= firstEditRow && row <= lastEditRow ? row : -1;
}

// A match on screen: the cursor on its first character, its characters in
// the marked-block colour; the cells under it are kept to put back.
struct ShownMatch {
  int row = -1, firstCol = 0, lastCol = -1;
  uint16_t cells[SCREEN_COLS];
};

void showMatch(const SearchPosition& at, int length, bool highlight, ShownMatch* shown) {
  shownMatch = at;
  moveToLineIndex(at.line, at.index);
  placeCursor();
  updateStatusbar(STATUS_LINE);
  CardWindow& w = current();
  shown->row = w.cursorRow;
  shown->firstCol = columnOfIndex(w.lines[at.line], at.index);
  shown->lastCol = std::min(shown->firstCol + length - 1, SCREEN_COLS - 1);
  if (!highlight || shown->firstCol > shown->lastCol) {
    shown->row = -1;
    return;
  }
  saveRect(shown->cells, shown->row, shown->firstCol, shown->row, shown->lastCol);
  uint16_t marked = colour(COLOUR_MARKED_TEXT);
  for (int c = shown->firstCol; c <= shown->lastCol; ++c)
    putCell(shown->row, c, uint8_t(shown->cells[c - shown->firstCol]), marked);
}

void unshowMatch(const ShownMatch& shown) {
  if (shown.row >= 0) restoreRect(shown.cells, shown.row, shown.firstCol, shown.row, shown.lastCol);
}

// A key, or a click as the key it stands for: the right button is Esc, the
// left one on the match `onMatch`, elsewhere `elsewhere`.
uint16_t waitAtMatch(int row, int firstCol, int lastCol, uint16_t onMatch, uint16_t elsewhere) {
  kitMouseVisible(1);
  uint16_t answer = 0;
  while (!answer) {
    if (uint16_t key = readKey()) {
      answer = key;
      break;
    }
    int x = 0, y = 0, b = 0;
    kitMouseState(&x, &y, &b);
    if (b == MOUSE_LEFT || b == MOUSE_RIGHT) {
      waitMouseRelease();
      if (b == MOUSE_RIGHT)
        answer = KEY_ESC;
      else
        answer = y == row && x >= firstCol && x <= lastCol ? onMatch : elsewhere;
      break;
    }
    platformWait(-1);
  }
  kitMouseVisible(0);
  return answer;
}

// A card about to be left or replaced with changes not saved: saved with
// AutoSave on, else saved when the writer says so. 0 when a save failed.
int offerSave(int window, bool* asked) {
  CardWindow& w = windows[window];
  if (!w.modified || (asked && *asked)) return 1;
  dosTrustRecentListings(false);
  int saved = 1;
  if (autoSave) {
    saved = writeCard(window);
  } else {
    if (asked) *asked = true;
    if (askYesNo(MSG_SAVE_CHANGES, "", TOPIC_SAVE_CHANGES) == 1) saved = writeCard(window);
  }
  if (saved && window == currentWindow) updateStatusbar(STATUS_CHANGED);
  dosTrustRecentListings(true);
  return saved;
}

// " search anyway?" after a card that cannot be used: 1 go on.
int searchAnyway() { return askYesNo(MSG_SEARCH_ANYWAY, "", TOPIC_CONTINUE_ANYWAY) == 1 ? 1 : 0; }

void showLooking() {
  if (!lookingShown) toggleLookingBox(1);
}

void hideLooking() {
  if (lookingShown) toggleLookingBox(1);
}

// The name shown for a card found: its file's name without the path.
std::string shownName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens the card whose file the load buffer holds in the window the writer
// picks (or the current one), searched from its start (up: its end).
// 1 opened and a match found; 0 the search stops; -1 go on with the next
// card.
int openFoundCard(int direction, const std::string& path, SearchPosition* at) {
  hideLooking();
  int target = currentWindow;
  if (!jumpWithoutPrompt) {
    target = jumpPrompt(currentWindow, 1, shownName(path).c_str());
    if (target < 0) return 0;
  }
  if (target != currentWindow && windows[target].modified) {
    if (!offerSave(target, nullptr)) return 0;
    // The save went through the load buffer.
    if (!readCard(READ_INTO_BUFFER, path.c_str(), target)) return searchAnyway() ? -1 : 0;
  }
  historyPush();
  if (target != currentWindow) {
    previousWindow = currentWindow;
    currentWindow = target;
  }
  clearWindow(target, 0);
  int loaded = loadCard(READ_FROM_BUFFER, path.c_str(), target);
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
  if (!loaded) return searchAnyway() ? -1 : 0;
  *at = direction == DIRECTION_DOWN ? SearchPosition{0, 0}
                                    : SearchPosition{CARD_LINES - 1, MAX_LINE_BYTES};
  return findInCard(direction, at, target) ? 1 : -1;
}

// The cards of the project list after the current one, in the search's
// direction, until one holds the Find text: 1 it is open and `at` is its
// match; 0 the search has ended (with its message).
int visitCards(int direction, SearchPosition* at) {
  int card = current().cardNumber;
  if (direction == DIRECTION_UP && card == HOMECARD) {
    reportMessage(MESSAGE_BRIEF, MSG_NOT_FOUND, "");
    return 0;
  }
  bool visited = false, asked = false;
  showLooking();
  dosTrustRecentListings(true);
  int result = 0;
  for (;;) {
    if (escapePressed()) {
      hideLooking();
      reportMessage(MESSAGE_BRIEF, MSG_SEARCH_ABORTED, "");
      break;
    }
    // Going up, the Homecard comes after the lowest card, and is the last.
    int next;
    if (direction == DIRECTION_DOWN)
      next = listNext(LIST_UP, card);
    else
      next = card == HOMECARD ? NO_CARD : card < 0 ? HOMECARD : listNext(LIST_DOWN, card);
    if (direction == DIRECTION_UP && next == NO_CARD && card != HOMECARD) next = HOMECARD;
    if (next == NO_CARD) {
      hideLooking();
      reportMessage(MESSAGE_BRIEF, visited ? MSG_NOT_FOUND : MSG_NO_MORE_CARDS, "");
      break;
    }
    card = next;
    std::string path = findCardFile(card);
    if (path.empty()) {
      hideLooking();
      char ext[4] = "";
      cardExtension(card, ext);
      showMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
      if (!searchAnyway()) break;
      showLooking();
      continue;
    }
    if (!offerSave(currentWindow, &asked)) break;
    visited = true;
    if (!readCard(READ_INTO_BUFFER, path.c_str(), currentWindow)) {
      hideLooking();
      if (!searchAnyway()) break;
      showLooking();
      continue;
    }
    if (!findInLoadedFile()) continue;
    dosTrustRecentListings(false);
    int opened = openFoundCard(direction, path, at);
    if (opened >= 0) {
      result = opened;
      break;
    }
    dosTrustRecentListings(true);
    showLooking();
  }
  dosTrustRecentListings(false);
  hideLooking();
  return result;
}

}  // namespace

int findInText(int direction, const uint8_t* text, int from, int end, const char* pattern) {
  Pattern p{};
  p.length = int(std::strlen(pattern));
  if (p.length == 0 || p.length > int(sizeof p.bytes) - 1) return -1;
  for (int i = 0; i < p.length; ++i) p.bytes[i] = upper(uint8_t(pattern[i]));
  return findUpper(direction, text, from, end, p.bytes, p.length);
}

int findInCard(int direction, SearchPosition* at, int window) {
  const Pattern p = findPattern();
  if (p.length == 0) return 0;
  const CardWindow& w = windows[window];
  if (direction == DIRECTION_DOWN) {
    for (int line = std::max(at->line, 0); line < CARD_LINES; ++line) {
      const uint8_t* text = w.lines[line];
      int length = cardLineLength(text);
      int from = line == at->line ? at->index : 0;
      if (from > length) continue;
      int k = findUpper(direction, text, from, length, p.bytes, p.length);
      if (k >= 0) {
        *at = {line, k};
        return 1;
      }
    }
    return 0;
  }
  for (int line = std::min(at->line, CARD_LINES - 1); line >= 0; --line) {
    const uint8_t* text = w.lines[line];
    int length = cardLineLength(text);
    int end = line == at->line ? std::min(at->index, length) : length;
    int k = findUpper(direction, text, 0, end, p.bytes, p.length);
    if (k >= 0) {
      *at = {line, k};
      return 1;
    }
  }
  return 0;
}

int findInLoadedFile() {
  const Pattern p = findPattern();
  const int end = loadBufferBytes;
  if (p.length == 0 || end < 4 || loadBuffer[0] != FILE_MARK) return 0;
  // The lines as the card reader splits them: at each line end, and after
  // 120 bytes of a longer line.
  const uint8_t terminator = isOlderFormat(loadBuffer[1]) ? '\r' : '\n';
  int pos = loadBuffer[3];
  if (!occursAnywhere(loadBuffer, pos, end, p.bytes, p.length)) return 0;
  for (int line = 0; line < CARD_LINES && pos < end && loadBuffer[pos]; ++line) {
    int span = std::min(end - pos, MAX_LINE_BYTES);
    const uint8_t* at = loadBuffer + pos;
    const void* stop = std::memchr(at, terminator, size_t(span));
    int n = stop ? int(static_cast<const uint8_t*>(stop) - at) : span;
    if (n >= p.length && findUpper(DIRECTION_DOWN, at, 0, n, p.bytes, p.length) >= 0) return 1;
    pos += n;
    if (pos < end && loadBuffer[pos] == terminator) {
      ++pos;
      if (terminator == '\r' && pos < end && loadBuffer[pos] == '\n') ++pos;
    }
  }
  return 0;
}

int replaceAtCursor() {
  CardWindow& w = current();
  if (shownMatch.line < 0 || shownMatch.line >= CARD_LINES) return 0;
  uint8_t* line = w.lines[shownMatch.line];
  const int found = int(std::strlen(findText)), put = int(std::strlen(replaceText));
  const int length = cardLineLength(line), index = shownMatch.index;
  if (index + found > length) return 0;
  if (length + put - found > REPLACED_MAX_BYTES ||
      visibleCount(line) + put - found > REPLACED_MAX_VISIBLE) {
    reportMessage(MESSAGE_WAIT, MSG_LINE_TOO_LONG, "");
    return 0;
  }
  if (put == 0 && onLinkword(line, index)) {
    reportMessage(MESSAGE_WAIT, MSG_CANNOT_DELETE_LINKWORD, "");
    return -1;
  }
  uint8_t tail[LINE_SIZE];
  const int tailLength = length - index - found;
  std::memcpy(tail, line + index + found, size_t(tailLength));
  std::memcpy(line + index, replaceText, size_t(put));
  std::memcpy(line + index + put, tail, size_t(tailLength));
  std::memset(line + index + put + tailLength, 0, size_t(LINE_SIZE - (index + put + tailLength)));
  int row = rowOfLine(shownMatch.line);
  if (row >= 0) drawCardLine(row, shownMatch.line);
  w.modified = 1;
  updateStatusbar(STATUS_CHANGED);
  return 1;
}

int confirmReplace(int row, int firstCol, int lastCol) {
  for (;;) {
    uint16_t key = waitAtMatch(row, firstCol, lastCol, KEY_ENTER, SPACE_KEY);
    if (uint8_t(key) == ' ') return 0;
    switch (key) {
      case KEY_ENTER:
      case KEY_GREY_ENTER: return 1;
      case KEY_ESC: return -1;
      case KEY_F1: showHelpTopic(TOPIC_CONTENTS); break;
      case KEY_ALT_F1: showHelpTopic(TOPIC_RETRACE); break;
      default: break;
    }
  }
}

void toggleLookingBox(int which) {
  if (lookingShown) {
    restoreRect(lookingCells, LOOK_TOP, LOOK_LEFT, LOOK_BOTTOM, LOOK_RIGHT);
    lookingShown = false;
    return;
  }
  saveRect(lookingCells, LOOK_TOP, LOOK_LEFT, LOOK_BOTTOM, LOOK_RIGHT);
  uint16_t text = colour(COLOUR_MENU_TEXT);
  drawDialogBox(LOOK_TOP, LOOK_LEFT, LOOK_BOTTOM, LOOK_RIGHT, 0, 0, text,
                colour(COLOUR_MENU_BORDER));
  putText(LOOK_TOP + 1, LOOK_LEFT + 2, text, which ? "Looking..." : "Reading...");
  lookingShown = true;
}

void searchProject(int kind) {
  if (!findText[0]) return;
  if (!listValid) {
    askToBuildList();
    if (!listValid) return;
  }
  const int length = int(std::strlen(findText));
  int direction = kind == SEARCHING_UP ? DIRECTION_UP : DIRECTION_DOWN;
  SearchPosition at = {cursorLine(currentWindow), current().cursorIndex};
  for (;;) {
    if (!findInCard(direction, &at, currentWindow) && !visitCards(direction, &at)) return;
    ShownMatch shown;
    showMatch(at, length, kind != REPLACING_ALL, &shown);
    if (kind == REPLACING_ALL) {
      replaceAtCursor();
      ++at.index;
      continue;
    }
    if (kind == REPLACING_CONFIRMED) {
      int answer = confirmReplace(shown.row, shown.firstCol, shown.lastCol);
      unshowMatch(shown);
      if (answer < 0) return;
      if (answer > 0) replaceAtCursor();
      ++at.index;
      continue;
    }
    uint16_t key = 0;
    for (;;) {
      key = waitAtMatch(shown.row, shown.firstCol, shown.lastCol, KEY_GREY_STAR, KEY_GREY_PLUS);
      if (key == KEY_F1)
        showHelpTopic(TOPIC_SEARCHING);
      else if (key == KEY_ALT_F1)
        showHelpTopic(TOPIC_RETRACE);
      else
        break;
    }
    unshowMatch(shown);
    if (key == KEY_GREY_PLUS) {
      direction = DIRECTION_DOWN;
      ++at.index;
    } else if (key == KEY_GREY_MINUS) {
      direction = DIRECTION_UP;
    } else {
      if (key == KEY_GREY_STAR) replaceAtCursor();
      placeCursor();
      return;
    }
  }
}
