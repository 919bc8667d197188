/*
 * Puts links into the cursor's line and takes them out again, as bytes: a start code, the
 * linkword, LINK_END and a two-byte card reference. New links and type changes load or build the
 * child card in the work window, edit the line of the current window, write the cards to disk and
 * then give the work window back its own card. Resizing changes just the line and leaves it
 * unsaved. The commands share the current window, the cursor position and the screen, so the boxes
 * save the cells they cover, and a window that was set aside has to be released on every way out.
 */
#include "links/creating.h"

#include <algorithm>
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
#include "links/following.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_list.h"

namespace {

// Length a line may have before it gets a link: with 120 bytes to a line that is 116. The callers
// refuse from LINK_ROOM + 1 on, so a line of 116 bytes is accepted and one of 117 is not.
constexpr int LINK_ROOM = MAX_LINE_BYTES - 4;  // a link adds four bytes

void message(int m) { reportMessage(MESSAGE_WAIT, m, ""); }

// The cursor's line on screen, drawn again from its bytes.
void redrawCursorLine() {
  // Also serves to undo paintLinkword, which changes the screen but not the line's bytes.
  CardWindow& w = current();
  drawCardLine(w.cursorRow, cursorLine(currentWindow));
}

// Draws bytes first..last of the cursor's line, at their columns, in `attr`.
void paintLinkword(int first, int last, uint16_t attr) {
  // Byte indexes and screen columns differ once a line holds link codes, so the column of a byte
  // is asked from columnOfIndex instead of being counted from `first`.
  CardWindow& w = current();
  const uint8_t* line = w.lines[cursorLine(currentWindow)];
  for (int i = first; i <= last && i < MAX_LINE_BYTES; ++i)
    putCell(w.cursorRow, columnOfIndex(line, i), line[i], attr);
}

// Opens the new child in a window of the writer's choice.
void offerJump(int child) {
  // The window proposed is the next one, or the current one when it is already the last.
  int picked =
      jumpPrompt(currentWindow < WINDOW_COUNT - 1 ? currentWindow + 1 : currentWindow, 0, "");
  if (picked < 0) return;
  historyPush();
  CardWindow& target = windows[picked];
  // The target window is about to be cleared, so unsaved changes in it are written first; when
  // that fails the jump is given up and the window keeps its card.
  if (target.modified && !writeCard(picked)) return;
  std::string path = findCardFile(child);
  if (path.empty()) {
    char ext[4];
    cardExtension(child, ext);
    reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
    return;
  }
  clearWindow(picked, 0);
  if (!loadCard(READ_CARD, path.c_str(), picked)) return;
  // previousWindow changes just when the jump leaves the current window, and only after the child
  // has loaded.
  if (picked != currentWindow) previousWindow = currentWindow;
  currentWindow = picked;
}

// First lines of a new Graphic card. createLink copies them by a fixed count of 7, and those of
// commandTemplate by a count of 3, so a line added or removed here needs the count there changed
// too.
const char* const graphicTemplate[] = {";  <F1> Help on graphics",
                                       ";  <Alt-G> displays graphic",
                                       ";",
                                       "FILEPATH=",
                                       "RESOLUTION=",
                                       "MODE=",
                                       ";"};
const char* const commandTemplate[] = {";  <F1> Help on commands",
                                       ";  <Alt-G> performs command at cursor", ";"};

}  // namespace

// Makes bytes `first` to `last` of `line` the linkword of a link of
// `type` to card `target`: the link code before them, LINK_END and the
// card's reference after them; what no longer fits in 120 bytes is cut.
void wrapLinkword(uint8_t* line, int first, int last, uint8_t type, int target) {
  // The line grows by four bytes: for "abc def" with `first` 4 and `last` 6, the seven bytes
  // become "abc ", the code, "def", LINK_END and two reference bytes, eleven in all. The line is
  // put together in a separate string because its parts are still being read from `line`.
  uint8_t ref[2];
  encodeCardRef(target, ref);
  std::string rebuilt(reinterpret_cast<const char*>(line), size_t(first));
  rebuilt += char(type);
  rebuilt.append(reinterpret_cast<const char*>(line + first), size_t(last - first + 1));
  rebuilt += char(LINK_END);
  rebuilt += char(ref[0]);
  rebuilt += char(ref[1]);
  rebuilt.append(reinterpret_cast<const char*>(line + last + 1),
                 size_t(cardLineLength(line) - last - 1));
  // Clearing the line first leaves no old bytes behind the new ones. createLink and chooseLinkword
  // check LINK_ROOM beforehand, so the cut does not reach lines that come through them.
  std::memset(line, 0, LINE_SIZE);
  std::memcpy(line, rebuilt.data(), std::min(rebuilt.size(), size_t(MAX_LINE_BYTES)));
}

