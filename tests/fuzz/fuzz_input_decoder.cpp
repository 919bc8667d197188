// Fuzz target: any bytes from a terminal, split anywhere, decode without
// fault, and every event they give is well-formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DecoderState s;
  s.backspaceByte = (data[0] & 1) ? 0x08 : 0x7F;
  s.numLock = (data[0] & 2) != 0;
  std::vector<InputEvent> out;
  uint64_t now = 0;
  size_t i = 1;
  while (i < size) {
    // The next byte picks how many bytes arrive together and after how long.
    size_t chunk = 1 + data[i] % 16;
    now += data[i] % 40;
    ++i;
    size_t n = chunk < size - i ? chunk : size - i;
    decodeBytes(s, data + i, n, now, out);
    i += n;
    if (s.pending.size() > 4096) std::abort();
  }
  decodeTimeout(s, now + ESC_TIMEOUT_MS, out);
  for (const InputEvent& ev : out) {
    if (ev.kind == INPUT_MOUSE && (ev.x < 0 || ev.y < 0)) std::abort();
    if (ev.kind == INPUT_KEY && ev.key == 0) std::abort();
  }
  return 0;
}
