// Start-up, the command line and leaving the program.
#include "editor/startup.h"

#include <cstring>

#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "support/scenario.h"

namespace {

class Startup : public ScenarioTest {};

// The statusbar's fixed parts as the first screen draws them.
void expectStatusbarFrame(int row) {
  EXPECT_EQ(screenRow(row).substr(0, 8), "Esc:Menu");
  // 179 is 0xB3, the same byte that the expected cell strings write as \xB3.
  for (int col : {9, 19, 68, 72, 76}) EXPECT_EQ(charAt(row, col), 179) << "separator at " << col;
  EXPECT_EQ(charAt(row, 70), 17);
  EXPECT_EQ(charAt(row, 74), 239);
  EXPECT_EQ(charAt(row, 78), 16);
}

TEST_F(Startup, NoFileShowsEmptyWindowsBannerThenStatusbar) {
  RunResult r = run({}, "");
  ASSERT_TRUE(r.idle);
  expectStatusbarFrame(0);
  EXPECT_EQ(attrAt(0, 0), defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_STATUSBAR_TEXT]);
  // Window 1 current (hilite), the others empty (dimmed).
  EXPECT_EQ(attrAt(0, 10), defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_STATUSBAR_HILITE]);
  EXPECT_EQ(attrAt(0, 12), defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_STATUSBAR_DIMMED]);
  // The literal is split after \xB3 because a hex escape takes in as many hex digits as follow it.
  // Joined to the window digits it would be read as one oversized escape.
  EXPECT_EQ(rowCells(0).substr(0, 20),
            "Esc:Menu \xB3"
            "1 2 3 4 V\xB3");
  // The banner stood at column 23 for 18 ticks, then went.
  bool bannerSeen = false;
  // The banner is gone from the final screen, so it has to be looked for in the recorded frames.
  // Index c alone addresses row 0, and the mask drops the attribute in the high byte of the cell.
  // Columns 23 to 29 are the seven letters of the name.
  for (const auto& f : headlessFrames()) {
    std::string cells;
    for (int c = 23; c < 30; ++c) cells += char(f[c] & 0xFF);
    bannerSeen |= cells == "Corvane";
  }
  EXPECT_TRUE(bannerSeen);
  EXPECT_EQ(screenRow(0).find("Corvane"), std::string::npos);
  // 18 ticks of 54945 microseconds make 989010. The upper bound of 20 ticks (1098900) leaves less
  // than two ticks for everything else in start-up.
  EXPECT_GE(headlessClockUs(), 18 * 54945u);
  EXPECT_LT(headlessClockUs(), 20 * 54945u);
  for (int w = 0; w < WINDOW_COUNT; ++w) EXPECT_EQ(windows[w].inUse, 0);
  EXPECT_EQ(currentWindow, 0);
  int row, col;
  getCursor(&row, &col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 0);
}

TEST_F(Startup, AltF4LeavesWithCodeZeroAndRestores) {
  RunResult r = run({}, "<Alt-F4>");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(headlessTerminalTaken());
  // The screen is cleared in the colours found at start-up.
  for (int row : {0, 12, 24}) EXPECT_EQ(attrAt(row, 5), 0x07);
  int row, col;
  getCursor(&row, &col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
  EXPECT_TRUE(blinkEnabled());
}

struct RefusedName {
  const char* arg;
  int firstRow;  // first text row of the box
  std::vector<std::string> lines;
};

// GoogleTest finds this through the namespace of RefusedName, so it must stay beside the struct.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RefusedName& p, std::ostream* os) { *os << '"' << p.arg << '"'; }

class RefusedNames : public ScenarioTest, public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RefusedNames, ShowTheMessageAndStartEmpty) {
  const RefusedName& p = GetParam();
  RunResult r = run({p.arg}, "");
  ASSERT_TRUE(r.idle);
  // Rows the box gains beyond the first text line. The three-line message gives 2, so its bottom
  // edge is on row 14 and its button on row 13; a one-line message gives 0, with the edge on row
  // 12 and the button on row 11.
  int extra = int(p.lines.size()) - 1;
  // A box at rows 7 to 12 (growing by one row a line), columns 8 to 70.
  EXPECT_EQ(charAt(7, 8), 0xC9);
  EXPECT_EQ(charAt(7, 70), 0xBB);
  EXPECT_EQ(charAt(12 + extra, 8), 0xC8);
  EXPECT_EQ(charAt(12 + extra, 70), 0xBC);
  for (size_t i = 0; i < p.lines.size(); ++i)
    EXPECT_NE(screenRow(9 + int(i)).find(p.lines[i]), std::string::npos) << p.lines[i];
  EXPECT_NE(screenRow(11 + extra).find("< Okay >"), std::string::npos);
  // The eight cells of the button take columns 61 to 68, just inside the right edge at column 70.
  EXPECT_EQ(rowCells(11 + extra).find("< Okay >"), size_t(61));
  EXPECT_EQ(windows[0].fileName[0], 0);
}

