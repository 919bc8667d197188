// Picture files: each PCX layout read back pixel for pixel, the pixel-run
// files, and damaged files refused without a read or write out of bounds.
#include "platform/picture_files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/picture_encoder.h"

namespace {

// Encodes small generated pictures, decodes them into a framebuffer and compares the two. The
// framebuffer starts out as 0xEE, a value the 13 by 5 pattern never reaches (its highest is 12 * 7
// + 4 * 3 = 96), so a pixel still holding it was not drawn, and the round trips can check the
// surroundings too. Damaged files are cut, patched or written by hand, and for these the answer
// and the framebuffer's size are checked.
Framebuffer screen(int width, int height) {
  Framebuffer fb;
  fb.mode = 18;
  fb.width = width;
  fb.height = height;
  fb.colours = 256;
  fb.pixels.assign(size_t(width) * size_t(height), 0xEE);
  return fb;
}

TestPicture pattern(int width, int height, int colours) {
  TestPicture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back(uint8_t((x * 7 + y * 3) % colours));
  // The channel steps 1, 3 and 5 differ, so swapped channels show up: entry 1 is 0x112335. The
  // mask drops what runs over 24 bits.
  for (int i = 0; i < colours; ++i)
    p.colours.push_back((uint32_t(i) * 0x010305u + 0x102030u) & 0xFFFFFF);
  return p;
}

// Works on a copy, so the good file stays whole for the next case; a position past the end changes
// nothing.
std::string with(std::string s, size_t at, char v) {
  if (at < s.size()) s.replace(at, 1, 1, v);
  return s;
}

int decode(const std::string& file, Framebuffer& fb, int x = 0, int y = 0) {
  return decodePcx(reinterpret_cast<const uint8_t*>(file.data()), file.size(), fb, x, y);
}

struct Layout {
  int bits, planes;
};

class PcxLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(PcxLayouts, EveryPixelAndThePaletteComeBack) {
  Layout l = GetParam();
  // 2 bits in 2 planes give 1 << 4 = 16 colours, the same as 4 bits in 1 plane or 1 bit in 4.
  int colours = 1 << (l.bits * l.planes);
  TestPicture p = pattern(13, 5, colours);  // an odd width leaves bits over in each line
  Framebuffer fb = screen(20, 10);
  ASSERT_EQ(decode(encodePcx(p, l.bits, l.planes), fb, 2, 3), PICTURE_SHOWN);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) {
      bool inside = x >= 2 && x < 15 && y >= 3 && y < 8;
      uint8_t want = inside ? p.pixels[size_t(y - 3) * 13 + size_t(x - 2)] : 0xEE;
      ASSERT_EQ(fb.pixels[size_t(y) * 20 + size_t(x)], want) << x << "," << y;
    }
  for (int i = 0; i < colours; ++i) EXPECT_EQ(fb.palette[i], p.colours[size_t(i)]) << i;
}

INSTANTIATE_TEST_SUITE_P(Layouts, PcxLayouts,
                         ::testing::Values(Layout{1, 1}, Layout{1, 4}, Layout{2, 1}, Layout{4, 1},
                                           Layout{8, 1}, Layout{1, 3}, Layout{2, 2}));

TEST(Pcx, APictureLargerThanTheScreenIsClipped) {
  TestPicture p = pattern(40, 30, 16);
  Framebuffer fb = screen(16, 8);
  ASSERT_EQ(decode(encodePcx(p, 4, 1), fb, -5, -4), PICTURE_SHOWN);
  EXPECT_EQ(fb.pixels.size(), 16u * 8u);
  // With the corner at -5,-4 the screen's first pixel shows column 5 of row 4, and its last, at
  // 15,7, shows column 20 of row 11.
  EXPECT_EQ(fb.pixels[0], p.pixels[4 * 40 + 5]);
  EXPECT_EQ(fb.pixels[7 * 16 + 15], p.pixels[11 * 40 + 20]);
}

