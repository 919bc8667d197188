// Card numbering on disk and the project file: name stems, the directory
// scan, new cards' names, and NAME.PRJ read back byte for byte, never
// opening anything outside the project.
#include "project/project.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "support/card_fixture.h"
#include "support/scenario.h"

namespace {

class Project : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    std::strcpy(projectDirName, "SAFARI_");
  }
  void touch(const std::string& path) {
    std::filesystem::create_directories((dir / path).parent_path());
    writeFile(path, "x");
  }
};

TEST_F(Project, NameStems) {
  struct Case {
    const char* linkword;
    const char* stem;
  } cases[] = {
      {"Who? When", "Who$_Whe"}, {"a.b/c\\d", "a_b_c_d"}, {"\"*+:;=", "'#&---"},
      {"<>?[{]|", "%%$(()_"},    {"lion", "lion"},        {"x\x7F", "x^"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nameStem(reinterpret_cast<const uint8_t*>(c.linkword), int(std::strlen(c.linkword))),
              c.stem)
        << c.linkword;
}

TEST_F(Project, NewCardsNames) {
  lastCardNumber = 11;
  assignNewCard(0, HOMECARD, KIND_CARD, "lion");
  EXPECT_STREQ(windows[0].fileName, "lion.00C");
  EXPECT_EQ(windows[0].cardNumber, 12);
  assignNewCard(1, 10, KIND_CARD, "");
  EXPECT_STREQ(windows[1].fileName, "00A_more.00D");
  assignNewCard(2, HOMECARD, KIND_CARD, nullptr);
  EXPECT_STREQ(windows[2].fileName, "_more.00E");
  assignNewCard(3, 4, KIND_GRAPHIC, "Who$_Whe");
  EXPECT_STREQ(windows[3].fileName, "Who$_Whe.00F");
  EXPECT_EQ(windows[3].locked, 1);
}

// The scan finds the highest card on disk; an empty D1 means no card yet,
// an empty later directory is removed.
TEST_F(Project, DirectoryScan) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> emptyDirs;
    int last;
    bool d4Gone;
  } cases[] = {
      {"cards in D1", {"SAFARI_/D1/A.000", "SAFARI_/D1/B.00C"}, {}, 12, false},
      {"an empty D1", {}, {"SAFARI_/D1"}, -1, false},
      {"cards to 245 and an empty D4",
       {"SAFARI_/D3/Z.06T", "SAFARI_/D1/A.000"},
       {"SAFARI_/D4"},
       245,
       true},
      {"lower case on disk", {"safari_/d2/lion.02t"}, {}, 101, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "SAFARI_");
    std::filesystem::remove_all(dir / "safari_");
    for (const auto& f : c.files) touch(f);
    for (const auto& d : c.emptyDirs) std::filesystem::create_directories(dir / d);
    lastCardNumber = 99;
    ASSERT_EQ(scanDirectoryTree(), 1);
    EXPECT_EQ(lastCardNumber, c.last);
    if (c.d4Gone) {
      EXPECT_FALSE(std::filesystem::exists(dir / "SAFARI_" / "D4"));
    }
  }
}

TEST_F(Project, FindsCardFilesWhateverTheirCase) {
  touch("SAFARI_/D1/LION.00C");
  EXPECT_EQ(findCardFile(12), "SAFARI_\\D1\\LION.00C");
  EXPECT_EQ(findCardFile(13), "");
  std::strcpy(homecardName, "SAFARI");
  EXPECT_EQ(findCardFile(HOMECARD), "SAFARI");
}

// NAME.PRJ as the settings and windows give it, read back to the same
// state and written again to the same bytes.
TEST_F(Project, ProjectFileRoundTrip) {
  writeFile("SAFARI", cardFile({.kind = KIND_HOME, .projectDir = "SAFARI_", .lines = {"home"}}));
  touch("SAFARI_/D1/LION.00C");
  writeFile("SAFARI_/D1/LION.00C", cardFile({.keyname = "---", .lines = {"roar"}}));

  ASSERT_EQ(loadCard(READ_HOMECARD, "SAFARI", 0), 1);
  ASSERT_EQ(loadCard(READ_CARD, "SAFARI_\\D1\\LION.00C", 2), 1);
  currentWindow = 2;
  cardLength = 25;
  defaultLeftMargin = 4;
  defaultRightMargin = 70;
  designatedHome = 12;
  includeNotes = 0;
  frameType = 3;
  std::strcpy(fullTitle, "A Safari");
  tabWidth = 8;
  std::string bytes = encodeProjectFile();
  std::string expected = std::string("\xEC\x03\x1D ", 4) + "\x14\x19 " + "m\x05G " +
                         "\x07SAFARI_ " + "d!- " + "i\x01 " + "F\x04 " + "tA Safari\x1F " +
                         "\x1C\x08 " + "\x08\x03 " + "\x09\x01\x19 " +
                         "\x09\x03SAFARI_\\D1\\LION.00C ";
  EXPECT_EQ(bytes, expected);

  writeFile("SAFARI.PRJ", bytes);
  resetProgramState();
  allocateCardStorage();
  for (int w = 0; w < WINDOW_COUNT; ++w) clearWindow(w, 1);
  ASSERT_EQ(readProjectFile("SAFARI"), 1);
  EXPECT_EQ(cardLength, 25);
  EXPECT_EQ(defaultLeftMargin, 4);
  EXPECT_EQ(defaultRightMargin, 70);
  EXPECT_EQ(designatedHome, 12);
  EXPECT_EQ(includeNotes, 0);
  EXPECT_EQ(frameType, 3);
  EXPECT_STREQ(fullTitle, "A Safari");
  EXPECT_EQ(tabWidth, 8);
  EXPECT_EQ(currentWindow, 2);
  EXPECT_EQ(windows[0].kind, KIND_HOME);
  EXPECT_STREQ(reinterpret_cast<char*>(windows[2].lines[0]), "roar");
  EXPECT_EQ(projectLoaded, 1);
  EXPECT_EQ(encodeProjectFile(), expected);
}

