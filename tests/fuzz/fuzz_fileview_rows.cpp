// Fuzz target: any bytes viewed in FileView, through a held part small
// enough to slide. The first byte picks the held part's size and the tab
// width; the rest is the file. No fault; the rows going back from the end
// are the rows going forward; no row is wider than the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "tools/fileview.h"
#include "tools/fileview_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Lines longer than the search for a line's start are counted from an
  // arbitrary point going back; keep within it.
  if (size > 15000) size = 15000;
  static const std::string path = fuzzScratch() + "/VIEW.TXT";
  fuzzWriteFile(path, data + 1, size - 1);
  fileViewTabExpansion = data[0] % 9;
  FileViewRows rows = fileViewRows(path.c_str(), 64 + (data[0] >> 4) * 97);
  if (!rows.opened) return 0;
  fuzzCheck(rows.forward == rows.backward);
  for (const std::string& row : rows.text) fuzzCheck(row.size() <= size_t(VIEW_COLS));
  return 0;
}
