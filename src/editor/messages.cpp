/*
 * Shows message boxes, asks yes/no questions and edits number and text fields, all drawn straight
 * into the character cells of the screen. A numbered message is first assembled into a list of
 * lines, and the box is sized from that list. Each box saves the cells it will cover, draws, waits
 * if its mode asks for it, and puts the cells back. The exception is the staying box, whose saved
 * cells are kept in file-wide state until the next message or text closes it. The question and
 * text field loops share one wait for a key or a click, and pass help requests on without ending.
 */
#include "editor/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cards/card_format.h"
#include "editor/accents.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/screen.h"

EditorHooks editorHooks;

// Without a showHelp hook the request is dropped, so the input loops can call this
// unconditionally.
void showHelpTopic(int topic) {
  if (editorHooks.showHelp) editorHooks.showHelp(topic);
}

namespace {

// Default message box: rows 7 to 12, columns 8 to 70.
constexpr int BOX_TOP = 7, BOX_BOTTOM = 12, BOX_LEFT = 8, BOX_RIGHT = 70;

// The one box that may remain on screen after its call returns. `saved` holds the cells under it
// and has meaning only while `open` is true.
struct StayingBox {
  bool open = false;
  SavedCells saved;
};
StayingBox staying;

// Writes `text` centred on `row` between columns `left` and `right`
// (inclusive), cut to that width.
void putCentred(int row, int left, int right, uint16_t attr, const char* text) {
  int width = right - left + 1;
  int len = std::min(int(std::strlen(text)), width);
  int col = left + (width - len) / 2;
  for (int i = 0; i < len; ++i) putCell(row, col + i, uint8_t(text[i]), attr);
}

// Writes `text` cut to the width between columns `left` and `right`
// (inclusive) and centred on the 80 columns of the screen; a box
// symmetric about the screen's middle keeps it inside.
void putScreenCentred(int row, int left, int right, uint16_t attr, const char* text) {
  int len = std::min(int(std::strlen(text)), right - left + 1);
  // A 10-character text starts at column 35 here; putCentred would start it at 34 between columns
  // 9 and 69.
  int col = std::max((SCREEN_COLS - len) / 2, left);
  for (int i = 0; i < len; ++i) putCell(row, col + i, uint8_t(text[i]), attr);
}

// All lines of a message, assembled.
std::vector<std::string> messageLines(int m, const char* argument) {
  std::vector<std::string> lines;
  if (m < 0 || m >= MESSAGE_COUNT) return lines;
  // The line position is shared by all callers, so it is reset before the walk to begin at the
  // first line, and again afterwards because the cap of four can end the walk early.
  resetMessageLines();
  for (;;) {
    int more = nextMessageLine(m, argument);
    // The text is copied because the next nextMessageLine call overwrites messageLine.
    lines.emplace_back(messageLine);
    if (!more || lines.size() >= 4) break;
  }
  resetMessageLines();
  return lines;
}

bool isEnter(uint16_t k) { return k == KEY_ENTER || k == KEY_GREY_ENTER; }

// A key that types its character into a field.
bool typesCharacter(uint16_t k) {
  uint8_t scan = uint8_t(k >> 8), ch = uint8_t(k);
  if (scan == 0) {
    // Alt with the keypad, or a character the terminal sent as text.
    if (ch >= 0x20) return true;
    return cardHoldsControl(ch);
  }
  if (ch < 0x20 || ch > 0x7E) return false;
  // The scan code separates the two sets of digits: '5' with scan 0x06 types, while '5' with scan
  // 0x4C does not.
  if (scan > 0x40 && ((ch >= '0' && ch <= '9') || ch == '.')) return false;  // keypad keys
  return true;
}

}  // namespace

// Returns the key, leaving the outputs untouched, or 0 for a click with the outputs set. The
// position is that of the press, read before the wait for release; without that wait the next call
// would report the same press again.
uint16_t waitInput(int* x, int* y, int* buttons) {
  for (;;) {
    uint16_t k = readKey();
    if (k) return k;
    int mx, my, b;
    kitMouseState(&mx, &my, &b);
    if (b == MOUSE_LEFT || b == MOUSE_RIGHT) {
      waitMouseRelease();
      *x = mx;
      *y = my;
      *buttons = b;
      return 0;
    }
    platformWait(-1);
  }
}

