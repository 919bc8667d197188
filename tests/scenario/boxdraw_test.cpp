// BoxDraw on a running editor: strokes with the shifted keypad and the
// shifted grey keys, corners joined to the lines under them, solid and
// fill strokes, typing and erasing, the mouse symbol, the restore point,
// and the card bytes written after the mode is left with either wrap mode.
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

using Lines = std::vector<std::string>;  // UTF-8 in the card-line notation

// Turns a line of a case from readable UTF-8 into card bytes: first to code page 437, one byte per
// cell, then through encode, which handles the {Dcat} linkword notation. A character the
// conversion rejects is reported with the line quoted, but the function still returns, because the
// fatal ASSERT macros can't be used in a function that returns a value.
std::string cardLine(const std::string& utf8) {
  std::string cells;
  EXPECT_TRUE(utf8ToCp437(utf8, cells)) << utf8;
  return encode(cells);
}

// Builds both the card a run starts from and the card it is expected to leave. Header, kind and
// project directory are therefore the same on both sides, and a byte comparison of whole files can
// differ only through the lines.
std::string homecardBytes(const Lines& lines) {
  std::vector<std::string> bytes;
  for (const std::string& line : lines) bytes.push_back(cardLine(line));
  return cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = std::move(bytes)});
}

struct Case {
  const char* name;
  Lines before;
  std::string script;  // in the editor, from the Homecard's first cell
  Lines after;         // the card written by F2 once BoxDraw is left
  // Compared with the total since headlessReset, so every refused stroke, key or click in the
  // script has to be counted.
  int beeps = 0;
};

class BoxDraw : public ScenarioTest {
 protected:
  // Resets the headless state and rewrites ZOO before each run, so several runs in one test do not
  // inherit beeps or a changed card from the run before.
  RunResult start(const Lines& card, const std::string& script) {
    headlessReset();
    writeFile("ZOO", homecardBytes(card));
    return run({"ZOO"}, "<Wait 20><Esc>" + script);
  }

  // F2 is appended here, after the case's own keys, so a script has to leave BoxDraw itself with
  // its closing Alt-B or F10. A case that does not end idle stops the remaining cases, while a
  // wrong card or beep count is reported and the loop goes on.
  void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      RunResult r = start(c.before, c.script + "<Wait 1><F2>");
      ASSERT_TRUE(r.idle);
      EXPECT_EQ(readFile("ZOO"), homecardBytes(c.after));
      EXPECT_EQ(headlessBeeps(), c.beeps);
      // ZOO must stay the only file: neither the mode nor its restore point may leave another one
      // behind.
      EXPECT_EQ(filesOnDisk().size(), 1u);
    }
  }
};

TEST_F(BoxDraw, StrokesJoinAndTheCardKeepsThem) {
  runCases({
      {"a stroke right then down",
       {},
       "<Alt-B><Shift-KP6><Shift-KP6><Shift-KP6><Shift-KP2><Shift-KP2><Alt-B>",
       {"───│", "   │"}},
      {"the shifted grey keys stand for the keypad",
       {},
       "<Alt-B><Shift-Right><Shift-Right><Shift-Right><Shift-Down><Shift-Down><Alt-B>",
       {"───│", "   │"}},
      {"a stroke down across a line",
       {"", "─────"},
       "<Alt-B><Right><Right><Shift-KP2><Shift-KP2><Shift-KP2><Alt-B>",
       {"  │", "──┬──", "  │"}},
      {"a double box with its corners joined",
       {},
       "<Alt-B><KP+>"
       "<Shift-KP6><Shift-KP6><Shift-KP6><Shift-KP2><Shift-KP2>"
       "<Shift-KP4><Shift-KP4><Shift-KP4><Shift-KP8><Shift-KP8>"
       "<Shift-KP7><Right><Right><Right><Shift-KP9><Down><Down><Shift-KP3>"
       "<Left><Left><Left><Shift-KP1><Alt-B>",
       {"╔══╗", "║  ║", "╚══╝"}},
      {"the corners by their shifted grey keys, the cross by Shift-5",
       {},
       "<Alt-B><Shift-Home><Right><Shift-PgUp><Right><Shift-PgDn><Right><Shift-End><Right>"
       "<Shift-KP5><Right><Raw:\\e[1;2E><Alt-B>",
       {"┌┐┘└┼┼"}},
      {"a corner key in lines mode stays put", {}, "<Alt-B><Shift-KP7><Shift-KP7><Alt-B>", {"┌"}},
      {"fill: a selection, then a stroke",
       {},
       "<Alt-B><Alt-F><Shift-KP3><Shift-KP6><Shift-KP6><Alt-B>",
       {"▓▓"}},
      {"solid: the half blocks by direction, the fill at the cross",
       {},
       "<Alt-B><Alt-S><Shift-KP6><Shift-KP2><Shift-KP5><Right><Alt-S><Shift-KP3><Shift-KP6>"
       "<Shift-KP8><Alt-B>",
       {"▀▌", " ░▄▌"}},
      {"arrows-erase clears the cells it passes",
       {"abcd"},
       "<Alt-B><Alt-E><Shift-KP6><Shift-KP6><Alt-E><Shift-KP6><Alt-B>",
       {"  ─d"}},
      {"typing, Backspace, Del, Ins and the arrow symbols",
       {"abcdef"},
       "<Alt-B>xy<Backspace><Del><Right><Right><Ins><Right><Alt-L><Alt-R><Alt-U><Alt-D><Alt-B>",
       {"x  d \x1b\x1a\x18\x19"}},
      {"F4 goes back to the last F2, not to the start",
       {},
       "<Alt-B><Shift-KP6><F2><Shift-KP6><Shift-KP6><F4><Alt-B>",
       {"─"}},
      {"a linkword is never drawn on", {"{Dcat}"}, "<Alt-B><Shift-KP6>z<Alt-B>", {"{Dcat}"}, 2},
      {"the Tools menu shows the help screen; the key closing it draws",
       {},
       "<Alt-T>b<Shift-KP6><Alt-B>",
       {"─"}},
      {"F10 asks to save and leaves", {}, "<Alt-B><Shift-KP6>y<F10>y", {"─y"}},
  });
}

