/*
 * Runs a loop that takes a file name from the edit field or the picker, checks it, and asks again
 * after a refusal. A refused name is emptied first, so the writer starts afresh. The cursor is
 * hidden on every way out.
 */
#include "editor/file_name_field.h"

#include <cstring>

#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "platform/screen.h"

int anyDirectoryMode = 0;

namespace {

// A refused file name: 17 or 92 for a name in an 8-cell field, 24 for a
// character no file name holds.
void refuseName(int message) { showMessage(MESSAGE_WAIT, message, ""); }

int pickInto(char* buffer, int size) {
  if (editorHooks.pickFile) return editorHooks.pickFile(buffer, size);
  beep();  // no picker in this build
  return 0;
}

}  // namespace

// In wider fields a backslash or a dot passes; "A.B" is refused only at width 8.
int fileNameRefusal(const char* name, int width) {
  if (width == 8) {
    if (std::strchr(name, '\\')) return MSG_NAME_IN_CURRENT_DIRECTORY;
    if (std::strchr(name, '.')) return MSG_HOMECARD_NO_EXTENSION;
  }
  // Stopping at the terminator matters: strchr would find a 0 in any string.
  for (const char* c = name; *c; ++c)
    if (*c == ' ' || *c == 127 || std::strchr("\"*+,/:;<=>?[]|", *c)) return MSG_NOT_LEGAL_FILENAME;
  return 0;
}

int askFileName(int noPicker, int row, int column, int width, char* buffer, int buttonCount,
                const ButtonRange* buttons) {
  uint16_t exitKey = noPicker ? 0 : KEY_F8;
  // Takes four bytes, so the field must be at least three cells wide.
  if (!noPicker) std::strcpy(buffer, "*.*");
  for (;;) {
    setCursor(row, column);
    int answer = editTextField(row, column, width, TOPIC_FILE_NAME, exitKey,
                               colour(COLOUR_MENU_TEXT), buffer, buttonCount, buttons);
    // Answers above 10 count as -1, which opens the picker unless `noPicker` is set.
    if (answer > 10) answer = -1;
    if (answer == 0) {
      hideCursor();
      return 0;
    }
    if (!noPicker && (answer == -1 || (answer == 1 && std::strcmp(buffer, "*.*") == 0))) {
      if (answer == 1) buffer[0] = 0;
      hideCursor();
      if (!pickInto(buffer, anyDirectoryMode ? ANY_DIRECTORY_NAME_SIZE : width + 1)) continue;
    }
    if (!buffer[0]) {
      hideCursor();
      return 0;
    }
    // No check is made in this mode, not even of a typed name.
    if (anyDirectoryMode) {
      hideCursor();
      return 1;
    }
    bool refused = false;
    if (width == 8) {
      if (std::strchr(buffer, '\\')) {
        refuseName(MSG_NAME_IN_CURRENT_DIRECTORY);
        refused = true;
      }
      if (std::strchr(buffer, '.')) {
        refuseName(MSG_HOMECARD_NO_EXTENSION);
        refused = true;
      }
    }
    // A directory or extension is already refused above, so only illegal characters remain to be
    // tested.
    if (!refused && fileNameRefusal(buffer, width) == MSG_NOT_LEGAL_FILENAME) {
      refuseName(MSG_NOT_LEGAL_FILENAME);
      refused = true;
    }
    if (refused) {
      buffer[0] = 0;
      continue;
    }
    hideCursor();
    return 1;
  }
}
