// The one marked block of the program.
#pragma once
#include <cstdint>

struct BlockMark {
  int16_t state;   // 0 no mark, 1 being marked, 2 marked
  int16_t window;  // 0-3, or -1 for lines that belong to no window
  int16_t firstLine, lastLine;
  int16_t firstCol, lastCol;  // byte indexes in the first and last line
  int16_t lineMode;
  int16_t columnMode;
  int16_t lineCount;
  int16_t leftCol, rightCol;  // screen columns of a column block
};

extern BlockMark blockMark;

// No block: the start of the program.
void resetBlockMark();
