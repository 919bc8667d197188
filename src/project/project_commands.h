// The File menu's project commands: New, Open, Save As, and turning a
// plain card into the Homecard of a new project.
#pragma once

// Makes the current (plain) card the Homecard of a new project: its name
// asked when it has none, the project directory and D1 created. 1 made.
int makeHomecard();

// File, New: clears every window and forgets the project.
void newProject();

// The Open prompt: "File to load (from this directory):" with the file
// picker on F8. 1 with a name in `buffer` (13 bytes).
int askOpenFileName(char* buffer);
// Opens a card, a Homecard or a project by its file name. With
// `abandonCurrent` the writer has agreed to lose the current card's
// changes, which happens only once the window really takes another card.
void openFile(const char* name, bool abandonCurrent);

// File, Save As on a plain card and on the Homecard: 1 renamed.
int saveAsPlain();
int saveAsHomecard();
