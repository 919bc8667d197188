// The paragraph commands on a running editor: Reformat (the keys, the Edit
// menu item and AutoReformat while typing), Center, Justify and Unjustify.
// Every case checks the bytes of the lines, the file written, the screen,
// the cursor, message 41 and the beeps.
#include <string>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "support/window_check.h"

namespace {

using Lines = std::vector<std::string>;  // in the notation, from line 0

// Turns lines in the notation into the bytes of a whole Homecard file. The same builder makes the
// input file and the file expected after F2, so a test compares complete files, not just the text
// of the lines.
std::string homecardBytes(const Lines& lines) {
  std::vector<std::string> bytes;
  for (const std::string& line : lines) bytes.push_back(encode(line));
  return cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = std::move(bytes)});
}

// Reads the running editor's own line buffer as a zero-terminated string, so the result reflects
// window 0 as the last run left it and stops at the first zero byte.
std::string lineBytes(int line) { return reinterpret_cast<const char*>(windows[0].lines[line]); }

// The cursor to column `col` of the first line, the right margin set there.
std::string rightMarginAt(int tabs) { return repeat("<Tab>", tabs) + "<Ctrl-]><Home>"; }

// 33 characters. "one two three four" takes 18, and adding " five" would make 23, so with the
// margin at four tabs the break falls after "four".
const std::string kSeven = "one two three four five six seven";
// 120 bytes holding 52 characters.
const std::string kLinks120 = repeat("{Dab}x", 17) + "y";

// One run of the editor and what it must leave behind. The initialisers are positional, so a case
// that expects a beep has to spell out noRoom as well.
struct Case {
  const char* name;
  Lines before;
  std::string script;  // after the project-list question, before F2
  // Need not list the whole card: runCases expects each line past the end of this list to be
  // empty.
  Lines after;
  int line, col;  // where the cursor ends
  bool noRoom = false;
  int beeps = 0;
};

class Formatting : public ScenarioTest {
 protected:
  // Searches every row of the recorded frames, not just the final screen, because the scripts that
  // expect the message go on to press Esc after it.
  bool noRoomShown() {
    // Must come before the search: it puts the wanted text in the global messageLine, which the
    // loop compares with, and overwrites whatever the run left there.
    nextMessageLine(MSG_NO_ROOM_TO_FORMAT, "");
    for (const auto& frame : headlessFrames())
      for (int r = 0; r < SCREEN_ROWS; ++r)
        if (frameRow(frame, r).find(messageLine) != std::string::npos) return true;
    return false;
  }

  // Runs each case from a fresh card file in a reset headless platform, then compares the editor's
  // memory, the saved file, the cursor, the message and the beeps with the case.
  void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The exact beep count and the search for the message below are meant for one case alone, so
      // each case starts from a reset platform.
      headlessReset();
      writeFile("ZOO", homecardBytes(c.before));
      // The opening Esc answers the project-list question, and the closing F2 saves the card so
      // that the file can be compared too.
      RunResult r = run({"ZOO"}, "<Wait 20><Esc>" + c.script + "<Wait 1><F2>");
      // A failure here returns from runCases, so the remaining cases are skipped, but the test
      // that called it carries on after the call.
      ASSERT_TRUE(r.idle);
      for (size_t i = 0; i < CARD_LINES; ++i)
        EXPECT_EQ(lineBytes(int(i)), i < c.after.size() ? encode(c.after[i]) : "") << "line " << i;
      EXPECT_EQ(readFile("ZOO"), homecardBytes(c.after));
      EXPECT_EQ(cursorLine(0), c.line);
      EXPECT_EQ(windows[0].cursorCol, c.col);
      EXPECT_EQ(noRoomShown(), c.noRoom);
      EXPECT_EQ(headlessBeeps(), c.beeps);
      EXPECT_EQ(windowProblems(LINES_VALID), "");
    }
  }
};

