/*
 * Paints the current card over the whole screen, and wraps that painting in a save, a wait and a
 * restore. drawReaderView saves nothing, so a caller that wants its old screen back must copy it
 * first, as checkCard does.
 */
#include "tools/check_card.h"

#include <cstdint>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/graphics_kit.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

constexpr int LAST_ROW = SCREEN_ROWS - 1;
constexpr int LAST_COLUMN = SCREEN_COLS - 1;

// The More label at the foot of the card, ≡More≡; under a frame its ends
// join the bottom edge and continue the right side.
void drawMoreLabel() {
  uint8_t label[6] = {0xF0, 'M', 'o', 'r', 'e', 0xF0};
  if (frameType > 0) {
    label[0] = frameType == 1 || frameType == 3 ? 180 : 181;                    // ┤ ╡
    label[5] = frameType == 1 || frameType == 4 || frameType == 5 ? 179 : 186;  // │ ║
  }
  for (int i = 0; i < 6; ++i) putCell(LAST_ROW, 74 + i, label[i], colour(COLOUR_MORE_FLAG));
}

}  // namespace

int drawReaderView() {
  const CardWindow& w = current();
  uint16_t normal = colour(COLOUR_NORMAL_TEXT);
  clearScreen(normal);
  int top = 0;
  if (cardLength == 24) {
    updateStatusbar(STATUS_PREVIEW);
    top = 1;
  }
  if (frameType > 0) drawFrame(top, 0, LAST_ROW, LAST_COLUMN, frameType - 1, normal);
  // The reader shows no block mark.
  int16_t markState = blockMark.state;
  // blockMark is shared with other code, so its state is zeroed for the drawing alone and put back
  // straight after.
  blockMark.state = 0;
  for (int row = top; row <= LAST_ROW; ++row) overlayCardLine(row, row - top);
  blockMark.state = markState;
  if (w.hasMore) drawMoreLabel();
  return top;
}

void checkCard() {
  const CardWindow& w = current();
  std::vector<uint16_t> saved(SCREEN_CELLS);
  // The pointer is hidden before the screen is copied, and again before it is restored, so that it
  // does not get mixed into either.
  kitMouseVisible(0);
  hideCursor();
  saveRect(saved.data(), 0, 0, LAST_ROW, LAST_COLUMN);
  drawReaderView();
  kitMouseVisible(1);
  waitKeyOrClick();
  kitMouseVisible(0);
  restoreRect(saved.data(), 0, 0, LAST_ROW, LAST_COLUMN);
  setCursor(w.cursorRow, w.cursorCol);
}
