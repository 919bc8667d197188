// The line editing engine and the editing keys of the main loop, on a whole
// running editor: typing with word wrap, splitting and joining lines, the
// deletions, the typing and wrap modes, margins, saving; every case checks
// the screen and the bytes written to the file. Last, a long random mix of
// keys on a card with many links checks after every key that the screen
// the engine updated row by row is the one a full redraw shows, and that
// every line stays valid; the paragraph commands join that mix.
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/block_operations.h"
#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/hooks.h"
#include "editor/line_editing.h"
#include "editor/main_loop.h"
#include "editor/message_table.h"
#include "editor/paragraph.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "support/window_check.h"

namespace {

// ---------------------------------------------------------------------------
// Card lines

using Lines = std::vector<std::string>;  // in the notation, from line 0

// The Homecard ZOO holding `lines` (line bytes), as the writer lays it out.
std::string zooHomecard(std::vector<std::string> lines) {
  return cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = std::move(lines)});
}

std::string homecardBytes(const Lines& lines) {
  std::vector<std::string> bytes;
  for (const std::string& line : lines) bytes.push_back(encode(line));
  return zooHomecard(bytes);
}

std::string printable(std::string_view bytes) {
  std::ostringstream s;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F)
      s << c;
    else
      s << "\\x"
        << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
  }
  return s.str();
}

std::string lineBytes(int window, int line) {
  return reinterpret_cast<const char*>(windows[window].lines[line]);
}

// The 80 cells a full redraw gives a card line: its visible characters in
// their colours, the rest of the row blank in normal text.
std::vector<uint16_t> renderLine(const std::string& bytes) {
  uint16_t normal = colour(COLOUR_NORMAL_TEXT) & 0xFF00;
  std::vector<uint16_t> cells(SCREEN_COLS, uint16_t(normal | ' '));
  uint16_t attr = normal;
  int col = 0;
  for (size_t i = 0; i < bytes.size() && col < SCREEN_COLS; ++i) {
    uint8_t c = uint8_t(bytes[i]);
    if (isLinkStart(c)) {
      attr = linkColour(c) & 0xFF00;
    } else if (c == LINK_END) {
      attr = normal;
      i += 2;
    } else {
      cells[size_t(col++)] = uint16_t(attr | c);
    }
  }
  return cells;
}

// "" when the edit rows show `lines` (encoded, from line 0) from the
// window's top line on, else the first row and cell that differ.
std::string editAreaDifference(const Lines& lines) {
  const CardWindow& w = windows[currentWindow];
  for (int row = firstEditRow; row <= lastEditRow; ++row) {
    int line = w.topLine + row - firstEditRow;
    std::string bytes = size_t(line) < lines.size() ? encode(lines[size_t(line)]) : "";
    std::vector<uint16_t> want = renderLine(bytes);
    for (int col = 0; col < SCREEN_COLS; ++col) {
      uint16_t got = displayedPage()[row * SCREEN_COLS + col];
      if (got != want[size_t(col)])
        return "row " + std::to_string(row) + " (line " + std::to_string(line) + ") col " +
               std::to_string(col) + ": shown " + describeCell(got) + ", the line gives " +
               describeCell(want[size_t(col)]) + "; row is |" + screenRow(row) + "|";
    }
  }
  return "";
}

// "" when the statusbar row is what a full statusbar redraw gives (which is
// then on screen), else the first column that differs.
std::string statusbarDifference() {
  std::vector<uint16_t> shown(displayedPage() + statusbarRow * SCREEN_COLS,
                              displayedPage() + (statusbarRow + 1) * SCREEN_COLS);
  updateStatusbar(STATUS_ALL);
  for (int col = 0; col < SCREEN_COLS; ++col) {
    uint16_t want = displayedPage()[statusbarRow * SCREEN_COLS + col];
    if (shown[size_t(col)] != want)
      return "statusbar col " + std::to_string(col) + ": shown " +
             describeCell(shown[size_t(col)]) + ", a full redraw gives " + describeCell(want);
  }
  return "";
}

struct BarText {
  int col;
  std::string_view cells;
};

struct EditCase {
  const char* name;
  Lines before;
  std::string script;  // after the project-list question, before F2
  Lines after;         // what the card holds, on screen and in the file
  int line, col;       // where the cursor ends
  int message = -1;    // message 4 or 33 expected, -1 neither
  int beeps = -1;      // -1: not counted
  std::vector<BarText> bar = {};
};

// The start code of a linkword that follows the one before it with no
// character between them, or -1. The cursor's byte index is derived from
// its column on the understanding that this never happens.
int gluedLinkword(const uint8_t* line) {
  for (int i = 0; i + 3 < LINE_SIZE - 1 && line[i]; ++i)
    if (line[i] == LINK_END && isLinkStart(line[i + 3])) return i + 3;
  return -1;
}

// ---------------------------------------------------------------------------
// The fixture

class Editing : public ScenarioTest {
 protected:
  // The first line of message `m` appeared on a recorded frame.
  bool messageShown(int m) {
    nextMessageLine(m, "");
    std::string first = messageLine;
    while (nextMessageLine(m, "")) {
    }
    for (const auto& frame : headlessFrames())
      for (int r = 0; r < SCREEN_ROWS; ++r)
        if (frameRow(frame, r).find(first) != std::string::npos) return true;
    return false;
  }

  // The whole editor on the Homecard ZOO holding `lines`: once the start-up
  // banner has gone the project-list question is answered, then the script
  // runs, a frame is shown and F2 saves the card.
  RunResult runCard(const Lines& lines, const std::string& script) {
    writeFile("ZOO", homecardBytes(lines));
    return run({"ZOO"}, "<Wait 20><Esc>" + script + "<Wait 1><F2>");
  }