// Reformatted lines end in a space, which the expected texts include. Words move whole, a linkword
// counts as one word even with a space inside, and a blank line ends the paragraph.
TEST_F(Formatting, Reformat) {
  // Text on every line leaves no free line for the break to push words into.
  Lines full(CARD_LINES, "x");
  full[0] = kSeven;
  Lines fullAfter = full;
  // The break fails for want of a line, yet the first line still gains its closing space, so the
  // expected text differs from the input by that one byte.
  fullAfter[0] = kSeven + " ";
  Lines fullRow = full;
  // 15 times 5 plus 5 makes 80 characters, columns 0 to 79, which leaves no column for the closing
  // space. The row must come back unchanged, with the message shown.
  fullRow[0] = repeat("abcd ", 15) + "abcde";
  runCases({
      {"pulls the lines below up to the blank line",
       {"aaa bbb", "ccc ddd", "eee", "", "zzz"},
       "<Alt-F7>",
       {"aaa bbb ccc ddd eee ", "", "zzz"},
       0,
       0},
      {"breaks for a narrowed margin: every line ends in a space before it",
       {kSeven},
       rightMarginAt(4) + "<F11>",
       {"one two three four ", "five six seven "},
       0,
       0},
      {"a word longer than the line stands alone",
       {"abcdefghijklmnopqrstuvwxyz and"},
       rightMarginAt(4) + "<Alt-F7>",
       {"abcdefghijklmnopqrstuvwxyz ", "and "},
       0,
       0},
      {"the cursor goes down with its word",
       {kSeven},
       rightMarginAt(4) + "<End><Left><Left><Alt-F7>",
       {"one two three four ", "five six seven "},
       1,
       12},
      {"a linkword at the margin goes down whole",
       {"one two three {Dfour five} six"},
       rightMarginAt(4) + "<Alt-F7>",
       {"one two three ", "{Dfour five} six "},
       0,
       0},
      {"a linkword comes up whole",
       {"one two", "{Dthree four} five"},
       rightMarginAt(4) + "<Alt-F7>",
       {"one two {Dthree four} ", "five "},
       0,
       0},
      {"the key keeps a first-line tab indent",
       {"     first", "second"},
       "<Alt-F7>",
       {"     first second "},
       0,
       0},
      {"the key takes another indent to the margin",
       {"  two", "next"},
       "<Alt-F7>",
       {"two next "},
       0,
       0},
      {"the menu keeps the first line's indent",
       {"  two", "   next"},
       "<Alt-E>f",
       {"  two next "},
       0,
       0},
      {"the key on an empty line beeps", {"", "text"}, "<Alt-F7>", {"", "text"}, 0, 0, false, 1},
      {"the menu on an empty line does nothing", {"", "text"}, "<Alt-E>f", {"", "text"}, 0, 0},
      {"a full card: no room for the break", full, rightMarginAt(4) + "<Alt-F7><Wait 1><Esc>",
       fullAfter, 0, 0, true},
      {"a full row of 80 on a full card takes no space past column 79", fullRow,
       "<Alt-F7><Wait 1><Esc>", fullRow, 0, 0, true},
  });
}

// No script here presses the Reformat key; typing or deleting alone must reflow the text. With
// "zzzz " typed at column 4, "aaa zzzz bbb ccc ddd " would take 21 columns, so "ddd" goes down,
// and the cursor ends at 4 + 5 = 9. The second case starts from that result and deletes the word
// again.
TEST_F(Formatting, AutoReformatWhileTyping) {
  runCases({
      {"a typed word pushes the paragraph on",
       {"aaa bbb ccc ddd ", "eee fff ggg "},
       "<Shift-F7>" + rightMarginAt(4) + "<Right><Right><Right><Right>zzzz ",
       {"aaa zzzz bbb ccc ", "ddd eee fff ggg "},
       0,
       9},
      {"a deleted word pulls the paragraph up",
       {"aaa zzzz bbb ccc ", "ddd eee fff ggg "},
       "<Shift-F7>" + rightMarginAt(4) + "<Right><Right><Right><Right><Ctrl-T>",
       {"aaa bbb ccc ddd eee ", "fff ggg "},
       0,
       4},
  });
}

