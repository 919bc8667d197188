// Moving between the cards of a small project with the navigation keys:
// down a link, up, home, More, Init, back, the bookmark; what happens to
// the card being left and to a link whose card is missing.
#include "links/following.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

// Builds a Door link as it stands in a card's text: byte 0x16, the linkword, byte 0x12, then the
// reference to card n. The marks and the reference take no cells on the screen, so "Meet " +
// door("lions", LION) is expected there as "Meet lions", with the linkword at column 5.
std::string door(const std::string& word, int n) { return "\x16" + word + "\x12" + ref(n); }

// Card lines given by their numbers, the others empty.
std::vector<std::string> linesAt(std::vector<std::pair<int, std::string>> given) {
  // The vector grows only when a number lies past its end, so the pairs may come in any order and
  // the gaps stay empty strings. Numbers 0, 1 and 30 give 31 lines; a number given twice keeps the
  // later text.
  std::vector<std::string> lines;
  for (auto& [n, text] : given) {
    if (lines.size() <= size_t(n)) lines.resize(size_t(n) + 1);
    lines[size_t(n)] = text;
  }
  return lines;
}

// Each number is also the card file's extension in three digits: card 1 is LION.001. Nothing
// writes a file for GHOST, so following its link must fail, with 009 in the message.
constexpr int LION = 1, ZEBRA = 2, LION_MORE = 3, INIT = 4, CUB = 5, GHOST = 9;

// The Homecard leads to the lion (line 0), a missing card (line 1) and the
// zebra (line 30); the lion has a More card, an Init card and a cub.
class Following : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    std::filesystem::create_directories(dir / "SAFARI_" / "D1");
    writeFile("SAFARI", cardFile({.kind = KIND_HOME,
                                  .projectDir = "SAFARI_",
                                  .lines = linesAt({{0, "Meet " + door("lions", LION)},
                                                    {1, "Lost " + door("ghost", GHOST)},
                                                    {30, "Far " + door("zebras", ZEBRA)}})}));
    // The lion's More and Init fields come after its parent's.
    writeFile("SAFARI_/D1/LION.001",
              rawCardFile("\x1E\x18 \x17" + ref(HOMECARD) + " \x1A" + ref(LION_MORE) + " \x49" +
                              ref(INIT) + " \x1F",
                          cardText(linesAt({{0, "Lion card"},
                                            {2, "see " + door("cub", CUB)},
                                            {5, "also " + door("more", LION_MORE)}}))));
    // No parent is given here, yet the tests go up from the zebra and expect the Homecard.
    writeFile("SAFARI_/D1/ZEBRA.002", cardFile({.lines = {"Zebra card"}}));
    writeFile("SAFARI_/D1/MORE.003", cardFile({.parent = LION, .lines = {"More lion"}}));
    writeFile("SAFARI_/D1/INIT.004", cardFile({.kind = KIND_INIT, .lines = {"Init card"}}));
    writeFile("SAFARI_/D1/CUB.005", cardFile({.parent = LION, .lines = {"Cub card"}}));
  }

  // Starts on the Homecard. The wait and the Esc come before the case's own keys, so a script can
  // begin at once with a navigation key. The result is idle when the program is left waiting for
  // more input, exited when the script ended it.
  RunResult go(const std::string& script) { return run({"SAFARI"}, "<Wait 20><Esc>" + script); }

  // Whether any presented frame shows `text`.
  // The frame index where `text` first appears, or -1.
  static int firstFrameWith(const std::string& text) {
    // Goes through the recorded frames from the oldest, so it also finds a message that was
    // dismissed before the script ended, and two results can be compared to tell which message
    // came first.
    const auto& frames = headlessFrames();
    for (size_t i = 0; i < frames.size(); ++i)
      for (int r = 0; r < 25; ++r)
        if (frameRow(frames[i], r).find(text) != std::string::npos) return int(i);
    return -1;
  }
  // Window 1's history, oldest entry first: from the Homecard to the lion to the cub gives
  // {HOMECARD, LION}, the card on show not being part of it.
  static std::vector<int> history() {
    std::vector<int> h;
    for (int i = 0; i < historyCount(0); ++i) h.push_back(historyEntry(0, i));
    return h;
  }
  std::string cardLine(const std::string& file, int line) {
    std::string bytes = readFile(file);
    // Byte 3 of a card file holds the offset at which the text begins. The cast keeps an offset
    // above 127 from turning negative where char is signed.
    size_t pos = uint8_t(bytes[3]);
    // Line `line` must exist: past the last line end, find returns npos and adding 1 wraps the
    // position to 0, the start of the file.
    for (int i = 0; i < line; ++i) pos = bytes.find('\n', pos) + 1;
    return bytes.substr(pos, bytes.find('\n', pos) - pos);
  }
};

