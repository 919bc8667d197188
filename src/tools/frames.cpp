/*
 * Lets the writer choose a frame style and draws it over the edges of a marked column block, in
 * the bytes of the card's own lines. The work takes two passes: the first turns the block's
 * columns into byte indexes and refuses the block if an edge would cover text, the second writes
 * the frame at those indexes. The style box stands between them, so a refusal or a Cancel leaves
 * the lines as they were.
 */
#include "tools/frames.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "blocks/block_operations.h"
#include "cards/card_format.h"
#include "editor/block_mark.h"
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
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

// Where each sample frame of the Frame Type box stands.
int sampleTop(int style) { return style < 3 ? 9 : 12; }
// Three samples to a row, eight columns apart: style 4 is the middle one of the lower row, at row
// 12, column 29 + 8 * 1 = 37.
int sampleLeft(int style) { return 29 + 8 * (style % 3); }

// A frame character may replace nothing but these: empty cells, spaces
// and the block and line-drawing characters.
bool frameable(uint8_t c) { return c == 0 || c == ' ' || (c >= 176 && c <= 223); }

// The byte of `line` that shows column `col`, past the end as if the line
// went on; false when the column falls inside a linkword (its first and
// last characters are allowed) or beyond the line's room.
bool edgeIndex(const uint8_t* line, int col, int* index) {
  // Here c counts screen columns and i counts bytes, since link markers take bytes but no column.
  // With a link starting after "ab", column 2 is byte 3, the link's first character, and is
  // allowed.
  int c = 0, i = 0;
  bool inLink = false, first = false;
  while (i < MAX_LINE_BYTES && line[i]) {
    if (isLinkStart(line[i])) {
      inLink = first = true;
      ++i;
      continue;
    }
    if (line[i] == LINK_END) {
      inLink = false;
      // The end of a link takes three bytes in the line, none of them shown.
      i += 3;
      continue;
    }
    if (c == col) {
      bool last = i + 1 < MAX_LINE_BYTES && line[i + 1] == LINK_END;
      *index = i;
      return !inLink || first || last;
    }
    first = false;
    ++c;
    ++i;
  }
  *index = i + (col - c);
  // Past the end, each missing column counts as one byte: on a plain line of 3 characters, column
  // 6 gives 3 + (6 - 3) = 6.
  return *index < MAX_LINE_BYTES;
}

// Writes one byte, first padding a line that is too short: with length 3 and index 6, spaces fill
// 3 to 5 and the closing zero moves to 7.
void writeByte(uint8_t* line, int index, uint8_t c) {
  int len = cardLineLength(line);
  if (index >= len) {
    std::memset(line + len, ' ', size_t(index - len));
    line[index + 1] = 0;
  }
  line[index] = c;
}

}  // namespace

