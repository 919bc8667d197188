#include "editor/card_file.h"

#include <cstring>
#include <string>

#include "editor/card_window.h"
#include "editor/messages.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"

uint8_t loadBuffer[LOAD_BUFFER_SIZE];

namespace {

// Messages for paths of 20 characters or more put the path on a line of its own.
void reportFileError(int shortMessage, int longMessage, const char* name) {
  showMessage(MESSAGE_WAIT, std::strlen(name) >= 20 ? longMessage : shortMessage, name);
  stopMacro();
}

}  // namespace

int readCard(int window, const char* name, int) {
  int handle = dosOpenRead(name);
  if (handle < 0) {
    if (!dosFileExists(name))
      reportFileError(54, 79, name);
    else
      reportFileError(12, 80, name);
    return 0;
  }
  long length = dosFileLength(handle);
  if (length > LOAD_BUFFER_SIZE) {
    dosClose(handle);
    showMessage(MESSAGE_WAIT, 16, name);
    stopMacro();
    return 0;
  }
  int got = dosRead(handle, loadBuffer, LOAD_BUFFER_SIZE);
  dosClose(handle);
  if (got < 0) {
    reportFileError(13, 81, name);
    return 0;
  }
  clearWindow(window, 0);
  CardWindow& w = windows[window];
  // A plain file: its lines are the bytes up to each line feed, every other
  // byte kept. An empty file is an empty card of that name.
  int line = 0, col = 0;
  for (int i = 0; i < got && line < CARD_LINES; ++i) {
    uint8_t c = loadBuffer[i];
    if (c == '\n') {
      ++line;
      col = 0;
      continue;
    }
    if (col < LINE_SIZE - 1 && c) w.lines[line][col++] = c;
  }
  w.kind = KIND_PLAIN;
  std::strncpy(w.fileName, name, FILE_NAME_SIZE - 1);
  w.inUse = 1;
  return 1;
}

int writeCard(int window) {
  CardWindow& w = windows[window];
  if (!w.fileName[0]) {
    showMessage(MESSAGE_WAIT, 73, "");
    return 0;
  }
  std::string text;
  for (const uint8_t* line : w.lines) {
    text.append(reinterpret_cast<const char*>(line));
    text += '\n';
  }
  if (!dosWriteWholeFile(w.fileName, reinterpret_cast<const uint8_t*>(text.data()),
                         int(text.size()))) {
    showMessage(MESSAGE_WAIT, 14, w.fileName);
    stopMacro();
    return 0;
  }
  w.modified = 0;
  return 1;
}
