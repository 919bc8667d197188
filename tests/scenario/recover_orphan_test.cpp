// Recover Orphan from the Link menu on a small project: the box with its
// directory and orphan panes, browsing and viewing, linking an orphan back
// as a Door, Note or More link under its proper name, the project list
// afterwards, the refusals, and saves that fail with every file on disk as
// it was.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "links/orphans.h"
#include "project/project.h"
#include "project/project_list.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

std::string door(const std::string& word, int n) { return "\x16" + word + "\x12" + ref(n); }

constexpr int LION = 1, CUB = 2, OLD_PARENT = 4;

using Files = std::map<std::string, std::string>;

// A list of card 4 alone: the bitmap's byte 0 has bit value 16; low and
// high are 4.
std::string listOf4() {
  std::string list(4004, '\0');
  list[0] = '\x10';
  list[4001] = list[4003] = '\x04';
  return list;
}

// The Homecard ZOO mentions lions as plain text. D1 holds the orphan
// lion{.001, which still names its old parent and has a cub of its own,
// and the orphaned graphic card pic{.003; D2 holds no orphan; D3 holds
// tige{.05K.
class RecoverOrphan : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    for (const char* d : {"D1", "D2", "D3"}) fs::create_directories(dir / "ZOO_" / d);
    writeFile("ZOO", home({"Meet lions now"}));
    writeFile("ZOO_/D1/lion{.001", lionCard(OLD_PARENT));
    writeFile("ZOO_/D1/cub.002", cardFile({.parent = LION, .keyname = "cub"}));
    writeFile("ZOO_/D1/pic{.003",
              cardFile({.kind = KIND_GRAPHIC, .locked = true, .keyname = "pic"}));
    writeFile("ZOO_/D2/zebra.02S", cardFile({.keyname = "zebra"}));
    writeFile("ZOO_/D3/tige{.05K", cardFile({.keyname = "tiger", .lines = {"Tiger card"}}));
    writeFile("ZOO.LST", listOf4());
  }

  static std::string home(const std::vector<std::string>& lines, int more = NO_CARD) {
    return cardFile({.kind = KIND_HOME, .more = more, .projectDir = "ZOO_", .lines = lines});
  }
  static std::string lionCard(int parent) {
    return cardFile(
        {.parent = parent, .keyname = "lions", .lines = {"Lion card", "see " + door("cub", CUB)}});
  }

  // Opens ZOO with the cursor on "lions" and runs the keys from Alt-L R on.
  RunResult recover(const std::string& keys) {
    return run({"ZOO"},
               "<Wait 20><Right><Right><Right><Right><Right><Right><Alt-L>r<Wait 1>" + keys);
  }

  // `width` cells of a row from `col`, as UTF-8.
  static std::string cells(int row, int col, int width) {
    std::string text = screenRow(row);
    std::string out;
    int c = 0;
    for (size_t i = 0; i < text.size();) {
      size_t n = (uint8_t(text[i]) < 0x80) ? 1 : (uint8_t(text[i]) < 0xE0) ? 2 : 3;
      if (c >= col && c < col + width) out += text.substr(i, n);
      i += n;
      ++c;
    }
    return out;
  }
  std::string line(int window, int n) {
    return reinterpret_cast<const char*>(windows[window].lines[n]);
  }
};