TEST(Pcx, DamagedFilesAreRefused) {
  TestPicture p = pattern(13, 5, 256);
  std::string good = encodePcx(p, 8, 1);
  std::string small = encodePcx(pattern(13, 5, 16), 4, 1);
  // Low offsets fall in the 128-byte PCX header: 2 bytes a line hold only 4 of the 13 pixels at 4
  // bits each, and 0xFF, 0x7F make the last row 32767. The palette at the end is 768 bytes behind
  // one marker byte, hence 769.
  struct Case {
    const char* what;
    std::string file;
    int answer;
  } cases[] = {
      {"empty", "", PICTURE_NOT_PCX},
      {"short header", good.substr(0, 100), PICTURE_NOT_PCX},
      {"not a PCX maker byte", with(good, 0, 'G'), PICTURE_NOT_PCX},
      {"not run-length coded", with(good, 2, 0), PICTURE_NOT_PCX},
      {"three bits a pixel", with(good, 3, 3), PICTURE_NOT_PCX},
      {"lines too short for the width", with(with(small, 66, 2), 67, 0), PICTURE_NOT_PCX},
      {"right edge left of the left", with(small, 4, 50), PICTURE_NOT_PCX},
      {"data cut short", small.substr(0, small.size() - 6), PICTURE_TRUNCATED},
      {"a run's count as the last byte", small.substr(0, 128) + "\xC5", PICTURE_TRUNCATED},
      {"palette cut off", good.substr(0, good.size() - 10), PICTURE_TRUNCATED},
      {"no palette marker", with(good, good.size() - 769, 0), PICTURE_TRUNCATED},
      {"a height the data does not hold", with(with(small, 10, char(0xFF)), 11, char(0x7F)),
       PICTURE_TRUNCATED},
  };
  for (const Case& c : cases) {
    Framebuffer fb = screen(20, 10);
    EXPECT_EQ(decode(c.file, fb), c.answer) << c.what;
    EXPECT_EQ(fb.pixels.size(), 200u) << c.what;
  }
}

TEST(PixelRuns, BothKindsDrawWithTheLowerLeftAtTheCursor) {
  TestPicture p = pattern(9, 4, 16);
  for (bool packed : {false, true}) {
    std::string file = encodePixelRuns(p, packed);
    Framebuffer fb = screen(20, 10);
    ASSERT_EQ(decodePixelRuns(reinterpret_cast<const uint8_t*>(file.data()), file.size(), 9, packed,
                              fb, 3, 8),
              PICTURE_SHOWN);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        // The cursor's row 8 takes the lowest of the 4 rows, so the top one lands on 8 - 3 = 5.
        bool inside = x >= 3 && x < 12 && y >= 5 && y <= 8;
        uint8_t want = inside ? p.pixels[size_t(y - 5) * 9 + size_t(x - 3)] : 0xEE;
        ASSERT_EQ(fb.pixels[size_t(y) * 20 + size_t(x)], want) << packed << " " << x << "," << y;
      }
  }
}

TEST(PixelRuns, DamagedFilesAreRefused) {
  // Unpacked data comes in pairs of colour and count: a colour without its count is a truncation,
  // a count of 0 is refused. Lengths are given because a zero byte would end the literal early.
  struct Case {
    std::string file;
    int packed;
    int answer;
  } cases[] = {
      {"", 0, PICTURE_TRUNCATED},
      {std::string("\x03\x05\x04", 3), 0, PICTURE_TRUNCATED},
      {std::string("\x03\x00", 2), 0, PICTURE_NOT_PCX},
      {std::string("\x34\x05", 2), 1, PICTURE_TRUNCATED},
      {std::string("\x34\x05\x00", 3), 1, PICTURE_NOT_PCX},
  };
  for (const Case& c : cases) {
    Framebuffer fb = screen(20, 10);
    EXPECT_EQ(decodePixelRuns(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), 9,
                              c.packed, fb, 0, 9),
              c.answer);
  }
  // Far more rows than the screen has: only those on it are drawn.
  std::string tall;
  // 400 runs of 255 pixels make 102000, or 5100 rows at a width of 20.
  for (int i = 0; i < 400; ++i) tall += std::string("\x05\xFF", 2);
  Framebuffer fb = screen(20, 10);
  EXPECT_EQ(
      decodePixelRuns(reinterpret_cast<const uint8_t*>(tall.data()), tall.size(), 20, 0, fb, 0, 9),
      PICTURE_SHOWN);
  EXPECT_EQ(fb.pixels[0], 5);
}

}  // namespace
