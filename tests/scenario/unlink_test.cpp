// Unlink from the Link menu on a small project: the linkword at the
// cursor, the More link and the Init link; the Fate box; orphaned and
// deleted cards; the refusals; and saves that fail with every file on
// disk as it was.
#include "links/unlink.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

std::string link(char code, const std::string& word, int n) {
  return std::string(1, code) + word + "\x12" + ref(n);
}
std::string door(const std::string& word, int n) { return link('\x16', word, n); }

constexpr int LION = 1, CUBS = 2, DEN = 3, GO = 4, MORE = 5, INIT = 6, NEST = 7, EGG = 8, GHOST = 9,
              BAD = 10;

// Every file of the project with its bytes (the help file and the
// configuration directory left out).
using Files = std::map<std::string, std::string>;

class Unlinking : public ScenarioTest {
 protected:
  // The Homecard ZOO: a Door link to a card without links (LION), to one
  // with a Door link of its own (CUBS), to one whose only child is its
  // Init card (NEST), to a missing card (GHOST) and to an unreadable one
  // (BAD); an Action link (GO), a Crosslink to LION; a More and an Init
  // link.
  std::vector<std::string> homeLines = {
      "Meet " + door("lions", LION),        "See " + door("cubs", CUBS),
      "Run " + link('\x17', "go", GO),      "Nest " + door("nest", NEST),
      "Lost " + door("ghost", GHOST),       "Bad " + door("bad", BAD),
      "Also " + link('\x1D', "cross", LION)};

  void SetUp() override {
    ScenarioTest::SetUp();
    fs::create_directories(dir / "ZOO_" / "D1");
    writeFile("ZOO", home(homeLines, MORE, INIT));
    writeFile("ZOO_/D1/lions.001", cardFile({.keyname = "lions", .lines = {"Lion card"}}));
    writeFile("ZOO_/D1/cubs.002",
              cardFile({.keyname = "cubs", .lines = {"Cubs " + door("den", DEN)}}));
    writeFile("ZOO_/D1/den.003", cardFile({.parent = CUBS, .keyname = "den"}));
    writeFile("ZOO_/D1/go.004", cardFile({.kind = KIND_COMMAND, .locked = true, .keyname = "go"}));
    writeFile("ZOO_/D1/_more.005", cardFile({.keyname = "more", .lines = {"More zoo"}}));
    writeFile("ZOO_/D1/INIT.006", cardFile({.kind = KIND_INIT, .locked = true}));
    writeFile("ZOO_/D1/nest.007", cardFile({.init = EGG, .keyname = "nest"}));
    writeFile("ZOO_/D1/INIT.008", cardFile({.kind = KIND_INIT, .parent = NEST, .locked = true}));
    writeFile("ZOO_/D1/bad.00A", "\xEC\x03\x08");
    writeFile("ZOO.LST", std::string(4004, '\x07'));
  }

  static std::string home(const std::vector<std::string>& lines, int more, int init) {
    return cardFile(
        {.kind = KIND_HOME, .more = more, .init = init, .projectDir = "ZOO_", .lines = lines});
  }

  // Opens ZOO, puts the cursor on line `row` at column `col` and runs the
  // keys from Alt-L U on.
  RunResult unlinkAt(int row, int col, const std::string& keys) {
    std::string script = "<Wait 20>";
    for (int i = 0; i < row; ++i) script += "<Down>";
    for (int i = 0; i < col; ++i) script += "<Right>";
    return run({"ZOO"}, script + "<Alt-L>u<Wait 1>" + keys);
  }

  std::string line(int window, int n) {
    return reinterpret_cast<const char*>(windows[window].lines[n]);
  }
};

// A Door link to a card without links: the Fate box offers Delete and
// Orphan. Orphan renames lions.001 to lion{.001 with its bytes; Delete
// removes it. The line keeps the linkword's text, the Homecard is saved,
// and nothing else on disk changes, the project list included.
TEST_F(Unlinking, OrphanOrDeleteACardWithoutLinks) {
  for (const char* key : {"o", "d"}) {
    SCOPED_TRACE(key);
    TearDown();
    SetUp();
    Files expected = filesOnDisk();
    const std::string lion = expected["ZOO_/D1/lions.001"];
    ASSERT_TRUE(unlinkAt(0, 6, std::string("l<Wait 1>") + key).idle);
    EXPECT_TRUE(shown("Fate of linked card:"));
    EXPECT_TRUE(shown("Delete"));
    EXPECT_TRUE(shown("Orphan"));
    EXPECT_EQ(line(0, 0), "Meet lions");
    EXPECT_EQ(windows[0].linkAtCursor, 0);
    EXPECT_EQ(windows[0].modified, 0);
    EXPECT_EQ(screenRow(1).substr(0, 12), "Meet lions  ");
    EXPECT_EQ(attrAt(1, 5), attrAt(1, 0)) << "no longer drawn as a link";
    std::vector<std::string> lines = homeLines;
    lines[0] = "Meet lions";
    expected["ZOO"] = home(lines, MORE, INIT);
    expected.erase("ZOO_/D1/lions.001");
    if (key[0] == 'o') expected["ZOO_/D1/lion{.001"] = lion;
    EXPECT_EQ(filesOnDisk(), expected);
  }
}

