// Splitting cards from the Link menu's Split submenu: the new card, the
// renamed and re-parented cards, the parent's link and the project list,
// the refusals, cards shown in windows, and a failed save that leaves
// every file as it was.
#include "links/splitting.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "links/following.h"
#include "project/project.h"
#include "project/project_list.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

// The cards of the zoo project and the new card a split makes.
enum : int { LIONS, MORE, CUBS, ZEBRAS, MANES, MAP, ROAR, NEW };

std::string link(char code, const std::string& word, int card) {
  return std::string(1, code) + word + "\x12" + ref(card);
}
std::string door(const std::string& word, int card) { return link('\x16', word, card); }

const std::string homeLine0 = "The " + door("lions", LIONS) + " sleep.";
const std::string homeLine1 = door("zebras", ZEBRAS) + " run.";
const std::vector<std::string> lionLines = {
    "Lions sleep all day.", "Their " + door("cubs", CUBS) + " play.",
    "Like " + link('\x1D', "zebras", ZEBRAS) + ", they rest.",
    link('\x13', "manes", MANES) + " " + link('\x01', "map", MAP) + " " +
        link('\x17', "roar", ROAR)};

CardFixture homecard(std::vector<std::string> lines = {homeLine0, homeLine1}) {
  return {.kind = KIND_HOME, .projectDir = "ZOO_", .lines = std::move(lines)};
}
CardFixture lions() { return {.more = MORE, .keyname = "lions", .lines = lionLines}; }
CardFixture lionsMore() {
  return {.parent = LIONS, .keyname = "more", .lines = {"More on lions."}};
}
CardFixture child(int parent, const char* keyname, uint8_t kind = KIND_CARD) {
  return {.kind = kind,
          .parent = parent,
          .locked = kind != KIND_CARD,
          .keyname = keyname,
          .lines = {std::string("About ") + keyname + "."}};
}

// NAME.LST listing `cards`.
std::string listFile(const std::vector<int>& cards) {
  std::string bits(4000, '\0');
  int low = -1, high = -1;
  for (int c : cards) {
    bits[size_t(c / 8)] = char(uint8_t(bits[size_t(c / 8)]) | 1 << (c % 8));
    low = low < 0 || c < low ? c : low;
    high = c > high ? c : high;
  }
  for (int v : {low, high}) {
    bits += char((v >> 8) & 0xFF);
    bits += char(v & 0xFF);
  }
  return bits;
}

// The project file: `current` the current window's index, `shown` the
// cards of the windows by index ("" for the Homecard).
std::string projectFile(int current, const std::map<int, std::string>& shown) {
  std::string out = std::string("\xEC\x03\x1D ", 4) + "\x07ZOO_ \x08" + char(current + 1) + " ";
  for (const auto& [window, path] : shown)
    out += "\x09" + std::string(1, char(window + 1)) + (path.empty() ? "\x19" : path) + " ";
  return out;
}

using Files = std::map<std::string, std::string>;

// The zoo project: the Homecard's Door links to lions and zebras; lions
// has a More card and on its lines a Door, a Crosslink, a Note, a Graphic
// and an Action link.
std::map<std::string, CardFixture> zooCards() {
  return {
      {"ZOO", homecard()},
      {"ZOO_/D1/lions.000", lions()},
      {"ZOO_/D1/000_more.001", lionsMore()},
      {"ZOO_/D1/cubs.002", child(LIONS, "cubs")},
      {"ZOO_/D1/zebras.003", child(HOMECARD, "zebras")},
      {"ZOO_/D1/manes.004", child(LIONS, "manes")},
      {"ZOO_/D1/map.005", child(LIONS, "map", KIND_GRAPHIC)},
      {"ZOO_/D1/roar.006", child(LIONS, "roar", KIND_COMMAND)},
  };
}

Files zoo() {
  Files files;
  for (const auto& [name, card] : zooCards()) files[name] = cardFile(card);
  files["ZOO.LST"] = listFile({LIONS, MORE, CUBS, ZEBRAS, MANES, MAP, ROAR});
  return files;
}

