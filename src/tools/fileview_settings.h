// FileView's settings: the command its menu chose and the tab expansion of
// the file it shows.
#pragma once

extern int fileViewCommand;       // -1 none, 0 Open, 1 Search, 2 tabs changed, 3 Close, 4 Return
extern int fileViewTabExpansion;  // 0-9

// FileView's settings at their start values.
void resetFileViewSettings();
