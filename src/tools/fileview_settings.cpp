/*
 * Keeps FileView's shared settings; after a reset no command is pending.
 */
#include "tools/fileview_settings.h"

int fileViewCommand, fileViewTabExpansion;

void resetFileViewSettings() {
  fileViewCommand = -1;
  fileViewTabExpansion = 0;
}