// Unlike waitInput, a left press returns at once with the button still down, so the caller can
// follow it while it is held. A right press is waited out first, and wins when both buttons are
// down.
uint16_t waitBoxInput(int* x, int* y, int* buttons) {
  for (;;) {
    uint16_t k = readKey();
    if (k) return k;
    kitMouseState(x, y, buttons);
    if (*buttons & MOUSE_RIGHT) {
      waitMouseRelease();
      *buttons = MOUSE_RIGHT;
      return 0;
    }
    if (*buttons & MOUSE_LEFT) return 0;
    platformWait(-1);
  }
}

int stayingBoxOpen() { return staying.open ? 1 : 0; }

// Forgets the staying box without restoring its cells, so whatever is on the screen remains.
void resetMessageState() { staying = StayingBox{}; }

namespace {

void showLines(int mode, const std::vector<std::string>& lines);

}  // namespace

// The status bar is redrawn only when stopMacro reports that it did something.
void stopMacroAfterMessage() {
  if (stopMacro()) updateStatusbar(STATUS_MACRO);
}

void reportMessage(int mode, int m, const char* argument) {
  showMessage(mode, m, argument);
  stopMacroAfterMessage();
}

// A staying call acts as a toggle: with a box already open it only closes that box and ignores
// `m`. Other modes close it and go on to show their own. A number outside the table draws nothing,
// but an open box has been closed by then.
void showMessage(int mode, int m, const char* argument) {
  kitMouseVisible(0);
  if (staying.open) {
    // This must come before the new box saves its cells, or the old box would be saved as
    // background and come back later.
    staying.saved.restore();
    staying.open = false;
    if (mode == MESSAGE_STAYING) return;
  }
  std::vector<std::string> lines = messageLines(m, argument);
  if (lines.empty()) return;
  showLines(mode, lines);
}

