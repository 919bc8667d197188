// Text screen primitives: clipping, shifting, scrolling, saving, the cursor.
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"

namespace {

// Runs the screen primitives on the headless platform and reads the resulting cells straight from
// video memory. A cell is 16 bits, with the character in the low byte and the attribute in the
// high byte. Each test starts on the display that the headless reset gives, with page 0 blank and
// page 1 holding another pattern. Tests that need a monochrome display switch it and then repeat
// the reset and setup calls, since the fixture has already set up the colour one.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessReset();
    resetScreenState();
    videoSetup();
    // A guard around the page: anything written outside it would show here.
    std::fill(videoPage(0), videoPage(0) + PAGE_WORDS, 0x0720);
    std::fill(videoPage(1), videoPage(1) + PAGE_WORDS, 0x1111);
  }
  uint16_t cell(int r, int c) { return screenPtr[r * 80 + c]; }
  // Both ends are inclusive, so columns 75 to 79 give five characters; attributes are dropped.
  std::string row(int r, int from = 0, int to = 79) {
    std::string s;
    for (int c = from; c <= to; ++c) s += char(cell(r, c) & 0xFF);
    return s;
  }
  // Looks at the rest of page 0 after the visible cells and at the whole of page 1. A stray write
  // inside the visible page goes unnoticed here and needs a check of its own.
  bool guardIntact() {
    const uint16_t* p = videoPage(0);
    for (int i = SCREEN_CELLS; i < PAGE_WORDS; ++i)
      if (p[i] != 0x0720) return false;
    const uint16_t* q = videoPage(1);
    return std::all_of(q, q + PAGE_WORDS, [](uint16_t w) { return w == 0x1111; });
  }
};

TEST_F(Screen, ColourAdapterHasThreePages) {
  EXPECT_EQ(adapterType, 3);
  EXPECT_EQ(videoMode, 3);
  EXPECT_EQ(pageFlipping, 1);
  EXPECT_EQ(screenPtr, videoPage(0));
  EXPECT_EQ(drawBuffer, videoPage(1));
  EXPECT_EQ(saveArea, videoPage(2));
}

TEST_F(Screen, MonochromeUsesMemoryBuffers) {
  headlessSetDisplay(false, true);
  resetScreenState();
  videoSetup();
  EXPECT_EQ(adapterType, 0);
  EXPECT_EQ(videoMode, 7);
  EXPECT_EQ(pageFlipping, 0);
  EXPECT_EQ(colourDisplay, 0);
  EXPECT_EQ(screenPtr, videoPage(0));
  EXPECT_NE(drawBuffer, videoPage(1));
  EXPECT_NE(saveArea, videoPage(2));
  showPage(1);
  EXPECT_EQ(displayedPage(), videoPage(0)) << "no page flipping on a monochrome adapter";
}

TEST_F(Screen, EveryPrimitiveClipsToThePage) {
  putText(3, 75, 0x1700, "overflowing text");
  EXPECT_EQ(row(3, 75, 79), "overf");
  // The first three characters fall left of column 0, so "def" begins at the edge instead of the
  // text being moved or dropped.
  putText(4, -3, 0x1700, "abcdef");
  EXPECT_EQ(row(4, 0, 2), "def");
  putText(25, 0, 0x1700, "below");
  putText(-1, 0, 0x1700, "above");
  // Unclipped, this would be index 24 * 80 + 80 = 2000, the first word after 25 rows of 80.
  putCell(24, 80, 'x', 0x1700);
  putCell(-1, 0, 'x', 0x1700);
  fillCells(24, 70, 40, 0x4700);
  clearRect(20, 70, 30, 90, 0x2000);
  scrollRectUp(1, 22, 60, 40, 100, 0x3000);
  scrollRectDown(2, -5, -5, 3, 3, 0x3000);
  shiftRow(24, 78, SHIFT_ROW_RIGHT, 5, 0x1700);
  shiftRow(24, 1, SHIFT_ROW_LEFT, 5, 0x1700);
  drawDialogBox(20, 60, 30, 95, 22, 28, 0x1700, 0x1F00);
  drawFrame(-2, -2, 30, 100, 0, 0x1700);
  clearToEndOfRow(10, -5, 0x1700);
  EXPECT_TRUE(guardIntact());
  // Clipping must cut only what lies outside: the box reaches past the page, yet its top left
  // corner is still drawn.
  EXPECT_EQ(cell(20, 60) & 0xFF, 0xC9);
}

