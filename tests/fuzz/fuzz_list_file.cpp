// Fuzz target: any bytes as a list file (NAME.LST). No fault; a list that
// is taken has its range in order over listed cards, and writing it back
// gives the very bytes read. A file that is refused leaves the list as it
// was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cards/card_names.h"
#include "editor/colours.h"
#include "editor/startup.h"
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    headlessReset();
    resetProgramState();
    videoSetup();
    keyboardSetup();
    setDefaultColours(COLOURS_COLOUR_SCREEN);
    return fuzzScratch() + "/TOUR.LST";
  }();
  fuzzWriteFile(path, data, size);
  clearProjectList();
  listAdd(7);
  std::string before = encodeListFile();
  int read = -1;
  try {
    read = readListFile(path.c_str());
  } catch (const HeadlessIdle&) {
    // a message box waited for a key: the file was too long
  }
  std::string after = encodeListFile();
  if (read != 1) {
    fuzzCheck(after == before);
    return 0;
  }
  fuzzCheck(size == LIST_FILE_BYTES);
  // The bitmap comes back as read; the range is the one of its cards.
  fuzzCheck(std::memcmp(after.data(), data, LIST_BITMAP_BYTES) == 0);
  int first = -1, last = -1;
  for (int n = 0; n < LIST_BITMAP_BYTES * 8; ++n) {
    if (!((data[n / 8] >> (n % 8)) & 1)) continue;
    if (first < 0) first = n;
    last = n;
  }
  fuzzCheck(listLow == first && listHigh == last);
  fuzzCheck((listLow == -1 && listHigh == -1) || (listLow >= 0 && listLow <= listHigh));
  int low, high, count;
  listRange(&low, &high, &count);
  fuzzCheck(low == listLow && high == listHigh && count >= 0);
  // Walking the list stays within its range.
  int steps = 0;
  for (int card = listNext(LIST_UP, HOMECARD); card != -1 && steps < 40;
       card = listNext(LIST_UP, card), ++steps) {
    fuzzCheck(listHas(card) == 1 && card >= listLow && card <= listHigh);
    fuzzCheck(compiledIndex(card) == steps + 1);
  }
  return 0;
}