const std::vector<int> listedAfter = {LIONS, MORE, CUBS, ZEBRAS, MANES, MAP, ROAR, NEW};

class Splitting : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fs::create_directories(dir / "ZOO_" / "D1");
  }

  void writeFiles(const Files& files) {
    for (const auto& [name, bytes] : files) writeFile(name, bytes);
  }

  // Starts on the zoo project with the windows of `shown`, then `script`.
  RunResult start(const Files& files, int current, const std::map<int, std::string>& shown,
                  const std::string& script) {
    writeFiles(files);
    writeFile("ZOO.PRJ", projectFile(current, shown));
    return run({"ZOO"}, "<Wait 20>" + script);
  }
};

// The files that differ between `got` and `want`, each with its bytes.
std::string differences(const Files& got, const Files& want) {
  auto shownBytes = [](const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += c >= 32 && c < 127 ? std::string(1, char(c)) : std::string(hex);
    }
    return out;
  };
  std::string out;
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end())
      out += name + ": missing\n";
    else if (it->second != bytes)
      out += name + ":\n  got  " + shownBytes(it->second) + "\n  want " + shownBytes(bytes) + "\n";
  }
  for (const auto& [name, bytes] : got)
    if (!want.count(name)) out += name + ": not expected\n";
  return out;
}

std::string line(int window, int n) {
  return reinterpret_cast<const char*>(windows[window].lines[n]);
}

// The first `count` edit rows on screen, trailing blanks cut, each ended by "|".
std::string editRows(int count) {
  std::string out;
  for (int r = 1; r <= count; ++r) {
    std::string row = screenRow(r);
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "|";
  }
  return out;
}

