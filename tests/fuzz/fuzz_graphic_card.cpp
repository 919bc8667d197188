// Fuzz target: a graphic card's lines read as the display reads them.
// The first byte picks the grid's rows; the rest is split into card lines
// at line feeds. No fault; the grid keeps its size and only numbers of
// hotspots found; and runs of the input's last bytes, encoded as a
// HOTSPOT= line, paint exactly their cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cards/card_format.h"
#include "graphics/graphic_card.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct Card {
  uint8_t store[CARD_LINES][LINE_SIZE] = {};
  const uint8_t* lines[CARD_LINES];
  Card() {
    for (int l = 0; l < CARD_LINES; ++l) lines[l] = store[l];
  }
  void set(int l, const uint8_t* bytes, size_t n) {
    std::memset(store[l], 0, LINE_SIZE);
    std::memcpy(store[l], bytes, n < MAX_LINE_BYTES ? n : MAX_LINE_BYTES);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int rows = data[0] & 1 ? 60 : 50;
  Card card;
  int l = 0;
  size_t start = 1;
  for (size_t i = 1; i <= size && l < CARD_LINES; ++i) {
    if (i == size || data[i] == '\n') {
      card.set(l++, data + start, i - start);
      start = i + 1;
    }
  }
  GraphicCardLines read = readGraphicCardLines(card.lines, rows);
  check(read.grid.size() == size_t(rows) * GRID_COLUMNS);
  check(read.hotspots >= 0 && read.hotspots <= CARD_LINES);
  for (uint8_t cell : read.grid) check(cell <= read.hotspots);
  check(read.draw >= 0 && read.draw <= 15 && read.erase >= 0 && read.erase <= 15);

  // Runs from the input's bytes, three a run, inside the grid.
  std::vector<HotspotRun> runs;
  std::vector<uint8_t> expected(size_t(rows) * GRID_COLUMNS, 0);
  for (size_t i = 1; i + 2 < size && runs.size() < 200; i += 3) {
    HotspotRun r{data[i] % rows, data[i + 1] % GRID_COLUMNS, 1 + data[i + 2] % GRID_COLUMNS};
    if (r.column + r.length > GRID_COLUMNS) r.length = GRID_COLUMNS - r.column;
    runs.push_back(r);
    for (int c = r.column; c < r.column + r.length; ++c)
      expected[size_t(r.row) * GRID_COLUMNS + size_t(c)] = 1;
  }
  std::vector<std::string> encoded = encodeHotspot(runs);
  if (encoded.size() > size_t(CARD_LINES)) return 0;
  Card drawn;
  for (size_t i = 0; i < encoded.size(); ++i)
    drawn.set(int(i), reinterpret_cast<const uint8_t*>(encoded[i].data()), encoded[i].size());
  GraphicCardLines back = readGraphicCardLines(drawn.lines, rows);
  check(back.hotspots == 1);
  check(back.grid == expected);
  return 0;
}
