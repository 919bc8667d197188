// Fuzz target: a compiled project read by the reading program. The input
// is the index file and then its part files, each after its length in two
// bytes (high byte first). No fault, and a project that is accepted keeps
// every reference inside its cards and every line at the card's width;
// its packed map, and the last file taken as one, read the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/compiled_map.h"
#include "reader/compiled_project.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkMap(const std::string& bytes, int count) {
  ReaderMap map;
  std::string error;
  if (!parseCompiledMap(bytes, count, &map, &error)) return check(!error.empty());
  for (const ReaderMapLine& line : map.lines) {
    check(!line.cards.empty() && line.keynames.size() == line.cards.size());
    check(line.letterColumns.empty() || line.letterColumns.size() == line.cards.size());
    for (int card : line.cards) check(card >= 0 && card < count);
    for (int column : line.letterColumns) check(column >= 0 && column < int(line.drawing.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> files;
  size_t at = 0;
  while (at + 2 <= size) {
    size_t length = size_t(data[at]) << 8 | data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    files.emplace_back(reinterpret_cast<const char*>(data) + at, length);
    at += length;
  }
  if (files.empty()) return 0;
  checkMap(files.back(), 32001);
  std::vector<std::string> parts(files.begin() + 1, files.end());
  ReaderProject p;
  std::string error;
  if (!parseCompiledProject("FUZZ.HTX", files[0], parts, &p, &error)) {
    check(!error.empty());
    return 0;
  }
  int count = int(p.cards.size());
  check(count > 0 && p.designatedHome < count);
  for (const ReaderCard& c : p.cards) {
    check(c.parent >= 0 && c.parent < count && c.more < count && c.init < count);
    for (const ReaderLink& l : c.links)
      check(l.target >= 0 && l.target < count && l.line < int(c.lines.size()) && l.last < 80);
    for (const std::string& line : c.lines) check(line.size() == 80);
    for (const ReaderHotspot& h : c.hotspots) check(h.target >= 0 && h.target < count);
    for (const ReaderCommand& cmd : c.commands)
      for (int card : cmd.cards) check(card >= 0 && card < count);
  }
  checkMap(p.map, count);
  return 0;
}
