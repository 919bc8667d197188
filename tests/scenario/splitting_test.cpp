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
Files zoo() {
  return {
      {"ZOO", cardFile(homecard())},
      {"ZOO_/D1/lions.000", cardFile(lions())},
      {"ZOO_/D1/000_more.001", cardFile(lionsMore())},
      {"ZOO_/D1/cubs.002", cardFile(child(LIONS, "cubs"))},
      {"ZOO_/D1/zebras.003", cardFile(child(HOMECARD, "zebras"))},
      {"ZOO_/D1/manes.004", cardFile(child(LIONS, "manes"))},
      {"ZOO_/D1/map.005", cardFile(child(LIONS, "map", KIND_GRAPHIC))},
      {"ZOO_/D1/roar.006", cardFile(child(LIONS, "roar", KIND_COMMAND))},
      {"ZOO.LST", listFile({LIONS, MORE, CUBS, ZEBRAS, MANES, MAP, ROAR})},
  };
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

  // Every file of the test's directory but the help file, with its bytes.
  Files filesOnDisk() {
    Files files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::string name = fs::relative(e.path(), dir).generic_string();
      if (name != "CV.HLP") files[name] = readFile(name);
    }
    return files;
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

// Whether any presented frame shows `text`.
bool shown(const std::string& text) {
  for (const auto& f : headlessFrames())
    for (int r = 0; r < 25; ++r)
      if (frameRow(f, r).find(text) != std::string::npos) return true;
  return false;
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

}  // namespace