TEST_F(Screen, ShiftRowEdges) {
  putText(2, 0, 0x0700, "0123456789");
  shiftRow(2, 79, SHIFT_ROW_RIGHT, 1, 0x0700);
  EXPECT_EQ(row(2, 0, 9), "0123456789") << "right by 1 at column 79 only blanks column 79";
  putText(2, 0, 0x0700, "ABCDEFGHIJ");
  putCell(2, 79, 'Z', 0x0700);
  // For a left shift the column is where the moving text starts, so column 1 goes to 0 and A is
  // lost. The Z moves from 79 to 78 and a blank fills column 79.
  shiftRow(2, 1, SHIFT_ROW_LEFT, 1, 0x0700);
  EXPECT_EQ(row(2, 0, 9), "BCDEFGHIJ ");
  EXPECT_EQ(cell(2, 78) & 0xFF, 'Z');
  EXPECT_EQ(cell(2, 79) & 0xFF, ' ');
  putText(3, 0, 0x0700, "abcdef");
  // Two blanks open at column 2 and "cdef" moves to column 4; the blanks take the attribute passed
  // in, giving 0x1F20.
  shiftRow(3, 2, SHIFT_ROW_RIGHT, 2, 0x1F00);
  EXPECT_EQ(row(3, 0, 7), "ab  cdef");
  EXPECT_EQ(cell(3, 2), 0x1F20);
}

TEST_F(Screen, ScrollAndClear) {
  for (int r = 0; r < 5; ++r) putCell(r, 0, uint8_t('a' + r), 0x0700);
  // Rows 0 to 4 hold a to e; moving up by two leaves c, d, e and two blank rows in the new
  // attribute.
  scrollRectUp(2, 0, 0, 4, 0, 0x1700);
  EXPECT_EQ(row(0, 0, 0) + row(1, 0, 0) + row(2, 0, 0), "cde");
  EXPECT_EQ(cell(4, 0), 0x1720);
  // Moving down by one puts the c in row 1 and a blank in row 0.
  scrollRectDown(1, 0, 0, 4, 0, 0x2700);
  EXPECT_EQ(row(1, 0, 0), "c");
  EXPECT_EQ(cell(0, 0), 0x2720);
  scrollRectUp(0, 0, 0, 4, 0, 0x3000);  // 0 lines clears, as the video BIOS does
  EXPECT_EQ(cell(2, 0), 0x3020);
}

TEST_F(Screen, SaveAndRestoreRectangle) {
  putText(5, 10, 0x1700, "keep me");
  // Corners are inclusive: 2 rows by 7 columns make 14 cells.
  std::vector<uint16_t> buf(size_t(rectCells(5, 10, 6, 16)));
  saveRect(buf.data(), 5, 10, 6, 16);
  clearRect(0, 0, 24, 79, 0x4000);
  restoreRect(buf.data(), 5, 10, 6, 16);
  EXPECT_EQ(row(5, 10, 16), "keep me");
  EXPECT_EQ(cell(5, 10) >> 8, 0x17);
  // Column 9 lies just left of the rectangle, so it must keep the cleared value after the restore.
  EXPECT_EQ(cell(5, 9), 0x4020);
  // The size is clipped as well: rows 20 to 24 and columns 70 to 79 remain.
  EXPECT_EQ(rectCells(20, 70, 30, 90), 5 * 10);
}