TEST_F(BoxDraw, TheMouseSymbol) {
  runCases({
      {"chosen from the symbol menu and painted along a drag",
       {},
       "<Alt-B><Tab><Click 31,10><Press 0,2><Wait 1><Move 1,2><Wait 1><Move 2,2><Wait 1><Release "
       "2,2><Alt-B>",
       {"", "╗╗╗"}},
      {"picked up with the right button",
       {"x"},
       "<Alt-B><RClick 0,1><Press 5,2><Release 5,2><Alt-B>",
       {"x", "     x"}},
      {"Esc in the menu makes it a space, which erases",
       {"abc"},
       "<Alt-B><Tab><Esc><Press 1,1><Wait 1><Move 2,1><Wait 1><Release 2,1><Alt-B>",
       {"a "}},
      {"characters 30 and 31 are refused and the menu stays",
       {},
       "<Alt-B><Tab><Click 47,14><Click 49,14><Click 29,14><Press 0,1><Release 0,1><Alt-B>",
       {"╛"},
       2},
      {"the middle of a linkword is not painted",
       {"{Dcat}"},
       "<Alt-B><Tab><Click 29,16><Press 1,1><Wait 1><Move 1,2><Wait 1><Release 1,2><Alt-B>",
       {"{Dcat}", " ▀"},
       1},
  });
}

// The strokes leave two spaces after "ab", two on the empty line, one after the linkword and one
// after the cross. With word wrap on, each run after text is cut to a single space and the empty
// line stays empty; with it off, no trailing space is written. The spaces between x and the cross
// at column 4 are kept in both cases, since something follows them.
TEST_F(BoxDraw, LeavingKeepsOneSpaceAfterAWordOnlyWithWordWrap) {
  const Lines before = {"ab", "", "{Dcat}", "x"};
  const std::string strokes =
      "<Alt-B><End><Space><Space><Down><Space><Space><Down><End><Space>"
      "<Down><Shift-KP5><Right><Space><Alt-B>";
  // Two presses of Shift-F7 switch word wrap off. The second case presses none, so it relies on
  // the editor starting with word wrap on.
  runCases({
      {"word wrap off", before, "<Shift-F7><Shift-F7>" + strokes, {"ab", "", "{Dcat}", "x   ┼"}},
      {"word wrap on", before, strokes, {"ab ", "", "{Dcat} ", "x   ┼ "}},
  });
}

// Neither script leaves the mode, so the screen and the cursor are read while BoxDraw is still
// running.
TEST_F(BoxDraw, TheScreenWhileItRunsAndAfter) {
  // 24-line cards: BoxDraw's own line over the statusbar.
  RunResult r = start({"top"}, "<Alt-B><Shift-KP6>");
  ASSERT_TRUE(r.idle);
  // The title is read with rowCells, which has one byte per column, so the offsets are screen
  // columns: seven letters from column 36 are centred in 80. The screenRow text is UTF-8, where
  // the line character takes three bytes, so five bytes cover the three cells checked.
  std::string title = rowCells(0);
  EXPECT_EQ(title.substr(0, 8), "Esc:Menu");
  EXPECT_EQ(title.substr(36, 7), "BoxDraw");
  EXPECT_EQ(title.substr(72, 8), "F10:Quit");
  EXPECT_EQ(screenRow(1).substr(0, 5), "─op");
  EXPECT_FALSE(numLockFlag);

  // 25-line cards: the card over the whole screen, line 24 on row 24.
  RunResult r25 = start({"top"}, "<Alt-P>a<Esc><Alt-B><Shift-KP6>");
  ASSERT_TRUE(r25.idle);
  // With 25 lines there is no title row above the card, so its first line is on row 0 and the
  // cursor row counts from there too.
  EXPECT_EQ(screenRow(0).substr(0, 5), "─op");
  EXPECT_EQ(current().cursorRow, 0);
  EXPECT_EQ(current().cursorCol, 1);
}

TEST_F(BoxDraw, LeavingPutsTheStatusbarAndTheViewBack) {
  for (int length : {24, 25}) {
    SCOPED_TRACE(length);
    std::string toggle = length == 25 ? "<Alt-P>a<Esc>" : "";
    RunResult r = start({"top"}, toggle + "<Down><Alt-B><Shift-KP6><Alt-B>");
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(firstEditRow, 1);
    EXPECT_EQ(lastEditRow, 24);
    EXPECT_TRUE(numLockFlag);
    EXPECT_EQ(screenRow(1), "top" + std::string(77, ' '));
    EXPECT_EQ(screenRow(2).substr(0, 3), "─");
    EXPECT_EQ(current().cursorRow, 2);
    EXPECT_EQ(current().cursorCol, 1);
    // Redrawing every part of the statusbar must change nothing, which shows that the bar put back
    // on leaving was complete and up to date.
    std::string bar = screenRow(0);
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(screenRow(0), bar);
  }
}

}  // namespace