  // Runs each case on the Homecard and checks the file written, the card's
  // lines, the edit rows, the cursor, the messages, the beeps and the
  // statusbar.
  void runEditCases(const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE(c.name);
      headlessReset();
      RunResult r = runCard(c.before, c.script);
      ASSERT_TRUE(r.idle) << "the editor must wait for keys after the script";
      EXPECT_EQ(readFile("ZOO"), homecardBytes(c.after));
      for (size_t i = 0; i < c.after.size(); ++i)
        EXPECT_EQ(printable(lineBytes(0, int(i))), printable(encode(c.after[i]))) << "line " << i;
      EXPECT_EQ(editAreaDifference(c.after), "");
      EXPECT_EQ(cursorLine(0), c.line);
      EXPECT_EQ(windows[0].cursorCol, c.col);
      for (int m : {4, 33}) EXPECT_EQ(messageShown(m), m == c.message) << "message " << m;
      if (c.beeps >= 0) {
        EXPECT_EQ(headlessBeeps(), c.beeps);
      }
      for (const BarText& b : c.bar)
        EXPECT_EQ(rowCells(statusbarRow).substr(size_t(b.col), b.cells.size()), b.cells)
            << "statusbar at column " << b.col;
      EXPECT_EQ(statusbarDifference(), "");
    }
  }

  // The platform alone with ZOO loaded into window 1 and drawn, the
  // statusbar on row 0 or row 24; the settings a run without a
  // configuration file starts with.
  void startCard(const std::string& bytes, int barRow) {
    startPlatform("");
    if (barRow != 0) statusbarAtBottom();
    pushright = 1;
    wrapMode = 1;
    writeFile("ZOO", bytes);
    ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
    currentWindow = 0;
    drawCard();
    updateStatusbar(STATUS_ALL);
    placeCursor();
  }
};

// ---------------------------------------------------------------------------
// Edits through the keys, each checked on screen and in the saved file

// 120 bytes holding 52 characters, the last one on column 51.
const std::string links120 = repeat("{Dab}x", 17) + "y";

// 75 characters: fifteen words and their spaces.
const std::string kWords = repeat("abcd ", 15);
const std::string kWords14 = repeat("abcd ", 14);
std::string insertAt(std::string s, size_t at, std::string_view what) { return s.insert(at, what); }

TEST_F(Editing, WordWrapAtTheRightMargin) {
  // Wordwrap with the margin at 79: a line whose last character stands on
  // column 77 is full.
  runEditCases({
      {"typing before the last word sends the word down",
       {kWords + "end"},
       "<Tab><Tab>X",
       {insertAt(kWords, 10, "X"), "end"},
       0,
       11},
      {"the cursor inside the last word follows it",
       {kWords + "end"},
       "<End><Left><Left>X",
       {kWords, "eXnd"},
       1,
       2},
      {"typing at the end carries the word on", {kWords + "end"}, "<End>s", {kWords, "ends"}, 1, 4},
      // The cursor stays on the margin over the character just typed there,
      // so what follows goes after that character when the word wraps.
      {"typing on the margin of an empty line keeps the order",
       {""},
       "<End>Hello",
       {std::string(79, ' '), "Hello"},
       1,
       5},
      {"typing at the end of a line of 80 keeps the order",
       {kWords + "abcde"},
       "<End>fg",
       {kWords, "abcdefg"},
       1,
       7},
      {"typing on a narrowed margin keeps the order",
       {""},
       repeat("<Tab>", 10) + "<Ctrl-]><Home><End>Hi",
       {std::string(50, ' '), "Hi"},
       1,
       2},
      {"the word goes in front of the next line's text, a space after it",
       {kWords + "end", "next words"},
       "<Tab><Tab>X",
       {insertAt(kWords, 10, "X"), "end next words"},
       0,
       11},
      {"after the next line's indentation (the left margin)",
       {"   " + kWords14 + "ended", "   next line"},
       "<Right><Right><Right><Ctrl-[><End>x",
       {"   " + kWords14, "   endedx next line"},
       1,
       9},
      {"a linkword glued after the word goes down whole",
       {kWords14 + "zoo{Dlions}"},
       "<Tab><Tab>X",
       {insertAt(kWords14, 10, "X"), "zoo{Dlions}"},
       0,
       11},
      {"a linkword glued before the word goes down whole",
       {kWords14 + "{Nzoo}lions"},
       "<Tab><Tab>X",
       {insertAt(kWords14, 10, "X"), "{Nzoo}lions"},
       0,
       11},
      {"a space at column 78 at the end goes to the next line",
       {kWords + "end", "below"},
       "<End> ",
       {kWords + "end ", "below"},
       1,
       0},
  });
}

TEST_F(Editing, SplittingAndJoiningLines) {
  const std::string joined = repeat("wxyz ", 12);  // 60 characters, last column 59
  Lines fifty;
  for (int i = 0; i < CARD_LINES; ++i) fifty.push_back("line " + std::to_string(i));
  runEditCases({
      {"Enter in a linkword moves the whole linkword down",
       {"Meet the {Dbig lions} today", "next"},
       "<Tab><Tab><Right><Right><Right><Enter>",
       {"Meet the ", "{Dbig lions} today", "next"},
       1,
       0},
      {"Enter after text splits there",
       {"Meet the lions", "next"},
       "<Tab><Right><Right><Right><Right><Enter>",
       {"Meet the ", "lions", "next"},
       1,
       0},
      {"Enter at column 0 moves the line down",
       {"first", "second", "third"},
       "<Down><Enter>",
       {"first", "", "second", "third"},
       2,
       0},
      {"Backspace at column 0 joins, breaking at a space",
       {joined, "alpha beta gamma delta epsilon zeta", "after"},
       "<Down><Backspace>",
       {joined + "alpha beta gamma", "delta epsilon zeta", "after"},
       0,
       60},
      {"Backspace at column 0 pulls a short line up whole",
       {"top ", "tail", "after"},
       "<Down><Backspace>",
       {"top tail", "after"},
       0,
       4},
      {"Backspace below an empty line: the cursor at its column 0",
       {"top", "", "text", "after"},
       "<Down><Down><Backspace>",
       {"top", "text", "after"},
       1,
       0},
      {"Backspace on an empty line with text below removes it",
       {"top", "", "text"},
       "<Down><Backspace>",
       {"top", "text"},
       0,
       3},
      {"Del at the end pulls the next line up", {"top ", "tail"}, "<End><Del>", {"top tail"}, 0, 4},
      {"Del at the end of the last text beeps", {"only"}, "<End><Del>", {"only"}, 0, 4, -1, 1},
      {"Enter on line 50 beeps", fifty, "<Ctrl-C>" + repeat("<Down>", 26) + "<Enter>", fifty, 49, 0,
       -1, 1},
      {"Enter with line 50 in use: no more room", fifty, "<Right><Right><Enter>", fifty, 0, 2, 4,
       0},
  });
}