// Each command on the zoo project, with the window on the card split:
// every file the split writes, renames or leaves.
TEST_F(Splitting, EachCommand) {
  struct Case {
    const char* name;
    const char* shownCard;
    std::string keys;
    const char* windowName;  // the current window's card afterwards
    const char* rows;        // its first two edit rows, ended by "|"
    Files changes;           // "" removes a file
  } cases[] = {
      {"above a Door child of the Homecard",
       "ZOO_\\D1\\lions.000",
       "<Alt-L>sa",
       "007_more.000",
       "Lions sleep all day.|Their cubs play.|",
       {{"ZOO", cardFile(homecard({"The " + door("lions", NEW) + " sleep.", homeLine1}))},
        {"ZOO_/D1/lions.000", ""},
        {"ZOO_/D1/lions.007", cardFile({.more = LIONS, .keyname = "lions"})},
        {"ZOO_/D1/007_more.000",
         cardFile({.parent = NEW, .more = MORE, .keyname = "more", .lines = lionLines})}}},
      {"above the More card of lions",
       "ZOO_\\D1\\000_more.001",
       "<Alt-L>sa",
       "007_more.001",
       "More on lions.||",
       {{"ZOO_/D1/lions.000", cardFile({.more = NEW, .keyname = "lions", .lines = lionLines})},
        {"ZOO_/D1/000_more.001", ""},
        {"ZOO_/D1/000_more.007", cardFile({.parent = LIONS, .more = MORE, .keyname = "more"})},
        {"ZOO_/D1/007_more.001",
         cardFile({.parent = NEW, .keyname = "more", .lines = {"More on lions."}})}}},
      {"below a card with a More card",
       "ZOO_\\D1\\lions.000",
       "<Alt-L>sb",
       "lions.000",
       "Lions sleep all day.|Their cubs play.|",
       {{"ZOO_/D1/lions.000", cardFile({.more = NEW, .keyname = "lions", .lines = lionLines})},
        {"ZOO_/D1/000_more.007", cardFile({.parent = LIONS, .more = MORE, .keyname = "more"})},
        {"ZOO_/D1/000_more.001", ""},
        {"ZOO_/D1/007_more.001",
         cardFile({.parent = NEW, .keyname = "more", .lines = {"More on lions."}})}}},
      {"below a card without one",
       "ZOO_\\D1\\cubs.002",
       "<Alt-L>sb",
       "cubs.002",
       "About cubs.||",
       {{"ZOO_/D1/cubs.002",
         cardFile({.parent = LIONS, .more = NEW, .keyname = "cubs", .lines = {"About cubs."}})},
        {"ZOO_/D1/002_more.007", cardFile({.parent = CUBS, .keyname = "more"})}}},
      {"below the Homecard",
       "",
       "<Alt-L>sb",
       "ZOO",
       "The lions sleep.|zebras run.|",
       {{"ZOO", cardFile({.kind = KIND_HOME,
                          .more = NEW,
                          .projectDir = "ZOO_",
                          .lines = {homeLine0, homeLine1}})},
        {"ZOO_/D1/_more.007", cardFile({.keyname = "more"})}}},
      {"at the cursor on line 1",
       "ZOO_\\D1\\lions.000",
       "<Down><Alt-L>sc",
       "lions.000",
       "Lions sleep all day.||",
       {{"ZOO_/D1/lions.000", cardFile({.more = NEW, .keyname = "lions", .lines = {lionLines[0]}})},
        {"ZOO_/D1/000_more.007", cardFile({.parent = LIONS,
                                           .more = MORE,
                                           .keyname = "more",
                                           .lines = {lionLines[1], lionLines[2], lionLines[3]}})},
        {"ZOO_/D1/000_more.001", ""},
        {"ZOO_/D1/007_more.001",
         cardFile({.parent = NEW, .keyname = "more", .lines = {"More on lions."}})},
        // The children keep their names; the Crosslink's card its parent.
        {"ZOO_/D1/cubs.002", cardFile(child(NEW, "cubs"))},
        {"ZOO_/D1/manes.004", cardFile(child(NEW, "manes"))},
        {"ZOO_/D1/map.005", cardFile(child(NEW, "map", KIND_GRAPHIC))},
        {"ZOO_/D1/roar.006", cardFile(child(NEW, "roar", KIND_COMMAND))}}},
      {"at the cursor on line 0",
       "ZOO_\\D1\\cubs.002",
       "<Alt-L>sc",
       "cubs.002",
       "||",
       {{"ZOO_/D1/cubs.002", cardFile({.parent = LIONS, .more = NEW, .keyname = "cubs"})},
        {"ZOO_/D1/002_more.007",
         cardFile({.parent = CUBS, .keyname = "more", .lines = {"About cubs."}})}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    resetHistories();
    fs::remove_all(dir / "ZOO_");
    fs::create_directories(dir / "ZOO_" / "D1");
    Files expected = zoo();
    expected["ZOO.LST"] = listFile(listedAfter);
    for (const auto& [name, bytes] : c.changes) {
      if (bytes.empty())
        expected.erase(name);
      else
        expected[name] = bytes;
    }
    std::string prj = projectFile(0, {{0, c.shownCard}});
    expected["ZOO.PRJ"] = prj;
    RunResult r = start(zoo(), 0, {{0, c.shownCard}}, c.keys + "<Wait 1><Esc>");
    ASSERT_TRUE(r.idle);
    EXPECT_TRUE(shown("Jump now to the child card?"));
    EXPECT_EQ(differences(filesOnDisk(), expected), "");
    EXPECT_EQ(currentWindow, 0);
    EXPECT_STREQ(windows[0].fileName, c.windowName);
    EXPECT_EQ(windows[0].modified, 0);
    EXPECT_EQ(windows[0].cursorCol, 0);
    EXPECT_EQ(editRows(2), c.rows);
    EXPECT_EQ(lastCardNumber, NEW);
    EXPECT_EQ(listHas(NEW), 1);
  }
}

// A plain card with no project open: Below This Card makes it the Homecard
// of a new project first, and its More card the project's first card.
TEST_F(Splitting, BelowAPlainCardMakesTheProject) {
  writeFile("notes", "Lions sleep\n");
  ASSERT_TRUE(run({"notes"}, "<Wait 20><Alt-L>sb<Wait 1><Esc>").idle);
  EXPECT_TRUE(shown("Jump now to the child card?"));
  EXPECT_EQ(
      readFile("notes"),
      cardFile({.kind = KIND_HOME, .more = 0, .projectDir = "notes_", .lines = {"Lions sleep"}}));
  EXPECT_EQ(readFile("notes_/D1/_more.000"), cardFile({.keyname = "more"}));
  EXPECT_EQ(windows[0].kind, KIND_HOME);
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(editRows(1), "Lions sleep|");
}

// Enter at the jump prompt opens the new card in the next window, the
// split card going onto the history of the window it was in.
TEST_F(Splitting, JumpOpensTheNewCard) {
  ASSERT_TRUE(start(zoo(), 0, {{0, "ZOO_\\D1\\lions.000"}}, "<Alt-L>sb<Wait 1><Enter>").idle);
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(previousWindow, 0);
  EXPECT_EQ(windows[1].cardNumber, NEW);
  EXPECT_STREQ(windows[1].fileName, "000_more.007");
  EXPECT_EQ(windows[1].moreCard, MORE);
  EXPECT_EQ(historyCount(0), 1);
  EXPECT_EQ(historyEntry(0, 0), LIONS);
  EXPECT_EQ(editRows(1), "|");
}

// What is refused leaves every file as it was and uses no card number:
// above the Homecard or a plain card; a card the split must change whose
// file is missing or does not load, found before anything is written.
TEST_F(Splitting, Refusals) {
  struct Case {
    const char* name;
    const char* shownCard;
    std::string keys;
    const char* removed;  // a file taken from the zoo project
    const char* spoilt;   // a file of the zoo project that is no card
    const char* message;
  } cases[] = {
      {"above the Homecard", "", "<Alt-L>sa", nullptr, nullptr, "Can't split above the Homecard"},
      {"above, the parent missing", "ZOO_\\D1\\cubs.002", "<Alt-L>sa", "ZOO_/D1/lions.000", nullptr,
       "Unable to find file with this extension: 000"},
      {"below, the More card missing", "ZOO_\\D1\\lions.000", "<Alt-L>sb", "ZOO_/D1/000_more.001",
       nullptr, "Unable to find file with this extension: 001"},
      {"at the cursor, a Note's card missing", "ZOO_\\D1\\lions.000", "<Down><Alt-L>sc",
       "ZOO_/D1/manes.004", nullptr, "Unable to find file with this extension: 004"},
      {"at the cursor, a Graphic's card no card", "ZOO_\\D1\\lions.000", "<Down><Alt-L>sc", nullptr,
       "ZOO_/D1/map.005", "Not a hypertext file: ZOO_\\D1\\map.005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    fs::remove_all(dir / "ZOO_");
    fs::create_directories(dir / "ZOO_" / "D1");
    Files files = zoo();
    if (c.removed) files.erase(c.removed);
    if (c.spoilt) files[c.spoilt] = "Just some text.\n";
    files["ZOO.PRJ"] = projectFile(0, {{0, c.shownCard}});
    RunResult r = start(files, 0, {{0, c.shownCard}}, c.keys + "<Wait 1><Esc>");
    ASSERT_TRUE(r.idle);
    EXPECT_TRUE(shown(c.message));
    EXPECT_FALSE(shown("Jump now to the child card?"));
    EXPECT_EQ(differences(filesOnDisk(), files), "");
    EXPECT_EQ(windows[0].modified, 0);
    EXPECT_NE(lastCardNumber, NEW) << "no card number used";
  }
  // Above This Card in a plain card with no project open.
  headlessReset();
  fs::remove_all(dir / "ZOO_");
  writeFile("notes", "Lions sleep\n");
  ASSERT_TRUE(run({"notes"}, "<Wait 20><Alt-L>sa<Wait 1><Esc>").idle);
  EXPECT_TRUE(shown("Can't split above the Homecard"));
  EXPECT_EQ(readFile("notes"), "Lions sleep\n");
  EXPECT_FALSE(fs::exists(dir / "notes_"));
  EXPECT_EQ(windows[0].kind, KIND_PLAIN);
}

// A card the split changes that a window shows is changed there: its
// unsaved edits go into the file the split writes, the window shows the
// card as saved, and a window whose card was set aside while the split
// used it comes back with the card as the split left it, so that saving
// it later keeps the split.
TEST_F(Splitting, CardsShownInWindowsAreChangedThere) {
  // Window 1 (the one the split works in) shows the Homecard, edited.
  ASSERT_TRUE(start(zoo(), 1, {{0, ""}, {1, "ZOO_\\D1\\lions.000"}},
                    "<Alt-1>Big <Alt-2><Alt-L>sa<Wait 1><Esc>")
                  .idle);
  const std::string bigLine = "Big The " + door("lions", NEW) + " sleep.";
  EXPECT_EQ(readFile("ZOO"), cardFile(homecard({bigLine, homeLine1})));
  EXPECT_EQ(line(0, 0), bigLine);
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(editRows(1), "Lions sleep all day.|");

  // Window 1 shows the Homecard, edited; window 2, set aside, a copy of
  // the card split, which is saved again after the split.
  headlessReset();
  fs::remove_all(dir / "ZOO_");
  fs::create_directories(dir / "ZOO_" / "D1");
  ASSERT_TRUE(start(zoo(), 2, {{0, ""}, {1, "ZOO_\\D1\\lions.000"}, {2, "ZOO_\\D1\\lions.000"}},
                    "<Alt-1>Big <Alt-3><Alt-L>sa<Wait 1><Esc><Alt-2>Old <F2>")
                  .idle);
  EXPECT_EQ(readFile("ZOO"), cardFile(homecard({bigLine, homeLine1})));
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_STREQ(windows[1].fileName, "007_more.000");
  EXPECT_EQ(windows[1].parentCard, NEW);
  std::vector<std::string> oldLions = lionLines;
  oldLions[0] = "Old " + oldLions[0];
  EXPECT_EQ(readFile("ZOO_/D1/007_more.000"),
            cardFile({.parent = NEW, .more = MORE, .keyname = "more", .lines = oldLions}));
  EXPECT_FALSE(fs::exists(dir / "ZOO_" / "D1" / "lions.000"));
  EXPECT_EQ(readFile("ZOO_/D1/lions.007"), cardFile({.more = LIONS, .keyname = "lions"}));

  // Split at Cursor with the More card edited in window 3 and a child
  // edited in window 1, set aside while the split works.
  headlessReset();
  fs::remove_all(dir / "ZOO_");
  fs::create_directories(dir / "ZOO_" / "D1");
  ASSERT_TRUE(
      start(zoo(), 1,
            {{0, "ZOO_\\D1\\cubs.002"}, {1, "ZOO_\\D1\\lions.000"}, {2, "ZOO_\\D1\\000_more.001"}},
            "<Alt-3>Edited <Alt-1>Kid <Alt-2><Down><Alt-L>sc<Wait 1><Esc>")
          .idle);
  EXPECT_EQ(readFile("ZOO_/D1/007_more.001"),
            cardFile({.parent = NEW, .keyname = "more", .lines = {"Edited More on lions."}}));
  EXPECT_FALSE(fs::exists(dir / "ZOO_" / "D1" / "000_more.001"));
  EXPECT_STREQ(windows[2].fileName, "007_more.001");
  EXPECT_EQ(windows[2].modified, 0);
  CardFixture cubs = child(NEW, "cubs");
  cubs.lines = {"Kid About cubs."};
  EXPECT_EQ(readFile("ZOO_/D1/cubs.002"), cardFile(cubs));
  EXPECT_EQ(windows[0].parentCard, NEW);
  EXPECT_EQ(line(0, 0), "Kid About cubs.");
  EXPECT_EQ(windows[0].modified, 0);
}

// A save that fails part way through (files limited in size, so that the
// one large card of each case cannot be written) puts every file back as
// it was: cards written before it get their old bytes again, new files
// go. The windows are as they were, unsaved edits still unsaved.
TEST_F(Splitting, AFailedSaveLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::string keys;
    const char* large;  // the card that cannot be written
    bool first;         // its large lines go before its others
    const char* path;   // the file whose save fails
    bool edited;        // more windows, with unsaved edits
  } cases[] = {
      {"above: the parent, after the new card", "<Alt-L>sa", "ZOO", false, "ZOO", false},
      {"above: the card split, after the parent", "<Alt-L>sa", "ZOO_/D1/lions.000", false,
       "ZOO_\\D1\\007_more.000", false},
      {"below: the More card, after the new card", "<Alt-L>sb", "ZOO_/D1/000_more.001", false,
       "ZOO_\\D1\\007_more.001", false},
      {"below: the card split, after the More card", "<Alt-L>sb", "ZOO_/D1/lions.000", false,
       "ZOO_\\D1\\lions.000", false},
      {"at the cursor: a child, after the More card", "<Down><Alt-L>sc", "ZOO_/D1/cubs.002", false,
       "ZOO_\\D1\\cubs.002", false},
      {"at the cursor: the card split, after every child", "<Down><Down><Down><Alt-L>sc",
       "ZOO_/D1/lions.000", true, "ZOO_\\D1\\lions.000", false},
      {"at the cursor: the last child, with windows edited",
       "<Alt-3>Edited <Alt-1>Kid <Alt-2><Down><Alt-L>sc", "ZOO_/D1/roar.006", false,
       "ZOO_\\D1\\roar.006", true},
  };
  const std::string large(110, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    fs::remove_all(dir / "ZOO_");
    fs::create_directories(dir / "ZOO_" / "D1");
    // The large card, rebuilt with two more lines of 110 bytes.
    Files files = zoo();
    CardFixture card = zooCards().at(c.large);
    card.lines.insert(c.first ? card.lines.begin() : card.lines.end(), {large, large});
    files[c.large] = cardFile(card);
    std::map<int, std::string> shownCards = {{0, "ZOO_\\D1\\lions.000"}};
    int currentIndex = 0;
    if (c.edited) {
      shownCards = {
          {0, "ZOO_\\D1\\cubs.002"}, {1, "ZOO_\\D1\\lions.000"}, {2, "ZOO_\\D1\\000_more.001"}};
      currentIndex = 1;
    }
    files["ZOO.PRJ"] = projectFile(currentIndex, shownCards);

    writeFiles(files);
    FileSizeLimit limit(250);
    RunResult r = run({"ZOO"}, "<Wait 20>" + c.keys + "<Wait 1><Esc><Wait 1><Esc>");
    limit.lift();
    ASSERT_TRUE(r.idle);

    EXPECT_TRUE(shown(std::string("Unable to write to file: ") + c.path));
    EXPECT_FALSE(shown("Jump now to the child card?"));
    EXPECT_EQ(differences(filesOnDisk(), files), "");
    EXPECT_EQ(listHas(NEW), 0);
    const CardWindow& k = windows[currentIndex];
    EXPECT_EQ(k.cardNumber, LIONS);
    EXPECT_STREQ(k.fileName, "lions.000");
    EXPECT_STREQ(k.keyname, "lions");
    EXPECT_EQ(k.moreCard, MORE);
    EXPECT_EQ(k.parentCard, HOMECARD);
    EXPECT_EQ(k.modified, 0);
    EXPECT_EQ(line(currentIndex, c.first ? 3 : 1), lionLines[1]);
    if (c.edited) {
      EXPECT_STREQ(windows[2].fileName, "000_more.001");
      EXPECT_EQ(line(2, 0), "Edited More on lions.");
      EXPECT_EQ(windows[2].parentCard, LIONS);
      EXPECT_EQ(windows[2].modified, 1);
      EXPECT_EQ(line(0, 0), "Kid About cubs.");
      EXPECT_EQ(windows[0].parentCard, LIONS);
      EXPECT_EQ(windows[0].modified, 1);
    }
  }
}

}  // namespace