// The box: the title on the statusbar, the directories on the left, the
// orphans of the selected one on the right, dots in empty rows, "None
// here" for a directory without orphans; PgDn, a click on a directory row
// and Up/Down move the selections; Done leaves every file as it was.
TEST_F(RecoverOrphan, BrowsingTheBox) {
  Files before = filesOnDisk();
  ASSERT_TRUE(recover("").idle);
  EXPECT_EQ(cells(0, 27, 24), "Recover an orphaned file");
  EXPECT_EQ(cells(7, 38, 23), "PgUp/Dn    Up/Dn Arrows");
  EXPECT_EQ(cells(9, 38, 6), "\\D1   ");
  EXPECT_EQ(cells(10, 38, 6), "\\D2   ");
  EXPECT_EQ(cells(11, 38, 6), "\\D3   ");
  EXPECT_EQ(cells(12, 38, 6), "∙∙∙∙∙∙");
  EXPECT_EQ(cells(9, 49, 12), "lion{.001   ");
  EXPECT_EQ(cells(10, 49, 12), "pic{.003    ");
  EXPECT_EQ(cells(11, 49, 12), "∙∙∙∙∙∙∙∙∙∙∙∙");
  for (int row : {9, 11, 13, 15}) EXPECT_EQ(charAt(row, 22), '<');
  EXPECT_EQ(cells(9, 24, 4), "Help");
  EXPECT_EQ(cells(15, 24, 4), "Done");
  const uint8_t bar = attrAt(9, 38), plain = attrAt(10, 38);
  EXPECT_NE(bar, plain);
  EXPECT_EQ(attrAt(9, 49), bar) << "the first orphan is selected";

  headlessReset();
  ASSERT_TRUE(recover("<Down><PgDn>").idle);
  EXPECT_EQ(attrAt(10, 38), bar);
  EXPECT_EQ(cells(9, 49, 12), "None here   ");
  headlessReset();
  ASSERT_TRUE(recover("<Down>").idle);
  EXPECT_EQ(attrAt(10, 49), bar);
  EXPECT_EQ(attrAt(9, 49), plain);
  headlessReset();
  ASSERT_TRUE(recover("<Click 39,11>").idle);
  EXPECT_EQ(attrAt(11, 38), bar);
  EXPECT_EQ(cells(9, 49, 12), "tige{.05K   ");

  // View and Link where there is no orphan: "Nothing to do!", the box stays.
  headlessReset();
  ASSERT_TRUE(recover("<PgDn>v<Wait 1><Esc>l<Wait 1><Esc>").idle);
  EXPECT_TRUE(shown("Nothing to do!"));
  EXPECT_EQ(cells(9, 49, 12), "None here   ");
  headlessReset();
  ASSERT_TRUE(recover("<Click 24,15>").idle);
  EXPECT_EQ(cells(7, 38, 23).find("PgUp"), std::string::npos) << "Done closed the box";
  EXPECT_EQ(filesOnDisk(), before);
}

// With more than six directories the current card's directory is selected
// and at the top of the pane.
TEST_F(RecoverOrphan, ManyDirectoriesStartAtTheCurrentCards) {
  for (const char* d : {"D4", "D5", "D6", "D7", "D8"}) fs::create_directories(dir / "ZOO_" / d);
  writeFile("ZOO_/D5/fox.0B4", cardFile({.keyname = "fox"}));
  startPlatform("");
  ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
  clearWindow(0, 0);
  ASSERT_EQ(loadCard(READ_CARD, "ZOO_\\D5\\fox.0B4", 0), 1);
  runUntilIdle([] { recoverOrphan(); });
  EXPECT_EQ(cells(9, 38, 6), "\\D5   ");
  EXPECT_EQ(cells(12, 38, 6), "\\D8   ");
  EXPECT_EQ(cells(13, 38, 6), "∙∙∙∙∙∙");
  EXPECT_NE(attrAt(9, 38), attrAt(10, 38));
  EXPECT_EQ(cells(9, 49, 12), "None here   ");
}