TEST_F(Editing, TypingPadsAndDeletionsKeepLinkwordsWhole) {
  runEditCases({
      {"typing at column 5 of an empty line stores the spaces before it",
       {"", "x"},
       repeat("<Right>", 5) + "Z",
       {"     Z", "x"},
       0,
       6},
      {"typing beyond a linkword pads up to the column",
       {"{Dab}"},
       "<End><Right><Right><Right>Z",
       {"{Dab}   Z"},
       0,
       6},
      {"Ctrl-T on a word followed by a glued linkword",
       {"see zoo{Dlions} now"},
       "<Right><Right><Right><Right><Ctrl-T><Wait 1><Esc>",
       {"see zoo{Dlions} now"},
       0,
       4,
       33},
      {"Ctrl-T deletes the word up to the next one",
       {"see zoo {Dlions} now"},
       "<Right><Right><Right><Right><Ctrl-T>",
       {"see {Dlions} now"},
       0,
       4},
      {"Ctrl-Y on a line holding a linkword",
       {"a {Dlink} here", "next"},
       "<Ctrl-Y><Wait 1><Esc>",
       {"a {Dlink} here", "next"},
       0,
       0,
       33},
      {"Ctrl-Y removes the line, those below move up",
       {"one", "two", "three"},
       "<Down><Ctrl-Y>",
       {"one", "three"},
       1,
       0},
      {"Ctrl-Enter deletes to the end of the line",
       {"one two", "three"},
       "<Right><Right><Right><Ctrl-Enter>",
       {"one", "three"},
       0,
       3},
      {"Ctrl-Backspace deletes the word before the cursor and its spaces",
       {"one two  three"},
       "<End><Left><Left><Left><Left><Left><Ctrl-Backspace>",
       {"onethree"},
       0,
       3},
      {"Backspace into a one-character linkword",
       {"a {Db} c"},
       "<Right><Right><Right><Backspace><Wait 1><Esc>",
       {"a {Db} c"},
       0,
       3,
       33},
      {"Backspace on a one-character linkword",
       {"a {Db} c"},
       "<Right><Right><Backspace><Wait 1><Esc>",
       {"a {Db} c"},
       0,
       2,
       33},
      {"Del on a one-character linkword",
       {"a {Db} c"},
       "<Right><Right><Del><Wait 1><Esc>",
       {"a {Db} c"},
       0,
       2,
       33},
      {"Backspace in a longer linkword removes a character",
       {"a {Dbc} d"},
       "<Right><Right><Right><Right><Backspace>",
       {"a {Db} d"},
       0,
       3},
      {"overwrite at the end of a 120-byte line stores nothing",
       {links120},
       "<End><F10>Q",
       {links120},
       0,
       52,
       -1,
       1},
      {"overwrite on the last character of a 120-byte line keeps 120 bytes",
       {links120},
       "<End><Left><F10>Q",
       {repeat("{Dab}x", 17) + "Q"},
       0,
       52},
      {"Ins in overwrite mode inserts a space",
       {"abc"},
       "<F10><Ins>",
       {" abc"},
       0,
       1,
       -1,
       0,
       {{21, "Over"}}},
  });
}

TEST_F(Editing, CtrlYOnTheLastLineOnlyEmptiesIt) {
  Lines lines;
  for (int i = 0; i < CARD_LINES; ++i) lines.push_back("line " + std::to_string(i));
  Lines after = lines;
  after[49] = "";
  runEditCases(
      {{"line 50 of 50", lines, "<Ctrl-C>" + repeat("<Down>", 26) + "<Ctrl-Y>", after, 49, 0}});
  EXPECT_EQ(windows[0].topLine, 26);
}

// Enter at column 0 of the last edit row: the edit area scrolls up, the
// statusbar row keeps out of it, on row 0 and on row 24.
TEST_F(Editing, EnterAtColumnZeroOnTheLastEditRow) {
  Lines lines;
  for (int i = 0; i < 30; ++i) lines.push_back("line " + std::to_string(i));
  Lines after = lines;
  after.insert(after.begin() + 23, "");
  for (int barRow : {0, 24}) {
    SCOPED_TRACE("statusbar row " + std::to_string(barRow));
    startCard(homecardBytes(lines), barRow);
    cursorBottom();
    splitLine();
    const CardWindow& w = windows[0];
    EXPECT_EQ(w.topLine, 1);
    EXPECT_EQ(w.cursorRow, lastEditRow);
    EXPECT_EQ(cursorLine(0), 24);
    EXPECT_EQ(w.cursorCol, 0);
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(lineBytes(0, int(i)), encode(after[i])) << "line " << i;
    EXPECT_EQ(editAreaDifference(after), "");
    // The bar's cells as a full redraw draws them, the line number included.
    std::string bar = rowCells(statusbarRow);
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(bar, rowCells(statusbarRow)) << "the statusbar row was disturbed";
    ASSERT_EQ(writeCard(0), 1);
    EXPECT_EQ(readFile("ZOO"), homecardBytes(after));
  }
}

