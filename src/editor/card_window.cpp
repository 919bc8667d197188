#include "editor/card_window.h"

#include <cstring>

#include "editor/colours.h"
#include "editor/settings.h"
#include "platform/screen.h"

CardWindow windows[WINDOW_COUNT];
int currentWindow = 0;
int previousWindow = 0;
BackupCard backupCard;

namespace {

// Line j of window w lies at byte (50 * w + j) * 121.
uint8_t cardLineStorage[WINDOW_COUNT * CARD_LINES * LINE_SIZE];
uint8_t backupLineStorage[CARD_LINES * LINE_SIZE];

}  // namespace

int allocateCardStorage() {
  std::memset(cardLineStorage, 0, sizeof cardLineStorage);
  std::memset(backupLineStorage, 0, sizeof backupLineStorage);
  for (int w = 0; w < WINDOW_COUNT; ++w)
    for (int j = 0; j < CARD_LINES; ++j)
      windows[w].lines[j] = cardLineStorage + (CARD_LINES * w + j) * LINE_SIZE;
  for (int j = 0; j < CARD_LINES; ++j) backupCard.lines[j] = backupLineStorage + j * LINE_SIZE;
  currentWindow = previousWindow = 0;
  return 1;
}

void clearWindow(int window, int resetBookmark) {
  CardWindow& w = windows[window];
  for (uint8_t* line : w.lines)
    if (line) std::memset(line, 0, LINE_SIZE);
  w.kind = KIND_PLAIN;
  w.locked = w.inUse = w.modified = w.hasMore = w.hasInit = 0;
  w.cursorCol = w.cursorIndex = w.topLine = w.linkAtCursor = 0;
  w.cursorRow = int16_t(firstEditRow);
  w.leftMargin = int16_t(defaultLeftMargin);
  w.rightMargin = int16_t(defaultRightMargin);
  w.cardNumber = w.initCard = w.moreCard = w.parentCard = -1;
  std::memset(w.fileName, 0, sizeof w.fileName);
  std::memset(w.keyname, 0, sizeof w.keyname);
  if (resetBookmark) w.bookmark = -1;
}

void drawCard() {
  const CardWindow& w = windows[currentWindow];
  uint16_t normal = colour(COLOUR_NORMAL_TEXT);
  for (int row = firstEditRow; row <= lastEditRow; ++row) {
    clearToEndOfRow(row, 0, normal);
    int index = w.topLine + row - firstEditRow;
    if (index < 0 || index >= CARD_LINES || !w.lines[index]) continue;
    const uint8_t* line = w.lines[index];
    int col = 0;
    for (int i = 0; i < LINE_SIZE - 1 && line[i] && col < SCREEN_COLS; ++i) {
      uint8_t c = line[i];
      if (c == LINK_END) {
        i += 2;  // the target's two number bytes take no column
        continue;
      }
      if (c == LINK_DOOR || c == LINK_NOTE || c == LINK_GRAPHIC || c == LINK_ACTION ||
          c == LINK_CROSS)
        continue;
      putCell(row, col++, c, normal);
    }
  }
}
