// The Check Project box (Alt-J) on a small project with a broken link and
// an orphan: the report it shows, scrolling it, opening the card a line
// names, the screen put back on Esc, and no project loaded.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "links/following.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

constexpr int LIONS = 0, GHOST = 4, ORPHAN = 5, FIRST_EXTRA = 10, EXTRAS = 20;

std::string door(const std::string& word, int n) { return linkword(LINK_DOOR, word, n); }

// A row of the box: its frame around `text` from column 2.
std::string boxRow(const std::string& text) {
  std::string row = "║ " + text;
  while (row.size() - 2 < 79) row += ' ';  // "║" takes three bytes, one column
  return row + "║";
}

// The row showing the box's position, "line N of M", or "" when none.
std::string positionShown() {
  std::string row = screenRow(SCREEN_ROWS - 2);
  size_t at = row.find("line ");
  if (at == std::string::npos) return "";
  return row.substr(at, row.find(" ╞", at) - at);
}

// TOUR leads to the lions and twenty cards more; the lions' card has a
// Door link to card 4, which has no file, and {lost.005 is an orphan.
class CheckBox : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    writeProject(true);
  }

  void writeProject(bool faults) {
    std::filesystem::remove_all(dir / "TOUR_");
    std::filesystem::create_directories(dir / "TOUR_" / "D1");
    std::vector<std::string> home = {"Start " + door("Lions", LIONS)};
    for (int i = 0; i < EXTRAS; ++i) home.push_back(door("c" + std::to_string(i), FIRST_EXTRA + i));
    writeFile("TOUR", cardFile({.kind = KIND_HOME, .projectDir = "TOUR_", .lines = home}));
    std::string lions = "Lions card";
    if (faults) lions += " " + door("ghost", GHOST);
    writeFile("TOUR_/D1/Lions.000", cardFile({.keyname = "Lions", .lines = {lions}}));
    for (int i = 0; i < EXTRAS; ++i) {
      char ext[4];
      cardExtension(FIRST_EXTRA + i, ext);
      writeFile("TOUR_/D1/c" + std::to_string(i) + "." + ext,
                cardFile({.lines = {"Card " + std::to_string(i)}}));
    }
    if (faults) writeFile("TOUR_/D1/{lost.005", cardFile({.lines = {"Lost card"}}));
  }

  RunResult go(const std::string& script) { return run({"TOUR"}, "<Wait 20><Esc>" + script); }

  // The screen's characters and colours, and the cursor.
  static std::string wholeScreen() {
    std::string s;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      s += screenRow(r) + "\n";
      for (int c = 0; c < SCREEN_COLS; ++c) s += char(attrAt(r, c));
    }
    int row = 0, col = 0;
    getCursor(&row, &col);
    return s + "\ncursor " + std::to_string(row) + "," + std::to_string(col);
  }
};

TEST_F(CheckBox, ShowsTheReportWithTheFirstCardLineChosen) {
  go("<Alt-J>");
  const std::vector<std::string> expected = {
      boxRow("TOUR: 22 cards reached of 23; 2 problems found"),
      boxRow(""),
      boxRow("Links to card files that do not exist:"),
      boxRow("  Lions.000 line 1: Door link \"ghost\" leads to card 004, which has no file"),
      boxRow(""),
      boxRow("Orphans and their subtrees:"),
      boxRow("  TOUR_\\D1\\{lost.005"),
      boxRow(""),
      boxRow("TOUR.LST:"),
      boxRow("  There is no whole TOUR.LST: the editor builds it when it is needed"),
      boxRow(""),
      boxRow("The cards that link to each card:"),
      boxRow("  TOUR: nothing"),
      boxRow("  Lions.000: TOUR"),
      boxRow("  c0.00A: TOUR"),
  };
  EXPECT_NE(screenRow(1).find("╡ CHECK PROJECT: the cards as saved ╞"), std::string::npos);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(screenRow(2 + int(i)), expected[i]) << i;
  EXPECT_EQ(positionShown(), "line 4 of 34");
  EXPECT_EQ(attrAt(5, 10), colour(COLOUR_MENU_SELECTION_BAR) >> 8);
  EXPECT_EQ(attrAt(4, 10), colour(COLOUR_MENU_HILITE) >> 8);
  EXPECT_EQ(attrAt(6, 10), colour(COLOUR_MENU_TEXT) >> 8);
}

TEST_F(CheckBox, AProjectWithoutProblemsSaysSo) {
  writeProject(false);
  go("<Alt-J>");
  EXPECT_EQ(screenRow(2), boxRow("TOUR: 22 cards reached of 22; no problems found"));
  EXPECT_EQ(screenRow(4), boxRow("TOUR.LST:"));
}