// The statusbar's line number after edits that scroll the view while the
// cursor keeps its screen row.
TEST_F(Editing, LineNumberFollowsTheCursorsLine) {
  Lines lines;
  for (int i = 0; i < 30; ++i) lines.push_back("line " + std::to_string(i));
  Lines full = lines;
  full[23] = kWords + "end";
  struct Case {
    const char* name;
    Lines before;
    std::string script;
  } cases[] = {
      {"Enter at column 0 on the last edit row", lines, "<Ctrl-C><Enter>"},
      {"Enter in the text on the last edit row", lines, "<Ctrl-C><Right><Right><Enter>"},
      {"a word wrapped from the last edit row, the cursor with it", full, "<Ctrl-C><End>s"},
      {"Backspace at column 0 of the first edit row, the view scrolled", lines,
       "<Ctrl-C><Down><Ctrl-R><Backspace>"},
  };
  std::string wrong;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    ASSERT_TRUE(runCard(c.before, c.script).idle);
    std::string want = std::to_string(cursorLine(0) + 1);
    if (want.size() < 2) want = " " + want;
    std::string shown = rowCells(statusbarRow).substr(62, 2);
    if (shown != want)
      wrong += std::string("\n  ") + c.name + ": shows " + shown + " on line " + want;
  }
  EXPECT_TRUE(wrong.empty()) << "the statusbar's line number stays behind:" << wrong;
}

// Deleting the last character of a line of 80: the cells from the column
// after the cursor shift left, and there is none after column 79.
TEST_F(Editing, DeleteOnColumn79) {
  const std::string full80 = repeat("abcdefghij", 8);
  std::string wrong;
  for (const char* key : {"<Del>", "<Ctrl-T>", "<Ctrl-G>"}) {
    SCOPED_TRACE(key);
    headlessReset();
    ASSERT_TRUE(runCard({full80}, repeat("<Right>", 79) + key).idle);
    EXPECT_EQ(readFile("ZOO"), homecardBytes({full80.substr(0, 79)}));
    EXPECT_EQ(windows[0].cursorCol, 79);
    std::string diff = editAreaDifference({full80.substr(0, 79)});
    if (!diff.empty()) wrong += std::string("\n  ") + key + ": " + diff;
  }
  EXPECT_TRUE(wrong.empty()) << "column 79 must be blank after the deletion:" << wrong;
}

