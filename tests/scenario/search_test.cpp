// Search and replace across the cards of a small project: the modes in
// both directions, the order the project list gives, matches beside and
// inside links, and what happens to a card with unsaved changes.
#include "tools/search.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "platform/headless/headless.h"
#include "project/project_list.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "tools/search_settings.h"

namespace {

std::string door(const std::string& word, int n) { return "\x16" + word + "\x12" + ref(n); }

// The Homecard ZOO links to card 0 (whose reference is "!!") and card 2;
// cards 0, 1 and 2 are listed, card 3 is on disk but not in the list.
// "lion" is in the Homecard (line 0 and the end of line 49), card 1 and
// card 3.
class Search : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    std::filesystem::create_directories(dir / "ZOO_" / "D1");
    std::vector<std::string> home(50);
    home[0] = "lion " + door("cubs", 0) + " roam";
    home[2] = "Elk " + door("herd", 2);
    home[49] = "the end: LION";
    writeFile("ZOO", cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = home}));
    writeFile("ZOO_/D1/CUBS.000", cardFile({.lines = {"Cubs play", "a mouse"}}));
    writeFile("ZOO_/D1/ELK.001", cardFile({.parent = 2, .lines = {"", "an old Lion here"}}));
    writeFile("ZOO_/D1/HERD.002", cardFile({.lines = {"see " + door("again", 0)}}));
    writeFile("ZOO_/D1/STRAY.003", cardFile({.lines = {"a stray lion"}}));
    clearProjectList();
    for (int n : {0, 1, 2}) listAdd(n);
    writeFile("ZOO.LST", encodeListFile());
    clearProjectList();
  }

  // Opens the project, sets the Find text (and the Replace text when one is
  // given), then runs `script`.
  RunResult go(const std::string& find, const std::string& script, const char* replace = nullptr) {
    std::string texts = "<Alt-S>f" + find + "<Enter>";
    if (replace) texts += std::string("r") + replace + "<Enter>";
    headlessReset();  // what each run shows, alone
    return run({"ZOO"}, "<Wait 20>" + texts + "<Esc>" + script);
  }

  // Line `line` of a card file's text.
  std::string fileLine(const std::string& file, int line) {
    std::string bytes = readFile(file);
    size_t pos = uint8_t(bytes[3]);
    for (int i = 0; i < line; ++i) pos = bytes.find('\n', pos) + 1;
    return bytes.substr(pos, bytes.find('\n', pos) - pos);
  }

  static std::string cardLine(int line) {
    return reinterpret_cast<const char*>(current().lines[line]);
  }
};

// The files a run changed, by comparing with what was there before it.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : after) {
    auto old = before.find(name);
    if (old == before.end() || old->second != bytes) changed.push_back(name);
  }
  return changed;
}