// The linked card has links of its own, a Door link or only an Init link:
// message 35 instead of the Fate box. Yes orphans it with everything below
// it left on disk; No changes nothing.
TEST_F(Unlinking, CardWithChildLinksCanOnlyBeOrphaned) {
  struct Case {
    int row, col;
    const char* file;
    const char* orphan;
  } cases[] = {{1, 5, "ZOO_/D1/cubs.002", "ZOO_/D1/cub{.002"},
               {3, 6, "ZOO_/D1/nest.007", "ZOO_/D1/nes{.007"}};
  for (const Case& c : cases) {
    for (const char* answer : {"y", "n"}) {
      SCOPED_TRACE(std::string(c.file) + answer);
      TearDown();
      SetUp();
      Files expected = filesOnDisk();
      ASSERT_TRUE(unlinkAt(c.row, c.col, std::string("l<Wait 1>") + answer).idle);
      EXPECT_TRUE(shown("Linked card has child links of its own, so we can only"));
      EXPECT_FALSE(shown("Fate of linked card:"));
      if (answer[0] == 'y') {
        std::vector<std::string> lines = homeLines;
        lines[size_t(c.row)] = c.row == 1 ? "See cubs" : "Nest nest";
        expected["ZOO"] = home(lines, MORE, INIT);
        expected[c.orphan] = expected[c.file];
        expected.erase(c.file);
      }
      EXPECT_EQ(filesOnDisk(), expected);
    }
  }
}

// The More link and the Init link: the header loses the field, the More
// card is orphaned under 00A_mor{ style naming, the Init card can only be
// deleted ("This type cannot be orphaned", the box stays).
TEST_F(Unlinking, MoreAndInitLinks) {
  Files expected = filesOnDisk();
  ASSERT_TRUE(unlinkAt(0, 0, "m<Wait 1>o").idle);
  EXPECT_EQ(windows[0].hasMore, 0);
  expected["ZOO"] = home(homeLines, NO_CARD, INIT);
  expected["ZOO_/D1/_mor{.005"] = expected["ZOO_/D1/_more.005"];
  expected.erase("ZOO_/D1/_more.005");
  EXPECT_EQ(filesOnDisk(), expected);

  headlessReset();
  ASSERT_TRUE(unlinkAt(0, 0, "i<Wait 1>o<Wait 1><Esc><Wait 1>d").idle);
  EXPECT_TRUE(shown("This type cannot be orphaned"));
  EXPECT_EQ(windows[0].hasInit, 0);
  expected["ZOO"] = home(homeLines, NO_CARD, NO_CARD);
  expected.erase("ZOO_/D1/INIT.006");
  EXPECT_EQ(filesOnDisk(), expected);
}

// An Action link's Command card cannot be orphaned either; Cancel then
// leaves everything.
TEST_F(Unlinking, ActionCardCannotBeOrphaned) {
  Files expected = filesOnDisk();
  ASSERT_TRUE(unlinkAt(2, 4, "l<Wait 1>o<Wait 1><Esc><Wait 1>c").idle);
  EXPECT_TRUE(shown("This type cannot be orphaned"));
  EXPECT_EQ(line(0, 2), homeLines[2]);
  EXPECT_EQ(filesOnDisk(), expected);
}

// A linked card Unlink cannot reach: no file with its extension (message
// 72, then 45) or a file that does not load (45). Yes removes the link
// data alone; No changes nothing.
TEST_F(Unlinking, LinkedCardMissingOrUnreadable) {
  struct Case {
    int row, col;
    const char* plain;
    bool missing;
  } cases[] = {{4, 5, "Lost ghost", true}, {5, 4, "Bad bad", false}};
  for (const Case& c : cases) {
    for (const char* answer : {"y", "n"}) {
      SCOPED_TRACE(std::string(c.plain) + answer);
      TearDown();
      SetUp();
      Files expected = filesOnDisk();
      ASSERT_TRUE(unlinkAt(c.row, c.col, std::string("l<Wait 1><Esc><Wait 1>") + answer).idle);
      EXPECT_EQ(shown("Unable to find file with this extension: 009"), c.missing);
      EXPECT_TRUE(shown("Remove link data anyway?"));
      if (answer[0] == 'y') {
        std::vector<std::string> lines = homeLines;
        lines[size_t(c.row)] = c.plain;
        expected["ZOO"] = home(lines, MORE, INIT);
      }
      EXPECT_EQ(filesOnDisk(), expected);
    }
  }
}