// The one character between two linkwords cannot be deleted: the two
// would stand side by side, which the byte index of a column is not made
// for. The deletion beeps and typing after it lands where it is typed.
TEST_F(Editing, GluedLinkwords) {
  struct Case {
    const char* name;
    std::string deletion;
  } cases[] = {
      {"Del on the x", "<Right><Del>"},
      {"Backspace after the x", "<Right><Right><Backspace>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    ASSERT_TRUE(runCard({"{Da}x{Nbc} rest"}, c.deletion).idle);
    EXPECT_EQ(lineBytes(0, 0), encode("{Da}x{Nbc} rest")) << "nothing deleted";
    EXPECT_EQ(gluedLinkword(windows[0].lines[0]), -1);
    EXPECT_GE(headlessBeeps(), 1);
    // Typing goes on where the cursor stands.
    int col = windows[0].cursorCol;
    keys("Q");
    runUntilIdle([] { mainLoop(); });
    EXPECT_EQ(uint8_t(renderLine(lineBytes(0, 0))[size_t(col)]), 'Q');
  }
}

// A line of 80 characters ending in a linkword: the next row is drawn in
// normal text.
TEST_F(Editing, ColourAfterAFullLineEndingInALinkword) {
  Lines lines = {repeat("abcde", 15) + "{Dlions}", "next"};
  headlessReset();
  ASSERT_TRUE(runCard(lines, "").idle);
  EXPECT_EQ(editAreaDifference(lines), "")
      << "the link ending after the 80th character must end its colour";
}

// AutoReformat refills the paragraph from the cursor's line after each
// change (after typing only in Pushright): the line below is pulled up and
// the lines above are left alone. A locked card and the other wrap modes
// do not reformat.
TEST_F(Editing, AutoReformatRefillsTheParagraphFromTheCursorsLine) {
  const Lines untouched = {"zero", "one", "two"};
  struct Case {
    const char* name;
    int wrap, push, locked;
    void (*edit)();
    Lines want;  // lines 3 and 4
  } cases[] = {
      {"typing", 2, 1, 0, [] { typeChar('x'); }, {"thxree words four ", ""}},
      {"typing in overwrite", 2, 0, 0, [] { typeChar('x'); }, {"thxee words", "four"}},
      {"Enter", 2, 1, 0, splitLine, {"th", "ree words four "}},
      {"Backspace", 2, 1, 0, [] { backspace(); }, {"tree words four ", ""}},
      {"Del", 2, 1, 0, [] { deleteChar(); }, {"thee words four ", ""}},
      {"Ctrl-Y",
       2,
       1,
       0,
       [] { deleteToEnd(windows[0].cursorRow, 0, colour(COLOUR_NORMAL_TEXT)); },
       {"four ", ""}},
      {"locked card", 2, 1, 1, [] { typeChar('x'); }, {"thxree words", "four"}},
      {"Wordwrap", 1, 1, 0, [] { typeChar('x'); }, {"thxree words", "four"}},
      {"no wrap", 0, 1, 0, [] { typeChar('x'); }, {"thxree words", "four"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    startCard(homecardBytes({"zero", "one", "two", "three words", "four"}), 0);
    wrapMode = c.wrap;
    pushright = c.push;
    windows[0].locked = int16_t(c.locked);
    windows[0].cursorRow = int16_t(firstEditRow + 3);
    windows[0].cursorCol = 2;
    updateStatusbar(STATUS_ALL);
    placeCursor();
    c.edit();
    for (int l = 0; l < 3; ++l) EXPECT_EQ(lineBytes(0, l), untouched[size_t(l)]);
    EXPECT_EQ(lineBytes(0, 3), c.want[0]);
    EXPECT_EQ(lineBytes(0, 4), c.want[1]);
    EXPECT_EQ(windowProblems(LINES_VALID), "");
  }
}

// ---------------------------------------------------------------------------
// This build's limits: a line never passes 120 bytes or 80 characters, the
// cursor never leaves column 79, nothing is pulled up below a full line,
// margins never meet.

TEST_F(Editing, FullLinesRefuseWithABeep) {
  const std::string full80 = repeat("abcdefghij", 8);
  const std::string wrapOff = "<Shift-F7><Shift-F7>";  // Wordwrap, AutoReformat, off
  runEditCases({
      {"no wrap: last character on the margin",
       {full80},
       wrapOff + "<Tab><Tab>X",
       {full80},
       0,
       10,
       -1,
       1,
       {{58, "w"}}},
      {"no wrap: a line of 120 bytes", {links120}, wrapOff + "X", {links120}, 0, 0, -1, 1},
      {"no wrap: last character on a narrowed margin",
       {full80.substr(0, 51)},
       wrapOff + repeat("<Tab>", 10) + "<Ctrl-]><Home>X",
       {full80.substr(0, 51)},
       0,
       0,
       -1,
       1},
      {"no wrap: one character short of a narrowed margin",
       {full80.substr(0, 50)},
       wrapOff + repeat("<Tab>", 10) + "<Ctrl-]><Home>X",
       {"X" + full80.substr(0, 50)},
       0,
       1,
       -1,
       0},
      {"no wrap: one character short of the margin takes one more",
       {full80.substr(0, 79)},
       wrapOff + "<End>Z",
       {full80.substr(0, 79) + "Z"},
       0,
       79,
       -1,
       0},
      {"overwrite: the cursor's byte beyond byte 119",
       {links120},
       "<End><Right><Right><Right><Right><Right><F10>Q",
       {links120},
       0,
       57,
       -1,
       1},
      {"no wrap: the cursor's byte beyond byte 119",
       {links120},
       wrapOff + "<End><Right><Right><Right><Right><Right>Q",
       {links120},
       0,
       57,
       -1,
       1},
      {"Wordwrap: a 120-byte line that is one word cannot wrap",
       {links120},
       "<End><Right><Right><Right><Right><Right>Q<Wait 1><Esc>",
       {links120},
       0,
       57,
       4},
  });
}

TEST_F(Editing, CursorStaysOnColumn79) {
  const std::string spaces79(79, ' ');
  const std::string toColumn79 = repeat("<Tab>", 15) + "<Right><Right><Right><Right>";
  const std::string narrow = repeat("<Tab>", 10) + "<Ctrl-]><Home>";  // right margin 50
  runEditCases({
      {"Wordwrap, margin at 50", {""}, narrow + toColumn79 + "x", {spaces79 + "x"}, 0, 79},
      {"Wordwrap, margin at 50, then overwrite",
       {""},
       narrow + toColumn79 + "x<F10>y",
       {spaces79 + "y"},
       0,
       79},
      {"no wrap, margin at 50",
       {""},
       "<Shift-F7><Shift-F7>" + narrow + toColumn79 + "x",
       {spaces79 + "x"},
       0,
       79},
      {"no wrap, default margin",
       {""},
       "<Shift-F7><Shift-F7>" + toColumn79 + "x",
       {spaces79 + "x"},
       0,
       79},
  });
}

TEST_F(Editing, NothingIsPulledUpBelowAFullLine) {
  const std::string full80 = repeat("abcdefghij", 8);
  const std::string full79 = full80.substr(0, 79);
  runEditCases({
      {"Wordwrap: Backspace below 80 characters",
       {full80, "next"},
       "<Down><Backspace>",
       {full80, "next"},
       0,
       79},
      {"no wrap: Backspace below 80 characters",
       {full80, "next"},
       "<Shift-F7><Shift-F7><Down><Backspace>",
       {full80, "next"},
       0,
       79},
      {"Wordwrap: Del at the end of 79 characters",
       {full79, "next"},
       "<End><Del>",
       {full79, "next"},
       0,
       79},
      {"no wrap: Del at the end of 79 characters",
       {full79, "next words"},
       "<Shift-F7><Shift-F7><End><Del>",
       {full79, "next words"},
       0,
       79},
  });
}

TEST_F(Editing, MarginsAtTheCursor) {
  struct Case {
    const char* name;
    std::string script;
    int left, right, beeps;
    std::string_view leftMark, rightMark;  // statusbar columns 61 and 64
  } cases[] = {
      {"Ctrl-] sets the right margin at the cursor", repeat("<Right>", 40) + "<Ctrl-]>", 0, 40, 0,
       " ", "]"},
      {"a second Ctrl-] restores the default", repeat("<Right>", 40) + "<Ctrl-]><Ctrl-]>", 0, 79, 0,
       " ", " "},
      {"Ctrl-[ sets the left margin", repeat("<Right>", 8) + "<Ctrl-[>", 8, 79, 0, "[", " "},
      {"a second Ctrl-[ restores it", repeat("<Right>", 8) + "<Ctrl-[><Ctrl-[>", 0, 79, 0, " ",
       " "},
      {"Alt-comma and Alt-period",
       repeat("<Right>", 10) + "<Alt-,>" + repeat("<Right>", 20) + "<Alt-.>", 10, 30, 0, "[", "]"},
      {"Alt-comma and Alt-period restore",
       repeat("<Right>", 10) + "<Alt-,>" + repeat("<Right>", 20) + "<Alt-.><Alt-,><Alt-.>", 0, 79,
       0, " ", " "},
      {"a left margin on the right margin is refused", repeat("<Right>", 40) + "<Ctrl-]><Ctrl-[>",
       0, 40, 1, " ", "]"},
      {"a left margin beyond the right margin is refused",
       repeat("<Right>", 40) + "<Ctrl-]>" + repeat("<Right>", 5) + "<Ctrl-[>", 0, 40, 1, " ", "]"},
      {"a left margin on column 79 is refused", repeat("<Right>", 79) + "<Ctrl-[>", 0, 79, 1, " ",
       " "},
      {"a right margin on the left margin is refused", "<Ctrl-]>", 0, 79, 1, " ", " "},
      {"a right margin left of the left margin is refused",
       repeat("<Right>", 8) + "<Ctrl-[><Left><Left><Ctrl-]>", 8, 79, 1, "[", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    RunResult r = runCard({"text"}, c.script);
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(windows[0].leftMargin, c.left);
    EXPECT_EQ(windows[0].rightMargin, c.right);
    EXPECT_EQ(headlessBeeps(), c.beeps);
    EXPECT_EQ(rowCells(statusbarRow).substr(61, 1), c.leftMark);
    EXPECT_EQ(rowCells(statusbarRow).substr(64, 1), c.rightMark);
    EXPECT_EQ(readFile("ZOO"), homecardBytes({"text"}));
    EXPECT_EQ(statusbarDifference(), "");
  }
}

// ---------------------------------------------------------------------------
// Typed characters and commands

TEST_F(Editing, TypedCharactersAndCommands) {
  runEditCases({
      {"top-row 7 types, keypad 7 does not", {""}, "7<KP7>", {"7"}, 0, 1},
      {"Alt and the keypad: 65 types A, 7 is ignored, 3 types byte 3, 233 types it",
       {""},
       "<0x0041><0x0007><0x0003><0x00E9>",
       {"A\x03\xE9"},
       0,
       3},
      {"Alt-Z does nothing", {"ab"}, "<Alt-Z>", {"ab"}, 0, 0, -1, 0},
      {"keypad digits do not type", {""}, "<KP1><KP4><KP6><KP9>", {""}, 0, 0},
      {"Grey+ and Grey* are commands", {""}, "<KP+><KP*><KP->", {""}, 0, 0},
      {"AutoReformat wraps as Wordwrap, then refills the paragraph",
       {kWords + "end"},
       "<Shift-F7><Tab><Tab>X",
       {insertAt(kWords, 10, "X"), "end "},
       0,
       11,
       -1,
       0,
       {{58, "R"}}},
  });
}

// F10 toggles Pushright and Overwrite, Shift-F7 steps through the wrap
// modes; the statusbar shows them.
TEST_F(Editing, TypingAndWrapModeKeys) {
  struct Case {
    std::string script;
    int wrap, push;
    std::string_view mode, wrapLetter;  // statusbar columns 21-24 and 58
  } cases[] = {{"", 1, 1, "Push", "W"},
               {"<Shift-F7>", 2, 1, "Push", "R"},
               {"<Shift-F7><Shift-F7>", 0, 1, "Push", "w"},
               {"<Shift-F7><Shift-F7><Shift-F7>", 1, 1, "Push", "W"},
               {"<F10>", 1, 0, "Over", "W"},
               {"<F10><F10>", 1, 1, "Push", "W"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    ASSERT_TRUE(runCard({""}, c.script).idle);
    EXPECT_EQ(wrapMode, c.wrap);
    EXPECT_EQ(pushright, c.push);
    EXPECT_EQ(rowCells(statusbarRow).substr(21, 4), c.mode);
    EXPECT_EQ(rowCells(statusbarRow).substr(58, 1), c.wrapLetter);
    EXPECT_EQ(statusbarDifference(), "");
  }
}

// F2 saves the current card and clears the changed mark; Shift-F2 saves
// every window with changes in turn and stops at one without a name.
TEST_F(Editing, SavingWithF2AndShiftF2) {
  headlessReset();
  ASSERT_TRUE(runCard({"text"}, "x").idle);
  EXPECT_EQ(readFile("ZOO"), homecardBytes({"xtext"}));
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(rowCells(statusbarRow).substr(66, 1), " ");

  struct Case {
    const char* name;
    std::string script;  // window 1 holds ZOO, window 3 NOTES
    bool zooSaved, notesSaved;
    int current, message;
  } cases[] = {
      {"an unnamed window with changes stops the run and becomes current",
       "a<Alt-2>b<Alt-3>c<Alt-1><Shift-F2><Wait 1><Esc>", true, false, 1, 73},
      {"windows without changes are passed over", "a<Alt-3>c<Shift-F2><Wait 1>", true, true, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    startPlatform("");
    pushright = wrapMode = 1;
    writeFile("ZOO", homecardBytes({"zoo"}));
    writeFile("NOTES", "notes\n");
    ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
    ASSERT_EQ(loadCard(READ_ANY_FILE, "NOTES", 2), 1);
    currentWindow = 0;
    drawCard();
    updateStatusbar(STATUS_ALL);
    placeCursor();
    keys(c.script);
    ASSERT_TRUE(runUntilIdle([] { mainLoop(); }));
    EXPECT_EQ(readFile("ZOO"), homecardBytes(c.zooSaved ? Lines{"azoo"} : Lines{"zoo"}));
    EXPECT_EQ(readFile("NOTES"), c.notesSaved ? "cnotes" + std::string(50, '\n') : "notes\n");
    EXPECT_EQ(currentWindow, c.current);
    EXPECT_EQ(windows[0].modified, 0);
    EXPECT_EQ(windows[2].modified, c.notesSaved ? 0 : 1);
    EXPECT_EQ(messageShown(73), c.message == 73);
    EXPECT_EQ(rowCells(statusbarRow).substr(66, 1), windows[currentWindow].modified ? "*" : " ");
    EXPECT_EQ(statusbarDifference(), "");
    EXPECT_EQ(editAreaDifference(c.current == 1   ? Lines{"b"}
                                 : c.current == 2 ? Lines{c.notesSaved ? "cnotes" : "notes"}
                                                  : Lines{"azoo"}),
              "");
  }
}

// ---------------------------------------------------------------------------
// The invariant: after every key the screen is the one a full redraw shows

// A card of text and linkwords of every kind on 20 to 44 lines, some of
// them full, some indented, some empty, with bytes to spare or none.
std::string randomCard(std::mt19937& rng) {
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  const uint8_t codes[] = {LINK_DOOR, LINK_NOTE, LINK_GRAPHIC, LINK_ACTION, LINK_CROSS};
  std::vector<std::string> lines;
  const int textLines = 20 + pick(25);
  for (int line = 0; line < CARD_LINES; ++line) {
    std::string bytes;
    int visible = 0;
    bool empty = line >= textLines || pick(7) == 0;
    int target = pick(4) == 0 ? 78 + pick(3) : 10 + pick(70);
    if (!empty && pick(5) == 0) {
      int indent = 1 + pick(6);
      bytes.append(size_t(indent), ' ');
      visible += indent;
    }
    bool afterLink = false;  // a linkword just ended, no space after it
    while (!empty) {
      bool link = !afterLink && pick(3) == 0;
      int letters = 1 + pick(link ? 5 : 7);
      int extra = link ? 4 : 0;
      if (visible + letters > target || bytes.size() + size_t(letters + extra) > 120) break;
      if (link) bytes += char(codes[pick(5)]);
      for (int k = 0; k < letters; ++k) {
        // Linkwords hold spaces now and then.
        bool space = link && k > 0 && k < letters - 1 && pick(4) == 0;
        bytes += space ? ' ' : char('a' + pick(26));
      }
      if (link) bytes += {char(LINK_END), char(33 + pick(200)), char(33 + pick(200))};
      visible += letters;
      // Words are mostly spaced, sometimes glued to the next; two
      // linkwords always have a character between them.
      afterLink = link;
      if (pick(6) != 0 && visible < target && bytes.size() < 120) {
        bytes += ' ';
        ++visible;
        afterLink = false;
      }
    }
    lines.push_back(bytes);
  }
  return zooHomecard(lines);
}

struct Key {
  const char* name;
  int weight;
  void (*run)(std::mt19937& rng);
  int extends = 0;  // a movement: the way it extends a mark being made
};

uint16_t normalText() { return colour(COLOUR_NORMAL_TEXT); }

// The random keys and what the key table runs for them.
const Key randomKeys[] = {
    {"letter", 40, [](std::mt19937& r) { typeChar(uint8_t('a' + r() % 26)); }},
    {"space", 10, [](std::mt19937&) { typeChar(' '); }},
    {"Enter", 5, [](std::mt19937&) { splitLine(); }},
    {"Backspace", 6, [](std::mt19937&) { backspace(); }},
    {"Del", 5, [](std::mt19937&) { deleteChar(); }},
    {"Ctrl-T", 3, [](std::mt19937&) { deleteWordRight(); }},
    {"Ctrl-Backspace", 3, [](std::mt19937&) { deleteWordLeft(); }},
    {"Ctrl-Y", 2,
     [](std::mt19937&) { deleteToEnd(windows[currentWindow].cursorRow, 0, normalText()); }},
    {"Ctrl-Enter", 2,
     [](std::mt19937&) {
       const CardWindow& w = windows[currentWindow];
       deleteToEnd(w.cursorRow, w.cursorIndex, normalText());
     }},
    {"Ins", 1,
     [](std::mt19937&) {
       int mode = pushright;
       pushright = 1;
       typeChar(' ');
       pushright = mode;
     }},
    {"Left", 4, [](std::mt19937&) { cursorLeft(); }, -1},
    {"Right", 4, [](std::mt19937&) { cursorRight(); }, 1},
    {"Up", 4, [](std::mt19937&) { cursorUp(); }, -1},
    {"Down", 4, [](std::mt19937&) { cursorDown(); }, 1},
    {"Home", 2, [](std::mt19937&) { cursorHome(); }, -1},
    {"End", 3, [](std::mt19937&) { cursorEnd(); }, 1},
    {"Tab", 2, [](std::mt19937&) { tabRight(); }, 1},
    {"Shift-Tab", 1, [](std::mt19937&) { tabLeft(); }},
    {"Ctrl-Left", 2, [](std::mt19937&) { wordLeft(); }, -1},
    {"Ctrl-Right", 2, [](std::mt19937&) { wordRight(); }, 1},
    {"PgUp", 1, [](std::mt19937&) { scrollBack(); }, -1},
    {"PgDn", 1, [](std::mt19937&) { scrollForward(); }, 1},
    {"Alt-F7", 2,
     [](std::mt19937&) { reformatParagraph(currentWindow, cursorLine(currentWindow), 1, 1); }},
    {"Edit Reformat", 1,
     [](std::mt19937&) { reformatParagraph(currentWindow, cursorLine(currentWindow), 0, 1); }},
    {"F9", 2, [](std::mt19937&) { centerText(); }},
    {"Alt-F9", 1, [](std::mt19937&) { justifyParagraph(); }},
    {"Edit Unjustify", 1, [](std::mt19937&) { unjustifyParagraph(); }},
    {"Ctrl-R", 1, [](std::mt19937&) { cursorTop(); }, -1},
    {"Ctrl-C", 1, [](std::mt19937&) { cursorBottom(); }, 1},
    {"keypad 8", 2, [](std::mt19937&) { previousLinkword(); }, -1},
    {"keypad 2", 2,
     [](std::mt19937&) {
       nextLinkword();
       updateStatusbar(STATUS_LINE);
     },
     1},
    {"F3 mark", 4, [](std::mt19937&) { markBlock(MARK_STREAM); }},
    {"F7 mark", 2, [](std::mt19937&) { markBlock(MARK_LINE); }},
    {"Ctrl-F7 mark", 2, [](std::mt19937&) { markBlock(MARK_COLUMN); }},
    {"Ctrl-F5", 1, [](std::mt19937&) { markBlock(MARK_ALL); }},
    {"F5", 2, [](std::mt19937&) { markBlock(MARK_UNMARK); }},
    {"F3 paste", 3, [](std::mt19937&) { blockCommand(BLOCK_PASTE); }},
    {"F6 move", 3, [](std::mt19937&) { blockCommand(BLOCK_MOVE); }},
    {"F4 delete", 2, [](std::mt19937&) { blockCommand(BLOCK_DELETE); }},
    {"Ctrl-F4", 2, [](std::mt19937&) { blockCommand(BLOCK_UNDELETE); }},
    {"F8", 1, [](std::mt19937&) { blockCommand(BLOCK_CHANGE_CASE); }},
    {"Edit Slide Right", 1, [](std::mt19937&) { slideText(2); }},
    {"Edit Slide Left", 1, [](std::mt19937&) { slideText(-2); }},
    {"F10", 1,
     [](std::mt19937&) {
       pushright = !pushright;
       setCursorShape(1, pushright);
       updateStatusbar(STATUS_MODE);
     }},
    {"Shift-F7", 1,
     [](std::mt19937&) {
       wrapMode = (wrapMode + 1) % 3;
       updateStatusbar(STATUS_WRAP);
     }},
};

// Now and then a burst of typing, so that lines fill up and wrap.
const Key& pickKey(std::mt19937& rng, int& burst) {
  if (burst == 0 && rng() % 25 == 0) {
    burst = 10 + int(rng() % 60);
    // Mostly in Pushright, where full lines wrap.
    if (!pushright && rng() % 4 != 0)
      return *std::find_if(std::begin(randomKeys), std::end(randomKeys),
                           [](const Key& k) { return std::string_view(k.name) == "F10"; });
  }
  if (burst > 0) {
    --burst;
    return randomKeys[rng() % 5 == 0 ? 1 : 0];
  }
  int total = 0;
  for (const Key& k : randomKeys) total += k.weight;
  int n = int(rng() % uint32_t(total));
  for (const Key& k : randomKeys) {
    if (n < k.weight) return k;
    n -= k.weight;
  }
  return randomKeys[0];
}

TEST_F(Editing, EveryKeyLeavesTheScreenAFullRedrawWouldDraw) {
  struct Config {
    int barRow, wrap, autoIndent, left, right;
    uint32_t seed;
  } configs[] = {
      {0, 1, 0, 0, 79, 1}, {0, 0, 0, 0, 79, 2},   {24, 1, 1, 0, 79, 3}, {24, 0, 1, 0, 79, 4},
      {0, 1, 1, 4, 70, 5}, {24, 1, 0, 10, 60, 6}, {0, 0, 0, 0, 79, 7},  {24, 1, 0, 0, 79, 8},
  };
  constexpr int STEPS = 2500;
  for (const Config& c : configs) {
    std::string label = "statusbar row " + std::to_string(c.barRow) + ", wrapMode " +
                        std::to_string(c.wrap) + ", autoInsert " + std::to_string(c.autoIndent) +
                        ", margins " + std::to_string(c.left) + "-" + std::to_string(c.right) +
                        ", seed " + std::to_string(c.seed);
    SCOPED_TRACE(label);
    headlessReset();
    std::mt19937 rng(c.seed);
    startCard(randomCard(rng), c.barRow);
    wrapMode = c.wrap;
    autoInsert = c.autoIndent;
    windows[0].leftMargin = int16_t(c.left);
    windows[0].rightMargin = int16_t(c.right);
    updateStatusbar(STATUS_ALL);
    std::string before = windowProblems(LINES_VALID);
    ASSERT_EQ(before, "") << "the card as loaded";
    std::vector<std::string> history;
    int burst = 0;
    for (int step = 0; step < STEPS; ++step) {
      // Message boxes close at the next Esc, one a tick.
      if (headlessPendingEvents() < 20) keys(repeat("<Wait 1><Esc>", 100));
      const Key& k = pickKey(rng, burst);
      const CardWindow& w = windows[0];
      int line = cursorLine(0);
      std::ostringstream at;
      at << k.name << " at line " << line << " col " << w.cursorCol << " (top " << w.topLine
         << ", wrap " << wrapMode << ", push " << pushright << ", margins " << w.leftMargin << "-"
         << w.rightMargin << ", mark " << blockMark.state << " " << blockMark.firstLine << ","
         << blockMark.firstCol << "-" << blockMark.lastLine << "," << blockMark.lastCol
         << (blockMark.lineMode     ? " lines"
             : blockMark.columnMode ? " columns"
                                    : "")
         << ") on \"" << printable(lineBytes(0, line)) << "\"";
      history.push_back(at.str());
      std::ostringstream around;  // the lines about the cursor before the key
      for (int l = std::max(line - 1, 0); l <= std::min(line + 2, CARD_LINES - 1); ++l)
        around << "  line " << l << ": \"" << printable(lineBytes(0, l)) << "\"\n";
      bool idle = runUntilIdle([&] {
        k.run(rng);
        if (k.extends && blockMark.state == 1) extendMark(k.extends);
      });
      ASSERT_FALSE(idle) << "ran out of keys at step " << step;
      std::string problem = windowProblems(LINES_VALID);
      if (!problem.empty()) {
        std::ostringstream recent;
        for (size_t i = history.size() > 8 ? history.size() - 8 : 0; i < history.size(); ++i)
          recent << "  " << history[i] << "\n";
        ADD_FAILURE() << "step " << step << ", " << k.name << ": " << problem << "\nline " << line
                      << " now \"" << printable(lineBytes(0, line)) << "\"\nlast keys:\n"
                      << recent.str() << "before the key:\n"
                      << around.str();
        break;
      }
    }
  }
}

}  // namespace