void showText(int mode, const char* text) {
  kitMouseVisible(0);
  if (staying.open) {
    staying.saved.restore();
    staying.open = false;
    if (mode == MESSAGE_STAYING) return;
  }
  // Lines end at '\n', up to four as in a message.
  std::vector<std::string> lines;
  std::string all = text;
  for (size_t from = 0; lines.size() < 4;) {
    size_t end = all.find('\n', from);
    // On the last line `end` is npos, so the minimum picks the 60-column limit and substr stops at
    // the end of the text. "ab\ncd" gives "ab", then "cd" from position 3.
    lines.push_back(all.substr(from, std::min(end - from, size_t(SCREEN_COLS - 20))));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  showLines(mode, lines);
}

namespace {

// Needs at least one line, as the brief form reads lines[0]. Each line after the first makes the
// box one row taller: three lines put the bottom at row 14 and the button on row 13.
void showLines(int mode, const std::vector<std::string>& lines) {
  int extra = int(lines.size()) - 1;
  int top = BOX_TOP, bottom = BOX_BOTTOM + extra, left = BOX_LEFT, right = BOX_RIGHT;
  if (mode == MESSAGE_BRIEF && extra == 0) {
    // A single brief line gets a box fitted around it: 20 characters start at column 30, and the
    // box runs from 26 to 53.
    int len = std::min(int(lines[0].size()), SCREEN_COLS - 10);
    int textLeft = (SCREEN_COLS - len) / 2;
    top = 10;
    bottom = 12;
    left = textLeft - 4;
    right = textLeft + len - 1 + 4;
  }
  SavedCells saved;
  saved.save(top, left, bottom, right);
  drawDialogBox(top, left, bottom, right, 0, 0, colour(COLOUR_MESSAGE_TEXT),
                colour(COLOUR_MESSAGE_BORDER));
  uint16_t text = colour(COLOUR_MESSAGE_TEXT);
  if (mode == MESSAGE_BRIEF) {
    if (extra == 0) {
      putCentred(11, left + 1, right - 1, text, lines[0].c_str());
    } else {
      for (size_t i = 0; i < lines.size(); ++i)
        putCentred(9 + int(i), left + 1, right - 1, text, lines[i].c_str());
    }
    waitTicks(22);
    saved.restore();
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i)
    putScreenCentred(9 + int(i), left + 1, right - 1, text, lines[i].c_str());
  if (mode == MESSAGE_STAYING) {
    // The saved cells move to `staying` because the local object ends with this call, and a later
    // call needs them to close the box.
    staying.saved = std::move(saved);
    staying.open = true;
    return;
  }
  uint16_t hilite = colour(COLOUR_MESSAGE_HILITE);
  drawButton(11 + extra, 61, "Okay", hilite, hilite);
  kitMouseVisible(1);
  // The wait is for a key or a click in general; the click is not matched against the drawn
  // button.
  waitKeyOrClick();
  kitMouseVisible(0);
  saved.restore();
}

}  // namespace

// Takes up the length of the text plus four cells, with the first letter in the hot colour.
void drawButton(int row, int col, const char* text, uint16_t colourWord, uint16_t hotColour) {
  putCell(row, col, '<', colourWord);
  putCell(row, col + 1, ' ', colourWord);
  int n = int(std::strlen(text));
  for (int i = 0; i < n; ++i)
    putCell(row, col + 2 + i, uint8_t(text[i]), i == 0 ? hotColour : colourWord);
  putCell(row, col + 2 + n, ' ', colourWord);
  putCell(row, col + 3 + n, '>', colourWord);
}

namespace {
int askLines(const std::vector<std::string>& lines, int helpTopic);
}  // namespace

int askYesNo(int m, const char* argument, int helpTopic) {
  return askLines(messageLines(m, argument), helpTopic);
}

int askYesNoText(const char* text, int helpTopic) { return askLines({text}, helpTopic); }

namespace {

// Returns 1 for yes, -1 for no and 0 for cancel. Enter counts as yes, matching the highlighted
// button; Esc and a right click cancel. Help leaves the question open. An empty list still asks,
// with no text in the box.
int askLines(const std::vector<std::string>& lines, int helpTopic) {
  kitMouseVisible(0);
  int extra = std::max(int(lines.size()) - 1, 0);
  int top = 7, left = 8, bottom = 14 + extra, right = 71;
  int sepRow = 12 + extra, buttonRow = 13 + extra;
  SavedCells saved;
  saved.save(top, left, bottom, right);
  uint16_t text = colour(COLOUR_MENU_TEXT), hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(top, left, bottom, right, sepRow, 0, text, colour(COLOUR_MENU_BORDER));
  drawButton(buttonRow, 18, "Help", text, hot);
  drawButton(buttonRow, 30, "Yes", colour(COLOUR_MENU_SELECTION_BAR),
             colour(COLOUR_MENU_SELECTION_HILITE));
  drawButton(buttonRow, 41, "No", text, hot);
  drawButton(buttonRow, 51, "Cancel", text, hot);
  for (size_t i = 0; i < lines.size(); ++i)
    putCentred(10 + int(i), left + 1, right - 1, text, lines[i].c_str());
  // These ranges must follow the drawButton columns above. Each covers the label and its two
  // spaces but not the angle brackets: "Help" drawn at 18 fills 18 to 25, and its range is 19 to
  // 24.
  const ButtonRange buttons[4] = {{int16_t(buttonRow), 19, 24},
                                  {int16_t(buttonRow), 31, 35},
                                  {int16_t(buttonRow), 42, 45},
                                  {int16_t(buttonRow), 52, 59}};
  int answer = 0;
  kitMouseVisible(1);
  for (;;) {
    int x = 0, y = 0, b = 0;
    uint16_t k = waitInput(&x, &y, &b);
    if (k) {
      uint8_t ch = uint8_t(k);
      if (ch == 'Y' || ch == 'y' || isEnter(k)) {
        answer = 1;
        break;
      }
      if (ch == 'N' || ch == 'n') {
        answer = -1;
        break;
      }
      if (ch == 'C' || ch == 'c' || k == KEY_ESC) {
        answer = 0;
        break;
      }
      if (ch == 'H' || ch == 'h' || k == KEY_F1) showHelpTopic(helpTopic);
      continue;
    }
    if (b == MOUSE_RIGHT) {
      answer = 0;
      break;
    }
    int hit = hitButton(4, buttons, x, y);
    if (hit == 0)
      showHelpTopic(helpTopic);
    else if (hit == 1) {
      answer = 1;
      break;
    } else if (hit == 2) {
      answer = -1;
      break;
    } else if (hit == 3) {
      answer = 0;
      break;
    }
  }
  kitMouseVisible(0);
  saved.restore();
  return answer;
}

}  // namespace

// Returns 1 for Enter and 0 for Esc. A negative value shows as blanks, and `width` is meant to be
// 1 or 2 digits.
int editNumberField(int row, int col, int width, int maximum, int helpTopic, int* variable,
                    uint16_t colourAfter) {
  int cursor = hideCursor();
  int value = *variable;
  bool replace = true;
  uint16_t entry = colour(COLOUR_ENTRY_FIELD);
  auto show = [&](uint16_t attr) {
    char digits[4] = {};
    if (value >= 0) std::snprintf(digits, sizeof digits, "%*d", width, value % 100);
    for (int i = 0; i < width; ++i)
      putCell(row, col + i, value < 0 ? ' ' : uint8_t(digits[i]), attr);
  };
  setCursor(row, width == 2 ? col + 1 : col);
  show(entry);
  int result = 0;
  for (;;) {
    uint16_t k = waitKey();
    uint8_t ch = uint8_t(k), scan = uint8_t(k >> 8);
    // Scan codes 0x02 to 0x0B are the digit row of the main keyboard, so keypad digits are
    // ignored.
    if (ch >= '0' && ch <= '9' && scan >= 0x02 && scan <= 0x0B) {
      int d = ch - '0';
      if (replace || width == 1 || value < 0)
        value = d;
      else
        value = (value % 10) * 10 + d;
      replace = false;
    } else if (k == KEY_BACKSPACE || k == KEY_DEL || k == KEY_GREY_DEL) {
      value = 0;
      replace = true;
    } else if (isEnter(k)) {
      if (value > maximum) {
        beep();
        replace = true;
      } else {
        result = 1;
        break;
      }
    } else if (k == KEY_ESC) {
      break;
    } else if (k == KEY_F1) {
      showHelpTopic(helpTopic);
    } else if (k == KEY_ALT_F1) {
      showHelpTopic(TOPIC_RETRACE);
    }
    show(entry);
  }
  // Applies after Esc as well as Enter, so callers must use the result to tell them apart. A value
  // above the maximum is dropped, and rereading the variable makes the field show what is really
  // stored.
  if (value <= maximum) *variable = value;
  value = *variable;
  show(colourAfter);
  setCursorPacked(cursor);
  return result;
}

// Edits `buffer` in place, so changes remain after a cancel; it must have room for `width`
// characters and a NUL. Returns 1 for Enter, -1 for `exitKey` (0 means there is none), 10 plus the
// index for a middle button, and 0 for any cancel.
int editTextField(int row, int col, int width, int helpTopic, uint16_t exitKey,
                  uint16_t colourAfter, char* buffer, int buttonCount, const ButtonRange* buttons) {
  int cursor = hideCursor();
  uint16_t entry = colour(COLOUR_ENTRY_FIELD);
  auto len = [&] { return int(std::strlen(buffer)); };
  if (len() > width) buffer[width] = 0;
  auto show = [&](uint16_t attr) {
    int n = len();
    for (int i = 0; i < width; ++i) putCell(row, col + i, i < n ? uint8_t(buffer[i]) : ' ', attr);
  };
  int pos = 0;
  show(entry);
  int result = 0;
  kitMouseVisible(1);
  for (;;) {
    setCursor(row, col + pos);
    int x = 0, y = 0, b = 0;
    uint16_t k = waitInput(&x, &y, &b);
    if (!k) {
      if (b == MOUSE_RIGHT) {
        result = 0;
        break;
      }
      // With no buttons, any click cancels.
      if (buttonCount <= 0) {
        result = 0;
        break;
      }
      int hit = hitButton(buttonCount, buttons, x, y);
      if (hit == 0) {
        showHelpTopic(helpTopic);
        continue;
      }
      // The first button is help and the last is cancel; with four buttons, the second and third
      // return 11 and 12. Help is tested first, so a lone button is help.
      if (hit == buttonCount - 1) {
        result = 0;
        break;
      }
      if (hit > 0) {
        result = 10 + hit;
        break;
      }
      continue;
    }
    int n = len();
    uint8_t ch = uint8_t(k);
    if (isEnter(k)) {
      result = 1;
      break;
    }
    if (k == KEY_ESC) {
      result = 0;
      break;
    }
    if (exitKey && k == exitKey) {
      result = -1;
      break;
    }
    if (k == KEY_F1) {
      showHelpTopic(helpTopic);
      continue;
    }
    if (k == KEY_ALT_F1) {
      showHelpTopic(TOPIC_RETRACE);
      continue;
    }
    if (k == KEY_INS || k == KEY_KP_0 || k == KEY_GREY_INS) {
      if (n < width) {
        // Opens a gap with a space, since typing overwrites: "abc" with the cursor on 'b' becomes
        // "a bc". The count includes the NUL.
        std::memmove(buffer + pos + 1, buffer + pos, size_t(n - pos + 1));
        buffer[pos] = ' ';
      }
    } else if (k == KEY_DEL || k == KEY_KP_DOT || k == KEY_GREY_DEL || k == KEY_CTRL_G) {
      if (pos < n) std::memmove(buffer + pos, buffer + pos + 1, size_t(n - pos));
    } else if (k == KEY_BACKSPACE) {
      if (pos > 0) {
        std::memmove(buffer + pos - 1, buffer + pos, size_t(n - pos + 1));
        --pos;
      }
    } else if (k == KEY_CTRL_ENTER || k == KEY_GREY_CTRL_ENTER) {
      // Cuts the text off at the cursor.
      buffer[pos] = 0;
    } else if (k == KEY_LEFT || k == KEY_KP_4 || k == KEY_GREY_LEFT || k == KEY_CTRL_S) {
      if (pos > 0) --pos;
    } else if (k == KEY_RIGHT || k == KEY_KP_6 || k == KEY_GREY_RIGHT || k == KEY_CTRL_D) {
      // The cursor may stand just past the text, but never beyond the last cell of the field.
      if (pos < n && pos < width - 1) ++pos;
    } else if (k == KEY_HOME || k == KEY_KP_7 || k == KEY_GREY_HOME || k == KEY_CTRL_J) {
      pos = 0;
    } else if (k == KEY_END || k == KEY_KP_1 || k == KEY_GREY_END || k == KEY_CTRL_L) {
      pos = std::min(n, width - 1);
    } else if (typesCharacter(k)) {
      // An accent after a letter composes it; typed twice it is typed.
      if ((k == KEY_GRAVE || k == KEY_TILDE) && !accentsOff) {
        setCursor(row, col + pos);
        // A result of 0 means there is no character to store; otherwise the result replaces the
        // accent key and is stored below.
        ch = composeAccent(reinterpret_cast<uint8_t*>(buffer), pos, 0);
        if (!ch) {
          show(entry);
          continue;
        }
      }
      // Overwrites at the cursor and moves the NUL only when the text grows. In the last cell the
      // cursor stays put, so in a 3-wide field holding "abc" typing 'd' there gives "abd".
      if (pos < width) {
        buffer[pos] = char(ch);
        if (pos == n) buffer[pos + 1] = 0;
        if (pos < width - 1) ++pos;
      }
    }
    show(entry);
  }
  kitMouseVisible(0);
  show(colourAfter);
  setCursorPacked(cursor);
  return result;
}