// The Homecard's last link gone: it is saved as a plain card.
TEST_F(Unlinking, HomecardLosingItsLastLinkBecomesPlain) {
  writeFile("ZOO", home({"Meet " + door("lions", LION)}, NO_CARD, NO_CARD));
  ASSERT_TRUE(unlinkAt(0, 6, "l<Wait 1>d").idle);
  EXPECT_EQ(windows[0].kind, KIND_PLAIN);
  EXPECT_EQ(readFile("ZOO"), cardText({"Meet lions"}));
  EXPECT_FALSE(fs::exists(dir / "ZOO_" / "D1" / "lions.001"));
}

// A Crosslink at the cursor is the crosslinks' own removal: Unlink hands
// it over and touches no file itself.
TEST_F(Unlinking, CrosslinkGoesToItsOwnRemoval) {
  Files expected = filesOnDisk();
  ASSERT_TRUE(unlinkAt(6, 6, "l<Wait 1>").idle);
  EXPECT_FALSE(shown("Fate of linked card:"));
  EXPECT_EQ(line(0, 6), homeLines[6]);
  EXPECT_EQ(filesOnDisk(), expected);
}

// The linked card open in another window: Orphan leaves that window a
// copy of the current card; Cancel leaves it its card.
TEST_F(Unlinking, LinkedCardShownInAnotherWindow) {
  for (const char* key : {"o", "c"}) {
    SCOPED_TRACE(key);
    TearDown();
    SetUp();
    startPlatform(std::string("l<Wait 1>") + key);
    ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
    ASSERT_EQ(loadCard(READ_CARD, "ZOO_\\D1\\lions.001", 2), 1);
    windows[0].cursorCol = 6;
    placeCursor();
    runUntilIdle([] { unlink(); });
    EXPECT_EQ(windows[2].cardNumber, key[0] == 'o' ? HOMECARD : LION);
    EXPECT_EQ(line(2, 0), key[0] == 'o' ? "Meet lions" : "Lion card");
    EXPECT_EQ(fs::exists(dir / "ZOO_" / "D1" / "lion{.001"), key[0] == 'o');
  }
}

// The orphan name already taken: the rename fails with messages 20 and 21
// and nothing changes.
TEST_F(Unlinking, RenameRefused) {
  writeFile("ZOO_/D1/lion{.001", "in the way");
  Files expected = filesOnDisk();
  ASSERT_TRUE(unlinkAt(0, 6, "l<Wait 1>o<Wait 1><Esc><Wait 1><Esc>").idle);
  EXPECT_TRUE(shown("Unable to rename file: ZOO_\\D1\\lions.001"));
  EXPECT_TRUE(shown("Attempted rename was: ZOO_\\D1\\lion{.001"));
  EXPECT_EQ(line(0, 0), homeLines[0]);
  EXPECT_EQ(filesOnDisk(), expected);
}

// The current card cannot be saved (a file size limit below its size):
// with Orphan and with Delete the linked card's file is back under its
// own name, and every file is as it was; the card keeps its link.
TEST_F(Unlinking, FailedSaveLeavesEveryFileAsItWas) {
  for (const char* key : {"o", "d"}) {
    SCOPED_TRACE(key);
    TearDown();
    SetUp();
    std::vector<std::string> lines = homeLines;
    lines.resize(30, std::string(100, 'z'));
    writeFile("ZOO", home(lines, MORE, INIT));
    Files expected = filesOnDisk();
    startPlatform(std::string("l<Wait 1>") + key + "<Wait 1><Esc>");
    ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
    windows[0].cursorCol = 6;
    placeCursor();
    FileSizeLimit limit(1000);
    runUntilIdle([] { unlink(); });
    limit.lift();
    EXPECT_TRUE(shown("Unable to write to file: ZOO"));
    EXPECT_EQ(filesOnDisk(), expected);
    EXPECT_EQ(line(0, 0), homeLines[0]);
    EXPECT_EQ(windows[0].kind, KIND_HOME);
    EXPECT_EQ(windows[0].modified, 0);
  }
}

}  // namespace
