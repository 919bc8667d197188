// Moving between the cards of a project: following a link, up to the
// parent, home, More, Init, back along each window's history and to the
// bookmark; the jump prompt; and emptying a window before a card is
// loaded into it.
#pragma once
#include "editor/navigation.h"

constexpr int HISTORY_SIZE = 50;
constexpr int HISTORY_KEPT = 49;

void goToCard(int code);
void setBookmark();
void historyPush();
int historyPop();
// The window to open a card in (0-3), or -1 for Esc. Variant 0 asks "Jump
// now to the child card?", variant 1 says "Found in " and the name.
int jumpPrompt(int defaultWindow, int variant, const char* name);
void vacateWindow(int window);
// Saves or abandons the current window's changed card before another
// takes its place: false when the writer cancelled or the save failed.
bool leaveCard();
// After a card is loaded: a message for each other window that holds the
// same card with changes not saved.
void warnOfUnsavedCopies();

// A window's history, for tests and the commands that jump.
int historyCount(int window);
int historyEntry(int window, int index);
void resetHistories();
