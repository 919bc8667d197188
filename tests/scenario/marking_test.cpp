// Marking a block with the keys, the Edit menu and the mouse: where the
// mark begins and ends (bytes, lines, columns), what refuses it, how it is
// drawn and what the statusbar says.
#include <string>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "support/window_check.h"

namespace {

using Lines = std::vector<std::string>;

// The lines are written in the notation that encode() turns into card bytes, so "{Dab}x" shows
// three characters but takes seven bytes. Columns expected of a stream mark count those bytes, not
// screen cells. The vector is local and moved into the card, so no copy of the text is made there.
std::string homecardBytes(const Lines& lines) {
  std::vector<std::string> bytes;
  for (const std::string& line : lines) bytes.push_back(encode(line));
  return cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = std::move(bytes)});
}

// What a case expects of the mark: -1 leaves a field unchecked.
struct Mark {
  // 0 means no mark, 1 a mark still being made and 2 a finished block. With 0 the remaining fields
  // are not looked at, which is why a case can say just {0}.
  int state;
  int firstLine = -1, firstCol = -1, lastLine = -1, lastCol = -1;
  // Unlike the positions, these two are compared whenever a mark exists, so a stream case that
  // leaves them out still demands that both modes are off.
  int lineMode = 0, columnMode = 0;
  int leftCol = -1, rightCol = -1;
};

struct Case {
  const char* name;
  Lines card;
  std::string script;  // after the project-list question
  Mark mark;
  // The default is -1 and not 0, because runCases takes any number from 0 up as a message to look
  // for.
  int message = -1;  // a message box the case shows
  int beeps = 0;
};

class Marking : public ScenarioTest {
 protected:
  // Fetches the message's text into the shared messageLine and looks for it in the recorded
  // frames. The final screen would not do, because the scripts close the box with Enter before the
  // run ends.
  bool messageShown(int message) {
    nextMessageLine(message, "");
    for (const auto& frame : headlessFrames())
      for (int r = 0; r < SCREEN_ROWS; ++r)
        if (frameRow(frame, r).find(messageLine) != std::string::npos) return true;
    return false;
  }

  // Runs one script on a fresh platform, so several cases can follow each other in one test. It
  // has to return void, since ASSERT_TRUE leaves a function with a plain return. The closing wait
  // gives the editor time to draw before the screen is examined.
  void start(const Lines& card, const std::string& script) {
    headlessReset();
    writeFile("ZOO", homecardBytes(card));
    RunResult r = run({"ZOO"}, "<Wait 20><Esc>" + script + "<Wait 1>");
    ASSERT_TRUE(r.idle);
  }

  // Runs each case and compares the editor's global blockMark with the expected one. Beeps are
  // compared exactly, so a case that names none also proves that the keys were accepted silently,
  // and the window's lines are checked for validity even where the mark was refused.
  void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      start(c.card, c.script);
      const BlockMark& b = blockMark;
      const Mark& m = c.mark;
      EXPECT_EQ(b.state, m.state);
      if (m.state > 0) {
        EXPECT_EQ(b.window, 0);
        auto check = [](int expected, int got, const char* field) {
          if (expected >= 0) {
            EXPECT_EQ(got, expected) << field;
          }
        };
        check(m.firstLine, b.firstLine, "firstLine");
        check(m.firstCol, b.firstCol, "firstCol");
        check(m.lastLine, b.lastLine, "lastLine");
        check(m.lastCol, b.lastCol, "lastCol");
        check(m.leftCol, b.leftCol, "leftCol");
        check(m.rightCol, b.rightCol, "rightCol");
        EXPECT_EQ(b.lineMode, m.lineMode);
        EXPECT_EQ(b.columnMode, m.columnMode);
        if (m.state == 2) {
          EXPECT_EQ(b.lineCount, b.lastLine - b.firstLine + 1);
        }
      }
      if (c.message >= 0) {
        EXPECT_TRUE(messageShown(c.message)) << "message " << c.message;
      }
      EXPECT_EQ(headlessBeeps(), c.beeps);
      EXPECT_EQ(windowProblems(LINES_VALID), "");
    }
  }
};

