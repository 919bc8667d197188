// The graphics kit's modes as a VGA (or monochrome) adapter answers them,
// the framebuffer they give, rectangles, and the pointer drawn in.
#include "platform/graphics_kit.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/screen.h"

namespace {

// Drives the kit through its global state, which tests in one process share, so SetUp resets the
// headless platform, screen, input and kit before calling videoSetup, and TearDown returns to
// colour text even after a failed ASSERT.
class Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessReset();
    resetScreenState();
    resetInputState();
    resetGraphicsKitState();
    videoSetup();
  }
  void TearDown() override { kitSetMode(MODE_TEXT_COLOUR); }
};

// Several modes can share a size and the richest wins: 320 by 200 gives 19 with 256 colours, not 4
// with four. No match gives -1.
TEST_F(Kit, BestModeTakesTheMostColoursForEachSize) {
  struct Case {
    int width, height, mode;
  } cases[] = {{320, 200, 19}, {320, 240, 22}, {320, 400, 21}, {320, 480, 23}, {640, 200, 14},
               {640, 350, 16}, {640, 480, 18}, {720, 348, -1}, {641, 480, -1}, {80, 25, 3}};
  for (const Case& c : cases) EXPECT_EQ(kitBestMode(c.width, c.height, 1), c.mode) << c.width;
  for (int mode : {4, 5, 6, 13, 14, 15, 16, 17, 18, 19, 20})
    EXPECT_EQ(kitModeAvailable(mode, 1), 1);
  for (int mode : {7, 8, 9, 10, 11, 12, 24}) EXPECT_EQ(kitModeAvailable(mode, 1), 0) << mode;
  // From here the adapter is the monochrome one, which turns the answers round: 720 by 348 now
  // finds mode 11, and 640 by 480 finds nothing.
  adapterType = 0;
  EXPECT_EQ(kitBestMode(720, 348, 1), 11);
  EXPECT_EQ(kitBestMode(640, 480, 1), -1);
  EXPECT_EQ(kitModeAvailable(18, 1), 0);
  adapterType = 3;
}

TEST_F(Kit, AGraphicsModeIsAFramebufferOfItsSizeAndPalette) {
  EXPECT_EQ(kitFramebuffer(), nullptr);
  struct Case {
    int mode, width, height, colours;
    uint32_t last;
  } cases[] = {{18, 640, 480, 16, 0xFFFFFF},
               {4, 320, 200, 4, 0xFFFFFF},
               {17, 640, 480, 2, 0xFFFFFF},
               {19, 320, 200, 256, 0xFFFFFF}};
  for (const Case& c : cases) {
    kitSetMode(c.mode);
    const Framebuffer* fb = kitFramebuffer();
    // ASSERT rather than EXPECT, since the lines below dereference fb.
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->width, c.width);
    EXPECT_EQ(fb->height, c.height);
    EXPECT_EQ(fb->colours, c.colours);
    EXPECT_EQ(fb->pixels.size(), size_t(c.width) * size_t(c.height));
    // White is the last entry in the small palettes (1, 3 or 15), but entry 15 in the 256-colour
    // one.
    EXPECT_EQ(fb->palette[c.colours == 256 ? 15 : c.colours - 1], c.last);
  }
  kitSetMode(MODE_TEXT_COLOUR);
  EXPECT_EQ(kitFramebuffer(), nullptr);
  EXPECT_EQ(videoMode, 3);
}

TEST_F(Kit, FilledRectanglesIncludeTheirEdgesAndClip) {
  kitSetMode(19);
  kitColour(9);
  // The arguments run left, right, top, bottom. Clipping leaves columns 318 to 319 and rows 0 to
  // 1, four pixels.
  kitFilledRect(318, 330, -3, 1);
  const Framebuffer* fb = kitFramebuffer();
  int painted = 0;
  for (uint8_t p : fb->pixels) painted += p == 9;
  EXPECT_EQ(painted, 2 * 2);
  EXPECT_EQ(fb->pixels[1 * 320 + 318], 9);
  EXPECT_EQ(fb->pixels[2 * 320 + 318], 0);
}

TEST_F(Kit, EveryPixelLiesInExactlyOneCell) {
  for (int mode : {18, 19, 22}) {
    kitSetMode(mode);
    const Framebuffer* fb = kitFramebuffer();
    int covered = 0;
    for (int r = 0; r < PICTURE_ROWS; ++r)
      for (int c = 0; c < PICTURE_COLS; ++c) {
        int l, t, rt, b;
        pictureCellArea(c, r, &l, &t, &rt, &b);
        // Both edges belong to the cell, hence the + 1. The sum alone could hide a gap balanced by
        // an overlap, so the corners are also mapped back to their cell.
        covered += (rt - l + 1) * (b - t + 1);
        EXPECT_EQ(pictureCellColumn(l), c);
        EXPECT_EQ(pictureCellColumn(rt), c);
        EXPECT_EQ(pictureCellRow(b), r);
      }
    EXPECT_EQ(covered, fb->width * fb->height) << mode;
  }
}

TEST_F(Kit, ThePointerIsDrawnIntoTheShownPictureOnly) {
  kitSetMode(18);
  kitMouseInit();
  uint16_t block[32] = {};
  for (int i = 0; i < 16; ++i) block[16 + i] = 0xC000;  // two columns inverted, the rest black
  kitPointerShape(block, 1, 1);
  kitMouseMove(100, 50);
  std::vector<uint8_t> shown;
  kitComposeShown(shown);
  EXPECT_EQ(shown, kitFramebuffer()->pixels);  // hidden
  kitMouseVisible(1);
  kitComposeShown(shown);
  // The hot spot (1, 1) sits at (100, 50), so the shape starts at (99, 49). Its 16 rows end at 64,
  // and row 65 is background again.
  EXPECT_EQ(shown[49 * 640 + 99], 15);
  EXPECT_EQ(shown[49 * 640 + 101], 0);
  EXPECT_EQ(shown[64 * 640 + 100], 15);
  EXPECT_EQ(shown[65 * 640 + 100], 0);
  EXPECT_EQ(kitFramebuffer()->pixels[49 * 640 + 99], 0);
  int x, y, b;
  kitMouseState(&x, &y, &b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
}

}  // namespace
