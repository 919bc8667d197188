// The reading program on a small compiled project: the Homecard as Check
// Card shows it, moving by keys and clicks, Note cards over the card, and
// Command cards whose RANDOM picks a card and whose RUNBAT runs only once
// the reader says yes.
#include "reader/reader.h"

#include <cstring>
#include <string>

#include "cards/card_format.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "platform/keyboard.h"
#include "project/compiler.h"
#include "project/project.h"
#include "project/project_list.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/picture_encoder.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;

std::string link(uint8_t code, const char* word, int target) {
  return std::string(1, char(code)) + word + char(LINK_END) + ref(target);
}

uint8_t attrOf(int item) { return uint8_t(colour(item) >> 8); }

class Reading : public ScenarioTest {
 protected:
  // Home: Door "Lions" -> 0, Note "mane" -> 1, Action "Roar" -> 2, More -> 3;
  // card 0 has a Door "Cubs" -> 4. The command card runs a command line,
  // then picks card 4.
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    setHomecard("ZOO");
    std::strcpy(projectDirName, "ZOO_");
    projectLoaded = 1;
    listValid = 0;
    includeNotes = 1;
    std::strcpy(fullTitle, "The Zoo");
    cardLength = 24;
    CardFixture home{.kind = KIND_HOME, .more = 3, .projectDir = "ZOO_"};
    home.lines = {"See " + link(LINK_DOOR, "Lions", 0) + " and " + link(LINK_NOTE, "mane", 1),
                  link(LINK_ACTION, "Roar", 2)};
    writeFile("ZOO", cardFile(home));
    card(0, "Lions", {}, {"Big cats and " + link(LINK_DOOR, "Cubs", 4)});
    card(1, "mane", {}, {"Hair"});
    card(2, "Roar", {.kind = KIND_COMMAND}, {"RUNBAT echo roar", "RANDOM INCLUDE,004,"});
    card(3, "_more", {}, {"More text"});
    card(4, "Cubs", {.parent = 0}, {"Small cats"});
    ASSERT_TRUE(loadCard(READ_HOMECARD, "ZOO", 0));
    keys("y<Wait 100><Enter><Wait 100><Enter><Wait 100><Enter>");
    int result = 0;
    runUntilIdle([&] { result = compileProject(); });
    ASSERT_EQ(result, 1);
    while (headlessPendingEvents() > 0) waitKey();
    std::string error;
    ASSERT_EQ(readCompiledProject("ZOO.HTX", &project, &error), 1) << error;
  }
  void card(int number, const std::string& stem, CardFixture c, std::vector<std::string> lines) {
    c.lines = lines;
    if (c.keyname.empty()) c.keyname = stem;
    fs::create_directories(dir / "ZOO_" / "D1");
    char ext[4];
    cardExtension(number, ext);
    writeFile("ZOO_/D1/" + stem + "." + ext, cardFile(c));
  }
  RunResult read(const std::string& script, bool trust = false) {
    headlessAddScript(script);
    return runCaught([&] { readerMain(project, trust); });
  }
  std::string row(int r) {
    std::string s = screenRow(r);
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  ReaderProject project;
};

TEST_F(Reading, TheHomecardAsCheckCardShowsIt) {
  RunResult r = read("");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(row(0).substr(0, 8), "Esc:Menu");
  EXPECT_EQ(rowCells(0).find("The Zoo"), size_t(38 - 7 / 2));
  EXPECT_EQ(row(1), "See Lions and mane");
  EXPECT_EQ(row(2), "Roar");
  EXPECT_EQ(row(24).substr(74), "≡More≡");
  EXPECT_EQ(attrAt(1, 4), attrOf(COLOUR_MARKED_TEXT)) << "the first linkword is chosen";
  EXPECT_EQ(attrAt(1, 14), attrOf(COLOUR_NOTE_LINK));
}