// A finished stream mark ends on the byte before the cursor. In "{Dab}x" the linkword fills bytes
// 0 to 5 and x is byte 6, so three steps right from the start give lastCol 6. With the cursor at
// column 0 the end falls back to the line above: byte 3 for "abc" plus its start at 1 gives
// lastCol 3, and column 79 if that line is empty.
TEST_F(Marking, StreamMarks) {
  runCases({
      {"F3 starts, the cursor moves, F3 finishes before the cursor",
       {"abc def"},
       "<F3><Right><Right><Right><F3>",
       {2, 0, 0, 0, 2}},
      {"Ctrl-P and F6 start and finish it too",
       {"abc def"},
       "<Right><Ctrl-P><Right><Right><F6>",
       {2, 0, 1, 0, 2}},
      {"F4 starts a mark", {"abc def"}, "<F4><Right>", {1, 0, 0, 0, 0}},
      {"on a linkword's first character it takes the start code",
       {"{Dab}x"},
       "<F3><Right><Right><Right><F3>",
       {2, 0, 0, 0, 6}},
      {"a mark cannot begin inside a linkword",
       {"{Dab}x"},
       "<Right><F3><Wait 1><Enter>",
       {0},
       MSG_MARK_MUST_BEGIN},
      {"nor finish on one: it stays in progress",
       {"x{Dab}"},
       "<F3><Right><F3><Wait 1><Enter>",
       {1, 0, 0, 0, 1},
       MSG_MARK_MUST_FINISH},
      {"at column 0 of the next line the block ends with the line before",
       {"abc", "def"},
       "<Right><F3><Down><Home><Home><F3>",
       {2, 0, 1, 0, 3}},
      {"after an empty line it ends at column 79 of it",
       {"abc", "", "def"},
       "<F3><Down><Down><Home><Home><F3>",
       {2, 0, 0, 1, 79}},
      {"going above the first line removes the mark", {"abc", "def"}, "<Down><F3><Right><Up>", {0}},
      {"going before the first character removes it",
       {"abcdef"},
       "<Right><Right><F3><Right><Left><Left>",
       {0}},
      {"from the Edit menu", {"abc def"}, "<Alt-E>e<Right><Right><Alt-E>e", {2, 0, 0, 0, 1}},
  });
}

// Line marks leave their columns at -1, unchecked. For a column mark leftCol and rightCol are the
// edges: started at column 1 and finished with the cursor at column 4, it covers 1 to 3. In
// "ab{Dcd}ef" columns 0 to 2 would split "cd" and are refused, while 2 to 3 hold it whole.
TEST_F(Marking, LineColumnAndWholeCardMarks) {
  runCases({
      {"F7 marks whole lines",
       {"a", "b", "c", "d"},
       "<F7><Down><Down><F7>",
       {2, 0, -1, 2, -1, 1, 0}},
      {"F7 cannot finish a stream mark", {"abc"}, "<F3><Right><F7>", {1, 0, 0, 0, 0}, -1, 1},
      {"F3 finishes a line mark as a line mark",
       {"a", "b"},
       "<F7><Down><F3>",
       {2, 0, -1, 1, -1, 1, 0}},
      {"a column mark: the cursor goes back to its top left corner",
       {"abcdef", "ghijkl", "mnopqr"},
       "<Right><Ctrl-F7><Down><Down><Right><Right><Right><Ctrl-F7>",
       {2, 0, 1, 2, 3, 0, 1, 1, 3}},
      {"a column mark may not cut a linkword",
       {"ab{Dcd}ef", "ghijkl"},
       "<Ctrl-F7><Down><Right><Right><Right><Ctrl-F7><Wait 1><Enter>",
       {1, 0, 0, 1, 2, 0, 1, 0, 2},
       MSG_MARK_INTERSECTS_LINKWORD},
      {"a column holding a whole linkword is fine",
       {"ab{Dcd}ef", "ghijkl"},
       "<Right><Right><Ctrl-F7><Down><Right><Right><Ctrl-F7>",
       {2, 0, 2, 1, 3, 0, 1, 2, 3}},
      {"a column left of its start removes the mark",
       {"abcdef"},
       "<Right><Right><Ctrl-F7><Left>",
       {0}},
      {"Mark All: the lines down to the last with text",
       {"a", "", "c", ""},
       "<Ctrl-F5>",
       {2, 0, -1, 2, -1, 1, 0}},
      {"Mark All on an empty card beeps", {}, "<Ctrl-F5>", {0}, -1, 1},
      {"Mark All with a mark in progress beeps",
       {"abc"},
       "<F3><Right><Ctrl-F5>",
       {1, 0, 0, 0, 0},
       -1,
       1},
      {"F5 unmarks", {"abc"}, "<F7><F7><F5>", {0}},
      {"Ctrl-U unmarks", {"abc"}, "<F3><Right><Right><F3><Ctrl-U>", {0}},
      {"the Edit menu's Line Mark and Unmark", {"abc"}, "<Alt-E>i<Alt-E>i<Alt-E>u", {0}},
      {"a new mark waits until the block is gone",
       {"abc", "def"},
       "<F7><F7><Down><F7><Ctrl-F7>",
       {2, 0, -1, 0, -1, 1, 0}},
  });
}

