// Graphic cards on the headless platform: the picture shown pixel for
// pixel, every refusal's message, hotspots looked at, jumped to and drawn
// (the exact HOTSPOT= bytes), and the text page back as it was.
#include "graphics/graphic_card.h"

#include <filesystem>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "links/following.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/picture_encoder.h"
#include "support/scenario.h"

namespace {

// 320 x 200 in 256 colours: a colour per 20-pixel square.
TestPicture catPicture() {
  TestPicture p;
  p.width = 320;
  p.height = 200;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) p.pixels.push_back(uint8_t(1 + x / 20 + 16 * (y / 20)));
  for (int i = 0; i < 256; ++i) p.colours.push_back(uint32_t(i) * 0x010101u);
  return p;
}

// Hotspot 1: grid row 0, columns 10-19; hotspot 2: rows 25-49, columns
// 80-159 (the lower right quarter of the picture).
std::vector<std::string> hotspotLines() {
  std::vector<HotspotRun> second;
  for (int row = 25; row < 50; ++row) second.push_back({row, 80, 80});
  std::vector<std::string> lines = encodeHotspot({{0, 10, 10}});
  lines.push_back("LINKWORD=ears");
  for (const std::string& l : encodeHotspot(second)) lines.push_back(l);
  lines.push_back("LINKWORD=tail");
  return lines;
}

class GraphicCard : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    writeFile("CAT.PCX", encodePcx(catPicture(), 8, 1));
  }
  // Loads a graphic card of `lines` and shows it with `script` queued.
  int show(std::vector<std::string> lines, const std::string& script, int viewOnly = 0) {
    startPlatform("");
    statusbarAtBottom();
    writeFile("CAT", cardFile({.kind = KIND_GRAPHIC, .lines = lines}));
    EXPECT_EQ(loadCard(READ_ANY_FILE, "CAT", 0), 1);
    EXPECT_EQ(current().kind, KIND_GRAPHIC);
    drawCard();
    before.assign(displayedPage(), displayedPage() + SCREEN_CELLS);
    keys(script);
    int answer = -9;
    runUntilIdle([&] { answer = showGraphic(viewOnly); });
    return answer;
  }
  static std::vector<std::string> card(std::vector<std::string> extra) {
    std::vector<std::string> lines = {";  <F1> Help on graphics", "FILEPATH=CAT.PCX",
                                      "RESOLUTION=320x200", "MODE=", ";"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
  }
  std::string line(int n) { return reinterpret_cast<const char*>(current().lines[n]); }
  std::vector<uint16_t> before;
};

TEST_F(GraphicCard, TheCardsPictureIsShownAndTheTextPageComesBackAsItWas) {
  EXPECT_EQ(show(card({}), "<Wait 2><Esc>"), 1);
  ASSERT_FALSE(headlessPictures().empty());
  const HeadlessPicture& shownPicture = headlessPictures().front();
  EXPECT_EQ(shownPicture.mode, 19);
  TestPicture p = catPicture();
  // Everywhere but under the pointer, which starts in the middle.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      if (x >= 150 && x < 180 && y >= 90 && y < 120) continue;
      ASSERT_EQ(shownPicture.pixels[size_t(y) * 320 + size_t(x)],
                p.pixels[size_t(y) * 320 + size_t(x)])
          << x << "," << y;
    }
  EXPECT_EQ(shownPicture.palette[37], 0x252525u);
  EXPECT_EQ(kitFramebuffer(), nullptr);
  EXPECT_EQ(std::vector<uint16_t>(displayedPage(), displayedPage() + SCREEN_CELLS), before);
  EXPECT_EQ(current().modified, 0);
}