// A key that is not listed leaves the cursor where it is, so chooseLinkword can pass on whatever
// it read, Enter and F1 included.
void moveLinkwordCursor(uint16_t key) {
  if (key == KEY_GREY_UP || key == KEY_UP || key == KEY_CTRL_E) cursorUp();
  if (key == KEY_GREY_DOWN || key == KEY_DOWN || key == KEY_CTRL_X) cursorDown();
  if (key == KEY_GREY_LEFT || key == KEY_LEFT || key == KEY_CTRL_S) cursorLeft();
  if (key == KEY_GREY_RIGHT || key == KEY_RIGHT || key == KEY_CTRL_D) cursorRight();
  if (key == KEY_GREY_HOME || key == KEY_HOME || key == KEY_CTRL_J) cursorHome();
  if (key == KEY_GREY_END || key == KEY_END || key == KEY_CTRL_L) cursorEnd();
  if (key == KEY_CTRL_R || key == KEY_GREY_CTRL_UP) cursorTop();
  if (key == KEY_CTRL_C || key == KEY_GREY_CTRL_DOWN) cursorBottom();
}

// Going back, a link's two reference bytes may look like printable characters, so the byte
// LINK_END three places before the word ends the search. With LINK_END at 10 and the reference at
// 11 and 12, a word beginning at 13 stops there. Going forward, a space, a control code or the
// zero after the text ends it.
void wordAround(const uint8_t* line, int p, int* first, int* last) {
  int f = p;
  while (f > 0 && line[f - 1] > ' ' && !(f >= 3 && line[f - 3] == LINK_END)) --f;
  int l = p;
  while (l + 1 < MAX_LINE_BYTES && line[l + 1] > ' ') ++l;
  *first = f;
  *last = l;
}

// Searches back for the nearest start code, then forward for its LINK_END. It does not check that
// the cursor lies between them, so on plain text after a link it would answer that link; callers
// test linkAtCursor first. `*start` and `*end` are set only on success.
bool linkAtCursorBytes(int* start, int* end) {
  CardWindow& w = current();
  const uint8_t* line = w.lines[cursorLine(currentWindow)];
  // The start code comes before the linkword, so with the cursor on the first letter the search
  // begins right on the code.
  int s = w.cursorIndex - 1;
  while (s > 0 && !isLinkStart(line[s])) --s;
  if (s < 0 || !isLinkStart(line[s])) return false;
  int e = s + 1;
  while (e < MAX_LINE_BYTES && line[e] && line[e] != LINK_END) ++e;
  // Both reference bytes must lie within the line as well: with 120 bytes LINK_END can stand at
  // 117 at the latest.
  if (e + 2 >= MAX_LINE_BYTES || line[e] != LINK_END) return false;
  *start = s;
  *end = e;
  return true;
}

// Whether the window was in use is noted before it is cleared, since release() needs to know if
// there is a card to put back. There is no destructor that does this: whoever makes a WorkWindow
// calls release() before each return.
WorkWindow::WorkWindow(int w) : window(w), setAside(windows[w].inUse != 0) {
  if (setAside) backupWindow(window, BACKUP_SAVE);
  clearWindow(window, 0);
}

// Whatever the command loaded or built in the window is gone afterwards, so a value still needed
// from it has to be copied first.
void WorkWindow::release() {
  clearWindow(window, 0);
  if (setAside) backupWindow(window, BACKUP_RESTORE);
}

// `x` and `y` mean something only when 0 is returned. They hold the place where the button was
// pressed, as they are read before the wait for its release; that wait keeps one press from
// counting as several clicks.
uint16_t boxInput(int* x, int* y) {
  for (;;) {
    kitMouseVisible(1);
    uint16_t key = readKey();
    if (key) return key;
    int b = 0;
    kitMouseState(x, y, &b);
    if (b == MOUSE_LEFT || b == MOUSE_RIGHT) {
      waitMouseRelease();
      if (b == MOUSE_RIGHT) return KEY_ESC;
      return 0;
    }
    platformWait(-1);
  }
}

int workWindow() { return currentWindow == 0 ? 1 : currentWindow - 1; }

