/*
 * Holds the one shared paste buffer, emptied by zeroing it whole.
 */
#include "blocks/paste_buffer.h"

#include <cstring>

BlockBuffer blockLines;

void clearBlockBuffer() { std::memset(&blockLines, 0, sizeof blockLines); }

bool blockBufferEmpty() { return blockLines.lineCount <= 0; }