TEST_F(GraphicCard, EachRefusalHasItsMessageAndShowsNoPicture) {
  std::filesystem::create_directories(dir / "DIR.PCX");
  writeFile("CUT.PCX", encodePcx(catPicture(), 8, 1).substr(0, 2000));
  writeFile("NOT.PCX",
            "GIF89a, not a PCX file at all, but long enough for a header......"
            "................................................................");
  writeFile("CAT.SPR", std::string("\x05\x00", 2));
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {
      {{"FILEPATH=CAT.PCX"}, "Not enough data to display graphic file"},
      {{"RESOLUTION=320x200"}, "Not enough data to display graphic file"},
      {{"FILEPATH=CAT.BMP", "RESOLUTION=320x200"}, "Unrecognized graphics file format"},
      {{"FILEPATH=CAT.PCX ", "RESOLUTION=320x200"}, "Unrecognized graphics file format"},
      {{"FILEPATH=GONE.PCX", "RESOLUTION=320x200"}, "GONE.PCX"},
      {{"FILEPATH=DIR.PCX", "RESOLUTION=320x200"}, "Unable to open file"},
      {{"FILEPATH=CAT.PCX", "RESOLUTION=640 x 480"}, "Unable to display the linked graphic"},
      {{"FILEPATH=CAT.PCX", "RESOLUTION=320x200", "MODE=7"},
       "Unable to display the linked graphic"},
      // Grid cells 0 pixels wide or high.
      {{"FILEPATH=CAT.PCX", "RESOLUTION=100x200", "MODE=19"},
       "Unable to display the linked graphic"},
      {{"FILEPATH=CAT.PCX", "RESOLUTION=320x040", "MODE=19"},
       "Unable to display the linked graphic"},
      {{"FILEPATH=CUT.PCX", "RESOLUTION=320x200"}, "Graphics file ends before its picture"},
      {{"FILEPATH=NOT.PCX", "RESOLUTION=320x200"}, "Invalid file format"},
      {{"FILEPATH=CAT.SPR", "RESOLUTION=320x200"}, "Invalid file format"},
  };
  for (const Case& c : cases) {
    headlessReset();
    EXPECT_EQ(show(c.lines, "<Wait 2>"), -9) << c.message;  // the message waits for a key
    EXPECT_NE(screenText().find(c.message), std::string::npos) << c.message << "\n" << screenText();
    EXPECT_TRUE(headlessPictures().empty()) << c.message;
    EXPECT_EQ(kitFramebuffer(), nullptr) << c.message;
  }
}

TEST_F(GraphicCard, AskedModesAndTheirAlternatives) {
  EXPECT_EQ(show(card({"MODE=13"}), "<Wait 2><Esc>"), 1);
  EXPECT_EQ(headlessPictures().back().mode, 13);
  headlessReset();
  headlessSetDisplay(false, true);  // a monochrome adapter has neither 18 nor 17
  EXPECT_EQ(show({"FILEPATH=CAT.PCX", "RESOLUTION=640x480", "MODE=18"}, "<Wait 2>"), -9);
  EXPECT_NE(screenText().find("Unable to display the linked graphic"), std::string::npos);
}

TEST_F(GraphicCard, AClickInHotspotTwoPutsTheCursorOnItsLinkwordLine) {
  // Cell 50, 20 covers the picture's pixels 239-243, 160-167: hotspot 2.
  EXPECT_EQ(show(card(hotspotLines()), "<Wait 2><Click 50,20>"), 1);
  EXPECT_EQ(cursorLine(0), 5 + 3 + 1);  // its LINKWORD= line after two runs lines
  EXPECT_EQ(line(cursorLine(0)), "LINKWORD=tail");
  EXPECT_EQ(current().cursorCol, 9);
  EXPECT_EQ(current().modified, 0);
  EXPECT_TRUE(headlessTones().empty());
}

TEST_F(GraphicCard, ViewingEndsOnAnyKeyOrButton) {
  EXPECT_EQ(show(card(hotspotLines()), "<Wait 2><Click 50,20>", 1), 1);
  EXPECT_EQ(cursorLine(0), 0);
  EXPECT_EQ(show(card({}), "<Wait 2>x", 1), 1);
}