// Works on screen and on the four positions alone; the line's bytes are not changed. The caller
// passes a line whose linkword has no codes around it yet, and redraws the line after a cancel to
// remove the colour.
int resizeBox(char* text, int* firstCol, int* lastCol, int* first, int* last, uint16_t attr) {
  CardWindow& w = current();
  uint8_t* line = w.lines[cursorLine(currentWindow)];
  // Keeps the box off the cursor's line: for rows up to 12 it covers rows 15 to 23, for lower ones
  // rows 3 to 11.
  const int shift = w.cursorRow < 13 ? 12 : 0;
  const int top = 3 + shift;
  kitMouseVisible(0);
  int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(top, 19, top + 8, 59)));
  saveRect(saved.data(), top, 19, top + 8, 59);
  uint16_t boxText = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(top, 19, top + 8, 59, 0, 0, boxText, colour(COLOUR_MENU_BORDER));
  putText(top + 1, 23, boxText, "Resize with Left/Right arrow keys");
  putText(top + 2, 31, boxText, "or mouse buttons");
  putText(top + 4, 33, boxText, "( ) Expanding");
  putText(top + 5, 33, boxText, "( ) Shrinking");
  putText(top + 7, 27, boxText, "Press < Enter > when done");
  putCell(top + 4, 37, 'E', hot);
  putCell(top + 5, 37, 'S', hot);
  // Until Expanding or Shrinking is chosen, the arrows and buttons move nothing.
  enum { NONE, EXPANDING, SHRINKING } mode = NONE;
  auto showMode = [&] {
    putCell(top + 4, 34, mode == EXPANDING ? 7 : ' ', boxText);
    putCell(top + 5, 34, mode == SHRINKING ? 7 : ' ', boxText);
  };
  uint16_t normal = colour(COLOUR_NORMAL_TEXT);
  // `left` picks the edge and the mode the direction. With bytes 10 to 14 marked, left makes it 9
  // to 14 when expanding and 11 to 14 when shrinking; right moves the last byte in the same way.
  // The byte index and its column are changed together.
  auto move = [&](bool left) {
    int length = *last - *first + 1;
    if (mode == EXPANDING && left) {
      // The left edge stops at the screen's edge, at a control code, and at the last reference
      // byte of a link before it, which could pass for a letter; LINK_END two bytes earlier gives
      // it away. On a graphic card it also stops at "=", so that the keyword stays outside the
      // linkword. Spaces are let through, so a linkword may take in several words.
      int before = *first - 1;
      if (*firstCol == 0 || before < 0 || line[before] < 32 ||
          (before >= 2 && line[before - 2] == LINK_END) ||
          (w.kind == KIND_GRAPHIC && line[before] == '='))
        return;
      *first = before;
      *firstCol = columnOfIndex(line, before);
      paintLinkword(*first, *first, attr);
    } else if (mode == EXPANDING) {
      // The start code of a following link is below 32 and stops the right edge, as does the zero
      // after the end of the text.
      int after = *last + 1;
      if (*lastCol > 78 || after >= MAX_LINE_BYTES || line[after] < 32) return;
      *last = after;
      *lastCol = columnOfIndex(line, after);
      paintLinkword(*last, *last, attr);
    } else if (mode == SHRINKING && length >= 3) {
      // Shrinking needs a length of three or more, so it ends at two characters. The byte given up
      // is repainted in the normal colour before the edge moves past it.
      if (left) {
        paintLinkword(*first, *first, normal);
        ++*first;
        *firstCol = columnOfIndex(line, *first);
      } else {
        paintLinkword(*last, *last, normal);
        --*last;
        *lastCol = columnOfIndex(line, *last);
      }
    }
  };
  showMode();
  int answer = 0;
  kitMouseVisible(1);
  while (answer == 0) {
    uint16_t key = readKey();
    if (key) {
      uint8_t ch = uint8_t(std::toupper(uint8_t(key & 0xFF)));
      if (ch == 'E' && (key >> 8) != 0) {
        mode = EXPANDING;
        showMode();
      } else if (ch == 'S' && (key >> 8) != 0) {
        mode = SHRINKING;
        showMode();
      } else if (key == KEY_LEFT || key == KEY_GREY_LEFT || key == KEY_KP_4 || key == KEY_CTRL_S) {
        move(true);
      } else if (key == KEY_RIGHT || key == KEY_GREY_RIGHT || key == KEY_KP_6 ||
                 key == KEY_CTRL_D) {
        move(false);
      } else if (key == KEY_ENTER || key == KEY_GREY_ENTER) {
        answer = 1;
      } else if (key == KEY_ESC) {
        answer = -1;
      } else if (key == KEY_F1) {
        showHelpTopic(TOPIC_RESIZE_LINKWORD);
      } else if (key == KEY_ALT_F1) {
        showHelpTopic(TOPIC_RETRACE);
      }
      continue;
    }
    int x = 0, y = 0, b = 0;
    kitMouseState(&x, &y, &b);
    if (b == MOUSE_LEFT || b == MOUSE_RIGHT) {
      waitMouseRelease();
      if (b == MOUSE_LEFT && (y == top + 4 || y == top + 5) && x >= 33 && x <= 45) {
        mode = y == top + 4 ? EXPANDING : SHRINKING;
        showMode();
      } else if (b == MOUSE_LEFT && y == top + 7 && x >= 34 && x <= 40) {
        answer = 1;
      } else {
        // A click that hits neither a mode nor Enter acts as an arrow key: the left button moves
        // the left edge, the right button the right one. A right click therefore does not cancel
        // here, as it does in boxInput.
        move(b == MOUSE_LEFT);
      }
      continue;
    }
    platformWait(-1);
  }
  if (answer == 1) {
    // At most 80 of the 81 cleared bytes are filled, which leaves the text ended by a zero. After
    // a cancel `text` is not touched.
    std::memset(text, 0, 81);
    int n = *last - *first + 1;
    std::memcpy(text, line + *first, size_t(n < 80 ? n : 80));
  }
  kitMouseVisible(0);
  restoreRect(saved.data(), top, 19, top + 8, 59);
  setCursorPacked(cursor);
  return answer;
}

