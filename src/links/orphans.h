// Recover Orphan: the orphaned cards of each card directory in a box of
// two panes, a look at one, and linking it back to the current card as a
// Door, Note or More link.
#pragma once
#include "cards/card_format.h"

constexpr int MAX_CARD_DIRECTORIES = 320;
constexpr int MAX_ORPHANS = 100;

// Link, Recover Orphan: 1 when the card brought back is one the project
// list cannot simply take in (the list should be built again), else 0.
int recoverOrphan();

// The numbers of the project directory's card directories (\D1, \D2 ...),
// in the order they are listed, up to 320: their count.
int listCardDirectories(int numbers[MAX_CARD_DIRECTORIES]);
// The orphans of card directory `directory` (names with a "{" whose card
// number belongs there), up to 100: their count.
int listOrphans(int directory, char names[MAX_ORPHANS][FILE_NAME_SIZE]);

// The statusbar's Okay and Link while an orphan is shown: 1 link it, 0 back
// to the list, -1 end the command.
int orphanViewPrompt();
