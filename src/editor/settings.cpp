/*
 * Keeps the editor's settings as plain globals that other code reads and changes directly, with
 * one function that resets them together.
 */
#include "editor/settings.h"

#include <cstring>

int firstEditRow, lastEditRow, statusbarRow;
int tabWidth, wrapMode, pushright, autoSave, autoInsert, defaultLeftMargin, defaultRightMargin;
int accentsOff, noBlinkRestore, slideAmount, listWindow;
int cardLength, frameType;
char fullTitle[81];
char projectLabel[16];

void setStartupDefaults() {
  wrapMode = pushright = autoSave = autoInsert = accentsOff = noBlinkRestore = 0;
  slideAmount = listWindow = 0;
  frameType = 0;
  std::memset(fullTitle, 0, sizeof fullTitle);
  std::memset(projectLabel, 0, sizeof projectLabel);
  tabWidth = 5;
  // Rows 1 to 24 make 24 edit rows, matching cardLength below, and leave row 0 to the statusbar.
  firstEditRow = 1;
  lastEditRow = 24;
  statusbarRow = 0;
  defaultLeftMargin = 0;
  defaultRightMargin = 79;
  cardLength = 24;
}