// Runs in a fixed order: check the line, mark the word, let the writer size it, build the child in
// the work window, write both cards, release the window, then offer the jump. The returns before
// that release the work window themselves.
int createLink(uint8_t type) {
  CardWindow& w = current();
  const int lineIndex = cursorLine(currentWindow);
  uint8_t* line = w.lines[lineIndex];
  WorkWindow work(workWindow());
  if (cardLineLength(line) >= LINK_ROOM + 1) {
    message(MSG_NO_MORE_ROOM);
    work.release();
    return 0;
  }
  const int p = w.cursorIndex;
  if (p < 0 || p >= MAX_LINE_BYTES || line[p] <= ' ') {
    message(MSG_CURSOR_ON_CHARACTER);
    work.release();
    return 0;
  }
  // Noted before prepareNewCard, which can turn a plain text into the Homecard; after a cancel
  // this tells whether the card has changed all the same.
  const bool wasPlain = w.kind == KIND_PLAIN;
  if (!prepareNewCard()) {
    work.release();
    return 0;
  }
  // The word under the cursor, never taking in a control code or another
  // link's codes.
  int first = p;
  while (first > 0) {
    uint8_t before = line[first - 1];
    if (before <= ' ' || (w.kind == KIND_GRAPHIC && before == '=')) break;
    if (first >= 3 && line[first - 3] == LINK_END) break;
    --first;
  }
  int last = p;
  while (last + 1 < MAX_LINE_BYTES && line[last + 1] > ' ') ++last;
  int firstCol = columnOfIndex(line, first), lastCol = columnOfIndex(line, last);
  uint16_t attr = linkColour(type);
  paintLinkword(first, last, attr);
  char text[81] = {};
  if (resizeBox(text, &firstCol, &lastCol, &first, &last, attr) != 1) {
    redrawCursorLine();
    // A card that became the Homecard keeps its new header: it is unsaved.
    if (wasPlain) {
      w.modified = 1;
      updateStatusbar(STATUS_ALL);
    }
    work.release();
    return 0;
  }
  std::string stem = nameStem(reinterpret_cast<const uint8_t*>(text), int(std::strlen(text)));

  CardWindow& child = windows[work.window];
  // A child of the Homecard gets HOMECARD as its parent, whatever number the window holds.
  int parent = w.kind == KIND_HOME ? HOMECARD : w.cardNumber;
  // Doors and Notes both lead to an ordinary card and differ only in the code in the line; for the
  // other types the link code serves as the card's kind.
  uint8_t kind = type == LINK_DOOR || type == LINK_NOTE ? uint8_t(KIND_CARD) : type;
  assignNewCard(work.window, parent, kind, stem.c_str());
  child.inUse = 1;
  std::memset(child.keyname, 0, sizeof child.keyname);
  // The linkword becomes the child's keyname, cut to KEYNAME_SIZE - 1 bytes so that the zero at
  // the end stays.
  std::memcpy(child.keyname, text, strnlen(text, KEYNAME_SIZE - 1));
  if (type == LINK_GRAPHIC || type == LINK_ACTION) {
    const char* const* lines = type == LINK_GRAPHIC ? graphicTemplate : commandTemplate;
    int count = type == LINK_GRAPHIC ? 7 : 3;
    for (int i = 0; i < count; ++i) std::strcpy(reinterpret_cast<char*>(child.lines[i]), lines[i]);
  }

  // The line with the link in it; the old one is kept in case a save fails.
  uint8_t oldLine[LINE_SIZE];
  std::memcpy(oldLine, line, LINE_SIZE);
  const int16_t oldModified = w.modified;
  wrapLinkword(line, first, last, type, child.cardNumber);
  w.modified = 1;

  // The child is written first, so that the card on disk never links to a
  // file that is not there; when the card itself cannot be written, the
  // child goes again and the line is put back.
  bool made = false;
  if (writeCard(work.window)) {
    if (writeCard(currentWindow)) {
      made = true;
    } else {
      dosDeleteFile(cardPath(child.cardNumber, child.fileName).c_str());
    }
  }
  // Copied now because release() clears the window that `child` refers to.
  int childNumber = child.cardNumber;
  if (!made) {
    std::memcpy(line, oldLine, LINE_SIZE);
    w.modified = oldModified;
  } else {
    listAdd(childNumber);
    // NAME.LST is written only over a list known to be whole.
    if (listValid) writeListFile(0);
  }
  redrawCursorLine();
  work.release();
  // The work window may have held this same card. Its backup was taken before the link was made,
  // so the card just put back lacks the new link and has to be matched with the current one.
  if (made && windows[work.window].inUse && windows[work.window].cardNumber == w.cardNumber &&
      windows[work.window].kind != KIND_PLAIN)
    copyWindow(work.window, currentWindow);
  // Comes after the release, so the work window holds its own card again and can be chosen as the
  // target. The current window may be another one from here on, and the drawing below is for that
  // one.
  if (made) offerJump(childNumber);
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
  return made ? 1 : 0;
}