// A card path in a project file says only which card, by its extension:
// the card is found in the project's own directories, so a path that
// points outside the project opens nothing outside it.
TEST_F(Project, ProjectFilePathsStayInsideTheProject) {
  struct Case {
    const char* path;
    int card;
  } cases[] = {
      {"SAFARI_\\D1\\LION.00C", 12},
      {"safari_\\d2\\x.0zz", 1295},
      {"..\\outside.00A", 10},
      {"/tmp/x.000", 0},
      {"C:\\A.001", 1},
      {"SAFARI_\\D1\\..", NO_CARD},
      {"/etc/passwd", NO_CARD},
      {"SAFARI_\\D1\\LION.0C", NO_CARD},
      {"LION.ZZZZ", NO_CARD},
      {"LION.ZZZ", NO_CARD},
  };
  for (const Case& c : cases) EXPECT_EQ(projectPathCard(c.path), c.card) << c.path;

  std::filesystem::create_directories(dir / "SAFARI_" / "D1");
  writeFile("outside.00A", rawCardFile("\x1F", "secret\n"));
  writeFile("SAFARI_/D1/lion.00A", rawCardFile("\x1F", "roar\n"));
  std::string prj = std::string("\xEC\x03\x1D ", 4) + "\x07SAFARI_ " + "\x09\x02..\\outside.00A " +
                    "\x07../up " + "\x09\x03/tmp/x.000 " + "\x6D\x47\x50 ";
  writeFile("SAFARI.PRJ", prj);
  ASSERT_EQ(readProjectFile("SAFARI"), 1);
  EXPECT_EQ(windows[1].inUse, 1) << "card 00A, found in the project";
  EXPECT_STREQ(reinterpret_cast<char*>(windows[1].lines[0]), "roar");
  EXPECT_EQ(windows[2].inUse, 0) << "card 000 is not in the project";
  EXPECT_STREQ(projectDirName, "SAFARI_") << "an unusable directory name is not taken";
  EXPECT_NE(defaultLeftMargin, 70) << "a left margin past 69 is not taken";
}

}  // namespace

namespace {

class ProjectCards : public Project {};

// The next card's directory is made when it starts a new one; a full
// project takes no more.
TEST_F(ProjectCards, PrepareNewCard) {
  std::filesystem::create_directories(dir / "SAFARI_" / "D1");
  windows[0].kind = KIND_HOME;
  windows[0].inUse = 1;
  struct Case {
    int last;
    bool d2;
    int result;
  } cases[] = {{-1, false, 1}, {98, false, 1}, {99, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    std::filesystem::remove_all(dir / "SAFARI_" / "D2");
    if (c.last >= 0) touch("SAFARI_/D1/LAST." + std::string(c.last == 99 ? "02R" : "02Q"));
    lastCardNumber = c.last;
    EXPECT_EQ(prepareNewCard(), c.result);
    EXPECT_EQ(std::filesystem::exists(dir / "SAFARI_" / "D2"), c.d2);
  }
  keys("<Wait 1><Esc>");
  lastCardNumber = MAX_CARD_NUMBER;
  int result = -1;
  runUntilIdle([&] { result = prepareNewCard(); });
  EXPECT_EQ(result, 0) << "32,000 cards: the project is full";
}

// A card given another parent keeps its text; with the rename flag it takes
// the More-card name under that parent and the old file goes.
TEST_F(ProjectCards, ReparentCard) {
  std::string card = cardFile({.keyname = "---", .lines = {"cub"}});
  std::filesystem::create_directories(dir / "SAFARI_" / "D1");
  writeFile("SAFARI_/D1/CUB.005", card);
  ASSERT_EQ(reparentCard(1, 5, 10, 1), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "SAFARI_" / "D1" / "CUB.005"));
  std::string moved = readFile("SAFARI_/D1/00A_more.005");
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.substr(8, 2), std::string("!+")) << "parent 10";
  EXPECT_NE(moved.find("cub\n"), std::string::npos);
}

}  // namespace
