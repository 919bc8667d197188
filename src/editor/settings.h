// The editor's settings: the screen geometry, how typing and the windows
// behave, and what the card windows and the statusbar show of the project.
// Start-up gives them their start values before anything else runs; the
// menus, the configuration file and the project file change them.
#pragma once
#include <cstdint>

// Screen geometry: the edit area is rows firstEditRow..lastEditRow and the
// statusbar the one row outside it.
extern int firstEditRow;
extern int lastEditRow;
extern int statusbarRow;

// Editing.
extern int tabWidth;
extern int wrapMode;  // 0 off, 1 Wordwrap, 2 AutoReformat
extern int autoSave;
extern int autoInsert;
extern int pushright;  // typing pushes the text right; 0 overwrites it
extern int defaultLeftMargin;
extern int defaultRightMargin;
extern int accentsOff;
extern int noBlinkRestore;
extern int slideAmount;  // 0-78: columns Slide Text moves a block
extern int listWindow;   // 1-4: the window Add to List works in; 0 unset

// The project's settings that the card windows and the statusbar show; the
// project file carries them.
extern int cardLength;  // 24 or 25: the lines of a card's first screen
extern int frameType;   // a frame drawn round the card
extern char fullTitle[81];
extern char projectLabel[16];  // shown on the statusbar for project cards

// Gives every setting above its start value.
void setStartupDefaults();