// Takes the link's four extra bytes out, lets resizeBox run on the plain text, and puts the same
// bytes back around the new limits. The length of the line stays as it was, and the link still
// names the same card, whose file is not touched.
void resizeLinkword() {
  CardWindow& w = current();
  if (!w.linkAtCursor) return;
  uint8_t* line = w.lines[cursorLine(currentWindow)];
  uint8_t kept[LINE_SIZE];
  std::memcpy(kept, line, LINE_SIZE);
  int start = w.cursorIndex - 1;
  while (start > 0 && !isLinkStart(line[start])) --start;
  int end = start + 1;
  while (end < MAX_LINE_BYTES && line[end] && line[end] != LINK_END) ++end;
  if (!isLinkStart(line[start]) || line[end] != LINK_END || end + 2 >= MAX_LINE_BYTES) return;
  uint8_t code = line[start];
  // LINK_END and the reference are kept as they are, so the reference need not be decoded and
  // encoded again.
  uint8_t tail[3] = {line[end], line[end + 1], line[end + 2]};
  // The line without the link's codes while the box runs.
  std::string plain(reinterpret_cast<const char*>(line), size_t(start));
  plain.append(reinterpret_cast<const char*>(line + start + 1), size_t(end - start - 1));
  plain.append(reinterpret_cast<const char*>(line + end + 3),
               size_t(cardLineLength(line) - end - 3));
  std::memset(line, 0, LINE_SIZE);
  std::memcpy(line, plain.data(), plain.size());
  // Without the start code the word moves down by one byte: with the code at 5 and LINK_END at 9,
  // the word at 6 to 8 now lies at 5 to 7, hence `end` - 2.
  int first = start, last = end - 2;
  int firstCol = columnOfIndex(line, first), lastCol = columnOfIndex(line, last);
  redrawCursorLine();
  paintLinkword(first, last, linkColour(code));
  char text[81];
  if (resizeBox(text, &firstCol, &lastCol, &first, &last, linkColour(code)) != 1) {
    std::memcpy(line, kept, LINE_SIZE);
    redrawCursorLine();
    placeCursor();
    return;
  }
  std::string rebuilt(reinterpret_cast<const char*>(line), size_t(first));
  rebuilt += char(code);
  rebuilt.append(reinterpret_cast<const char*>(line + first), size_t(last - first + 1));
  rebuilt.append(reinterpret_cast<const char*>(tail), 3);
  rebuilt.append(reinterpret_cast<const char*>(line + last + 1),
                 size_t(cardLineLength(line) - last - 1));
  std::memset(line, 0, LINE_SIZE);
  std::memcpy(line, rebuilt.data(),
              rebuilt.size() < MAX_LINE_BYTES ? rebuilt.size() : MAX_LINE_BYTES);
  w.modified = 1;
  redrawCursorLine();
  updateStatusbar(STATUS_CHANGED);
  placeCursor();
}

