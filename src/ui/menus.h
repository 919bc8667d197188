// The pull-down menus: the engine that draws the bar and the boxes over
// the screen and restores it, moves the selection bar by keys and mouse,
// checks whether an item may run, and runs the item's action from its table
// entry.
#pragma once

// The main menu that Esc in the editor opens again; 0 at start.
extern int lastMenu;

// One run of the menus, from opening to the chosen operation: 0-8 drops
// that main menu, -1 shows the bar alone with File under the selection
// bar, 11 shows FileView's menu.
void runMenu(int menu);

// Whether an item may run now, a MenuAnswer: ANSWER_REFUSED (also for an
// item not built yet), ANSWER_STAY, ANSWER_CLOSE, or answerSubmenu(m).
int checkItem(int menu, int item);

// Whether the box of menu `menu` is on screen now.
bool menuBoxOpen(int menu);

// The keyname box of Alt-K: edits the current card's keyname.
void keynameBox();

// Menu state back to its start.
void resetMenuState();