TEST_F(CheckBox, ScrollsWithTheKeysAndTheMouse) {
  struct Case {
    const char* keys;
    const char* firstShown;  // the box's first text row
    const char* position;
  } cases[] = {
      {"", "TOUR: 22 cards reached of 23; 2 problems found", "line 4 of 34"},
      {"<Down>", "TOUR: 22 cards reached of 23; 2 problems found", "line 5 of 34"},
      {"<Up><Up><Up><Up><Up>", "TOUR: 22 cards reached of 23; 2 problems found", "line 1 of 34"},
      {"<PgDn>", "  Lions.000: TOUR", "line 25 of 34"},
      {"<End>", "  Lions.000: TOUR", "line 34 of 34"},
      {"<End><PgUp>", "TOUR: 22 cards reached of 23; 2 problems found", "line 13 of 34"},
      {"<End><Home>", "TOUR: 22 cards reached of 23; 2 problems found", "line 1 of 34"},
      {"<KP3><KP8>", "  Lions.000: TOUR", "line 24 of 34"},
      {"<Ctrl-X><Ctrl-X>", "TOUR: 22 cards reached of 23; 2 problems found", "line 6 of 34"},
      {"<Click 40,9>", "TOUR: 22 cards reached of 23; 2 problems found", "line 8 of 34"},
      {"<Click 40,23>", "", "line 4 of 34"},
      {"<End><Click 40,1>", "  TOUR: nothing", "line 33 of 34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    go(std::string("<Alt-J>") + c.keys);
    EXPECT_EQ(screenRow(2), boxRow(c.firstShown));
    EXPECT_EQ(positionShown(), c.position);
  }
}

TEST_F(CheckBox, LongLinesScrollSideways) {
  const std::string word(60, 'w');
  writeFile("TOUR_/D1/Lions.000",
            cardFile({.keyname = "Lions", .lines = {"Lions card " + door(word, GHOST)}}));
  const std::string finding =
      "  Lions.000 line 1: Door link \"" + word + "\" leads to card 004, which has no file";
  go("<Alt-J>");
  EXPECT_EQ(screenRow(5), "║ " + finding.substr(0, 76) + "»║");
  go("<Alt-J><Right>");
  EXPECT_EQ(screenRow(5), "║«" + finding.substr(8, 76) + "»║");
  go("<Alt-J><Right><Right><Right><Right><Right><Right><Right>");
  std::string rest = finding.substr(finding.size() - 76);
  EXPECT_EQ(screenRow(5), "║«" + rest + " ║");
  go("<Alt-J><Right><Left>");
  EXPECT_EQ(screenRow(5), "║ " + finding.substr(0, 76) + "»║");
}

// Each way of opening a line's card puts that card in the current window,
// with the card left on its history; a line naming no card beeps.
TEST_F(CheckBox, OpensTheCardALineNames) {
  struct Case {
    const char* keys;
    const char* firstRow;  // the first edit row from column 0
    int beeps;
    int cursorCol;  // a finding about a link opens its card on the linkword
  } cases[] = {
      {"<Enter>", "Lions card ghost", 0, 11},
      {"J", "Lions card ghost", 0, 11},
      {"<Down><Down><Down><Enter>", "Lost card", 0, 0},
      {"<Click 30,8><Click 30,8>", "Lost card", 0, 0},
      {"<End><Enter>", "Card 19", 0, 0},
      {"<Up><Enter><Esc>", "Start Lions", 1, 0},
  };
  const std::map<std::string, std::string> before = filesOnDisk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const int beepsBefore = headlessBeeps();
    go(std::string("<Alt-J>") + c.keys);
    EXPECT_EQ(screenRow(1).substr(0, std::string(c.firstRow).size()), c.firstRow);
    EXPECT_EQ(headlessBeeps() - beepsBefore, c.beeps);
    EXPECT_EQ(historyCount(currentWindow), c.beeps ? 0 : 1);
    EXPECT_EQ(windows[currentWindow].cursorRow, firstEditRow);
    EXPECT_EQ(windows[currentWindow].cursorCol, c.cursorCol);
    EXPECT_EQ(filesOnDisk(), before);
  }
  // Back goes to the card the box was opened on.
  go("<Alt-J><Enter><Alt-Left>");
  EXPECT_EQ(screenRow(1).substr(0, 11), "Start Lions");
}

// A changed card in the window is saved first with AutoSave on (a click
// on the statusbar's S turns it off); without, the usual question.
TEST_F(CheckBox, AChangedCardIsSavedOrKeptFirst) {
  struct Case {
    const char* before;  // typed before the X
    const char* answer;
    bool asked;
    const char* firstRow;
    bool saved;
  } cases[] = {
      {"", "", false, "Lions card ghost", true},
      {"<Click 59,0>", "y", true, "Lions card ghost", true},
      {"<Click 59,0>", "n", true, "Lions card ghost", false},
      {"<Click 59,0>", "<Esc>", true, "XStart Lions", false},
  };
  const std::string home = readFile("TOUR");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + c.answer);
    headlessReset();
    writeFile("TOUR", home);
    go(std::string(c.before) + "X<Alt-J><Enter><Wait 2>" + c.answer);
    EXPECT_EQ(shown("Save changes?"), c.asked);
    EXPECT_EQ(screenRow(1).substr(0, std::string(c.firstRow).size()), c.firstRow);
    EXPECT_EQ(readFile("TOUR") != home, c.saved);
    if (c.saved) {
      EXPECT_NE(readFile("TOUR").find("XStart"), std::string::npos);
    }
  }
}

TEST_F(CheckBox, EscPutsTheScreenBackExactly) {
  const std::map<std::string, std::string> before = filesOnDisk();
  go("<Down><End><KP2>");
  const std::string screen = wholeScreen();
  for (const char* keys : {"<Esc>", "C", "<RClick 40,12>", "<Click 73,23>"}) {
    SCOPED_TRACE(keys);
    headlessReset();
    go(std::string("<Down><End><KP2><Alt-J><PgDn><Down><Wait 1>") + keys);
    EXPECT_TRUE(shown("CHECK PROJECT"));
    EXPECT_EQ(wholeScreen(), screen);
    EXPECT_EQ(filesOnDisk(), before);
  }
}

TEST_F(CheckBox, WithoutAProjectThereIsNothingToDo) {
  writeFile("NOTES", "plain text\n");
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"NOTES"}}) {
    SCOPED_TRACE(args.empty() ? "no file" : args[0]);
    headlessReset();
    run(args, "<Wait 20><Alt-J>");
    EXPECT_TRUE(shown("Nothing to do!"));
    EXPECT_EQ(screenText().find("CHECK PROJECT"), std::string::npos);
  }
}

}  // namespace
