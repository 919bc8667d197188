// Fuzz target: any bytes as a project file (NAME.PRJ), read in a scratch
// directory that holds the project's Homecard. No fault; every setting
// taken stays within its range, and the file written for the state read
// reads back to the same state.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cards/card_format.h"
#include "cards/card_names.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"

namespace {

// The Homecard of the tour, so that a file naming it in a window loads it.
constexpr char TOUR_HOMECARD[] = CORVANE_FUZZ_SOURCE_DIR "/examples/tour/TOUR";

void freshProgram() {
  headlessReset();
  resetProgramState();
  videoSetup();
  keyboardSetup();
  setDefaultColours(COLOURS_COLOUR_SCREEN);
  allocateCardStorage();
  for (int w = 0; w < WINDOW_COUNT; ++w) clearWindow(w, 1);
}

// The reader finds NAME.PRJ beside the Homecard, relative to the current
// directory; the fuzzer's own relative paths need the old one back.
int readIt() {
  int back = open(".", O_RDONLY | O_DIRECTORY);
  if (back < 0 || chdir(fuzzScratch().c_str()) != 0) std::abort();
  int read;
  // Message boxes are answered as the writer would, so the reader runs to
  // its end rather than being unwound from inside a box.
  headlessAddScript("<Esc><Esc><Esc><Esc><Esc><Esc><Esc><Esc>");
  int files = fuzzOpenFiles();
  try {
    read = readProjectFile("TOUR");
  } catch (const HeadlessIdle&) {
    read = -1;  // a message box waited for a key
  }
  fuzzCheck(fuzzOpenFiles() == files);
  if (fchdir(back) != 0) std::abort();
  close(back);
  return read;
}

void checkSettings() {
  fuzzCheck(cardLength == 24 || cardLength == 25);
  fuzzCheck(defaultLeftMargin >= 0 && defaultLeftMargin < defaultRightMargin &&
            defaultRightMargin <= 79);
  fuzzCheck(frameType >= 0 && frameType < 7);
  fuzzCheck(tabWidth >= 0 && tabWidth <= 78);
  fuzzCheck(currentWindow >= 0 && currentWindow < WINDOW_COUNT);
  fuzzCheck(includeNotes == 0 || includeNotes == 1);
  fuzzCheck(std::memchr(fullTitle, 0, sizeof fullTitle) != nullptr);
  size_t dirLength = std::strlen(projectDirName);
  // A Homecard read takes its own project directory over the file's.
  for (const CardWindow& w : windows)
    if (w.inUse && w.kind == KIND_HOME) fuzzCheck(std::strcmp(projectDirName, "TOUR_") == 0);
  fuzzCheck(dirLength < sizeof projectDirName &&
            legalProjectDirName(projectDirName, int(dirLength)));
  for (const CardWindow& w : windows) {
    for (const uint8_t* line : w.lines) fuzzCheck(line[LINE_SIZE - 1] == 0);
    fuzzCheck(std::memchr(w.fileName, 0, sizeof w.fileName) != nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    FILE* in = std::fopen(TOUR_HOMECARD, "rb");
    if (!in) std::abort();
    std::string card;
    for (int c; (c = std::fgetc(in)) != EOF;) card += char(c);
    std::fclose(in);
    fuzzWriteFile(fuzzScratch() + "/TOUR", card.data(), card.size());
    return true;
  }();
  (void)ready;
  freshProgram();
  fuzzWriteFile(fuzzScratch() + "/TOUR.PRJ", data, size);
  if (readIt() != 1) return 0;
  checkSettings();
  std::string written = encodeProjectFile();
  fuzzCheck(written.size() <= 512);

  freshProgram();
  fuzzWriteFile(fuzzScratch() + "/TOUR.PRJ", written.data(), written.size());
  fuzzCheck(readIt() == 1);
  checkSettings();
  fuzzCheck(encodeProjectFile() == written);
  return 0;
}
