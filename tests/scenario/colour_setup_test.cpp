// The colour set-up screen and the cursor-type box on a running editor:
// the sample, the palette, a colour chosen and seen on the card, "Save
// changes?"; the cursor shapes the display is told; the default colours
// by the kind of screen.
#include "ui/colour_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "editor/colours.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/card_fixture.h"
#include "support/scenario.h"

namespace {

class ColourSetup : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    writeFile("NOTE", cardFile({.kind = KIND_PLAIN, .lines = {"Normal words"}}));
  }
  // The editor started afresh on NOTE, then `script` (a box waiting for
  // input when it ends is left there, so each state is a run of its own).
  RunResult start(const std::string& script) {
    headlessReset();
    return run({"NOTE"}, "<Wait 20>" + script);
  }
};

// Every sample cell shows its text in its item's colour; the name of the
// item under the cursor stands on row 1 in that colour; the palette has
// no foreground equal to its background.
TEST_F(ColourSetup, TheSampleShowsEveryItemInItsColour) {
  ASSERT_TRUE(start("<Alt-O>sc<Wait 1>").idle);
  for (int r = 1; r <= 17; ++r) {
    EXPECT_EQ(screenRow(r).find(colourSampleText[r - 1]), 3u) << "row " << r;
    for (int c = 1; c <= 46; ++c)
      ASSERT_EQ(attrAt(r, c), colourItems[colourSampleItem(r, c)] >> 8) << r << "," << c;
  }
  EXPECT_EQ(attrAt(7, 40), 0x75) << "the Door of the sample in Door link";
  EXPECT_EQ(attrAt(12, 35), 0x75) << "the Action of the sample in Action link";
  EXPECT_EQ(attrAt(14, 28), 0x5F) << "the selection bar of the help sample";
  EXPECT_EQ(rowCells(1).substr(49, 30), std::string(9, ' ') + "Normal text" + std::string(10, ' '));
  EXPECT_EQ(attrAt(1, 59), 0x17);
  EXPECT_EQ(attrAt(5, 49 + 2 * 3), 0x34) << "background 3 goes on with foreground 4";
  EXPECT_EQ(charAt(5, 55), 0xD4);
  // Onto the message box's frame, then its colour: the right frame is
  // the bright one, and the name is drawn in the colour under the mark.
  ASSERT_TRUE(start("<Alt-O>sc<Wait 1><Down><Down><Enter><Right>").idle);
  EXPECT_EQ(rowCells(1).find("Message border"), 57u);
  EXPECT_EQ(attrAt(1, 57), 0x68);
  EXPECT_EQ(attrAt(0, 48), 0x0F);
  EXPECT_EQ(attrAt(0, 0), 0x07);
}

// A colour chosen with the keys (or the mouse) is seen in the sample at
// once; Done asks "Save changes?": Yes keeps it (the card shows it and the
// configuration file holds it), No and Cancel put every colour back, Esc
// goes back to the screen.
TEST_F(ColourSetup, ChosenColoursAreKeptOnlyWhenSaved) {
  struct Case {
    const char* what;
    const char* script;
    bool asked, kept;
  } cases[] = {
      {"keys, Done, Yes", "<Enter><Right><Enter>d<Wait 1>y", true, true},
      {"mouse, Done, Yes", "<Click 25,6><Click 63,3><Click 37,20><Wait 1>y", true, true},
      {"Done while picking another", "<Enter><Right><Enter><Down><Down><Enter>d<Wait 1>y", true,
       true},
      {"Done, No", "<Enter><Right><Enter>d<Wait 1>n", true, false},
      {"Done, Esc, Cancel", "<Enter><Right><Enter>d<Wait 1><Esc><Wait 1>c", true, false},
      {"Cancel", "<Enter><Right><Enter><Esc>", false, false},
      {"nothing changed", "<Enter><Right><Esc>d", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "CV.CFG");
    ASSERT_TRUE(start("").idle);
    uint16_t before[COLOUR_ITEM_COUNT];
    std::copy(colourItems, colourItems + COLOUR_ITEM_COUNT, before);
    ASSERT_TRUE(start(std::string("<Alt-O>sc<Wait 1>") + c.script).idle);
    EXPECT_EQ(shown("Save changes?"), c.asked);
    EXPECT_EQ(screenRow(1).substr(0, 12), "Normal words") << "the editor is back";
    EXPECT_EQ(attrAt(1, 0), c.kept ? 0x18 : 0x17);
    EXPECT_EQ(colourItems[COLOUR_NORMAL_TEXT], c.kept ? 0x1800 : 0x1700);
    for (int i = 1; i < COLOUR_ITEM_COUNT; ++i) EXPECT_EQ(colourItems[i], before[i]) << i;
    EXPECT_EQ(std::filesystem::exists(dir / "CV.CFG"), c.kept);
    if (c.kept) {
      EXPECT_EQ(uint8_t(readFile("CV.CFG")[39]), 0x18);
    }
  }
}