TEST_F(GraphicCard, DrawnCellsBecomeTheExactHotspotLineAfterTheLastLinkword) {
  std::vector<std::string> lines = card(hotspotLines());
  lines.push_back("");
  lines.push_back("");
  lines.push_back("; notes below stay");
  // Cell 0,0 holds grid columns 0-1 of rows 0-1, cells 1-3 columns 2-9;
  // cell 4 columns 10-11, which in row 0 belong to hotspot 1: they beep
  // and stay out. The cells passed over between the readings count.
  int beeps = headlessBeeps();
  EXPECT_EQ(
      show(lines, "<Wait 2>h<Wait 20><Press 0,0><Move 1,0><Move 4,0><Release 4,0><Wait 2><Enter>"),
      1);
  int at = int(lines.size()) - 3;
  EXPECT_EQ(line(at), "HOTSPOT=!!+\"!-\xFE");  // row 0 columns 0-9, row 1 columns 0-11
  EXPECT_EQ(line(at + 1), "LINKWORD=");
  EXPECT_EQ(line(at + 2), "; notes below stay");
  EXPECT_EQ(cursorLine(0), at + 1);
  EXPECT_EQ(current().cursorCol, 9);
  EXPECT_EQ(current().modified, 1);
  EXPECT_GT(headlessBeeps(), beeps);
  ASSERT_EQ(headlessTones().size(), 2u);
  EXPECT_EQ(headlessTones()[0].hz, 880);
  // The painting in the draw colour, shown before the card was written.
  EXPECT_EQ(headlessPictures().back().pixels[0], 15);
}

// A terminal with cells of 8 x 16 pixels shows the 320 x 200 picture on
// 536 x 400 of its pixels: its pixel (x, y) is the picture's pixel
// (x * 320 / 536, y / 2).
TEST_F(GraphicCard, WhereTheTerminalReportsPixelsThePointerIsFollowedToThePixel) {
  headlessSetPixelMouse(8, 16);
  // Pixel 40, 4 (a report through the decoder, 1-based) is the picture's
  // 23, 2: grid column 11 of row 0, in hotspot 1; cell 40, 4 would be far
  // from any hotspot.
  EXPECT_EQ(show(card(hotspotLines()), "<Wait 2><Raw:\\e[<0;41;5M\\e[<0;41;5m>"), 1);
  EXPECT_EQ(line(cursorLine(0)), "LINKWORD=ears");
  // Pixel 100, 50 is the picture's 59, 25: the one grid cell of column 29,
  // row 6, painted from pixel 58, 24 to 60, 28 (its top row lies above the
  // pointer drawn in).
  EXPECT_EQ(show(card({}), "<Wait 2>h<Wait 20><Press 100,50><Release 100,50><Wait 2><Enter>"), 1);
  EXPECT_EQ(line(5), "HOTSPOT='>\"\xFE");
  EXPECT_EQ(line(6), "LINKWORD=");
  const std::vector<uint8_t>& painted = headlessPictures().back().pixels;
  for (int x : {57, 58, 60, 61}) EXPECT_EQ(painted[24 * 320 + x] == 15, x == 58 || x == 60) << x;
  // With the text page back the terminal reports cells again.
  keys("<Click 12,5>");
  runUntilIdle([] { platformWait(-1); });
  EXPECT_FALSE(headlessPixelMouseOn());
  int x, y, b;
  kitMouseState(&x, &y, &b);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(b, MOUSE_LEFT);
}