namespace {

// The answer for a More link. Such a link has no code in a line; the card keeps it in hasMore and
// moreCard.
constexpr uint8_t MORE_LINK = 26;

// A small box of the link commands: the cells under it saved, a frame in
// the menu colours; put back by close().
struct Box {
  int top, left, bottom, right, cursor;
  std::vector<uint16_t> saved;
  // The mouse pointer is hidden before the cells are saved, and stays hidden until boxInput shows
  // it. close() has to be called once at the end, as no destructor restores the screen.
  Box(int t, int l, int b, int r) : top(t), left(l), bottom(b), right(r) {
    kitMouseVisible(0);
    cursor = hideCursor();
    saved.resize(size_t(rectCells(t, l, b, r)));
    saveRect(saved.data(), t, l, b, r);
    drawDialogBox(t, l, b, r, 0, 0, colour(COLOUR_MENU_TEXT), colour(COLOUR_MENU_BORDER));
  }
  void text(int row, int col, const char* s, bool hotFirst = false) {
    putText(row, col, colour(COLOUR_MENU_TEXT), s);
    if (hotFirst) putCell(row, col, uint8_t(s[0]), colour(COLOUR_MENU_HILITE));
  }
  void close() {
    kitMouseVisible(0);
    restoreRect(saved.data(), top, left, bottom, right);
    setCursorPacked(cursor);
  }
};

uint8_t upper(uint16_t key) { return uint8_t(std::toupper(uint8_t(key & 0xFF))); }

}  // namespace

// A click is turned into the letter of the item it hit, so keys and mouse share one set of
// branches. 0 stands for Cancel.
int selectLinkType() {
  Box box(7, 26, 15, 53);
  box.text(8, 30, "Select link type:");
  box.text(10, 30, "Door Link", true);
  box.text(11, 30, "Note Link", true);
  box.text(12, 30, "More Link", true);
  drawButton(14, 30, "Help", colour(COLOUR_MENU_TEXT), colour(COLOUR_MENU_HILITE));
  drawButton(14, 40, "Cancel", colour(COLOUR_MENU_TEXT), colour(COLOUR_MENU_HILITE));
  int answer = -1;
  while (answer < 0) {
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    uint8_t ch = key ? upper(key) : 0;
    if (!key) {
      // Rows 10, 11 and 12 give D, N and M.
      if (y >= 10 && y <= 12 && x >= 30 && x <= 38) ch = "DNM"[y - 10];
      if (y == 14 && x >= 30 && x <= 37) ch = 'H';
      if (y == 14 && x >= 40 && x <= 49) ch = 'C';
    }
    if (ch == 'D')
      answer = LINK_DOOR;
    else if (ch == 'N')
      answer = LINK_NOTE;
    else if (ch == 'M') {
      // A card has one More link at most, so with one present the box stays open for another
      // choice. This also holds when that More link is the one being changed.
      if (current().hasMore) {
        message(MSG_MORE_LINK_EXISTS);
      } else {
        answer = MORE_LINK;
      }
    } else if (ch == 'C' || key == KEY_ESC)
      answer = 0;
    else if (ch == 'H' || key == KEY_F1)
      showHelpTopic(TOPIC_SELECT_LINK_TYPE);
  }
  box.close();
  return answer;
}

int chooseLinkTarget(int purpose) {
  Box box(7, 25, 14, 54);
  box.text(8, 29, purpose == 1 ? "Link to change:" : "Link to unlink:");
  box.text(10, 29, "More Link", true);
  box.text(11, 29, "Linkword at Cursor", true);
  if (purpose == 3) box.text(10, 43, "Init", true);
  drawButton(13, 29, "Help", colour(COLOUR_MENU_TEXT), colour(COLOUR_MENU_HILITE));
  drawButton(13, 41, "Cancel", colour(COLOUR_MENU_TEXT), colour(COLOUR_MENU_HILITE));
  const CardWindow& w = current();
  // Starts at -2 because -1 and 0 are both answers. A choice that is not possible beeps or shows a
  // message and leaves it at -2, so the box stays open.
  int answer = -2;
  while (answer == -2) {
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    uint8_t ch = key ? upper(key) : 0;
    if (!key) {
      if (y == 10 && x >= 29 && x <= 37) ch = 'M';
      if (y == 11 && x >= 29 && x <= 46) ch = 'L';
      if (purpose == 3 && y == 10 && x >= 43 && x <= 46) ch = 'I';
      if (y == 13 && x >= 29 && x <= 36) ch = 'H';
      if (y == 13 && x >= 41 && x <= 50) ch = 'C';
    }
    if (ch == 'M') {
      if (w.hasMore)
        answer = 0;
      else
        beep();
    } else if (ch == 'L') {
      if (!w.linkAtCursor)
        message(MSG_CURSOR_ON_LINKWORD);
      else if (purpose == 1 && w.linkAtCursor == LINK_CROSS)
        message(MSG_NOT_WITH_CROSSLINK);
      else
        answer = 1;
    } else if (ch == 'I' && purpose == 3) {
      if (w.hasInit)
        answer = 2;
      else
        beep();
    } else if (ch == 'C' || key == KEY_ESC) {
      answer = -1;
    } else if (ch == 'H' || key == KEY_F1) {
      showHelpTopic(purpose == 1 ? TOPIC_CHOOSE_LINK_TO_CHANGE : TOPIC_CHOOSE_LINK_TO_UNLINK);
    }
  }
  box.close();
  return answer;
}

