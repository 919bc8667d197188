#include "ui/help_viewer.h"

#include <string>
#include <vector>

#include "editor/messages.h"
#include "editor/settings.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/keyboard.h"

namespace {

constexpr int HELP_HEADER_BYTES = 1028;  // header and at most 256 index entries
constexpr int HISTORY_SIZE = 40;

struct HelpState {
  long fileLength = 0;
  std::vector<uint32_t> offsets;
  std::vector<uint16_t> lineCounts;
  int history[HISTORY_SIZE] = {};
  int historyIndex = 0;
  int rememberedFirstLine = 0;
};

HelpState help;

// Pushes a topic on the history; past 39 entries the oldest is dropped.
void pushHistory(int topic) {
  ++help.historyIndex;
  if (help.historyIndex >= HISTORY_SIZE - 1) {
    for (int i = 0; i < HISTORY_SIZE - 1; ++i) help.history[i] = help.history[i + 1];
    help.historyIndex = HISTORY_SIZE - 2;
  }
  help.history[help.historyIndex] = topic;
}

}  // namespace

void resetHelpState() {
  if (helpHandle >= 0) dosClose(helpHandle);
  helpHandle = -1;
  help = HelpState{};
}

int helpTopicCount() { return helpHandle >= 0 ? int(help.offsets.size()) : 0; }

int parseHelpIndex(const uint8_t* header, int n, std::vector<uint32_t>* offsets,
                   std::vector<uint16_t>* lineCounts) {
  offsets->clear();
  lineCounts->clear();
  if (n < 4 || header[0] != 0xEC || header[2] != 15) return 0;
  int topics = header[3];
  if (n < 4 + 4 * topics) return 0;  // the index runs past the end of the file
  offsets->resize(size_t(topics));
  lineCounts->resize(size_t(topics));
  for (int i = 0; i < topics; ++i) {
    const uint8_t* e = header + 4 + 4 * i;
    (*lineCounts)[size_t(i)] = e[0];
    // The offset's bit fields overlap: (b1 << 12) | (b2 << 8) | b3.
    (*offsets)[size_t(i)] = uint32_t(e[1]) << 12 | uint32_t(e[2]) << 8 | e[3];
  }
  return 1;
}

int openHelpFile() {
  std::string path = findDataFile(HELP_FILE_NAME);
  if (path.empty()) {
    showMessage(MESSAGE_WAIT, 54, HELP_FILE_NAME);
    return 0;
  }
  int handle = dosOpenHostRead(path);
  if (handle < 0) {
    showMessage(MESSAGE_WAIT, 12, HELP_FILE_NAME);
    return 0;
  }
  long length = dosFileLength(handle);
  uint8_t header[HELP_HEADER_BYTES] = {};
  int got = dosRead(handle, header, HELP_HEADER_BYTES);
  if (got < 0) {
    dosClose(handle);
    showMessage(MESSAGE_WAIT, 13, HELP_FILE_NAME);
    return 0;
  }
  if (!parseHelpIndex(header, got, &help.offsets, &help.lineCounts)) {
    dosClose(handle);
    showMessage(MESSAGE_WAIT, 56, HELP_FILE_NAME);
    return 0;
  }
  help.fileLength = length;
  helpHandle = handle;
  return 1;
}

void closeHelpFile() {
  if (helpHandle >= 0) dosClose(helpHandle);
  helpHandle = -1;
}

void showHelp(int topic) {
  kitMouseVisible(0);
  if (topic < 0) {
    topic = help.history[help.historyIndex];
  } else {
    pushHistory(topic);
  }
  if (helpHandle < 0 && !openHelpFile()) {
    stopMacro();
    return;
  }
  if (topic >= helpTopicCount()) {
    showMessage(MESSAGE_WAIT, 0, "Help call out of range");
    stopMacro();
    return;
  }
  // Topic pages are read, expanded and shown by the viewer proper, which
  // needs topics in the file; a file without topics never gets here.
}
