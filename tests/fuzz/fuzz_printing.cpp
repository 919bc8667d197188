// Fuzz target: any file loaded as a card and given its printed form, on
// the printer (margins and page filling) and on disk, with linkwords
// bracketed or not. No fault; the form is whole lines ended by CR LF
// (unless control codes are kept, which go out as they are).
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "tools/print_settings.h"
#include "tools/printing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    headlessReset();
    resetProgramState();
    videoSetup();
    keyboardSetup();
    setDefaultColours(COLOURS_COLOUR_SCREEN);
    allocateCardStorage();
    return fuzzScratch() + "/CARD.00A";
  }();
  if (size == 0) return 0;
  fuzzWriteFile(path, data + 1, size - 1);
  clearWindow(0, 1);
  headlessAddScript("<Esc><Esc><Esc><Esc>");
  int read = 0;
  try {
    read = readCard(READ_ANY_FILE, path.c_str(), 0);
  } catch (const HeadlessIdle&) {
    read = 0;
  }
  if (read != 1) return 0;
  bracketLinkwords = data[0] & 1;
  keepCtrlCodes = data[0] >> 1 & 1;
  includeExtension = data[0] >> 2 & 1;
  printLeftMargin = data[0] >> 3 & 7;
  for (int printer = 0; printer < 2; ++printer) {
    std::string out;
    formatCard(printer, 0, out);
    fuzzCheck(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0);
    // Control codes kept go out as they are, line ends among them.
    for (size_t i = 0; i < out.size() && !keepCtrlCodes; ++i) {
      if (out[i] == '\r') fuzzCheck(i + 1 < out.size() && out[i + 1] == '\n');
      if (out[i] == '\n') fuzzCheck(i > 0 && out[i - 1] == '\r');
    }
  }
  return 0;
}
