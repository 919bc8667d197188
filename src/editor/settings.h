// Program-wide settings and state, given their start values by start-up
// before anything else runs. Settings are read by the rooms named beside
// them; the menus and the configuration file change them.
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
extern int keepCtrlCodes;

// Project.
extern int lastCardNumber;  // -1: not yet known
extern int designatedHome;  // -10: none
extern int includeNotes;
extern int cardLength;
extern int frameType;
extern int projectLoaded;
extern int listValid;
extern char fullTitle[81];
extern char projectLabel[16];  // shown on the statusbar for project cards

// Printing.
extern int printToPrinter;
extern int includeExtension;
extern int bracketLinkwords;
extern int printLeftMargin;
extern int printTopMargin;
extern int printHeader;
extern int printFooter;
extern int printLinesPerPage;
extern int printDelaySeconds;
extern int jumpWithoutPrompt;

// Menu settings.
extern int slideAmount;       // 0-78: columns Slide Text moves a block
extern int listWindow;        // 1-4: the window Add to List works in; 0 unset
extern char findText[41];     // up to 40 characters
extern char replaceText[41];  // up to 40 characters
extern int printAllCards;     // 1 all cards, 0 the current one
extern char printFileName[13];
extern int fileViewCommand;       // -1 none, 0 Open, 1 Search, 2 tabs changed, 3 Close, 4 Return
extern int fileViewTabExpansion;  // 0-9

// Files held open.
extern int fileViewHandle;  // -1: none
extern int helpHandle;      // -1: none

// The help window.
struct Rect {
  int top, left, bottom, right;
};
extern Rect helpWindow;

// The file picker takes any path, directories included (while FileView runs).
extern int anyDirectoryMode;

// Set by a failed file operation; read and cleared by the file picker.
extern int criticalErrorFlag;

// Gives every setting above its start value.
void setStartupDefaults();