// Each script ends on a card, shown by its first line and its chosen linkword.
TEST_F(Reading, MovingByKeysAndClicks) {
  struct Case {
    const char* script;
    const char* line1;
    int chosenColumn;  // on row 1; -1 when none
  } cases[] = {
      {"<KP3>", "Big cats and Cubs", 13},
      {"<Enter><Enter>", "Small cats", -1},
      {"<Enter><KP9>", "See Lions and mane", 4},
      {"<Enter><Enter><Alt-Left><Alt-Left>", "See Lions and mane", 4},
      {"<KP6>", "More text", -1},
      {"<Alt-Right><KP4>", "See Lions and mane", 4},
      {"<Tab><Shift-Tab><Enter>", "Big cats and Cubs", 13},
      {"<Click 6,1>", "Big cats and Cubs", 13},
      {"<Enter><Enter><KP7>", "See Lions and mane", 4},
      {"<Enter><Click 66,0>", "See Lions and mane", 4},
      {"<Click 78,0>", "More text", -1},
  };
  for (const Case& c : cases) {
    RunResult r = read(c.script);
    ASSERT_TRUE(r.idle) << c.script;
    EXPECT_EQ(row(1), c.line1) << c.script;
    if (c.chosenColumn >= 0) {
      EXPECT_EQ(attrAt(1, c.chosenColumn), attrOf(COLOUR_MARKED_TEXT)) << c.script;
    }
  }
  EXPECT_EQ(read("<Esc>q").exited, true);
  EXPECT_EQ(read("<Click 12,0>").exited, true);
}

TEST_F(Reading, ANoteShowsOverTheCardUntilAKey) {
  read("<Tab><Enter>");
  EXPECT_NE(row(12).find("│ Hair │"), std::string::npos) << screenText();
  EXPECT_EQ(row(1), "See Lions and mane");
  read("<Tab><Enter>x");
  EXPECT_EQ(row(12).find("Hair"), std::string::npos);
}

// The Action link's command card: RUNBAT asks first; No runs nothing, Yes
// and --trust run the exact command; RANDOM INCLUDE of one card goes there.
TEST_F(Reading, ACommandCardRunsOnlyWhatTheReaderAllows) {
  read("<Tab><Tab><Enter>");
  EXPECT_TRUE(shown("This project asks to run the command line:"));
  EXPECT_TRUE(shown("echo roar"));
  read("<Tab><Tab><Enter>n");
  EXPECT_TRUE(headlessChildren().empty());
  EXPECT_EQ(row(1), "Small cats") << "RANDOM INCLUDE went to its one card";
  read("<Tab><Tab><Enter>y");
  ASSERT_EQ(headlessChildren().size(), 1u);
  EXPECT_EQ(headlessChildren()[0].args.back(), "echo roar");
  read("<Tab><Tab><Enter>", true);
  EXPECT_EQ(headlessChildren().size(), 2u) << "--trust runs without asking";
}

// The map: the tree as the map text draws it with each letter's keyname;
// the bar starts on the shown card; Enter or a click opens a card.
TEST_F(Reading, TheMapListsTheTreeAndOpensItsCards) {
  read("p");
  EXPECT_EQ(row(0).substr(0, 4), " Map");
  EXPECT_EQ(row(1), "HOME  The Zoo");
  EXPECT_EQ(row(2), " D-D  Lions,  Cubs");
  EXPECT_EQ(row(3), " N  mane");
  EXPECT_EQ(row(4), " M  _more");
  EXPECT_EQ(attrAt(1, 0), attrOf(COLOUR_MARKED_TEXT));
  read("<Enter>p");
  EXPECT_EQ(attrAt(2, 1), attrOf(COLOUR_MARKED_TEXT)) << "the bar on the shown card's letter";
  EXPECT_EQ(attrAt(2, 6), attrOf(COLOUR_MARKED_TEXT));
  EXPECT_EQ(attrAt(2, 14), attrOf(COLOUR_NORMAL_TEXT));
  struct Case {
    const char* script;
    const char* line1;
  } cases[] = {
      {"p<Down><Enter>", "Big cats and Cubs"},
      {"p<Tab><Tab><Enter>", "Small cats"},
      {"p<End><Enter>", "More text"},
      {"p<Down><Down><Down><Down><Up><KP3>", "Hair"},
      {"p<Click 15,2>", "Small cats"},
      {"p<Click 3,2>", "Small cats"},
      {"p<Click 60,2>", "Big cats and Cubs"},
      {"p<Esc>", "See Lions and mane"},
      {"<Enter>p<Home><Enter>", "See Lions and mane"},
  };
  for (const Case& c : cases) {
    RunResult r = read(c.script);
    ASSERT_TRUE(r.idle) << c.script;
    EXPECT_EQ(row(1), c.line1) << c.script;
  }
  read("p<Click 15,2><KP4>");
  EXPECT_EQ(row(1), "See Lions and mane") << "a card opened from the map is on the path";
  read("<Esc>p");
  EXPECT_EQ(row(1), "HOME  The Zoo") << "the menu's item";
}

