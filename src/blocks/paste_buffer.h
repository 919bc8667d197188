// The paste buffer: the lines of the last block copied, deleted, moved or
// changed in case, and of lines taken in from FileView. Paste, Move and
// Undelete insert it; its text outlives the mark.
#pragma once
#include <cstdint>

#include "cards/card_format.h"

struct BlockBuffer {
  // Each line NUL-terminated, at most MAX_LINE_BYTES bytes, zero after it.
  uint8_t lines[CARD_LINES][LINE_SIZE];
  int16_t lineCount;
  int16_t lineMode;    // 1: whole lines, inserted before the cursor's line
  int16_t columnMode;  // 1: a rectangle, every line as wide as the block
};

extern BlockBuffer blockLines;

// Every line emptied, no lines counted, stream mode.
void clearBlockBuffer();
// Nothing to insert: no line counted.
bool blockBufferEmpty();
