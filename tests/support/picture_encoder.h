// Small writers of picture files for tests: PCX as published (any bit
// depth and plane count the reader takes) and the program's pixel-run
// files (docs/pictures.md).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TestPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;    // palette indexes, row-major
  std::vector<uint32_t> colours;  // 0xRRGGBB: 16 go in the header, 256 after the data
};

// Run-length coded PCX of `bits` bits a pixel in `planes` planes.
std::string encodePcx(const TestPicture& p, int bits, int planes);
// Pixel runs: standard (two bytes a run) or packed (two runs in three bytes).
std::string encodePixelRuns(const TestPicture& p, bool packed);