// Returns 1 with the cursor still on the chosen line, which may not be the line it started on; the
// caller finds the line anew and puts the cursor back. Nothing is written into the line here.
int chooseLinkword(uint8_t type, int* first, int* last, char* text) {
  CardWindow& w = current();
  auto prompt = [] {
    fillCells(statusbarRow, 0, SCREEN_COLS, colour(COLOUR_STATUSBAR_TEXT));
    putText(statusbarRow, 4, colour(COLOUR_STATUSBAR_MESSAGE),
            "Place cursor on the word that is to anchor this link, then press Enter.");
  };
  prompt();
  for (;;) {
    placeCursor();
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    bool enter = key == KEY_ENTER || key == KEY_GREY_ENTER;
    if (!key) {
      // Clicks on the status bar or outside the edit rows are ignored; one inside moves the cursor
      // there and counts as Enter at once.
      if (y == statusbarRow || y < firstEditRow || y > lastEditRow) continue;
      w.cursorRow = int16_t(y);
      w.cursorCol = int16_t(x);
      syncCursorIndex(currentWindow);
      enter = true;
    }
    if (key == KEY_ESC) {
      updateStatusbar(STATUS_ALL);
      return 0;
    }
    if (key == KEY_F1) showHelpTopic(TOPIC_PLACE_LINK);
    moveLinkwordCursor(key);
    if (!enter) continue;
    const uint8_t* line = w.lines[cursorLine(currentWindow)];
    int p = w.cursorIndex;
    // A link cannot be placed inside another, so the prompt goes on until the cursor is on plain
    // text.
    if (w.linkAtCursor) {
      beep();
      continue;
    }
    if (p < 0 || p >= MAX_LINE_BYTES || line[p] <= ' ') {
      showMessage(MESSAGE_BRIEF, MSG_NOTHING_TO_DO, "");
      prompt();
      continue;
    }
    if (cardLineLength(line) >= LINK_ROOM + 1) {
      message(MSG_NO_MORE_ROOM);
      prompt();
      continue;
    }
    int f = 0, l = 0;
    wordAround(line, p, &f, &l);
    int firstCol = columnOfIndex(line, f), lastCol = columnOfIndex(line, l);
    uint16_t attr = linkColour(type == LINK_NOTE ? LINK_NOTE : LINK_DOOR);
    paintLinkword(f, l, attr);
    updateStatusbar(STATUS_ALL);
    if (resizeBox(text, &firstCol, &lastCol, &f, &l, attr) != 1) {
      redrawCursorLine();
      return 0;
    }
    *first = f;
    *last = l;
    return 1;
  }
}

