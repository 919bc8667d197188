#include "platform/picture_files.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t PCX_HEADER = 128;
constexpr size_t VGA_PALETTE = 769;  // the marker 12 and 256 RGB triples

int word(const uint8_t* p) { return p[0] | p[1] << 8; }

void plot(Framebuffer& fb, int x, int y, uint8_t index) {
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return;
  fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)] = index;
}

uint32_t rgb(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

}  // namespace

int decodePcx(const uint8_t* data, size_t size, Framebuffer& fb, int x, int y) {
  if (size < PCX_HEADER || data[0] != 0x0A || data[2] != 1) return PICTURE_NOT_PCX;
  int bits = data[3];
  int planes = data[65];
  int xmin = word(data + 4), ymin = word(data + 6), xmax = word(data + 8), ymax = word(data + 10);
  int bytesPerLine = word(data + 66);
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || bits * planes > 8)
    return PICTURE_NOT_PCX;
  if (xmax < xmin || ymax < ymin) return PICTURE_NOT_PCX;
  int width = xmax - xmin + 1, height = ymax - ymin + 1;
  // A line that cannot hold the picture's width is a header that lies.
  if (bytesPerLine == 0 || long(bytesPerLine) * 8 < long(width) * bits) return PICTURE_NOT_PCX;

  size_t end = size;
  bool vga = bits * planes == 8;
  if (vga) {
    if (size < PCX_HEADER + VGA_PALETTE || data[size - VGA_PALETTE] != 12) return PICTURE_TRUNCATED;
    end = size - VGA_PALETTE;
  }

  size_t lineBytes = size_t(bytesPerLine) * size_t(planes);
  std::vector<uint8_t> line(lineBytes);
  size_t pos = PCX_HEADER;
  // A run may go on into the next line; what is left of it is carried over.
  int carry = 0;
  uint8_t carried = 0;
  for (int row = 0; row < height; ++row) {
    size_t filled = 0;
    while (filled < lineBytes) {
      if (carry == 0) {
        if (pos >= end) return PICTURE_TRUNCATED;
        uint8_t b = data[pos++];
        if ((b & 0xC0) == 0xC0) {
          if (pos >= end) return PICTURE_TRUNCATED;
          carry = b & 0x3F;
          carried = data[pos++];
          continue;
        }
        carry = 1;
        carried = b;
      }
      size_t n = size_t(carry);
      if (n > lineBytes - filled) n = lineBytes - filled;
      std::memset(line.data() + filled, carried, n);
      filled += n;
      carry -= int(n);
    }
    int py = y + row;
    if (py < 0 || py >= fb.height) continue;
    int mask = (1 << bits) - 1;
    for (int col = 0; col < width; ++col) {
      int bit = col * bits;
      int index = 0;
      for (int p = 0; p < planes; ++p) {
        uint8_t byte = line[size_t(p) * size_t(bytesPerLine) + size_t(bit >> 3)];
        int value = (byte >> (8 - bits - (bit & 7))) & mask;
        index |= value << (p * bits);
      }
      plot(fb, x + col, py, uint8_t(index));
    }
  }

  if (vga) {
    for (int i = 0; i < 256; ++i) fb.palette[i] = rgb(data + size - 768 + size_t(i) * 3);
  } else if (data[1] != 3) {
    // The header's colours; version 3 files carry none and keep the mode's
    // own, as does a header whose palette is left empty.
    bool empty = true;
    for (int i = 0; i < 48; ++i) empty = empty && data[16 + i] == 0;
    int count = 1 << (bits * planes);
    for (int i = 0; !empty && i < count && i < 16; ++i) fb.palette[i] = rgb(data + 16 + i * 3);
  }
  return PICTURE_SHOWN;
}

int decodePixelRuns(const uint8_t* data, size_t size, int width, int packed, Framebuffer& fb, int x,
                    int y) {
  if (width <= 0) return PICTURE_NOT_PCX;
  // Runs are read twice: first to count the rows, so that the picture's
  // lower left lands at (x, y), then to draw.
  size_t group = packed ? 3 : 2;
  if (size == 0 || size % group != 0) return PICTURE_TRUNCATED;
  uint64_t pixels = 0;
  for (size_t i = 0; i < size; i += group) {
    int a = data[i + 1], b = packed ? data[i + 2] : 0;
    if (a == 0 || (packed && b == 0)) return PICTURE_NOT_PCX;
    pixels += uint64_t(a) + uint64_t(b);
  }
  int64_t rows = int64_t((pixels + uint64_t(width) - 1) / uint64_t(width));
  int64_t top = int64_t(y) - rows + 1;
  uint64_t at = 0;
  auto run = [&](int colour, int count) {
    // Only the part of a run that lands on the screen is drawn.
    for (int k = 0; k < count; ++k, ++at) {
      int64_t row = top + int64_t(at / uint64_t(width));
      if (row >= fb.height) return;
      if (row < 0) continue;
      plot(fb, x + int(at % uint64_t(width)), int(row), uint8_t(colour));
    }
  };
  for (size_t i = 0; i < size; i += group) {
    if (packed) {
      run(data[i] >> 4, data[i + 1]);
      run(data[i] & 0x0F, data[i + 2]);
    } else {
      run(data[i], data[i + 1]);
    }
  }
  return PICTURE_SHOWN;
}