// The monochrome palette: five attributes, Up and Down wrapping, B
// flipping the blink bit.
TEST_F(ColourSetup, TheMonochromePaletteHasFiveAttributesAndBlink) {
  auto mono = [&](const char* script) {
    headlessReset();
    headlessSetDisplay(false, true);
    return run({"NOTE"}, std::string("<Wait 20><Alt-O>sc<Wait 1>") + script).idle;
  };
  ASSERT_TRUE(mono("<Enter>"));
  EXPECT_EQ(rowCells(16).substr(59, 5), "Blink");
  EXPECT_EQ(rowCells(7).substr(61, 6), "OOOOOO");
  // Normal text is 07, the third row: up three times wraps to the last.
  EXPECT_EQ(rowCells(9).substr(61, 6), "======");
  ASSERT_TRUE(mono("<Enter><Up><Up><Up>b<Enter>d<Wait 1>y"));
  EXPECT_EQ(colourItems[COLOUR_NORMAL_TEXT], 0xF000);
}

// The cursor-type box: a digit sets the type of the row the cursor is on
// and the display shows that shape at once; types 1 and 5 are kept as
// shape indexes 4 and 3; closing shows the shape of the typing mode.
TEST_F(ColourSetup, TheCursorBoxSetsTheShapes) {
  struct Case {
    const char* script;
    bool block;
    int row;  // of the cursor; -1: the box is closed
    const char* pushrightRow;
    const char* overwriteRow;
  } cases[] = {
      {"", false, 14, "Pushright: 2", "Overwrite: 2"},
      {"5", true, 14, "Pushright: 5", "Overwrite: 2"},
      {"51", false, 14, "Pushright: 1", "Overwrite: 2"},
      {"51o5", true, 15, "Pushright: 1", "Overwrite: 5"},
      {"51o5d", false, -1, "", ""},                          // Pushright is on: type 1
      {"51<Click 35,15>5<Click 45,17>", false, -1, "", ""},  // the same with the mouse
      {"51o5d<Esc><Esc><F10>", true, -1, "", ""},            // Overwrite: type 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(start(std::string("<Alt-O>sy<Wait 1>") + c.script).idle);
    int row, col;
    bool block;
    cursorState(&row, &col, &block);
    EXPECT_EQ(block, c.block);
    if (c.row >= 0) {
      EXPECT_EQ(row, c.row);
      EXPECT_EQ(col, 45);
      EXPECT_EQ(rowCells(12).substr(27, 26), "Thinnest = 1, thickest = 5");
      EXPECT_EQ(rowCells(14).substr(34, 12), c.pushrightRow);
      EXPECT_EQ(rowCells(15).substr(34, 12), c.overwriteRow);
    } else {
      EXPECT_EQ(cursorType, 4 << 8 | 3);
    }
  }
}

// Without a configuration file the colours follow the screen: a display
// that cannot tell asks "Is this a colour screen? (y/n)".
TEST_F(ColourSetup, TheDefaultColoursFollowTheKindOfScreen) {
  struct Case {
    const char* what;
    bool colour, unknown;
    const char* answer;
    int set;
  } cases[] = {
      {"colour", true, false, "", COLOURS_COLOUR_SCREEN},
      {"monochrome", false, false, "", COLOURS_MONO},
      {"cannot tell, yes", true, true, "y", COLOURS_COLOUR_SCREEN},
      {"cannot tell, no", true, true, "n", COLOURS_ADAPTER_NOT_COLOUR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    headlessSetDisplay(c.colour, true);
    headlessSetColourUnknown(c.unknown);
    ASSERT_TRUE(run({"NOTE"}, std::string("<Wait 1>") + c.answer + "<Wait 20>").idle);
    EXPECT_EQ(shown("Is this a colour screen? (y/n)"), c.unknown);
    EXPECT_EQ(colourItems[COLOUR_MENU_TEXT], defaultColours[c.set][COLOUR_MENU_TEXT] << 8);
    EXPECT_EQ(attrAt(1, 0), defaultColours[c.set][COLOUR_NORMAL_TEXT]);
  }
}

}  // namespace
