// The File menu's project commands: New, Open, Reread, Save As, and turning
// a plain card into the Homecard of a new project; the file named on the
// command line.
#pragma once

// Makes the current (plain) card the Homecard of a new project: its name
// asked when it has none, the project directory and D1 created. 1 made.
int makeHomecard();

// File, New: clears every window and forgets the project.
void newProject();
// No project: the Homecard, its label, directory and title and the list in
// memory forgotten, the project settings at their start values. The
// windows are the caller's.
void forgetProject();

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

// The file named on the command line, in the current window: with its
// project file a project, else a Homecard (with the list beside it), a card
// or a plain file; a missing file names the empty window. The name is the
// host's, in UTF-8; one with a directory or an extension, or one that code
// page 437 cannot spell, is refused. 1 when the project list is missing
// and the writer should be asked to build it after the first screen.
int openStartupFile(const char* arg);
// "Project list missing.  Build now?" while no valid list is known: on Yes
// the list is built and NAME.LST written.
void askToBuildList();

// File, Reread From Disk: the current window's card read again from its file.
void rereadCard();
