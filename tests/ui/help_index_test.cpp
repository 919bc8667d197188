// The help file's header and index.
#include <gtest/gtest.h>

#include <vector>

#include "ui/help_viewer.h"

namespace {

TEST(HelpIndex, OffsetBitFieldsOverlap) {
  // After the four header bytes, each entry is a line count and three offset bytes. The first
  // gives 0x1000 | 0x200 | 3 = 0x1203. In the second, 0x12 << 8 already holds bit 12, so combining
  // by OR gives 0x1200, where adding would give 0x2200.
  const uint8_t file[] = {0xEC, 3, 15, 2, 7, 1, 2, 3, 9, 1, 0x12, 0};
  std::vector<uint32_t> offsets;
  std::vector<uint16_t> lines;
  ASSERT_EQ(parseHelpIndex(file, sizeof file, &offsets, &lines), 1);
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0], 0x1203u);
  EXPECT_EQ(offsets[1], 0x1200u);
  EXPECT_EQ(lines[0], 7);
  EXPECT_EQ(lines[1], 9);
}

TEST(HelpIndex, RefusesWhatIsNoHelpFile) {
  std::vector<uint32_t> offsets;
  std::vector<uint16_t> lines;
  const uint8_t wrongKind[] = {0xEC, 3, 8, 0};
  const uint8_t wrongMark[] = {0xED, 3, 15, 0};
  // Announces three entries, twelve bytes, but holds only four.
  const uint8_t shortIndex[] = {0xEC, 3, 15, 3, 1, 0, 0, 9};
  EXPECT_EQ(parseHelpIndex(wrongKind, sizeof wrongKind, &offsets, &lines), 0);
  EXPECT_EQ(parseHelpIndex(wrongMark, sizeof wrongMark, &offsets, &lines), 0);
  EXPECT_EQ(parseHelpIndex(shortIndex, sizeof shortIndex, &offsets, &lines), 0);
  EXPECT_EQ(parseHelpIndex(wrongKind, 2, &offsets, &lines), 0);
  // A count of zero is valid.
  const uint8_t empty[] = {0xEC, 3, 15, 0};
  EXPECT_EQ(parseHelpIndex(empty, sizeof empty, &offsets, &lines), 1);
  EXPECT_TRUE(offsets.empty());
}

}  // namespace
