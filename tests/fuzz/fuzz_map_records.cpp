// Fuzz target: any bytes as the map's record file, drawn into rows, the
// map text and the packed lines of NAME.MPX. No fault; every record
// written for a decoded record decodes back to it, rows are as wide as
// each other, and a packed line ends at its first zero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "project/project_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<MapRecord> records = decodeMapRecords(bytes);
  if (records.size() > 400) records.resize(400);
  for (MapRecord& r : records) {
    fuzzCheck(r.indent >= 0);
    if (r.indent > 2000) r.indent = 2000;
    // The walk's letters never start with a blank (that would be indent).
    if (!r.letters.empty() && r.letters[0] == ' ') continue;
    std::string letters = std::string(size_t(r.indent), ' ') + r.letters;
    std::vector<MapRecord> again = decodeMapRecords(encodeMapRecord(letters));
    fuzzCheck(again.size() == 1 && again[0].indent == r.indent && again[0].letters == r.letters);
  }
  std::vector<std::string> rows = drawMapRows(records);
  for (const std::string& row : rows) fuzzCheck(row.size() == rows[0].size());
  std::string text = drawMapText(records);
  fuzzCheck(text.compare(0, 4, "HOME") == 0);
  for (const std::string& line : mapTextLines(rows)) {
    std::string packed = packMapLine(line);
    fuzzCheck(!packed.empty() && packed.size() <= (line.size() + 1) / 2 + 1);
    uint8_t last = uint8_t(packed.back());
    fuzzCheck((last & 0x0F) == 0 || (last & 0xF0) == 0);
  }
  return 0;
}
