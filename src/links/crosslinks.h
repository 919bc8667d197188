// Crosslinks: links between two cards that already exist, one-way or both
// ways, and their removal at one end or at both.
#pragma once

// Link, Crosslink: joins a linkword of the current card to the card shown
// in another window (0 one-way), and for a two-way crosslink (1) a
// linkword of that card back to the current one. Both cards are saved.
void createCrosslink(int twoWay);

// The box that asks which window shows the other card of a crosslink: the
// window index 0-3, or -1 when cancelled.
int chooseOtherWindow();

// Removes the crosslink at the cursor of the current card and, when the
// writer agrees, its return crosslink in the other card.
void removeCrosslink();