// A blank where the top left corner stood shows that the box was taken down again.
TEST_P(RefusedNames, KeyClosesTheBoxAndEditingStarts) {
  RunResult r = run({GetParam().arg}, "<Enter>");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(charAt(7, 8), ' ');
  expectStatusbarFrame(0);
}

// "../up" holds both dots and a slash, yet the directory message is expected, so the directory
// check has to win over the one for extensions.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, RefusedNames,
    ::testing::Values(RefusedName{"a.b",
                                  9,
                                  {"To avoid confusion with file extensions reserved for use",
                                   "by Corvane, Homecard files (and files that could become",
                                   "Homecards) must be named *without* a \".\" extension."}},
                      RefusedName{"x\\y", 9, {"You must name a file in the current directory"}},
                      RefusedName{"x/y", 9, {"You must name a file in the current directory"}},
                      RefusedName{"../up", 9, {"You must name a file in the current directory"}}));

// A name without a file is kept for window 1, but the window does not count as in use. The name is
// stored as typed; the capitals belong to the statusbar alone.
TEST_F(Startup, MissingFileNamesWindowOne) {
  RunResult r = run({"newcard"}, "");
  ASSERT_TRUE(r.idle);
  EXPECT_STREQ(windows[0].fileName, "newcard");
  EXPECT_EQ(windows[0].inUse, 0);
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_NE(screenRow(0).find("\"NEWCARD\""), std::string::npos);
}

TEST_F(Startup, LongNameIsCutToTwelve) {
  RunResult r = run({"abcdefghijklmnop"}, "");
  ASSERT_TRUE(r.idle);
  EXPECT_STREQ(windows[0].fileName, "abcdefghijkl");
}

TEST_F(Startup, EmptyFileLoadsAsEmptyPlainCard) {
  writeFile("empty", "");
  RunResult r = run({"empty"}, "");
  ASSERT_TRUE(r.idle) << "the program must not vanish on an empty file";
  EXPECT_EQ(windows[0].inUse, 1);
  EXPECT_EQ(windows[0].kind, KIND_PLAIN);
  EXPECT_STREQ(windows[0].fileName, "empty");
  EXPECT_EQ(windows[0].lines[0][0], 0);
  EXPECT_NE(screenRow(0).find("\"EMPTY\""), std::string::npos);
}

TEST_F(Startup, PlainFileIsShown) {
  writeFile("notes", "first line\nsecond\r\n");
  RunResult r = run({"notes"}, "");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(screenRow(1).substr(0, 10), "first line");
  // Lines are split at the newline alone, so a carriage return before it stays in the stored text.
  EXPECT_STREQ(reinterpret_cast<char*>(windows[0].lines[1]), "second\r");
}

TEST_F(Startup, FileFoundIgnoringCase) {
  writeFile("LION", "roar\n");
  RunResult r = run({"lion"}, "");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(windows[0].inUse, 1);
  EXPECT_EQ(screenRow(1).substr(0, 4), "roar");
}