// What window 1 must look like once the script has run out. Each case starts the program again, so
// none depends on the one before.
struct NavCase {
  const char* what;
  const char* script;
  int card;
  // Screen positions: the text begins on row 1, below the menu row, while columns count from 0.
  int row, col;
  int topLine;
  std::vector<int> history;
  int beeps;
  const char* row1;  // the first edit row's text, from column 0
};

TEST_F(Following, NavigationKeys) {
  const NavCase cases[] = {
      {"down a Door link", "<KP2><KP3>", LION, 1, 0, 0, {HOMECARD}, 0, "Lion card"},
      {"down twice", "<KP2><KP3><KP2><KP3>", CUB, 1, 0, 0, {HOMECARD, LION}, 0, "Cub card"},
      {"up lands on the linkword to the child",
       "<KP2><KP3><KP2><KP3><KP9>",
       LION,
       3,
       4,
       0,
       {HOMECARD, LION, CUB},
       0,
       "Lion card"},
      {"up from a child of the Homecard",
       "<KP2><KP3><KP9>",
       HOMECARD,
       1,
       5,
       0,
       {HOMECARD, LION},
       0,
       "Meet lions"},
      {"a linkword on line 30 comes back on the last edit row",
       "<KP2><KP2><KP2><KP3><KP9>",
       HOMECARD,
       24,
       4,
       7,
       {HOMECARD, ZEBRA},
       0,
       ""},
      {"home from a card without a link to it",
       "<KP2><KP3><KP2><KP3><KP7>",
       HOMECARD,
       1,
       0,
       0,
       {HOMECARD, LION, CUB},
       0,
       "Meet lions"},
      {"home on the Homecard beeps", "<KP7>", HOMECARD, 1, 0, 0, {}, 1, "Meet lions"},
      {"up on the Homecard beeps", "<KP9>", HOMECARD, 1, 0, 0, {}, 1, "Meet lions"},
      {"More", "<KP2><KP3><KP6>", LION_MORE, 1, 0, 0, {HOMECARD, LION}, 0, "More lion"},
      {"up from a More card lands at the top",
       "<KP2><KP3><KP6><KP9>",
       LION,
       1,
       0,
       0,
       {HOMECARD, LION, LION_MORE},
       0,
       "Lion card"},
      {"More without a More link beeps",
       "<KP2><KP3><KP2><KP3><KP6>",
       CUB,
       1,
       0,
       0,
       {HOMECARD, LION},
       1,
       "Cub card"},
      {"Init", "<KP2><KP3><Alt-I>", INIT, 1, 0, 0, {HOMECARD, LION}, 0, "Init card"},
      {"Init without an Init link beeps", "<Alt-I>", HOMECARD, 1, 0, 0, {}, 1, "Meet lions"},
      {"follow without a linkword beeps", "<KP3>", HOMECARD, 1, 0, 0, {}, 1, "Meet lions"},
      {"bookmark unset beeps", "<KP1>", HOMECARD, 1, 0, 0, {}, 1, "Meet lions"},
      // The same with Alt and the grey keys.
      {"Alt-Down, Alt-PgDn", "<Alt-Down><Alt-PgDn>", LION, 1, 0, 0, {HOMECARD}, 0, "Lion card"},
      {"Alt-PgUp", "<KP2><KP3><Alt-PgUp>", HOMECARD, 1, 5, 0, {HOMECARD, LION}, 0, "Meet lions"},
      {"Alt-Home",
       "<KP2><KP3><KP2><KP3><Alt-Home>",
       HOMECARD,
       1,
       0,
       0,
       {HOMECARD, LION, CUB},
       0,
       "Meet lions"},
      {"Alt-Right", "<KP2><KP3><Alt-Right>", LION_MORE, 1, 0, 0, {HOMECARD, LION}, 0, "More lion"},
      {"Alt-Left", "<KP2><KP3><Alt-Left>", HOMECARD, 1, 5, 0, {}, 0, "Meet lions"},
      {"Alt-End to the bookmark",
       "<KP2><KP3><Ctrl-KP1><KP9><Alt-End>",
       LION,
       1,
       0,
       0,
       {HOMECARD, LION, HOMECARD},
       0,
       "Lion card"},
      {"Alt-Up goes back a linkword",
       "<KP2><KP2><Alt-Up><KP3>",
       LION,
       1,
       0,
       0,
       {HOMECARD},
       0,
       "Lion card"},
      {"a click on the linkword at the cursor follows it",
       "<KP2><Click 7,1>",
       LION,
       1,
       0,
       0,
       {HOMECARD},
       0,
       "Lion card"},
      {"a click elsewhere only moves the cursor",
       "<KP2><Click 2,1>",
       HOMECARD,
       1,
       2,
       0,
       {},
       0,
       "Meet lions"},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Beeps and histories outlive a run, and the counts expected below are for this case's keys
    // alone.
    headlessReset();
    resetHistories();
    RunResult r = go(c.script);
    ASSERT_TRUE(r.idle);
    const CardWindow& w = windows[0];
    EXPECT_EQ(currentWindow, 0);
    EXPECT_EQ(w.cardNumber, c.card);
    EXPECT_EQ(w.cursorRow, c.row);
    EXPECT_EQ(w.cursorCol, c.col);
    EXPECT_EQ(w.topLine, c.topLine);
    EXPECT_EQ(history(), c.history);
    EXPECT_EQ(headlessBeeps(), c.beeps);
    // The two blanks after the text prove that the line ends there, with no link mark or reference
    // showing behind the linkword.
    EXPECT_EQ(screenRow(1).substr(0, std::string(c.row1).size() + 2), std::string(c.row1) + "  ");
  }
}