int frameTypeBox() {
  kitMouseVisible(0);
  int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(6, 22, 17, 57)));
  saveRect(saved.data(), 6, 22, 17, 57);
  uint16_t text = colour(COLOUR_MENU_TEXT), border = colour(COLOUR_MENU_BORDER),
           hot = colour(COLOUR_MENU_HILITE);
  drawDialogBox(6, 22, 17, 57, 8, 15, text, border);
  putText(7, 34, text, "Frame Type:");
  for (int style = 0; style < 6; ++style) {
    int top = sampleTop(style), left = sampleLeft(style);
    drawFrame(top, left, top + 2, left + 4, style, text);
    putCell(top + 1, left + 2, uint8_t('1' + style), hot);
  }
  drawButton(16, 25, "Help", text, hot);
  drawButton(16, 35, "None", text, hot);
  drawButton(16, 45, "Cancel", text, hot);
  // -2 means undecided; the help keys leave it so, and the box stays open.
  int answer = -2;
  while (answer == -2) {
    int x = 0, y = 0;
    uint16_t key = boxInput(&x, &y);
    uint8_t ch = uint8_t(key & 0xFF);
    if (!key) {
      // A click is turned into the matching key. The three cells inside a sample count: for style
      // 1, columns 38 to 40 of row 10 give '2'.
      for (int style = 0; style < 6; ++style) {
        int left = sampleLeft(style);
        if (y == sampleTop(style) + 1 && x >= left + 1 && x <= left + 3) ch = uint8_t('1' + style);
      }
      if (y == 16 && x >= 25 && x <= 32) ch = 'H';
      if (y == 16 && x >= 35 && x <= 42) ch = 'N';
      if (y == 16 && x >= 45 && x <= 54) ch = 'C';
    }
    if (ch >= '1' && ch <= '6')
      answer = ch - '0';
    else if (ch == 'N' || ch == 'n')
      answer = -1;
    else if (key == KEY_ESC || ch == 'C' || ch == 'c')
      answer = 0;
    else if (key == KEY_F1 || ch == 'H' || ch == 'h')
      showHelpTopic(TOPIC_FRAME_TYPE);
    else if (key == KEY_ALT_F1)
      showHelpTopic(TOPIC_RETRACE);
  }
  kitMouseVisible(0);
  restoreRect(saved.data(), 6, 22, 17, 57);
  setCursorPacked(cursor);
  return answer;
}

void frameBlock() {
  const BlockMark& b = blockMark;
  if (b.state != 2 || b.window != currentWindow || !b.columnMode) {
    beep();
    return;
  }
  CardWindow& w = current();
  // Byte indexes for each line, found by the check and used again by the drawing.
  int left[CARD_LINES] = {}, right[CARD_LINES] = {};
  for (int line = b.firstLine; line <= b.lastLine; ++line) {
    const uint8_t* text = w.lines[line];
    bool sound =
        edgeIndex(text, b.leftCol, &left[line]) && edgeIndex(text, b.rightCol, &right[line]);
    int len = cardLineLength(text);
    // Bytes beyond the line's end read as 0, which frameable() accepts, so a frame may reach past
    // short lines.
    auto at = [&](int i) { return i < len ? text[i] : uint8_t(0); };
    // The first and last lines carry a whole horizontal edge, so every byte between the corners is
    // checked; the lines between them give up just their two side bytes.
    if (sound && (line == b.firstLine || line == b.lastLine)) {
      for (int i = left[line]; i <= right[line] && sound; ++i) sound = frameable(at(i));
    } else if (sound) {
      sound = frameable(at(left[line])) && frameable(at(right[line]));
    }
    if (!sound) {
      reportMessage(MESSAGE_WAIT, MSG_WOULD_DESTROY_DATA, "");
      return;
    }
  }
  int answer = frameTypeBox();
  if (answer == 0) return;
  static const uint8_t spaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  // None draws the frame in spaces, which wipes out an existing one.
  const uint8_t* f = answer < 0 ? spaces : frameTable[answer - 1];
  for (int line = b.firstLine; line <= b.lastLine; ++line) {
    uint8_t* text = w.lines[line];
    int l = left[line], r = right[line];
    bool top = line == b.firstLine, bottom = line == b.lastLine;
    if (top || bottom) {
      // The right end goes first because writeByte() pads the line up to it; written earlier, a
      // left piece beyond the old end would be overwritten by that padding.
      writeByte(text, r, f[bottom ? 2 : 1]);
      for (int i = l + 1; i < r; ++i) text[i] = f[bottom ? 7 : 6];
      text[l] = f[bottom ? 3 : 0];
    } else {
      writeByte(text, r, f[5]);
      text[l] = f[4];
    }
    tidyLine(currentWindow, line);
    // Lines of the block scrolled out of the window are changed but not drawn.
    int row = firstEditRow + line - w.topLine;
    if (row >= firstEditRow && row <= lastEditRow) drawCardLine(row, line);
  }
  w.modified = 1;
  updateStatusbar(STATUS_CHANGED);
  placeCursor();
}
