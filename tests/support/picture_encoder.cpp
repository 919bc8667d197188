/*
 * Turns a TestPicture into the bytes of a picture file, for feeding to the picture readers. Both
 * encoders work from the same row-major palette indexes. encodePcx splits them into bit planes and
 * codes one row at a time, while encodePixelRuns treats the picture as one long sequence of
 * pixels.
 */
#include "support/picture_encoder.h"

namespace {

void put16(std::string& s, size_t at, int v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8 & 0xFF);
}

}  // namespace

std::string encodePcx(const TestPicture& p, int bits, int planes) {
  std::string out(128, '\0');
  int bytesPerLine = (p.width * bits + 7) / 8;
  bytesPerLine += bytesPerLine & 1;  // lines are of an even length
  out[0] = 0x0A;
  out[1] = 5;
  out[2] = 1;
  out[3] = char(bits);
  put16(out, 8, p.width - 1);
  put16(out, 10, p.height - 1);
  out[65] = char(planes);
  put16(out, 66, bytesPerLine);
  out[68] = 1;
  // With 256 colours the palette follows the picture data, after a byte of 12; otherwise up to 16
  // colours go in the header.
  bool vga = bits * planes == 8;
  for (size_t i = 0; !vga && i < p.colours.size() && i < 16; ++i) {
    out[16 + i * 3] = char(p.colours[i] >> 16);
    out[17 + i * 3] = char(p.colours[i] >> 8);
    out[18 + i * 3] = char(p.colours[i]);
  }
  int mask = (1 << bits) - 1;
  for (int y = 0; y < p.height; ++y) {
    std::vector<uint8_t> line(size_t(bytesPerLine) * size_t(planes), 0);
    for (int x = 0; x < p.width; ++x) {
      int index = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
      for (int pl = 0; pl < planes; ++pl) {
        // Each plane takes its own `bits` bits of the index, the lowest in plane 0. With four
        // planes of one bit, index 5 sets the pixel in planes 0 and 2.
        int value = index >> (pl * bits) & mask;
        int bit = x * bits;
        // The leftmost pixel takes the highest bits: at 2 bits a pixel, x = 1 is shifted by 8 - 2
        // - 2 = 4.
        line[size_t(pl) * size_t(bytesPerLine) + size_t(bit >> 3)] |=
            uint8_t(value << (8 - bits - (bit & 7)));
      }
    }
    for (size_t i = 0; i < line.size();) {
      size_t n = 1;
      while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
      // A byte with both top bits set would be read as a count, so even a single one gets a count
      // before it: 0xC5 becomes 0xC1 0xC5. Six bits are left for the count, hence the limit of 63.
      if (n > 1 || (line[i] & 0xC0) == 0xC0) out += char(0xC0 | n);
      out += char(line[i]);
      i += n;
    }
  }
  if (vga) {
    out += char(12);
    for (int i = 0; i < 256; ++i) {
      uint32_t c = i < int(p.colours.size()) ? p.colours[size_t(i)] : 0;
      out += char(c >> 16);
      out += char(c >> 8);
      out += char(c);
    }
  }
  return out;
}

std::string encodePixelRuns(const TestPicture& p, bool packed) {
  std::vector<std::pair<int, int>> runs;
  // Runs go on across row ends and stop at 255, the most a count byte holds.
  for (uint8_t px : p.pixels) {
    if (!runs.empty() && runs.back().first == px && runs.back().second < 255)
      ++runs.back().second;
    else
      runs.push_back({px, 1});
  }
  std::string out;
  if (!packed) {
    for (auto [colour, count] : runs) {
      out += char(colour);
      out += char(count);
    }
    return out;
  }
  // Two runs a group: an odd count splits a longer run in two of one colour.
  if (runs.size() % 2) {
    for (size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].second < 2) continue;
      // A run of 7 becomes 4 and 3, which leaves the pixels unchanged and makes the number of runs
      // even.
      int half = runs[i].second / 2;
      runs[i].second -= half;
      runs.insert(runs.begin() + long(i) + 1, {runs[i].first, half});
      break;
    }
  }
  for (size_t i = 0; i + 1 < runs.size(); i += 2) {
    out += char(runs[i].first << 4 | (runs[i + 1].first & 0x0F));
    out += char(runs[i].second);
    out += char(runs[i + 1].second);
  }
  return out;
}