// The indent is half the free columns, rounded down: (80 - 3) / 2 = 38 for "abc". Spaces already
// around the text are dropped first, and one closing space is added. Success moves the cursor down
// a line, while a refusal beeps and leaves it. The linkword line shows that bytes count too: its
// 52 characters would fit the row, but its 120 bytes are refused.
TEST_F(Formatting, Center) {
  runCases({
      {"three letters between margins 0 and 79",
       {"abc", "next"},
       "<F9>",
       {std::string(38, ' ') + "abc ", "next"},
       1,
       0},
      {"nothing under the cursor: only down", {"abc", "next"}, "<End><F9>", {"abc", "next"}, 1, 3},
      {"a line of 120 bytes cannot be centred", {kLinks120}, "<F9>", {kLinks120}, 0, 0, false, 1},
      {"past column 79 cannot be centred",
       {repeat("abcdefghij", 6)},
       repeat("<Tab>", 8) + "<Ctrl-[><Home><F9>",
       {repeat("abcdefghij", 6)},
       0,
       0,
       false,
       1},
      {"from the Edit menu", {"  abc   "}, "<Alt-E>c", {std::string(38, ' ') + "abc "}, 1, 0},
  });
}

// Justify widens gaps until the line is 78 columns wide, ending on column 77, and leaves the
// paragraph's last line alone. "a b c" has 5 columns, so 73 spaces are added: 36 to the first gap
// and 37 to the second, giving gaps of 37 and 38.
TEST_F(Formatting, JustifyAndUnjustify) {
  // Eight words on 75 columns, the last on column 74: three to add.
  const std::string eight =
      "aaaaaaaa bbbbbbbb cccccccc dddddddd eeeeeeeee fffffffff ggggggggg hhhhhhhhh";
  // 68 letters, 7 gaps and the 3 added spaces make 78 columns.
  const std::string eightSpread =
      "aaaaaaaa bbbbbbbb  cccccccc dddddddd  eeeeeeeee fffffffff  ggggggggg hhhhhhhhh";
  runCases({
      {"one space a gap a pass, the odd one to the second gap",
       {"a b c", "next"},
       "<Alt-F9>",
       {"a" + std::string(37, ' ') + "b" + std::string(38, ' ') + "c", "next"},
       0,
       0},
      {"7 gaps and 3 to add: gaps 2, 4 and 6",
       {eight, "last"},
       "<Alt-F9>",
       {eightSpread, "last"},
       0,
       0},
      {"the menu item; the last line stays",
       {eight, "a b"},
       "<Alt-E>j",
       {eightSpread, "a b"},
       0,
       0},
      {"Unjustify: a period keeps two spaces, others one",
       {"End.   Next  word. one", "a.  b"},
       "<Alt-E>n",
       {"End.  Next word. one", "a.  b"},
       0,
       0},
      {"Unjustify undoes Justify", {eightSpread}, "<Alt-E>n", {eight}, 0, 0},
  });
}

}  // namespace

// Shift-Ins and Shift-Del work at the cursor column and step down a line on success, so two
// presses in a row treat two lines, as the keypad case does. Insertion is all or nothing: 77
// characters plus 5 would pass column 79, so nothing moves. Deletion takes fewer spaces when fewer
// are there, and beeps when there are none.
TEST_F(Formatting, Slide) {
  // Sets the amount through the Edit menu first. Five spaces added to the one in "abc defg" give
  // the six expected.
  const std::string five = "<Alt-E>s5<Enter><Esc>";  // the amount to slide
  runCases({
      {"Shift-Ins inserts the amount at the cursor, then goes down",
       {"abc defg", "next"},
       five + "<Right><Right><Right><Shift-Ins>",
       {"abc      defg", "next"},
       1,
       3},
      {"Shift-Del deletes only the spaces there are",
       {"ab  cd", "next"},
       five + "<Right><Right><Shift-Del>",
       {"abcd", "next"},
       1,
       2},
      {"no space at the cursor to delete",
       {"abcd"},
       five + "<Right><Shift-Del>",
       {"abcd"},
       0,
       1,
       false,
       1},
      {"a line that would pass column 79",
       {repeat("x", 77)},
       five + "<Shift-Ins>",
       {repeat("x", 77)},
       0,
       0,
       false,
       1},
      {"nothing under the cursor: only down",
       {"ab", "next"},
       five + "<End><Shift-Ins>",
       {"ab", "next"},
       1,
       2},
      {"Shift with keypad 0 and keypad period",
       {"a b", "c  d", "next"},
       five + "<Right><Shift-KP0><Shift-KP.>",
       {"a      b", "cd", "next"},
       2,
       1},
      {"the Edit menu's Slide Text Right",
       {"a b", "next"},
       five + "<Right><Alt-E>r",
       {"a      b", "next"},
       1,
       1},
      {"the Edit menu's Slide Text Left",
       {"c   d", "next"},
       five + "<Right><Alt-E>l",
       {"cd", "next"},
       1,
       1},
  });
}