// Three cases: More to linkword wraps a word in the line and clears the More fields; linkword to
// More does the reverse; Door to Note or back replaces one byte. The first two also rename the
// child's file, which takes its name from the linkword or from the More link.
void changeLinkType() {
  CardWindow& w = current();
  if (blockMark.state > 0 && blockMark.window == currentWindow) blockMark.state = 0;
  int which = chooseLinkTarget(1);
  if (which < 0) return;
  uint8_t oldType = which == 0 ? MORE_LINK : uint8_t(w.linkAtCursor);
  int newType = selectLinkType();
  if (newType == 0) return;
  if (newType == oldType) {
    showMessage(MESSAGE_WAIT, MSG_NOTHING_TO_DO, "");
    return;
  }
  int16_t row = w.cursorRow, col = w.cursorCol;
  uint8_t* line = w.lines[cursorLine(currentWindow)];
  int start = -1, end = -1;
  int child;
  if (oldType == MORE_LINK) {
    child = w.moreCard;
  } else {
    if (!linkAtCursorBytes(&start, &end)) return;
    child = decodeCardRef(line + end + 1);
  }
  // The child: in another window that shows it, else in the work window.
  int holder = -1;
  // A window that already shows the child is used directly, so that changes made there are written
  // along and its copy does not fall behind the file.
  for (int i = 0; i < WINDOW_COUNT; ++i)
    if (i != currentWindow && windows[i].inUse && windows[i].cardNumber == child) holder = i;
  // Making a WorkWindow already clears the window, so it is made only when no other window shows
  // the child.
  std::optional<WorkWindow> workStorage;
  WorkWindow* work = nullptr;
  if (holder < 0) {
    workStorage.emplace(workWindow());
    work = &*workStorage;
    holder = work->window;
    std::string path = findCardFile(child);
    if (path.empty()) {
      char ext[4];
      cardExtension(child, ext);
      showMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
      work->release();
      return;
    }
    if (!loadCard(READ_CARD, path.c_str(), holder)) {
      work->release();
      return;
    }
  }
  CardWindow& c = windows[holder];
  // Kept because fileName may be replaced below, and the file under the old name has to be found
  // for deletion.
  std::string oldName = c.fileName;
  char ext[4];
  cardExtension(child, ext);
  uint8_t* editLine = line;
  uint8_t kept[LINE_SIZE];
  if (oldType == MORE_LINK) {
    int first = 0, last = 0;
    char text[81];
    if (!chooseLinkword(uint8_t(newType), &first, &last, text)) {
      if (work) work->release();
      w.cursorRow = row;
      w.cursorCol = col;
      placeCursor();
      return;
    }
    // chooseLinkword may have moved the cursor, so the line is looked up again; `line` still
    // points to the one the command began on.
    editLine = w.lines[cursorLine(currentWindow)];
    std::memcpy(kept, editLine, LINE_SIZE);
    wrapLinkword(editLine, first, last, newType, child);
    w.hasMore = 0;
    w.moreCard = -1;
    std::string stem = nameStem(reinterpret_cast<const uint8_t*>(text), int(std::strlen(text)));
    std::string name = stem + "." + ext;
    std::memset(c.fileName, 0, sizeof c.fileName);
    std::memcpy(c.fileName, name.data(), std::min(name.size(), sizeof c.fileName - 1));
  } else if (newType == MORE_LINK) {
    std::memcpy(kept, line, LINE_SIZE);
    // Leaves out the start code, LINK_END and the two reference bytes, so the linkword stays as
    // plain text and the line becomes four bytes shorter.
    std::string rebuilt(reinterpret_cast<const char*>(line), size_t(start));
    rebuilt.append(reinterpret_cast<const char*>(line + start + 1), size_t(end - start - 1));
    rebuilt.append(reinterpret_cast<const char*>(line + end + 3),
                   size_t(cardLineLength(line) - end - 3));
    std::memset(line, 0, LINE_SIZE);
    std::memcpy(line, rebuilt.data(), rebuilt.size());
    w.hasMore = 1;
    w.moreCard = int16_t(child);
    // The name is built from both extensions: if this card's were 005 and the child's 009, it
    // would be 005_more.009. For the Homecard the front part is left out, giving _more.009.
    std::string name;
    if (w.kind != KIND_HOME) {
      char own[4];
      cardExtension(w.cardNumber, own);
      name = own;
    }
    name += std::string("_more.") + ext;
    std::memset(c.fileName, 0, sizeof c.fileName);
    std::memcpy(c.fileName, name.data(), std::min(name.size(), sizeof c.fileName - 1));
  } else {
    std::memcpy(kept, line, LINE_SIZE);
    line[start] = uint8_t(newType);
  }
  w.modified = 1;
  syncCursorIndex(currentWindow);
  redrawCursorLine();
  bool saved = writeCard(currentWindow) && writeCard(holder);
  // The old file goes only after both cards are written and only if the name changed; deleting it
  // earlier could lose the child when a write fails. Door to Note keeps the name, so nothing is
  // deleted.
  if (saved && oldName != c.fileName) {
    std::string oldPath = cardPath(child, oldName.c_str());
    if (!dosDeleteFile(oldPath.c_str()))
      showMessage(MESSAGE_WAIT, MSG_CANNOT_DELETE, oldPath.c_str());
  }
  (void)kept;
  // Must follow the last use of the child's window, including the name comparison above, since
  // release() clears it.
  if (work) work->release();
  if (oldType == MORE_LINK) {
    w.cursorRow = row;
    w.cursorCol = col;
  }
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}