// A project without a map, and one whose map is damaged, say so over the
// card, which stays readable.
TEST_F(Reading, AnEmptyOrDamagedMapIsSaid) {
  struct Case {
    std::string map;
    const char* shows;
  } cases[] = {
      {"MPX" + std::string(14, '\0'), "This project has no map"},
      {project.map.substr(0, 20), "the map sizes do not add up to its length"},
  };
  for (const Case& c : cases) {
    project.map = c.map;
    read("p");
    EXPECT_TRUE(shown(c.shows)) << screenText();
    read("px");
    EXPECT_EQ(row(1), "See Lions and mane");
  }
}

// Searching: case aside, the next match from the last one on, round from
// the Homecard once, shown marked; "Not found" otherwise.
TEST_F(Reading, SearchFindsTheNextMatchAndWraps) {
  struct Case {
    const char* script;
    const char* line1;
    int row, column;  // the match's first cell; row 0 when none
  } cases[] = {
      {"fCATS<Enter>", "Big cats and Cubs", 1, 4},
      {"fcats<Enter>f<Enter>", "Small cats", 1, 6},
      {"fcats<Enter>f<Enter>f<Enter>", "Big cats and Cubs", 1, 4},
      {"<Enter><Enter>fsee<Enter>", "See Lions and mane", 1, 0},
      {"fmane<Enter>", "See Lions and mane", 1, 14},
      {"fLions<Enter>fsee<Enter>", "See Lions and mane", 1, 0},
      {"<Esc>fhair<Enter>", "Hair", 1, 0},
  };
  for (const Case& c : cases) {
    RunResult r = read(c.script);
    ASSERT_TRUE(r.idle) << c.script;
    EXPECT_EQ(row(1), c.line1) << c.script;
    EXPECT_EQ(attrAt(c.row, c.column), attrOf(COLOUR_TEXT_BEING_MARKED)) << c.script;
  }
  read("fzebra<Enter>");
  EXPECT_TRUE(shown("Not found"));
  read("fzebra<Enter>x");
  EXPECT_EQ(row(1), "See Lions and mane");
}

// A graphic card put behind the Homecard's first linkword: a left click on
// its hotspot follows the hotspot's link, a key comes back.
TEST_F(Reading, AClickOnAHotspotFollowsItsLink) {
  TestPicture picture;
  picture.width = 320;
  picture.height = 200;
  picture.pixels.assign(320 * 200, 1);
  for (int i = 0; i < 256; ++i) picture.colours.push_back(uint32_t(i) * 0x010101u);
  writeFile("CAT.PCX", encodePcx(picture, 8, 1));
  ReaderCard graphic;
  graphic.kind = KIND_GRAPHIC;
  graphic.picture = "CAT.PCX";
  graphic.mode = 19;
  graphic.width = 320;
  graphic.height = 200;
  ReaderHotspot spot;
  spot.target = 5;  // Cubs, in grid rows 25-49, columns 80-159
  for (int row = 25; row < 50; ++row)
    spot.definition += {char(row + 33), char(80 + 33), char(80 + 33)};
  graphic.hotspots = {spot};
  project.cards.push_back(graphic);
  project.cards[0].links[0].target = int(project.cards.size()) - 1;
  read("<Enter><Wait 2><Click 50,20>");
  EXPECT_EQ(row(1), "Small cats");
  read("<Enter><Wait 2><Click 5,5>x");
  EXPECT_EQ(row(1), "See Lions and mane") << "outside the hotspot nothing; a key comes back";
}

}  // namespace