// The commands with a block marked: Reformat keeps a stream block on its
// text (even where the card holds bytes 30 and 31) and refuses over a line
// block; Center and Slide treat every line of the block.
TEST_F(Formatting, WithABlockMarked) {
  // Used only by the menu case, which slides by the stored amount. Shift-Ins with a block marked
  // asks for its own: 3 added to the one space in "ab cd" gives four.
  const std::string five = "<Alt-E>s5<Enter><Esc>";
  // The space after \x1e also ends the hex escape; a hex digit in its place would be read as part
  // of the number.
  const std::string plainBytes = std::string("x\x1e y\x1f");
  runCases({
      {"a line block over the paragraph refuses the Reformat key",
       {"aaa bbb", "ccc ddd"},
       "<F7><F7><Alt-F7>",
       {"aaa bbb", "ccc ddd"},
       0,
       0,
       false,
       1},
      {"a plain file's bytes 30 and 31 stay through a reformat with a block",
       {"aaa " + plainBytes, "ccc"},
       "<Down><F3><Right><F3><Up><Alt-F7>",
       {"aaa " + plainBytes + " ccc "},
       0,
       1},
      {"Center centres each line of the block; the cursor stays",
       {"ab", "cd", "next"},
       "<F7><Down><F7><F9>",
       {std::string(39, ' ') + "ab ", std::string(39, ' ') + "cd ", "next"},
       1,
       0},
      {"Slide Text Right from the menu slides every line without asking",
       {"ab cd", "ef gh", "next"},
       five + "<Right><Right><F7><Down><F7><Alt-E>r",
       {"ab      cd", "ef      gh", "next"},
       1,
       2},
      {"Shift-Ins asks for the amount; a short line is passed over",
       {"ab cd", "e", "ef gh"},
       "<Right><Right><F7><Down><Down><F7><Shift-Ins><Wait 1>3<Enter>",
       {"ab    cd", "e", "ef    gh"},
       2,
       2},
      {"Esc in the prompt changes nothing",
       {"ab cd"},
       "<F7><F7><Shift-Ins><Wait 1><Esc>",
       {"ab cd"},
       0,
       0},
  });
  // Depends on the Esc case staying last in the list, since every case starts by resetting the
  // platform.
  EXPECT_TRUE(shown("Insert/Delete ["));  // the last case's prompt
}

// Written out instead of using runCases because it checks the block mark, which a Case has no
// fields for.
TEST_F(Formatting, ReformatCarriesAStreamBlockWithItsText) {
  headlessReset();
  // The blank line ends the paragraph, so "zzz" takes no part in the reformat.
  writeFile("ZOO", homecardBytes({"aaa bbb", "ccc ddd", "", "zzz"}));
  // "ccc" marked on line 1, then the paragraph reformatted from line 0.
  RunResult r =
      run({"ZOO"}, "<Wait 20><Esc><Down><F3><Right><Right><Right><F3><Up><Alt-F7><Wait 1>");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(lineBytes(0), "aaa bbb ccc ddd ");
  EXPECT_EQ(blockMark.state, 2);
  EXPECT_EQ(blockMark.firstLine, 0);
  // "aaa bbb " fills columns 0 to 7 of the joined line, so the marked "ccc" now begins at column
  // 8.
  EXPECT_EQ(blockMark.firstCol, 8);
  EXPECT_EQ(blockMark.lastLine, 0);
  // The last column is inclusive: the second F3 came with the cursor just past "ccc", and the
  // three letters now cover columns 8 to 10.
  EXPECT_EQ(blockMark.lastCol, 10);
  EXPECT_EQ(windowProblems(LINES_VALID), "");
}
