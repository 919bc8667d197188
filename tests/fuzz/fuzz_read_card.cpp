// Fuzz target: any file loaded as a card. The first byte picks the reading
// mode; the rest is the file. No fault, and a loaded card always keeps its
// lines, names and project directory within their bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"

namespace {

std::string filePath;

void setUp() {
  headlessReset();
  resetProgramState();
  videoSetup();
  keyboardSetup();
  setDefaultColours(COLOURS_COLOUR_SCREEN);
  allocateCardStorage();
  // The fuzzer reads its corpus by relative paths: the current directory stays.
  char dir[] = "/tmp/corvane-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  filePath = std::string(dir) + "/CARD.00A";
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setUp(), true);
  (void)ready;
  if (size == 0) return 0;
  static const int modes[] = {READ_ANY_FILE, READ_CARD, READ_HOMECARD, READ_INTO_BUFFER};
  int mode = modes[data[0] % 4];
  FILE* f = std::fopen(filePath.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  projectLoaded = 0;
  std::strcpy(projectDirName, "START_");
  clearWindow(0, 1);
  int result = 0;
  try {
    result = readCard(mode, filePath.c_str(), 0);
    if (mode == READ_INTO_BUFFER && result == 1) result = readCard(READ_FROM_BUFFER, "X.001", 0);
  } catch (const HeadlessIdle&) {
    result = -1;  // a message box waited for a key
  }
  const CardWindow& w = windows[0];
  for (const uint8_t* line : w.lines) check(line[LINE_SIZE - 1] == 0);
  check(std::memchr(w.keyname, 0, sizeof w.keyname) != nullptr);
  check(std::memchr(w.fileName, 0, sizeof w.fileName) != nullptr);
  size_t dirLength = std::strlen(projectDirName);
  check(dirLength < sizeof projectDirName);
  check(legalProjectDirName(projectDirName, int(dirLength)));
  if (result == 1) check(w.inUse == 1 && w.modified == 0);
  if (result != 1) check(w.inUse == 0);
  return 0;
}