TEST_F(Screen, HideCursorAndPutBack) {
  setCursor(7, 33);
  // The packed value is the only record the test keeps of the old position; hiding parks the
  // cursor on row 25, one below the last visible row.
  int packed = hideCursor();
  int r, c;
  getCursor(&r, &c);
  EXPECT_EQ(r, 25);
  setCursorPacked(packed);
  getCursor(&r, &c);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(c, 33);
}

TEST_F(Screen, CursorShapeFollowsTypingMode) {
  bool block;
  int r, c;
  setCursorShape(0, false);  // start-up: the terminal's own shape is saved
  // The high byte serves insert mode and the low byte overwrite mode; the second argument of
  // setCursorShape picks between them.
  cursorType = 0x0300;       // insert index 3 (full cell), overwrite index 0 (two lines)
  setCursorShape(1, true);
  cursorState(&r, &c, &block);
  EXPECT_TRUE(block);
  setCursorShape(1, false);
  cursorState(&r, &c, &block);
  EXPECT_FALSE(block);
  cursorType = 0x0002;  // half cell: a block too
  setCursorShape(1, false);
  cursorState(&r, &c, &block);
  EXPECT_TRUE(block);
  setCursorShape(-1, false);
  cursorState(&r, &c, &block);
  EXPECT_FALSE(block) << "the start-up shape comes back";
}

TEST_F(Screen, DialogBoxFrameAndSeparators) {
  drawDialogBox(7, 8, 14, 71, 12, 0, 0x7100, 0x7F00);
  // The frame takes the last attribute, 0x7F, while the inside checked at the end has 0x71.
  EXPECT_EQ(cell(7, 8), 0x7FC9);
  EXPECT_EQ(cell(7, 71) & 0xFF, 0xBB);
  EXPECT_EQ(cell(14, 71) & 0xFF, 0xBC);
  EXPECT_EQ(cell(14, 8) & 0xFF, 0xC8);
  EXPECT_EQ(cell(10, 8) & 0xFF, 0xBA);
  EXPECT_EQ(cell(7, 30) & 0xFF, 0xCD);
  // In code page 437 these two characters join the double side lines to the single line of the
  // separator.
  EXPECT_EQ(cell(12, 8) & 0xFF, 0xC7);
  EXPECT_EQ(cell(12, 71) & 0xFF, 0xB6);
  EXPECT_EQ(cell(12, 40) & 0xFF, 0xC4);
  EXPECT_EQ(cell(10, 40), 0x7120);
}

TEST_F(Screen, WaitTicksUsesTheClockAndBeepRings) {
  uint64_t start = headlessClockUs();
  waitTicks(18);
  // 18 ticks of 54945 microseconds are 989010, measured on the headless clock with a tolerance of
  // one millisecond.
  EXPECT_NEAR(double(headlessClockUs() - start), 18 * 54945.0, 1000.0);
  beep();
  beep();
  EXPECT_EQ(headlessBeeps(), 2);
}

TEST_F(Screen, ToneIsRecordedAndKeepsItsTime) {
  uint64_t start = headlessClockUs();
  kitTone(440, 5);
  ASSERT_EQ(headlessTones().size(), 1u);
  EXPECT_EQ(headlessTones()[0].hz, 440);
  // Five ticks last 274725 microseconds, recorded as 274 whole milliseconds.
  EXPECT_EQ(headlessTones()[0].ms, 274);
  EXPECT_NEAR(double(headlessClockUs() - start), 5 * 54945.0, 1000.0);
}

TEST_F(Screen, BlinkIsLeftAloneOnMonochrome) {
  blinkOff();
  EXPECT_FALSE(blinkEnabled());
  blinkOn();
  EXPECT_TRUE(blinkEnabled());
  headlessSetDisplay(false, true);
  resetScreenState();
  videoSetup();
  // The same call that turned blinking off on the colour display has no effect here.
  blinkOff();
  EXPECT_TRUE(blinkEnabled());
}

}  // namespace