// Linking the lion back as a Door, a Note or a More link of the Homecard:
// the link in the line or the header, the card under its new name with the
// Homecard as parent and its bytes otherwise kept, the orphan file gone,
// its cub untouched, and the card added to the project list.
TEST_F(RecoverOrphan, LinkedBackAsDoorNoteOrMore) {
  struct Case {
    const char* key;
    std::string line;
    int more;
    const char* file;
  } cases[] = {
      {"d<Wait 1><Enter><Wait 1><Enter>", "Meet " + door("lions", LION) + " now", NO_CARD,
       "ZOO_/D1/lions.001"},
      {"n<Wait 1><Enter><Wait 1><Enter>", "Meet \x13lions\x12" + ref(LION) + " now", NO_CARD,
       "ZOO_/D1/lions.001"},
      {"m", "Meet lions now", LION, "ZOO_/D1/_more.001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(c.key));
    TearDown();
    SetUp();
    Files expected = filesOnDisk();
    ASSERT_TRUE(recover(std::string("l<Wait 1>") + c.key).idle);
    EXPECT_TRUE(shown("Select link type:"));
    EXPECT_EQ(line(0, 0), c.line);
    expected["ZOO"] = home({c.line}, c.more);
    expected.erase("ZOO_/D1/lion{.001");
    expected[c.file] = lionCard(HOMECARD);
    std::string list = listOf4();
    list[0] = '\x12';
    list[4001] = '\x01';
    expected["ZOO.LST"] = list;
    EXPECT_EQ(filesOnDisk(), expected);
    EXPECT_FALSE(shown("The project list should be rebuilt."));
  }
}

// View shows the orphan in place of the current card with Okay and Link
// on the statusbar; Okay goes back to the box, Link links it, Esc ends
// the command with nothing changed.
TEST_F(RecoverOrphan, ViewThenOkayOrLink) {
  Files before = filesOnDisk();
  ASSERT_TRUE(recover("<Enter>").idle);
  EXPECT_EQ(cells(1, 0, 9), "Lion card");
  EXPECT_EQ(cells(0, 28, 4), "Okay");
  EXPECT_EQ(cells(0, 44, 4), "Link");
  EXPECT_NE(attrAt(0, 28), attrAt(0, 29)) << "hot letter";
  headlessReset();
  ASSERT_TRUE(recover("<Enter><Wait 1>o").idle);
  EXPECT_EQ(cells(9, 49, 12), "lion{.001   ");
  EXPECT_EQ(cells(1, 0, 14), "Meet lions now");
  headlessReset();
  ASSERT_TRUE(recover("<Enter><Wait 1><Esc>").idle);
  EXPECT_EQ(cells(7, 38, 4), "    ") << "the box is gone";
  EXPECT_EQ(filesOnDisk(), before);
  headlessReset();
  ASSERT_TRUE(recover("<Enter><Wait 1>l<Wait 1>m").idle);
  EXPECT_TRUE(fs::exists(dir / "ZOO_" / "D1" / "_more.001"));
  EXPECT_FALSE(fs::exists(dir / "ZOO_" / "D1" / "lion{.001"));
}

// A graphic card brought back: the list cannot simply take it in, so the
// menu asks to rebuild it. Yes builds and writes it (with the graphic card
// listed); No leaves NAME.LST as it was.
TEST_F(RecoverOrphan, GraphicCardAsksToRebuildTheList) {
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    TearDown();
    SetUp();
    ASSERT_TRUE(recover(std::string("<Down>l<Wait 1>d<Wait 1><Enter><Wait 1><Enter><Wait 1>") +
                        answer + "<Wait 20><Esc>")
                    .idle);
    EXPECT_TRUE(shown("The project list should be rebuilt."));
    EXPECT_TRUE(fs::exists(dir / "ZOO_" / "D1" / "lions.003"));
    std::string list = readFile("ZOO.LST");
    if (answer[0] == 'y') {
      EXPECT_EQ(uint8_t(list[0]), 8) << "card 3 alone is listed";
      EXPECT_EQ(listValid, 1);
    } else {
      EXPECT_EQ(list, listOf4());
      EXPECT_EQ(listValid, 0);
    }
  }
}

// No card directory at all: "Nothing to do!". A line too full for a link:
// "No more room", and Esc ends with nothing changed.
TEST_F(RecoverOrphan, Refusals) {
  fs::remove_all(dir / "ZOO_");
  fs::create_directories(dir / "ZOO_");
  ASSERT_TRUE(recover("").idle);
  EXPECT_TRUE(shown("Nothing to do!"));
  EXPECT_FALSE(shown("Recover an orphaned file"));

  TearDown();
  SetUp();
  writeFile("ZOO", home({"Meet lions " + std::string(106, 'x')}));
  Files before = filesOnDisk();
  ASSERT_TRUE(recover("l<Wait 1>d<Wait 1><Enter><Wait 1><Esc><Wait 1><Esc>").idle);
  EXPECT_TRUE(shown("No more room"));
  EXPECT_EQ(filesOnDisk(), before);
}

// A save that fails, the current card's (too long for the file size limit)
// or the orphan's: the new file goes again, the orphan keeps its name and
// every file is as it was; the card keeps no link.
TEST_F(RecoverOrphan, FailedSaveLeavesEveryFileAsItWas) {
  for (bool bigHome : {true, false}) {
    SCOPED_TRACE(bigHome);
    TearDown();
    SetUp();
    std::vector<std::string> big(30, std::string(100, 'z'));
    if (bigHome) {
      big[0] = "Meet lions now";
      writeFile("ZOO", home(big));
    } else {
      writeFile("ZOO_/D1/lion{.001", cardFile({.parent = OLD_PARENT, .lines = big}));
    }
    Files expected = filesOnDisk();
    startPlatform("l<Wait 1>d<Wait 1><Enter><Wait 1><Enter><Wait 1><Esc>");
    ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
    windows[0].cursorCol = 6;
    placeCursor();
    FileSizeLimit limit(1000);
    int answer = -1;
    runUntilIdle([&] { answer = recoverOrphan(); });
    limit.lift();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(shown(bigHome ? "Unable to write to file: ZOO"
                              : "Unable to write to file: ZOO_\\D1\\lions.001"));
    EXPECT_EQ(filesOnDisk(), expected);
    EXPECT_EQ(line(0, 0), "Meet lions now");
  }
}

}  // namespace