TEST_F(Startup, UnreadableFileEndsTheProgram) {
  std::string big(7000, 'x');
  writeFile("huge", big);
  RunResult r = run({"huge"}, "<Enter>");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(Startup, MissingHelpFileIsReported) {
  std::filesystem::remove(dir / "CV.HLP");
  RunResult r = run({}, "");
  ASSERT_TRUE(r.idle);
  EXPECT_NE(screenRow(9).find("File not found: CV.HLP"), std::string::npos);
}

TEST_F(Startup, CorruptHelpFileIsReported) {
  // The length is given because the last byte is a NUL, which would otherwise end the string after
  // three bytes.
  writeFile("CV.HLP", std::string("\xEC\x03\x08\x00", 4));
  RunResult r = run({}, "");
  ASSERT_TRUE(r.idle);
  EXPECT_NE(screenRow(9).find("File has been corrupted: CV.HLP"), std::string::npos);
}

TEST_F(Startup, F1WithNoTopicsSaysOutOfRange) {
  RunResult r = run({}, "<F1>");
  ASSERT_TRUE(r.idle);
  EXPECT_NE(screenRow(9).find("Help call out of range"), std::string::npos);
}

// The tests here run the program until it waits for input, change its global window state by hand,
// and then call exitProgram directly with a fresh script. The state left behind by run must
// therefore survive until leave is called.
class Leaving : public ScenarioTest {
 protected:
  // Window 1 holds an edited plain file, window 2 an edited card with no name.
  void editTwoWindows() {
    writeFile("notes", "old\n");
    ASSERT_TRUE(run({"notes"}, "").idle);
    std::strcpy(reinterpret_cast<char*>(windows[0].lines[0]), "edited");
    windows[0].modified = 1;
    windows[1].inUse = 1;
    std::strcpy(reinterpret_cast<char*>(windows[1].lines[0]), "unnamed");
    windows[1].modified = 1;
  }
  // The result has exited set when the program was left. With neither exited nor idle set,
  // exitProgram came back to its caller and editing continues.
  RunResult leave(const char* script) {
    keys(script);
    return runCaught(exitProgram);
  }
};

TEST_F(Leaving, YesSavesUntilAWindowWithoutAName) {
  // Window 1 has a name and is saved. Window 2 has none, so the save is refused and leaving is
  // called off, with window 2 brought up as the current one.
  editTwoWindows();
  RunResult r = leave("y<Wait 1><Enter>");
  EXPECT_FALSE(r.exited) << "editing goes on";
  EXPECT_FALSE(r.idle);
  bool named = false;
  for (const auto& f : headlessFrames())
    named |= frameRow(f, 9).find("This file hasn't been named yet") != std::string::npos;
  EXPECT_TRUE(named);
  // Fifty lines are written, each ended by a newline; the first one holds the text and the other
  // 49 are empty.
  EXPECT_EQ(readFile("notes"), "edited" + std::string(50, '\n'));
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(windows[1].modified, 1);
  EXPECT_EQ(screenRow(1).substr(0, 7), "unnamed");
  EXPECT_EQ(attrAt(0, 12), defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_STATUSBAR_HILITE]);
}

TEST_F(Leaving, NoLeavesWithoutSaving) {
  editTwoWindows();
  RunResult r = leave("n");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(readFile("notes"), "old\n");
}

TEST_F(Leaving, CancelAndEscKeepEditing) {
  // One set-up serves all three calls. Each refusal must leave the windows modified, or the next
  // call would exit without asking.
  editTwoWindows();
  EXPECT_FALSE(leave("c").exited);
  EXPECT_FALSE(leave("<Esc>").exited);
  EXPECT_FALSE(leave("<RClick 1,1>").exited);
  EXPECT_EQ(readFile("notes"), "old\n");
  EXPECT_TRUE(headlessTerminalTaken());
}

TEST_F(Leaving, SaveAsksOnlyWhenSomethingChanged) {
  ASSERT_TRUE(run({}, "").idle);
  // With no keys in the script a question would be left waiting, so reaching the exit proves that
  // none was asked.
  RunResult r = leave("");
  EXPECT_TRUE(r.exited) << "no question without changes";
}

TEST_F(Startup, StopRequestWritesRecoveryCopiesNotTheCard) {
  writeFile("notes", "kept as it was\n");
  RunResult r = run({"notes"}, "");
  ASSERT_TRUE(r.idle);
  windows[0].lines[0][0] = 'K';
  windows[0].modified = 1;
  // The recovery directory is found through this variable, so it points into the test's own
  // directory while the handler runs and is unset afterwards to keep it from later tests.
  setenv("XDG_STATE_HOME", dir.c_str(), 1);
  runStopHandler();
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(readFile("notes"), "kept as it was\n");
  std::vector<std::filesystem::path> copies;
  for (auto& e : std::filesystem::directory_iterator(dir / "corvane" / "recovery"))
    copies.push_back(e.path());
  ASSERT_EQ(copies.size(), 1u);
  // With 0 as the start position rfind can match at the beginning alone, which makes this a prefix
  // test. What follows "notes." is left open.
  EXPECT_EQ(copies[0].filename().string().rfind("notes.", 0), 0u);
  // readFile takes a path relative to the test directory, so the path is rebuilt from the file
  // name. The 15 characters are the first line with its newline; the capital K shows that the copy
  // came from memory and not from the file on disk.
  EXPECT_EQ(
      readFile((std::filesystem::path("corvane") / "recovery" / copies[0].filename()).string())
          .substr(0, 15),
      "Kept as it was\n");
}

}  // namespace
