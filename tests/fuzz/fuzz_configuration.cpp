// Fuzz target: any bytes as a configuration file. No fault, and whatever
// is taken from it leaves every setting within its range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "editor/colours.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "tools/print_settings.h"
#include "ui/configuration.h"

namespace {

// Aborts rather than asserts, so a broken rule still stops the run when NDEBUG is defined.
void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser runs on the first input only; later inputs decode over the state the
  // earlier ones left.
  static bool ready = [] {
    headlessReset();
    resetProgramState();
    videoSetup();
    return true;
  }();
  (void)ready;
  // The size is capped before the cast, so it always fits an int.
  decodeConfiguration(data, int(size > 4096 ? 4096 : size));
  check(autoSave == 0 || autoSave == 1);
  check(autoInsert == 0 || autoInsert == 1);
  check(pushright == 0 || pushright == 1);
  check(wrapMode >= 0 && wrapMode <= 2);
  check(statusbarRow == 0 || statusbarRow == 24);
  // The 24 edit rows fill what the status bar leaves: bar on row 24 gives rows 0 to 23, bar on row
  // 0 gives 1 to 24.
  check(firstEditRow == (statusbarRow == 24 ? 0 : 1));
  check(lastEditRow == firstEditRow + 23);
  // Two values share this setting, one in each low byte: 0x0402 passes, 0x0500 fails.
  check((cursorType & 0xFF) <= 4 && ((cursorType >> 8) & 0xFF) <= 4);
  check(accentsOff == 0 || accentsOff == 1);
  check(keepCtrlCodes == 0 || keepCtrlCodes == 1);
  check(printLeftMargin >= 0 && printLeftMargin <= 40 && printTopMargin >= 0 &&
        printTopMargin <= 40 && printHeader >= 0 && printHeader <= 40 && printFooter >= 0 &&
        printFooter <= 40);
  check(printLinesPerPage >= 0 && printLinesPerPage <= 99 && printDelaySeconds >= 0 &&
        printDelaySeconds <= 99);
  check(printerSetup[sizeof printerSetup - 1] == 0);
  return 0;
}
