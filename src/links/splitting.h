// Splitting a card: a new card joined by More links above the current
// card, below it, or holding the current card's lines from the cursor on.
#pragma once

enum SplitMode : int {
  SPLIT_MODE_ABOVE = 0,      // the new card takes this card's place under its parent
  SPLIT_MODE_BELOW = 1,      // the new card becomes this card's More card
  SPLIT_MODE_AT_CURSOR = 2,  // as below, with the lines from the cursor line on
};

// Link, Split. 1 when the split was made and saved; 0 when it was refused
// or failed, with every card file and window as it was before.
int splitCard(int mode);