TEST_F(Following, LineThirtyIsOnTheLastEditRow) {
  ASSERT_TRUE(go("<KP2><KP2><KP2><KP3><KP9>").idle);
  EXPECT_EQ(screenRow(24).substr(0, 12), "Far zebras  ");
  // The index counts bytes of the line, the column counts cells. In "Far " plus the link, byte 4
  // is the hidden 0x16 and "z" is byte 5, though it is shown in column 4.
  EXPECT_EQ(windows[0].cursorIndex, 5);
}

TEST_F(Following, DesignatedHomeFirstThenTheHomecard) {
  // The project file must exist before the program starts, since the designated home is read from
  // it: the field led by byte 0x64 refers to the lion.
  writeFile("SAFARI.PRJ", std::string("\xEC\x03\x1D ", 4) + "\x07SAFARI_ \x64" + ref(LION) +
                              " \x08\x01 \x09\x01\x19 ");
  // Home goes to the designated card first, and from there to the Homecard. The designated home is
  // entered at the top, even from the cub, to which the lion has a linkword at row 3, column 4.
  // The Homecard is entered on its linkword to the lion, at column 5.
  struct Case {
    const char* script;
    int card, row, col;
  } cases[] = {
      {"<KP7>", LION, 1, 0},
      {"<KP7><KP7>", HOMECARD, 1, 5},
      {"<KP2><KP3><KP2><KP3><KP7>", LION, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    resetHistories();
    ASSERT_TRUE(go(c.script).idle);
    EXPECT_EQ(designatedHome, LION);
    EXPECT_EQ(windows[0].cardNumber, c.card);
    EXPECT_EQ(windows[0].cursorRow, c.row);
    EXPECT_EQ(windows[0].cursorCol, c.col);
    EXPECT_EQ(headlessBeeps(), 0);
  }
}

TEST_F(Following, BackRetracesThreeStepsThenBeeps) {
  // The script makes three moves: to the lion, to the cub, up to the lion. Each back removes the
  // newest entry without adding one, and returns to the linkword leading to the card just left,
  // where there is one. The fourth finds the history empty, beeps and stays.
  struct Case {
    int backs, card, row, col;
    std::vector<int> history;
    int beeps;
  } cases[] = {
      {0, LION, 3, 4, {HOMECARD, LION, CUB}, 0},
      {1, CUB, 1, 0, {HOMECARD, LION}, 0},
      {2, LION, 3, 4, {HOMECARD}, 0},
      {3, HOMECARD, 1, 5, {}, 0},
      {4, HOMECARD, 1, 5, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backs);
    headlessReset();
    resetHistories();
    std::string script = "<KP2><KP3><KP2><KP3><KP9>";
    for (int i = 0; i < c.backs; ++i) script += "<KP4>";
    ASSERT_TRUE(go(script).idle);
    EXPECT_EQ(windows[0].cardNumber, c.card);
    EXPECT_EQ(windows[0].cursorRow, c.row);
    EXPECT_EQ(windows[0].cursorCol, c.col);
    EXPECT_EQ(history(), c.history);
    EXPECT_EQ(headlessBeeps(), c.beeps);
  }
}

// Fifty navigations between the lion and its More card: the oldest entry
// goes, the newest 49 can all be walked back.
TEST_F(Following, HistoryKeepsTheNewest49) {
  // No program start here: the project's globals are set by hand and the lion is loaded directly,
  // so that goToCard can be called without any keys.
  startPlatform("");
  resetHistories();
  std::strcpy(homecardName, "SAFARI");
  std::strcpy(projectDirName, "SAFARI_");
  projectLoaded = 1;
  currentWindow = 0;
  ASSERT_EQ(loadCard(READ_CARD, "SAFARI_\\D1\\LION.001", 0), 1);
  ASSERT_EQ(windows[0].cardNumber, LION);
  bool idle = runUntilIdle([] {
    // Even steps go to the More card and odd ones back up, so step 49, the last, ends on the lion.
    // The first push is the lion and the fiftieth the More card.
    for (int i = 0; i < 50; ++i) goToCard(i % 2 ? GO_PARENT : GO_MORE);
  });
  // False means that all fifty moves finished without stopping to wait for a key, as a message or
  // question would make them do.
  ASSERT_FALSE(idle);
  EXPECT_EQ(windows[0].cardNumber, LION);
  ASSERT_EQ(historyCount(0), HISTORY_KEPT);
  // Pushes 2 to 50 remain: card 3, 1, 3, ... 3.
  for (int i = 0; i < HISTORY_KEPT; ++i) EXPECT_EQ(historyEntry(0, i), i % 2 ? LION : LION_MORE);
  // Going back reads the entries from the newest end. The same test on i serves as for the stored
  // order because 49 is odd: entries 0 and 48 are both the More card.
  for (int i = 0; i < HISTORY_KEPT; ++i) {
    ASSERT_FALSE(runUntilIdle([] { goToCard(GO_BACK); }));
    EXPECT_EQ(windows[0].cardNumber, i % 2 ? LION : LION_MORE) << "back " << i + 1;
  }
  EXPECT_EQ(headlessBeeps(), 0);
  // The history is empty by now, so this one beeps and the window keeps the card reached by the
  // last step.
  runUntilIdle([] { goToCard(GO_BACK); });
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_EQ(windows[0].cardNumber, LION_MORE);
}

TEST_F(Following, Bookmark) {
  // The bookmark is a card number, -1 while unset. Pressing Ctrl-KP1 on the Homecard leaves it as
  // it was, whether that is the lion or -1, yet the "Bookmark set" message is expected in that
  // case too.
  struct Case {
    const char* what;
    const char* script;
    int card, bookmark;
  } cases[] = {
      {"set on the lion, kept on the way", "<KP2><KP3><Ctrl-KP1><KP2><KP3><KP9><KP9>", HOMECARD,
       LION},
      {"back to it", "<KP2><KP3><Ctrl-KP1><KP2><KP3><KP9><KP9><KP1>", LION, LION},
      {"from the cub", "<KP2><KP3><Ctrl-KP1><KP2><KP3><KP1>", LION, LION},
      {"the Homecard keeps the old one",
       "<KP2><KP3><Ctrl-KP1><KP9><Ctrl-KP1><KP2><KP2><KP2><KP3><KP1>", LION, LION},
      {"the Homecard sets none", "<Ctrl-KP1><KP1>", HOMECARD, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    resetHistories();
    ASSERT_TRUE(go(c.script).idle);
    EXPECT_TRUE(shown("Bookmark set"));
    EXPECT_EQ(windows[0].cardNumber, c.card);
    EXPECT_EQ(windows[0].bookmark, c.bookmark);
  }
  EXPECT_EQ(headlessBeeps(), 1) << "the last case: no bookmark to go to";
}

// The ghost's file is missing: both messages, and the Homecard stays as it
// was, unsaved changes too (autoSave off, the changes not saved).
TEST_F(Following, MissingCardKeepsTheOldCard) {
  // In the second script the click turns autoSave off, Z is typed at the start of row 2, KP8 and
  // KP2 step to "lions" and on to "ghost", and n declines to save before the link is followed.
  struct Case {
    const char* what;
    const char* script;
    int modified;
    const char* row2;
  } cases[] = {
      {"unchanged card", "<KP2><KP2><KP3>", 0, "Lost ghost  "},
      {"changed card, not saved", "<Click 59,0><Down>Z<KP8><KP2><KP3>n", 1, "ZLost ghost  "},
  };
  std::string original = readFile("SAFARI");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    resetHistories();
    // Two messages come up in turn. The wait before each Esc lets the message reach a frame, where
    // firstFrameWith can find it after it is gone from the screen.
    ASSERT_TRUE(go(std::string(c.script) + "<Wait 2><Esc><Wait 2><Esc>").idle);
    int m72 = firstFrameWith("Unable to find file with this extension: 009");
    int m26 = firstFrameWith("Unable to locate linked file");
    EXPECT_GE(m72, 0);
    // Also fails if the second message never came, since -1 is not greater than m72.
    EXPECT_GT(m26, m72);
    const CardWindow& w = windows[0];
    EXPECT_EQ(w.cardNumber, HOMECARD);
    EXPECT_EQ(w.kind, KIND_HOME);
    // Answering n does not discard the typing when the move fails: the card stays in the window,
    // still marked as changed.
    EXPECT_EQ(w.modified, c.modified);
    EXPECT_EQ(w.cursorRow, 2);
    // The cursor stays on the linkword that could not be followed: column 5 in "Lost ghost",
    // column 6 once the Z has pushed it right.
    EXPECT_EQ(w.cursorCol, int(std::string(c.row2).find("ghost")));
    EXPECT_EQ(screenRow(2).substr(0, std::string(c.row2).size()), c.row2);
    EXPECT_EQ(screenRow(1).substr(0, 12), "Meet lions  ");
    EXPECT_EQ(readFile("SAFARI"), original);
  }
}

TEST_F(Following, LeavingAChangedCard) {
  struct Case {
    const char* what;
    const char* script;  // typed on the lion card, then up
    int card;
    // Read from the file, not from the screen. After Esc the file still has the old text while the
    // window shows the Z.
    const char* lionLine0;
    int modified;
  } cases[] = {
      {"autoSave on saves", "Z<KP9>", HOMECARD, "ZLion card", 0},
      {"Yes saves", "<Click 59,0>Z<KP9>y", HOMECARD, "ZLion card", 0},
      {"No abandons", "<Click 59,0>Z<KP9>n", HOMECARD, "Lion card", 0},
      {"Esc stays", "<Click 59,0>Z<KP9><Esc>", LION, "Lion card", 1},
  };
  // Two of the cases save over this file, so its first contents are kept and written back before
  // each one.
  std::string lion = readFile("SAFARI_/D1/LION.001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    resetHistories();
    writeFile("SAFARI_/D1/LION.001", lion);
    ASSERT_TRUE(go(std::string("<KP2><KP3>") + c.script).idle);
    EXPECT_EQ(windows[0].cardNumber, c.card);
    // This is the flag of the card now in the window: the Homecard after a move, the lion only
    // where Esc refused it.
    EXPECT_EQ(windows[0].modified, c.modified);
    EXPECT_EQ(cardLine("SAFARI_/D1/LION.001", 0), c.lionLine0);
    if (c.card == LION) {
      EXPECT_EQ(screenRow(1).substr(0, 12), "ZLion card  ");
      // The refused move has added nothing: only the step down from the Homecard is there.
      EXPECT_EQ(history(), std::vector<int>{HOMECARD});
    }
  }
}

// Coming to a card that another window holds with unsaved changes warns
// of that window's copy.
TEST_F(Following, CopyUnsavedInAnotherWindow) {
  // Window 2 takes the Homecard from window 1 and goes to the lion, which
  // it changes (autoSave off); window 1 then goes there too.
  ASSERT_TRUE(go("<Alt-2><Alt-W>f1<Enter><KP2><KP3><Click 59,0>Z<Alt-1><KP2><KP3><Wait 1>").idle);
  EXPECT_EQ(currentWindow, 0);
  EXPECT_EQ(windows[0].cardNumber, LION);
  // Windows are indexed from 0 but numbered from 1 on the screen, so the changed copy in
  // windows[1] is the "window 2" of the message.
  EXPECT_EQ(windows[1].modified, 1);
  EXPECT_TRUE(shown("Copy unsaved in window 2!"));
}

// Every file in capitals: the links are followed, and at exit only the
// project file is new, no second spelling of any name.
TEST_F(Following, CapitalFilesAndTheProjectFileAtExit) {
  RunResult r = go("<KP2><KP3><KP2><KP3><Alt-F4>");
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(windows[0].cardNumber, CUB);
  // Holds the paths in capitals. Two names that differ only in case, which a case-sensitive file
  // system keeps as two files, fold to the same string, and the second insert fails.
  std::set<std::string> seen;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string p = std::filesystem::relative(e.path(), dir).string();
    std::string folded = p;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char ch) { return char(std::toupper(ch)); });
    EXPECT_TRUE(seen.insert(folded).second) << "a second spelling of " << p;
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "SAFARI.PRJ"));
  std::string prj = readFile("SAFARI.PRJ");
  EXPECT_NE(prj.find("\x07SAFARI_ "), std::string::npos);
  // The project file names the open card by its DOS path, with backslashes and starting from the
  // project directory.
  EXPECT_NE(prj.find("SAFARI_\\D1\\CUB.005"), std::string::npos) << "the cub in window 1";
}

}  // namespace