TEST_F(GraphicCard, ErasingPaintingAndLeavingDrawingWriteNothing) {
  std::vector<std::string> lines = card({});
  struct Case {
    const char* script;
  } cases[] = {
      {"<Wait 2>h<Wait 20><Press 0,0><Release 0,0><RPress 0,0><Release 0,0><Enter>"},
      {"<Wait 2>h<Wait 20><Press 0,0><Release 0,0><Esc><Esc>"},
      {"<Wait 2>h<Enter>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(lines, c.script), 1) << c.script;
    for (int l = 5; l < CARD_LINES; ++l) EXPECT_EQ(line(l), "") << c.script << " line " << l;
    EXPECT_EQ(current().modified, 0) << c.script;
  }
}

TEST_F(GraphicCard, ANewHotspotNeedsRoomForAllItsLines) {
  std::vector<std::string> lines = card(hotspotLines());
  lines.push_back("text right after the last LINKWORD= line");
  std::vector<std::string> full = card({});
  full.resize(49, ";");
  struct Case {
    std::vector<std::string> lines;
  } cases[] = {{lines}, {full}};
  for (const Case& c : cases) {
    headlessReset();
    EXPECT_EQ(show(c.lines, "<Wait 2>h<Wait 20><Press 0,0><Release 0,0><Enter>"), -9);
    EXPECT_NE(screenText().find("Not enough room for another hotspot"), std::string::npos);
    for (size_t l = 0; l < c.lines.size(); ++l) EXPECT_EQ(line(int(l)), c.lines[l]);
    EXPECT_EQ(current().modified, 0);
  }
}

TEST(HotspotLines, ThirtyRunsTakeTwoLines) {
  std::vector<HotspotRun> runs;
  for (int i = 0; i < 30; ++i) runs.push_back({i, 2 * i, 1});
  std::vector<std::string> lines = encodeHotspot(runs);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 8u + 22u * 3u);
  EXPECT_EQ(lines[0].substr(0, 14), "HOTSPOT=!!\"\"#\"");
  EXPECT_EQ(lines[1].substr(0, 8), "========");
  EXPECT_EQ(lines[1].size(), 8u + 8u * 3u + 1u);
  EXPECT_EQ(uint8_t(lines[1].back()), HOTSPOT_END);
}

}  // namespace

namespace {

std::string graphicLink(const std::string& word, int n) { return "\x01" + word + "\x12" + ref(n); }

// A Homecard whose first word is a Graphic link to card 1.
class GraphicLink : public ScenarioTest {
 protected:
  void project(std::vector<std::string> graphicLines) {
    std::filesystem::create_directories(dir / "ART_" / "D1");
    writeFile("CAT.PCX", encodePcx(catPicture(), 8, 1));
    writeFile("ART", cardFile({.kind = KIND_HOME,
                               .projectDir = "ART_",
                               .lines = {graphicLink("cat", 1) + " on the home card"}}));
    writeFile("ART_/D1/CAT.001", cardFile({.kind = KIND_GRAPHIC, .lines = graphicLines}));
  }
};

TEST_F(GraphicLink, FollowingShowsThePictureThenTheCardItWasFollowedFrom) {
  project({"FILEPATH=CAT.PCX", "RESOLUTION=320x200"});
  auto files = filesOnDisk();
  ASSERT_TRUE(run({"ART"}, "<Wait 20><Esc><Wait 2><KP3><Wait 5>x<Wait 5>").idle);
  ASSERT_FALSE(headlessPictures().empty());
  EXPECT_EQ(current().kind, KIND_HOME);
  EXPECT_EQ(historyCount(0), 0);
  EXPECT_EQ(kitFramebuffer(), nullptr);
  EXPECT_NE(screenText().find("cat on the home card"), std::string::npos);
  EXPECT_EQ(filesOnDisk(), files);
}

TEST_F(GraphicLink, ARefusedPictureLeavesItsCardOpenAndAltGAsksAgain) {
  project({"FILEPATH=CAT.PCX"});
  ASSERT_TRUE(run({"ART"}, "<Wait 20><Esc><Wait 2><KP3><Wait 5><Esc><Wait 2><Alt-G><Wait 2>").idle);
  EXPECT_EQ(current().kind, KIND_GRAPHIC);
  EXPECT_NE(screenText().find("Not enough data to display graphic file"), std::string::npos);
  EXPECT_TRUE(headlessPictures().empty());
}

}  // namespace
