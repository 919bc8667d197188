// Fuzz target: card lines as the commands of an Init or Command card, each
// encoded in turn as a compile does, from a place in the load buffer the
// first byte picks (up to its very end). No fault; each record found lies
// within the load buffer, starts with a command code, and the search only
// moves forward.
#include <cstddef>
#include <cstdint>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/startup.h"
#include "fuzz_card_lines.h"
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "project/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    headlessReset();
    resetProgramState();
    allocateCardStorage();
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  CardWindow& w = windows[currentWindow];
  fuzzFillCard(w, data + 2, size - 2, data[1]);
  // Near the end of the buffer a record overflows; elsewhere any place.
  int output = data[0] < 128 ? LOAD_BUFFER_SIZE - data[0] : (data[0] - 128) * 48;
  int line = 0, column = 0;
  for (int found = 0; found < 200; ++found) {
    int before = output, beforeLine = line, beforeColumn = column;
    if (!encodeCommand(&line, &column, &output)) {
      fuzzCheck(line == beforeLine && column == beforeColumn && output == before);
      break;
    }
    fuzzCheck(output > before + 2 && output <= LOAD_BUFFER_SIZE);
    fuzzCheck(line >= beforeLine && line < CARD_LINES);
    fuzzCheck(line > beforeLine || beforeColumn == 0 || column > beforeColumn);
    int code = loadBuffer[before];
    fuzzCheck(code == COMMAND_RANDOM_INCLUDE || code == COMMAND_RANDOM_ALL ||
              code == COMMAND_RANDOM_EXCLUDE || code == COMMAND_RANDOM_JUMP ||
              code == COMMAND_RUNBAT || code == COMMAND_RUN || code == COMMAND_PLAY);
  }
  for (const uint8_t* l : w.lines) fuzzCheck(l[LINE_SIZE - 1] == 0);
  return 0;
}
