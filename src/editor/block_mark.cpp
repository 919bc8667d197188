#include "editor/block_mark.h"

BlockMark blockMark;

void resetBlockMark() {
  blockMark = {};
  blockMark.window = -1;
}