// Searches that stay in the Homecard or end at once: where the cursor
// lands, and the message. The cursor starts at line 0, column 0.
TEST_F(Search, InTheCurrentCard) {
  struct Case {
    const char* what;
    const char* find;
    const char* script;
    int card, row, col;
    const char* message;  // shown somewhere, or ""
    bool looked;          // the "Looking..." box appeared
  } cases[] = {
      {"down with the cursor on a match finds it", "LION", "<Alt-S>d<Esc>", HOMECARD, 1, 0, "",
       false},
      // Line 49 comes onto the last edit row.
      {"a match at the end of the card", "lion", "<Alt-S>d<KP+><Esc>", HOMECARD, 24, 9, "", false},
      {"inside a linkword's text", "ub", "<Alt-S>d<Esc>", HOMECARD, 1, 6, "", false},
      {"up from the Homecard looks at no other card", "mouse", "<End><Alt-S>u", HOMECARD, 1, 14,
       "Not found", false},
      {"up finds the match before the cursor", "lion", "<End><Alt-S>u<Esc>", HOMECARD, 1, 0, "",
       false},
      {"Grey- goes up from a shown match", "o", "<Alt-S>d<KP+><KP-><KP->", HOMECARD, 1, 2,
       "Not found", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    go(c.find, c.script);
    EXPECT_EQ(current().cardNumber, c.card);
    EXPECT_EQ(current().cursorRow, c.row);
    EXPECT_EQ(current().cursorCol, c.col);
    if (*c.message) {
      EXPECT_TRUE(shown(c.message));
    }
    EXPECT_EQ(shown("Looking..."), c.looked);
  }
}

// The visit order of the project list: down from the Homecard the lowest
// card first, up the lower cards and the Homecard last; card 3 is not
// listed and never visited.
TEST_F(Search, VisitOrderAndItsMessages) {
  struct Case {
    const char* what;
    const char* find;
    const char* script;
    int card;    // the card in the current window at the end
    int window;  // the current window
    const char* message;
  } cases[] = {
      {"down from the Homecard to card 1", "old", "<Alt-S>d<Wait 1><Enter><Esc>", 1, 0, ""},
      {"the window chosen in the Found in box", "old", "<Alt-S>d<Wait 1>3<Esc>", 1, 2, ""},
      {"Esc in the Found in box stops the search", "old", "<Alt-S>d<Wait 1><Esc>", HOMECARD, 0, ""},
      {"Prompt Before Jump off: no question", "old", "<Alt-S>jd<Wait 1><Esc>", 1, 0, ""},
      {"past card 1 to the end of the list", "lion", "<Alt-S>d<KP+><KP+><Wait 1><Enter><KP+>", 1, 0,
       "Not found"},
      {"up from card 2 visits the Homecard last",
       "end:", "<KP2><KP2><KP3><Alt-S>u<Wait 1><Enter><Esc>", HOMECARD, 0, ""},
      {"down from the last listed card", "lion", "<KP2><KP2><KP3><Alt-S>d", 2, 0,
       "No more cards to search"},
      {"Esc before a visit", "stray", "<Alt-S>d<Esc>", HOMECARD, 0, "Search aborted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    go(c.find, c.script);
    EXPECT_EQ(currentWindow, c.window);
    EXPECT_EQ(current().cardNumber, c.card);
    if (*c.message) {
      EXPECT_TRUE(shown(c.message));
    }
  }
  go("old", "<Alt-S>jd<Wait 1><Esc>");
  EXPECT_FALSE(shown("Found in"));
  // The card found is searched from its top, and the cursor is on the match.
  go("old", "<Alt-S>d<Wait 1><Enter>");
  EXPECT_TRUE(shown("Found in ELK.001"));
  EXPECT_EQ(current().cursorRow, 2);
  EXPECT_EQ(current().cursorCol, 3);
  EXPECT_EQ(attrAt(2, 3), attrAt(2, 5));
  EXPECT_NE(attrAt(2, 3), attrAt(2, 0));
}

// A link's codes and the two reference bytes after its end code are no
// text: "!!" is card 0's reference in the Homecard and in card 2, and the
// other texts would run over a link's start or end. Nothing is found, no
// card is opened, and Replace All changes no file.
TEST_F(Search, MatchesNeverCrossOrTouchALink) {
  const char* finds[] = {"!!", "n c", "s r", "bs!"};
  for (const char* find : finds) {
    SCOPED_TRACE(find);
    auto before = filesOnDisk();
    go(find, "<Alt-S>a", "??");
    EXPECT_TRUE(shown("Not found"));
    EXPECT_FALSE(shown("Found in"));
    EXPECT_EQ(current().cardNumber, HOMECARD);
    EXPECT_EQ(cardLine(0), "lion " + door("cubs", 0) + " roam");
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(changedFiles(before, filesOnDisk()), std::vector<std::string>{});
  }
}

// A card file read while cards are visited holds the Find text only where
// its loaded lines would: case ignored, never in the header, and never
// over a link's codes and reference bytes or the split of a line longer
// than a card line, even where the bytes of the file alone match.
TEST_F(Search, WhichCardFilesHoldTheFindText) {
  const std::string longLine = std::string(119, '.') + "abcd";  // split after "a"
  std::string older = rawCardFile("\x1e\x13\x1f",
                                  "see \x0b"
                                  "again\x0e!!\r\nLion\r\n");
  older[1] = 2;  // the older format: its link codes and line ends
  struct Case {
    const char* what;
    std::string file;
    const char* find;
    int holds;
  } cases[] = {
      {"in the text, case ignored", cardFile({.lines = {"", "an old Lion here"}}), "LION", 1},
      {"only in the keyname", cardFile({.keyname = "Lion", .lines = {"cubs"}}), "lion", 0},
      {"the reference bytes of a link", cardFile({.lines = {"see " + door("again", 0)}}), "!!", 0},
      {"the same bytes typed after the link",
       cardFile({.lines = {"see " + door("again", 0), "wow!!"}}), "!!", 1},
      {"over the split of a long line", cardFile({.lines = {longLine}}), "ab", 0},
      {"within the split line's rest", cardFile({.lines = {longLine}}), "BC", 1},
      {"a first character that is no letter has one case", cardFile({.lines = {"{x} and [y]"}}),
       "[x", 0},
      {"spaces first, at the very start of the text", cardFile({.lines = {"  lion"}}), "  LION", 1},
      {"spaces first, cut short by the end of the text", rawCardFile("\x1f", "a  lio"), "  lion",
       0},
      {"older format: the reference after its end code", older, "!!", 0},
      {"older format: a later line", older, "lion", 1},
  };
  startPlatform("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("ZOO_/D1/TEST.009", c.file);
    std::snprintf(findText, sizeof findText, "%s", c.find);
    ASSERT_EQ(readCard(READ_INTO_BUFFER, "ZOO_\\D1\\TEST.009", 0), 1);
    EXPECT_EQ(findInLoadedFile(), c.holds);
  }
}

// Grey* replaces the match it shows; the card is saved with F2.
TEST_F(Search, ReplaceOneMatch) {
  auto before = filesOnDisk();
  go("LION", "<KP*><KP*><F2>", "Tiger");
  EXPECT_EQ(fileLine("ZOO", 0), "Tiger " + door("cubs", 0) + " roam");
  EXPECT_EQ(fileLine("ZOO", 49), "the end: LION");
  EXPECT_EQ(changedFiles(before, filesOnDisk()), std::vector<std::string>{"ZOO"});
}

// A Replace text that holds the Find text: each replacement is found
// again, so the line grows until it would pass 79 columns; then the run
// moves on through the other cards. The card is saved (AutoSave) before
// the next card is looked at.
TEST_F(Search, ReplaceAllFindsItsOwnText) {
  auto before = filesOnDisk();
  go("roam", "<Alt-S>a<Wait 1><Enter>", "roam roam");
  EXPECT_TRUE(shown("Line is too long"));
  EXPECT_TRUE(shown("Not found"));
  std::string grown = "lion " + door("cubs", 0) + " roam";
  for (int i = 0; i < 13; ++i) grown += " roam";
  EXPECT_EQ(fileLine("ZOO", 0), grown);
  EXPECT_EQ(changedFiles(before, filesOnDisk()), std::vector<std::string>{"ZOO"});
}

// Confirm Each: Space skips, Enter replaces, Esc stops; the card found in
// another card's file is opened first.
TEST_F(Search, ReplaceAllConfirmingEach) {
  auto before = filesOnDisk();
  go("lion", "<Alt-S>c<Wait 1> <Wait 1><Enter><Wait 1><Enter><Wait 1><Esc>", "cat");
  EXPECT_EQ(fileLine("ZOO", 0), "lion " + door("cubs", 0) + " roam");
  EXPECT_EQ(fileLine("ZOO", 49), "the end: cat");
  EXPECT_EQ(current().cardNumber, 1);
  EXPECT_EQ(cardLine(1), "an old Lion here");
  EXPECT_EQ(changedFiles(before, filesOnDisk()), std::vector<std::string>{"ZOO"});
}

// A changed card on the way, AutoSave off: "Save changes?" decides only
// whether it is saved; the search goes on either way.
TEST_F(Search, UnsavedCardAlongTheWay) {
  struct Case {
    const char* answer;
    const char* homeLine0;
  } cases[] = {
      {"n", "lion "},
      {"y", "Xlion "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    go("old", std::string("<Alt-O>v<Esc>X<Alt-S>d<Wait 1>") + c.answer + "<Wait 1><Enter>");
    EXPECT_TRUE(shown("Save changes?"));
    EXPECT_EQ(current().cardNumber, 1);
    EXPECT_EQ(fileLine("ZOO", 0), c.homeLine0 + door("cubs", 0) + " roam");
  }
}

}  // namespace
