// The block operations on a small zoo project: deleting, pasting,
// undeleting, changing case and moving blocks with linkwords at their
// edges and inside, in one window and across windows, with the bytes of
// the card lines and of every card file the moves write; the refusals,
// which change nothing.
#include "blocks/block_operations.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "blocks/paste_buffer.h"
#include "editor/block_mark.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/screen.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

// The numbers are the extensions of the card files in zooCards, LIONS for lions.000 up to PUPS for
// pups.005, so the order here and the names there must change together. PUPS, the last, also sets
// how far the list file counts.
enum : int { LIONS, CUBS, MANES, ZEBRAS, TAILS, PUPS };

// A link takes four bytes more than its word: the code in front, then \x12 and the two bytes of
// the card reference. The tests count on this when they turn line sizes into block edges.
std::string link(char code, const std::string& word, int card) {
  return std::string(1, code) + word + "\x12" + ref(card);
}
std::string door(const std::string& word, int card) { return link('\x16', word, card); }
std::string note(const std::string& word, int card) { return link('\x13', word, card); }
// A Crosslink names a card without being its parent's link: lions points to tails this way, while
// the parent of tails is the Homecard.
std::string cross(const std::string& word, int card) { return link('\x1D', word, card); }

// The three lines cover the places a link can take: none, in the middle of a line, and at its very
// start. In lion1 the tails link fills bytes 5 to 13 and the cubs link bytes 22 to 29, with "
// play." behind it, 36 bytes in all. Block edges such as size() - 7 depend on exactly this text.
const std::string lion0 = "Lions sleep.";
const std::string lion1 =
    "Like " + cross("tails", TAILS) + ", their " + door("cubs", CUBS) + " play.";
const std::string lion2 = note("manes", MANES) + " grow.";

CardFixture child(int parent, const char* keyname, std::vector<std::string> lines = {}) {
  // A card given no lines gets one made from its keyname, "About manes." for manes, so that no
  // child card in the fixture is empty.
  if (lines.empty()) lines = {std::string("About ") + keyname + "."};
  return {.parent = parent, .keyname = keyname, .lines = std::move(lines)};
}

using Cards = std::map<std::string, CardFixture>;
using Files = std::map<std::string, std::string>;

// The parents form the tree the move tests rely on: the Homecard holds lions, zebras and tails,
// lions holds cubs and manes, and cubs holds pups. Each parent given here must agree with the Door
// or Note that leads to the card. The keys are paths on disk with forward slashes, unlike the
// backslashed paths the project file uses.
Cards zooCards() {
  return {
      {"ZOO",
       {.kind = KIND_HOME,
        .projectDir = "ZOO_",
        .lines = {door("lions", LIONS) + " " + door("zebras", ZEBRAS)}}},
      {"ZOO_/D1/lions.000", child(HOMECARD, "lions", {lion0, lion1, lion2})},
      {"ZOO_/D1/cubs.001", child(LIONS, "cubs", {"About cubs.", door("pups", PUPS)})},
      {"ZOO_/D1/manes.002", child(LIONS, "manes")},
      {"ZOO_/D1/zebras.003", child(HOMECARD, "zebras", {"Zebras run."})},
      {"ZOO_/D1/tails.004", child(HOMECARD, "tails")},
      {"ZOO_/D1/pups.005", child(CUBS, "pups")},
  };
}

// NAME.LST listing cards 0 to `last`.
std::string listFile(int last) {
  // Card c is bit c % 8 of byte c / 8, so cards 0 to 5 make the first byte 0x3F. Four bytes follow
  // the 4000 of the bit map, the last of them holding `last` itself.
  std::string bits(4000, '\0');
  for (int c = 0; c <= last; ++c) bits[size_t(c / 8)] = char(bits[size_t(c / 8)] | 1 << (c % 8));
  return bits + std::string{0, 0, 0, char(last)};
}