TEST_F(Marking, TheBlockIsDrawnInTheMarkColoursAndNamedOnTheStatusbar) {
  start({"abcdef", "ghij"}, "<Right><F3><Right><Right>");
  const uint8_t normal = uint8_t(colour(COLOUR_NORMAL_TEXT) >> 8);
  const uint8_t marking = uint8_t(colour(COLOUR_TEXT_BEING_MARKED) >> 8);
  const uint8_t marked = uint8_t(colour(COLOUR_MARKED_TEXT) >> 8);
  // Taken from this first run, where the cursor is still on the card's first line. Later runs move
  // the cursor down, so they go on using this row and not their own cursorRow.
  int row = windows[0].cursorRow;
  EXPECT_EQ(attrAt(row, 0), normal);
  EXPECT_EQ(attrAt(row, 1), marking);
  EXPECT_EQ(attrAt(row, 2), marking);
  EXPECT_EQ(attrAt(row, 3), normal);
  EXPECT_NE(screenText().find("Marking"), std::string::npos);

  // Finished over two lines: the first from its start byte, the second up
  // to the byte before the cursor.
  start({"abcdef", "ghij"}, "<Right><F3><Right><Right><Down><F3>");
  EXPECT_EQ(attrAt(row, 0), normal);
  // The start at column 1 takes the rest of "abcdef", columns 1 to 5. The cursor then stands at
  // column 3 of the next line, so that line is marked through column 2.
  for (int col = 1; col <= 5; ++col) EXPECT_EQ(attrAt(row, col), marked) << col;
  EXPECT_EQ(attrAt(row + 1, 0), marked);
  EXPECT_EQ(attrAt(row + 1, 1), marked);
  EXPECT_EQ(attrAt(row + 1, 2), marked);
  EXPECT_EQ(attrAt(row + 1, 3), normal);
  EXPECT_NE(screenText().find("Marked"), std::string::npos);

  // A line block fills its rows; a column block its columns.
  start({"ab", "cdef"}, "<F7><F7>");
  // The text has two characters, yet column 79 is marked, because a line block colours the full
  // row. The search for "MARKED" is case-sensitive, so the "Marked" of a stream block would not
  // satisfy it.
  EXPECT_EQ(attrAt(row, 79), marked);
  EXPECT_EQ(attrAt(row + 1, 0), normal);
  EXPECT_NE(screenText().find("MARKED"), std::string::npos);
  start({"abcdef", "ghijkl"}, "<Right><Ctrl-F7><Down><Right><Right><Ctrl-F7>");
  EXPECT_EQ(attrAt(row, 0), normal);
  EXPECT_EQ(attrAt(row + 1, 1), marked);
  EXPECT_EQ(attrAt(row + 1, 2), marked);
  EXPECT_EQ(attrAt(row + 1, 3), normal);
  EXPECT_NE(screenText().find("MarkedC"), std::string::npos);

  // Unmarking draws the card as it was.
  start({"abcdef", "ghij"}, "<F7><Down><F7><F5>");
  EXPECT_EQ(attrAt(row, 0), normal);
  EXPECT_EQ(attrAt(row + 1, 79), normal);
}

TEST_F(Marking, TheMouseMarksWithTheRightButton) {
  // Row 1 is the card's first line: the statusbar stands on row 0.
  runCases({
      {"a right-button drag makes a stream block ending before the release cell",
       {"abcdef", "ghijkl"},
       "<RPress 1,1><Move 3,1><Move 2,2><Release 2,2>",
       {2, 0, 1, 1, 1}},
      {"a right click on a marked block removes it", {"abcdef"}, "<F7><F7><RClick 5,1>", {0}},
      {"dragging back above the start removes the mark and ends the drag",
       {"abcdef", "ghijkl"},
       "<RPress 1,2><Move 1,1><Release 1,1>",
       {0}},
  });
}

// runCases also demands that the mark belongs to window 0, so the finished block must stay with
// the window being left. In the second case the cursor is on a linkword, where a mark cannot
// finish, and leaving the window removes it after the message.
TEST_F(Marking, SwitchingWindowsEndsAMarkBeingMade) {
  runCases({
      {"finished where it can be", {"abcdef"}, "<F3><Right><Right><Alt-2>", {2, 0, 0, 0, 1}},
      {"removed where it cannot",
       {"x{Dab}"},
       "<F3><Right><Alt-2><Wait 1><Enter>",
       {0},
       MSG_MARK_MUST_FINISH},
  });
}

}  // namespace
