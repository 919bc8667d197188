// Fuzz target: any bytes read as a picture file. The first byte picks the
// reader (PCX, standard or packed pixel runs) and where the picture goes;
// the rest is the file. No fault, and nothing written outside the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Framebuffer fb;
  fb.mode = 18;
  fb.width = 64;
  fb.height = 48;
  fb.colours = 256;
  fb.pixels.assign(size_t(fb.width) * size_t(fb.height), 0);
  int pick = data[0];
  int x = (pick >> 2 & 7) * 16 - 48, y = (pick >> 5) * 16 - 32;
  if (pick % 3 == 0)
    decodePcx(data + 1, size - 1, fb, x, y);
  else
    decodePixelRuns(data + 1, size - 1, 1 + (pick >> 3), pick % 3 == 2, fb, x, y + 47);
  if (fb.pixels.size() != size_t(fb.width) * size_t(fb.height)) std::abort();
  return 0;
}