// ZOO.PRJ is not among these files, because it depends on the windows a test opens; begin writes
// it, and a comparison with the whole disk has to add it.
Files filesOf(const Cards& cards) {
  Files files;
  for (const auto& [name, card] : cards) files[name] = cardFile(card);
  files["ZOO.LST"] = listFile(PUPS);
  return files;
}

// The project file: the current window's index and the cards of windows.
std::string projectFile(int current, const std::map<int, std::string>& shown) {
  // Window indexes are stored plus one: with `current` 1 the byte after \x08 is 2, and the card of
  // window index 0 follows \x09 and a byte 1.
  std::string out = std::string("\xEC\x03\x1D ", 4) + "\x07ZOO_ \x08" + char(current + 1) + " ";
  for (const auto& [window, path] : shown)
    out += "\x09" + std::string(1, char(window + 1)) + path + " ";
  return out;
}

// Each line is read up to its first zero byte. Empty lines at the end are dropped so that
// expectations need not list all CARD_LINES lines, but an empty line between two others stays in
// the result.
std::vector<std::string> linesOf(int window) {
  std::vector<std::string> out;
  for (int l = 0; l < CARD_LINES; ++l)
    out.push_back(reinterpret_cast<const char*>(windows[window].lines[l]));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Every line of the window is replaced: lines beyond the given ones become empty, and zeroing
// first ends shorter text with a zero byte. No length is checked here, so each text must be
// shorter than LINE_SIZE and there may be at most CARD_LINES of them. The modified flag is left
// alone, so a test can still see whether the command sets it.
void setLines(int window, const std::vector<std::string>& lines) {
  for (int l = 0; l < CARD_LINES; ++l) {
    std::memset(windows[window].lines[l], 0, LINE_SIZE);
    if (l < int(lines.size()))
      std::memcpy(windows[window].lines[l], lines[l].data(), lines[l].size());
  }
  // Without this redraw the screen would still show the card as loaded, and expectFullRedraw would
  // blame the command for lines it had no reason to draw.
  if (window == currentWindow) drawCard();
}

// With topLine at 0 the screen row is simply firstEditRow plus the card line, so `line` must be
// one that is visible without scrolling. The index is synchronised last, when row and column
// already hold their new values.
void putCursor(int window, int line, int col) {
  CardWindow& w = windows[window];
  w.topLine = 0;
  w.cursorRow = int16_t(firstEditRow + line);
  w.cursorCol = int16_t(col);
  syncCursorIndex(window);
}

// Decides how markIn reads its `first` and `last`: byte positions for STREAM, screen columns for
// COLUMNS. A LINES block takes whole lines, and its cases pass 0 for both.
enum Kind { STREAM, LINES, COLUMNS };

// A finished mark in `window`: for a column block, first and last are the
// screen columns.
void markIn(int window, Kind kind, int firstLine, int first, int lastLine, int last) {
  resetBlockMark();
  BlockMark& b = blockMark;
  b.state = 2;
  b.window = int16_t(window);
  b.firstLine = int16_t(firstLine);
  b.lastLine = int16_t(lastLine);
  b.lineCount = int16_t(lastLine - firstLine + 1);
  b.lineMode = kind == LINES;
  b.columnMode = kind == COLUMNS;
  if (kind == COLUMNS) {
    b.leftCol = int16_t(first);
    b.rightCol = int16_t(last);
    int from, to;
    // columnRange works on the text of one line, and the same screen columns can fall on different
    // positions in two lines. So firstCol is taken from the start of the range in the first line,
    // and lastCol from its end in the last line. The lines must therefore be in place before the
    // mark is made.
    columnRange(windows[window].lines[firstLine], first, last, &from, &to);
    b.firstCol = int16_t(from);
    columnRange(windows[window].lines[lastLine], first, last, &from, &to);
    b.lastCol = int16_t(to);
  } else {
    b.firstCol = int16_t(first);
    b.lastCol = int16_t(last);
  }
}

// A test calls begin, then sets lines, cursor and mark as it needs them, runs one command and
// checks windows, mark, screen and disk. The lines come before the mark because a column mark is
// worked out from them.
class BlockOperations : public ScenarioTest {
 protected:
  // The zoo project with lions in window index 0 and zebras in 1; window
  // `current` has the focus.
  void begin(int current, const Files& files = filesOf(zooCards()),
             std::map<int, std::string> shown = {{0, "ZOO_\\D1\\lions.000"},
                                                 {1, "ZOO_\\D1\\zebras.003"}}) {
    headlessReset();
    // Tests call begin once per case; removing the directory keeps cards written or left out by
    // the previous case from reaching this one.
    fs::remove_all(dir / "ZOO_");
    fs::create_directories(dir / "ZOO_" / "D1");
    for (const auto& [name, bytes] : files) writeFile(name, bytes);
    writeFile("ZOO.PRJ", projectFile(current, shown));
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20>").idle);
    ASSERT_EQ(currentWindow, current);
    // Taken after the program has started, so anything the start itself writes is not counted as a
    // change made by the command.
    before = filesOnDisk();
  }

  // Runs a block command; `script` answers the boxes it shows.
  void command(int which, const std::string& script = "") {
    // The reset comes first so that the beeps and messages a test checks belong to this command.
    // The keys are queued before it runs, since its boxes read them while blockCommand is still
    // working.
    headlessReset();
    keys(script);
    runCaught([&] { blockCommand(which); });
  }

  // The screen the command left equals a full redraw of it.
  void expectFullRedraw() {
    // The cells are copied because the redraw below may overwrite the page they lie in.
    // displayedPage is asked again afterwards instead of keeping the first pointer.
    std::vector<uint16_t> left(displayedPage(), displayedPage() + SCREEN_CELLS);
    drawCard();
    updateStatusbar(STATUS_ALL);
    std::vector<uint16_t> full(displayedPage(), displayedPage() + SCREEN_CELLS);
    for (int i = 0; i < SCREEN_CELLS; ++i)
      if (left[size_t(i)] != full[size_t(i)]) {
        // Only the first differing cell is reported, as one wrong line would otherwise give dozens
        // of failures. With 80 columns, cell 165 is row 2, column 5.
        ADD_FAILURE() << "the screen differs from a full redraw at row " << i / SCREEN_COLS
                      << ", column " << i % SCREEN_COLS;
        return;
      }
  }

  Files before;
};

// Deleting each kind of block in the current window: the lines left and
// where the cursor went.
TEST_F(BlockOperations, DeleteEachKind) {
  // In the first case the cursor is on the "g" at column 6; three characters go before it, so it
  // ends at column 3, still on the "g". In the second it stands on the "i" of "five", one past the
  // block's end, and lands one past the join, at column 5. A cursor inside the block goes to the
  // block's start.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    Kind kind;
    // A stream whose `last` is one past the final character takes the line end too: 0 to 4 in
    // "gone" removes the whole line, and "next" moves up.
    int firstLine, first, lastLine, last;
    int cursorLine, cursorCol;
    // Matters where the rest of the last line cannot join the first: 60 and 30 characters are too
    // many for one line, so the 30 stay below, indented by this margin of 5.
    int leftMargin;
    std::vector<std::string> after;
    int line, col;  // the cursor afterwards
  } cases[] = {
      {"stream in a line, cursor after it",
       {"abcdefgh"},
       STREAM,
       0,
       2,
       0,
       4,
       0,
       6,
       0,
       {"abfgh"},
       0,
       3},
      {"stream over lines, the tail joins",
       {"one two", "three", "four five"},
       STREAM,
       0,
       4,
       2,
       4,
       2,
       6,
       0,
       {"one five"},
       0,
       5},
      {"stream over lines, cursor inside",
       {"one two", "three", "four five"},
       STREAM,
       0,
       4,
       2,
       4,
       1,
       2,
       0,
       {"one five"},
       0,
       4},
      {"stream ending with its line end",
       {"keep this", "gone", "next"},
       STREAM,
       1,
       0,
       1,
       4,
       2,
       0,
       0,
       {"keep this", "next"},
       1,
       0},
      {"stream over lines, a long tail stays below, indented",
       {std::string(60, 'h'), "0123456789" + std::string(30, 't')},
       STREAM,
       0,
       60,
       1,
       9,
       0,
       0,
       5,
       {std::string(60, 'h'), "     " + std::string(30, 't')},
       0,
       0},
      {"line block, cursor below",
       {"a", "b", "c", "d"},
       LINES,
       1,
       0,
       2,
       0,
       3,
       0,
       0,
       {"a", "d"},
       1,
       0},
      {"column block leaves spaces and drops trailing ones",
       {"abcdef", "ghi", "jklmnopq"},
       COLUMNS,
       0,
       2,
       2,
       5,
       0,
       0,
       0,
       {"ab", "gh", "jk    pq"},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(0);
    setLines(0, c.lines);
    windows[0].leftMargin = int16_t(c.leftMargin);
    putCursor(0, c.cursorLine, c.cursorCol);
    markIn(0, c.kind, c.firstLine, c.first, c.lastLine, c.last);
    command(BLOCK_DELETE);
    EXPECT_EQ(linesOf(0), c.after);
    EXPECT_EQ(cursorLine(0), c.line);
    EXPECT_EQ(windows[0].cursorCol, c.col);
    EXPECT_EQ(blockMark.state, 0);
    // Neither loading nor setLines sets this flag, so the 1 comes from the delete.
    EXPECT_EQ(windows[0].modified, 1);
    expectFullRedraw();
  }
}

// A block holding a linkword is not deleted; Undelete then brings its
// text back without the link.
TEST_F(BlockOperations, DeleteRefusesALinkwordAndUndeleteDropsTheLink) {
  // The refusal is not without effect: the mark is cleared and the block's text still reaches the
  // buffer, which is what Undelete then inserts. Only the card's lines stay as they were.
  begin(0);
  putCursor(0, 1, 0);
  markIn(0, STREAM, 1, 0, 1, int(lion1.size()) - 1);
  command(BLOCK_DELETE, "<Wait 1><Enter>");
  EXPECT_TRUE(shown("Can't delete a linkword"));
  EXPECT_EQ(linesOf(0), (std::vector<std::string>{lion0, lion1, lion2}));
  EXPECT_EQ(blockMark.state, 0);
  putCursor(0, 3, 0);
  command(BLOCK_UNDELETE);
  EXPECT_EQ(linesOf(0),
            (std::vector<std::string>{lion0, lion1, lion2, "Like tails, their cubs play."}));
  EXPECT_EQ(blockMark.state, 2);
  EXPECT_EQ(blockMark.firstLine, 3);
  expectFullRedraw();
  EXPECT_EQ(filesOnDisk(), before);
}

// Paste into the current window from each kind of block, from another
// window where it says so; the inserted text becomes the block.
TEST_F(BlockOperations, PasteEachKind) {
  // The first case splits "abcd" at the cursor: "ab" goes before "two" and "cd" after "four", with
  // "three" between them. Of the 36 bytes of lion1 28 arrive, because its two links lose their
  // code, end byte and reference. A column block writes over spaces instead of pushing text right:
  // "bc" at column 1 turns "1    2" into "1bc  2".
  struct Case {
    const char* name;
    int from;  // the block's window
    std::vector<std::string> source, target;
    Kind kind;
    int firstLine, first, lastLine, last;
    int cursorLine, cursorCol;
    std::vector<std::string> after;
    int markFirst, markLast;  // lines of the new block
  } cases[] = {
      {"3-line stream into a short line opens 2 lines",
       1,
       {"one two", "three", "four five"},
       {"abcd"},
       STREAM,
       0,
       4,
       2,
       3,
       0,
       2,
       {"abtwo", "three", "fourcd"},
       0,
       2},
      {"stream with linkwords arrives as text",
       1,
       {lion1},
       {"xy"},
       STREAM,
       0,
       0,
       0,
       int(lion1.size()) - 1,
       0,
       1,
       {"xLike tails, their cubs play.y"},
       0,
       0},
      {"stream from another window",
       1,
       {"a LION b"},
       {"roar"},
       STREAM,
       0,
       2,
       0,
       5,
       0,
       4,
       {"roarLION"},
       0,
       0},
      {"line block goes in above the cursor's line",
       0,
       {"a", "b", "c"},
       {},
       LINES,
       0,
       0,
       1,
       0,
       2,
       0,
       {"a", "b", "a", "b", "c"},
       2,
       3},
      {"column block over spaces and past line ends",
       1,
       {"abcd", "efgh"},
       {"1    2", "3"},
       COLUMNS,
       0,
       1,
       1,
       2,
       0,
       1,
       {"1bc  2", "3fg"},
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(0);
    setLines(c.from, c.source);
    // When the block lies in window index 0, the source is also the card pasted into, and the case
    // leaves its target empty.
    if (c.from != 0) setLines(0, c.target);
    putCursor(0, c.cursorLine, c.cursorCol);
    markIn(c.from, c.kind, c.firstLine, c.first, c.lastLine, c.last);
    // No copy comes first: paste takes the text from the mark itself.
    command(BLOCK_PASTE);
    EXPECT_EQ(linesOf(0), c.after);
    EXPECT_EQ(blockMark.state, 2);
    EXPECT_EQ(blockMark.window, 0);
    EXPECT_EQ(blockMark.firstLine, c.markFirst);
    EXPECT_EQ(blockMark.lastLine, c.markLast);
    // The cursor stays where it was, at the start of the inserted text or on the first inserted
    // line, and does not move behind it.
    EXPECT_EQ(cursorLine(0), c.cursorLine);
    EXPECT_EQ(windows[0].cursorCol, c.cursorCol);
    expectFullRedraw();
  }
}

// Lines from no window (FileView) are pasted as lines.
TEST_F(BlockOperations, PasteOfLinesFromNoWindow) {
  begin(0);
  clearBlockBuffer();
  // Clearing the buffer first supplies the zero byte that ends these eight characters.
  std::memcpy(blockLines.lines[0], "imported", 8);
  blockLines.lineCount = 1;
  resetBlockMark();
  blockMark.state = 2;
  blockMark.window = -1;
  putCursor(0, 1, 3);
  command(BLOCK_PASTE);
  EXPECT_EQ(linesOf(0), (std::vector<std::string>{lion0, "imported", lion1, lion2}));
  EXPECT_EQ(blockMark.window, 0);
  // The test sets no mode in the mark, so this one comes from the paste.
  EXPECT_EQ(blockMark.lineMode, 1);
}

// Insertions that cannot be made, and commands in the wrong state: a
// message or a beep, and the card, the mark and the buffer as before.
TEST_F(BlockOperations, RefusalsChangeNothing) {
  // The first case needs columns 78 to 81, but the last one is 79. In the cases over text, columns
  // 1 to 4 of "xx  y" hold an "x" and the "y". In the case with 11 links, the ten words and their
  // spaces end before column 40, so nothing is in the way and only the number of links on the line
  // refuses the move.
  struct Case {
    const char* name;
    int command;
    std::vector<std::string> lines;
    Kind kind;
    int markWindow;  // -1: no mark
    int firstLine, first, lastLine, last;
    int cursorLine, cursorCol;
    const char* message;  // nullptr: a beep
  } cases[] = {
      {"column paste past column 80",
       BLOCK_PASTE,
       {"abcd"},
       COLUMNS,
       0,
       0,
       0,
       0,
       3,
       2,
       78,
       "Not enough room to paste block"},
      {"column paste over text",
       BLOCK_PASTE,
       {"abcd", "", "xx  y"},
       COLUMNS,
       0,
       0,
       0,
       0,
       3,
       2,
       1,
       "This would destroy data"},
      {"column move within the card over text",
       BLOCK_MOVE,
       {"abcd", "", "xx  y"},
       COLUMNS,
       0,
       0,
       0,
       0,
       3,
       2,
       1,
       "This would destroy data"},
      {"column move giving a line 11 links",
       BLOCK_MOVE,
       {door("a", CUBS), "", repeat(door("b", CUBS) + " ", 10)},
       COLUMNS,
       0,
       0,
       0,
       0,
       0,
       2,
       40,
       "Not enough room to paste block"},
      {"stream move from another window into a full card",
       BLOCK_MOVE,
       {"one two", "three", "four five"},
       STREAM,
       1,
       0,
       4,
       1,
       2,
       2,
       0,
       "Not enough room to paste block"},
      {"delete of a block in another window",
       BLOCK_DELETE,
       {"abc"},
       STREAM,
       1,
       0,
       0,
       0,
       2,
       0,
       0,
       nullptr},
      {"move without a mark", BLOCK_MOVE, {"abc"}, STREAM, -1, 0, 0, 0, 0, 0, 0, nullptr},
      {"undelete with a mark", BLOCK_UNDELETE, {"abc"}, STREAM, 0, 0, 0, 0, 1, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(0);
    std::vector<std::string> lines = c.lines;
    // The case is picked out by its name, so renaming it would leave the card with free lines and
    // the move would succeed. Only window index 0 is filled; the block's own window keeps the
    // three lines of the case.
    if (std::string(c.name).find("full card") != std::string::npos)
      for (int l = int(lines.size()); l < CARD_LINES; ++l) lines.push_back("filled");
    setLines(0, lines);
    setLines(1, c.lines);
    putCursor(0, c.cursorLine, c.cursorCol);
    clearBlockBuffer();
    // Known text in the buffer shows up a command that copies the block there before it finds that
    // it must refuse.
    std::memcpy(blockLines.lines[0], "kept", 4);
    blockLines.lineCount = 1;
    if (c.markWindow >= 0)
      markIn(c.markWindow, c.kind, c.firstLine, c.first, c.lastLine, c.last);
    else
      resetBlockMark();
    // Whole copies are kept, so the comparisons below notice a change in any field, not just in
    // the state and the edges.
    const BlockMark mark = blockMark;
    const BlockBuffer buffer = blockLines;
    std::vector<std::string> window1 = linesOf(1);
    command(c.command, "<Wait 1><Enter>");
    // A refusal gives either a message or one beep, never both.
    EXPECT_EQ(headlessBeeps(), c.message ? 0 : 1);
    if (c.message) {
      EXPECT_TRUE(shown(c.message));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    EXPECT_EQ(linesOf(0), lines);
    EXPECT_EQ(linesOf(1), window1);
    EXPECT_EQ(std::memcmp(&blockMark, &mark, sizeof mark), 0);
    EXPECT_EQ(std::memcmp(&blockLines, &buffer, sizeof buffer), 0);
    EXPECT_EQ(cursorLine(0), c.cursorLine);
    EXPECT_EQ(windows[0].cursorCol, c.cursorCol);
    EXPECT_EQ(filesOnDisk(), before);
  }
}

TEST_F(BlockOperations, ChangeCase) {
  // A card reference whose two bytes are letters: "Aa".
  const std::string lettered = door("cubs", 6464);
  ASSERT_EQ(ref(6464), "Aa");
  struct Case {
    const char* name;
    // In "1 big" the digit is passed over and the "b" decides, so everything becomes capitals.
    std::string line;
    bool block;
    int cursorCol;
    std::string after;
    int col;  // the cursor afterwards
  } cases[] = {
      {"first letter small: all capitals", "1 big " + lettered + " Cat", true, 0,
       "1 BIG " + door("CUBS", 6464) + " CAT", 0},
      {"first letter a capital: all small", "Big " + lettered + " cAT", true, 0,
       "big " + lettered + " cat", 0},
      {"no block: the letter at the cursor, then right", "abc", false, 1, "aBc", 2},
      {"no block, no character: to the next word", "abc", false, 5, "abc", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(0);
    // The second line gives the cursor a word to go to when there is no character under it.
    setLines(0, {c.line, "next"});
    putCursor(0, 0, c.cursorCol);
    if (c.block)
      markIn(0, STREAM, 0, 0, 0, int(c.line.size()) - 1);
    else
      resetBlockMark();
    command(BLOCK_CHANGE_CASE);
    EXPECT_EQ(linesOf(0)[0], c.after);
    EXPECT_EQ(blockMark.state, 0);
    // This holds for the last case as well, where the text itself does not change.
    EXPECT_EQ(windows[0].modified, 1);
    // True just for the case without a character under the cursor: the cursor leaves the line, so
    // its line is checked and the `col` of the case is not used.
    if (c.after == c.line && !c.block)
      EXPECT_EQ(cursorLine(0), 1);
    else
      EXPECT_EQ(windows[0].cursorCol, c.col);
    expectFullRedraw();
  }
}

// Moving within one card keeps the links with their text; nothing is
// written to disk.
TEST_F(BlockOperations, MoveWithinACard) {
  struct Case {
    const char* name;
    Kind kind;
    int firstLine, first, lastLine, last;
    int cursorLine, cursorCol;
    std::vector<std::string> after;
  } cases[] = {
      {"linkword at the block's start, down a line",
       STREAM,
       2,
       0,
       2,
       int(lion2.size()) - 1,
       0,
       0,
       {lion2 + lion0, lion1}},
      {"linkword at the block's end, to the card's end",
       STREAM,
       1,
       0,
       1,
       int(lion1.size()) - 7,
       4,
       0,
       {lion0, " play.", lion2, "", lion1.substr(0, lion1.size() - 6)}},
      {"linkwords inside a line block, to the top", LINES, 1, 0, 2, 0, 0, 0, {lion1, lion2, lion0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(0);
    putCursor(0, c.cursorLine, c.cursorCol);
    markIn(0, c.kind, c.firstLine, c.first, c.lastLine, c.last);
    command(BLOCK_MOVE);
    EXPECT_EQ(linesOf(0), c.after);
    EXPECT_EQ(blockMark.state, 2);
    // The links stay on the same card, so no parent changes and nothing needs saving.
    EXPECT_EQ(filesOnDisk(), before);
    expectFullRedraw();
  }
}

// A block with links moved from lions (window index 0) into zebras: both
// cards are saved and the linked cards, Crosslinks apart, are zebras'
// children now.
TEST_F(BlockOperations, MoveLinkedBlockIntoAnotherCard) {
  struct Case {
    const char* name;
    Kind kind;
    int firstLine, first, lastLine, last;
    std::vector<std::string> lions, zebras;
    std::vector<int> moved;
  } cases[] = {
      {"linkword at the block's start",
       STREAM,
       2,
       0,
       2,
       int(lion2.size()) - 1,
       {lion0, lion1},
       {"Zebras run.", lion2},
       {MANES}},
      {"linkword at the block's end",
       STREAM,
       1,
       0,
       1,
       int(lion1.size()) - 7,
       {lion0, " play.", lion2},
       {"Zebras run.", lion1.substr(0, lion1.size() - 6)},
       {CUBS}},
      {"linkwords inside, a Crosslink among them",
       LINES,
       1,
       0,
       2,
       0,
       {lion0},
       {"Zebras run.", lion1, lion2},
       {CUBS, MANES}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The card that receives the block has the focus; the marked block lies in the other window.
    begin(1);
    putCursor(1, 1, 0);
    markIn(0, c.kind, c.firstLine, c.first, c.lastLine, c.last);
    command(BLOCK_MOVE);
    // The expected disk is built from a fresh zoo with just the two texts and the parents of the
    // moved cards changed. Comparing all files also proves that tails, reached by a Crosslink,
    // keeps the Homecard as its parent, and that no extra file is left.
    Cards cards = zooCards();
    cards["ZOO_/D1/lions.000"].lines = c.lions;
    cards["ZOO_/D1/zebras.003"].lines = c.zebras;
    for (int m : c.moved)
      cards[m == CUBS ? "ZOO_/D1/cubs.001" : "ZOO_/D1/manes.002"].parent = ZEBRAS;
    Files want = filesOf(cards);
    want["ZOO.PRJ"] = before["ZOO.PRJ"];
    EXPECT_EQ(filesOnDisk(), want);
    EXPECT_EQ(linesOf(0), c.lions);
    EXPECT_EQ(linesOf(1), c.zebras);
    // Both cards are already saved, the one that lost the block as well as the one that got it.
    EXPECT_EQ(windows[0].modified + windows[1].modified, 0);
    EXPECT_EQ(blockMark.state, 2);
    EXPECT_EQ(blockMark.window, 1);
    EXPECT_EQ(blockMark.firstLine, 1);
    EXPECT_TRUE(shown("Verifying chain of links"));
    expectFullRedraw();
  }
}

// Moves of linked blocks that must not happen or cannot finish: every
// card in memory and every file on disk stays as it was.
TEST_F(BlockOperations, LinkedMoveFailuresChangeNothing) {
  struct Case {
    const char* name;
    const char* target;   // the card in window index 1
    const char* missing;  // a card file taken away first
    bool writesFail;      // re-parenting the second card fails
    const char* message;
  } cases[] = {
      {"the target lies below a moved link", "ZOO_\\D1\\pups.005", nullptr, false,
       "is connected to Home by link 2"},
      {"the target is a moved link's card", "ZOO_\\D1\\cubs.001", nullptr, false,
       "is connected to Home by link 2"},
      {"a linked card's file is missing", "ZOO_\\D1\\zebras.003", "ZOO_/D1/manes.002", false,
       "Unable to find file with this extension: 002"},
      {"re-parenting the second card fails", "ZOO_\\D1\\zebras.003", nullptr, true,
       "Unable to write to file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cards cards = zooCards();
    // A large manes card, whose save fails under the size limit below.
    if (c.writesFail) cards["ZOO_/D1/manes.002"].lines.assign(20, std::string(60, 'm'));
    Files files = filesOf(cards);
    // Removed before begin writes the files, so `before` lacks the card too, while the list file
    // still counts it.
    if (c.missing) files.erase(c.missing);
    begin(1, files, {{0, "ZOO_\\D1\\lions.000"}, {1, c.target}});
    putCursor(1, 1, 0);
    markIn(0, LINES, 1, 0, 2, 0);
    std::vector<std::string> lions = linesOf(0), target = linesOf(1);
    const BlockMark mark = blockMark;
    {
      // Under 600 bytes the small cubs card can still be saved, but manes with its 20 lines of 60
      // characters cannot. The failure thus comes after a first card may have been written, and
      // the comparison with `before` requires that to be undone. The other cases get a limit of
      // one megabyte, far above any file here. The braces end the limit before the next case
      // writes its files.
      FileSizeLimit limit(c.writesFail ? 600 : 1 << 20);
      // The later Enters answer further boxes, should a failure show more than one.
      command(BLOCK_MOVE, "<Wait 40><Enter><Wait 1><Enter><Wait 1><Enter>");
    }
    EXPECT_TRUE(shown(c.message));
    EXPECT_EQ(filesOnDisk(), before);
    EXPECT_EQ(linesOf(0), lions);
    EXPECT_EQ(linesOf(1), target);
    EXPECT_EQ(std::memcmp(&blockMark, &mark, sizeof mark), 0);
    EXPECT_EQ(windows[1].modified, 0);
  }
}

}  // namespace
