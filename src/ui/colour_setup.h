// The colour set-up screen: a live sample of every colour item, and a
// palette to choose an item's colour from; the cursor-type box.
#pragma once
#include <cstdint>

// Options, Screen, Colors...: colours changed here are kept only when
// saved to the configuration file; otherwise they are put back on leaving.
void colourSetup();
// Options, Screen, Cursor Type...: the shapes of the two typing modes.
void cursorTypeBox();

// The sample's rows 1-17 (46 cells each): the text and the colour item of
// each cell.
extern const char* const colourSampleText[17];
int colourSampleItem(int row, int col);
// A cursor type as the writer sees it (1 thinnest to 5 the full cell) and
// as it is kept, a shape index.
int cursorShapeIndex(int type);
int cursorTypeOfIndex(int index);
