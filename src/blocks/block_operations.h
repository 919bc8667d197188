// The operations on the marked block: copying it into the paste buffer,
// changing its case, deleting it, inserting the paste buffer at the cursor
// (Paste, Undelete and the second half of a move), and moving it, within a
// card or into another card together with the cards its links lead to.
// Linkwords stay whole throughout: a copy drops the links of its text, a
// move takes them along, and a block holding one is never deleted.
#pragma once

// A line's NUL gaps (left by column operations) become spaces and its
// trailing spaces go.
void tidyLine(int window, int line);

// Fills the paste buffer from the marked block. A stream block that ends
// with its last line's end gets one more, empty, buffer line for it.
void copyBlock();

// The block in the current window, or else the letter at the cursor:
// capitals become small letters when the first letter is a capital,
// otherwise small letters become capitals.
void changeCase();

// Deletes the block of `window`. With `partOfMove` the paste buffer is
// left alone (it already holds the block) and links go with the text.
void deleteBlock(int window, int partOfMove);

enum InsertMode : int {
  INSERT_UNDELETE = -1,
  INSERT_PASTE = 0,
  INSERT_MOVE = 1,  // links kept, the buffer already filled
};
// Inserts the paste buffer at the current window's cursor: 1 inserted
// (with the lines it opened in *newLines), 0 not, after a message or a
// beep and with the card, the mark and the buffer as they were.
int insertBuffer(int mode, int* newLines);

// Moves the marked block to the cursor. Every check of the insertion is
// made against the card as it will be after the block has left it, so a
// refused move changes nothing.
void moveBlock();
// The half of moveBlock for a block with links going into another card:
// the linked cards become children of the current card. 1 moved; 0 not,
// with every card, file and window as before.
int moveLinkedBlock();

// A BlockCommand of editor/block_mark.h, from a key or a menu item:
// beeps when the command cannot act in the present state.
void blockCommand(int command);
