// Fuzz target: the header and index of a help file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/help_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> offsets;
  std::vector<uint16_t> lines;
  int n = size > 1028 ? 1028 : int(size);
  if (parseHelpIndex(data, n, &offsets, &lines) && offsets.size() != data[3]) std::abort();
  return 0;
}
