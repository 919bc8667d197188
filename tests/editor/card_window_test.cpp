// Card windows: screen columns against line bytes, the cursor movements,
// the window operations and the drawing of a card in its link colours.
#include "editor/card_window.h"

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/card_file.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "support/window_check.h"

namespace {

void setLine(int window, int index, const std::string& bytes) {
  ASSERT_LE(bytes.size(), size_t(LINE_SIZE - 1));
  uint8_t* line = windows[window].lines[index];
  std::memset(line, 0, LINE_SIZE);
  std::memcpy(line, bytes.data(), bytes.size());
}

std::string lineText(const uint8_t* line) { return reinterpret_cast<const char*>(line); }

struct Movement {
  const char* name;
  void (*run)();
};
constexpr Movement movements[] = {
    {"cursorUp", cursorUp},
    {"cursorDown", cursorDown},
    {"cursorLeft", cursorLeft},
    {"cursorRight", cursorRight},
    {"cursorHome", cursorHome},
    {"cursorEnd", cursorEnd},
    {"cursorTop", cursorTop},
    {"cursorBottom", cursorBottom},
    {"scrollBack", scrollBack},
    {"scrollForward", scrollForward},
    {"wordLeft", wordLeft},
    {"wordRight", wordRight},
    {"tabRight", tabRight},
    {"tabLeft", tabLeft},
    {"upperSpace", upperSpace},
    {"lowerSpace", lowerSpace},
    {"previousLinkword", previousLinkword},
    {"nextLinkword", nextLinkword},
};

const char* nameOf(void (*move)()) {
  for (const Movement& m : movements)
    if (m.run == move) return m.name;
  return "?";
}

using Screen = std::vector<uint16_t>;

Screen capture() { return Screen(displayedPage(), displayedPage() + SCREEN_CELLS); }

void fullRedraw() {
  drawCard();
  updateStatusbar(STATUS_ALL);
}

// A movement from a cursor position to where it must end: the view's top
// line, the cursor's card line and column, and the link at the cursor
// (-1: not checked).
struct MoveCase {
  void (*move)();
  int top, line, col;
  int wantTop, wantLine, wantCol, wantLink;
};

class CardWindows : public ScenarioTest {
 protected:
  // The platform with every window cleared and window 1 holding an empty
  // card; the statusbar on row 0 (edit rows 1-24) or on row 24 (edit rows
  // 0-23).
  void start(int barRow = 0) {
    startPlatform("");
    if (barRow != 0) statusbarAtBottom();
    windows[0].inUse = 1;
    windows[0].kind = KIND_CARD;
  }

  static void set(int index, std::string_view text) { setLine(0, index, encode(text)); }

  // The view from line `top`, the cursor on card line `line` at `col`, the
  // screen drawn whole.
  static void show(int top, int line, int col) {
    CardWindow& w = windows[0];
    w.topLine = int16_t(top);
    w.cursorRow = int16_t(firstEditRow + line - top);
    w.cursorCol = int16_t(col);
    fullRedraw();
    placeCursor();
  }

  static void runCases(const std::vector<MoveCase>& cases) {
    for (const MoveCase& c : cases) {
      SCOPED_TRACE(std::string(nameOf(c.move)) + " from line " + std::to_string(c.line) + " col " +
                   std::to_string(c.col) + " top " + std::to_string(c.top));
      show(c.top, c.line, c.col);
      c.move();
      const CardWindow& w = windows[0];
      EXPECT_EQ(w.topLine, c.wantTop);
      EXPECT_EQ(cursorLine(0), c.wantLine);
      EXPECT_EQ(w.cursorCol, c.wantCol);
      if (c.wantLink >= 0) {
        EXPECT_EQ(w.linkAtCursor, c.wantLink);
      }
      EXPECT_EQ(windowProblems(LINES_AS_THEY_ARE), "");
    }
  }
};

TEST_F(CardWindows, ColumnsAndByteIndexes) {
  start();
  set(0, "ab{Dcd}ef");  // bytes: a b D c d E n n e f
  struct Case {
    int col, index, link;
  };
  constexpr Case cases[] = {
      {0, 0, 0},   {1, 1, 0}, {2, 3, LINK_DOOR}, {3, 4, LINK_DOOR},
      {4, 8, 0},   {5, 9, 0}, {6, 10, 0},  // past the text every column is one byte
      {79, 83, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("col " + std::to_string(c.col));
    windows[0].cursorCol = int16_t(c.col);
    syncCursorIndex(0);
    EXPECT_EQ(windows[0].cursorIndex, c.index);
    EXPECT_EQ(windows[0].linkAtCursor, c.link);
    EXPECT_EQ(columnOfIndex(windows[0].lines[0], c.index), c.col);
  }
  // A start code and LINK_END stand in the column of the character after them.
  EXPECT_EQ(columnOfIndex(windows[0].lines[0], 2), 2);
  EXPECT_EQ(columnOfIndex(windows[0].lines[0], 5), 4);

  struct Last {
    const char* text;
    int column;
  };
  constexpr Last lasts[] = {{"", 0}, {"x", 0}, {"ab{Dcd}ef", 5}, {"{Dab}", 1}, {"{Na} {Cb}", 2}};
  for (const Last& l : lasts) {
    set(1, l.text);
    EXPECT_EQ(lastColumn(windows[0].lines[1]), l.column) << l.text;
  }
}

TEST_F(CardWindows, HomeEndTabsAndSingleColumns) {
  struct Case {
    const char* text;
    void (*move)();
    int tab, col, want;
  };
  const std::string eighty(80, 'w');
  const Case cases[] = {
      // End: after the last character, then the right margin (70), then back.
      {"x", cursorEnd, 5, 0, 1},
      {"x", cursorEnd, 5, 1, 70},
      {"x", cursorEnd, 5, 70, 1},
      {"", cursorEnd, 5, 5, 0},
      {"", cursorEnd, 5, 0, 70},
      {"{Dab} c", cursorEnd, 5, 0, 4},
      {eighty.c_str(), cursorEnd, 5, 10, 79},
      {eighty.c_str(), cursorEnd, 5, 79, 70},
      // Home: the left margin (3), then column 0, then the margin again.
      {"some text", cursorHome, 5, 10, 3},
      {"some text", cursorHome, 5, 3, 0},
      {"some text", cursorHome, 5, 0, 3},
      {"", tabRight, 5, 7, 10},
      {"", tabRight, 5, 10, 15},
      {"", tabRight, 5, 0, 5},
      {"", tabRight, 5, 74, 75},
      {"", tabRight, 5, 75, 75},  // 80 lies off the row
      {"", tabRight, 5, 77, 77},
      {"", tabRight, 8, 71, 72},
      {"", tabRight, 0, 7, 7},
      {"", tabLeft, 5, 7, 0},
      {"", tabLeft, 5, 10, 5},
      {"", tabLeft, 5, 12, 5},
      {"", tabLeft, 5, 4, 0},
      {"", tabLeft, 5, 0, 0},
      {"", tabLeft, 5, 79, 70},
      {"", tabLeft, 0, 7, 7},
      {"", cursorLeft, 5, 0, 0},
      {"", cursorLeft, 5, 5, 4},
      {"", cursorRight, 5, 5, 6},
      {"", cursorRight, 5, 79, 79},
  };
  start();
  windows[0].leftMargin = 3;
  windows[0].rightMargin = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.move)) + " on \"" + c.text + "\" from col " +
                 std::to_string(c.col) + " tab " + std::to_string(c.tab));
    tabWidth = c.tab;
    set(4, c.text);
    show(0, 4, c.col);
    c.move();
    EXPECT_EQ(windows[0].cursorCol, c.want);
    EXPECT_EQ(cursorLine(0), 4);
    EXPECT_EQ(windowProblems(LINES_AS_THEY_ARE), "");
  }
}

TEST_F(CardWindows, LinesAndScrollingStopAtTheCardEnds) {
  start();
  cardLength = 24;
  for (int j = 0; j < CARD_LINES; ++j) set(j, "line " + std::to_string(j) + " {Dlink} end");
  // Edit rows 1-24 show 24 lines: topLine runs from 0 to 26.
  runCases({
      {cursorDown, 26, 49, 5, 26, 49, 5, -1},  // line 49 already on the last row
      {cursorUp, 0, 0, 5, 0, 0, 5, -1},
      {scrollForward, 26, 30, 5, 26, 30, 5, -1},
      {scrollBack, 0, 10, 5, 0, 10, 5, -1},
      {cursorDown, 0, 23, 5, 1, 24, 5, -1},  // last row: the card scrolls instead
      {cursorDown, 0, 10, 5, 0, 11, 5, -1},
      {cursorUp, 5, 5, 5, 4, 4, 5, -1},
      {cursorUp, 5, 9, 5, 5, 8, 5, -1},
      {scrollBack, 5, 5, 3, 4, 5, 3, -1},  // the cursor stays on its line
      {scrollBack, 5, 27, 3, 4, 27, 3, -1},
      {scrollBack, 5, 28, 3, 4, 27, 3, -1},  // unless it is on the last row
      {scrollForward, 5, 14, 3, 6, 14, 3, -1},
      {scrollForward, 5, 5, 3, 6, 6, 3, -1},  // or on the first
      {cursorTop, 5, 15, 7, 5, 5, 7, -1},
      {cursorBottom, 5, 15, 7, 5, 28, 7, -1},
      {upperSpace, 5, 15, 7, 0, 10, 7, -1},
      {upperSpace, 0, 15, 7, 0, 15, 7, -1},
      {lowerSpace, 0, 15, 7, 24, 39, 7, -1},
      {lowerSpace, 23, 25, 7, 24, 26, 7, -1},
      {lowerSpace, 24, 30, 7, 24, 30, 7, -1},
      {lowerSpace, 26, 30, 7, 26, 30, 7, -1},
  });
  cardLength = 25;
  runCases({
      {lowerSpace, 0, 15, 7, 25, 40, 7, -1},
      {lowerSpace, 24, 30, 7, 25, 31, 7, -1},
      {lowerSpace, 25, 30, 7, 25, 30, 7, -1},
  });
}

TEST_F(CardWindows, WordMovements) {
  start();
  set(0, "one two  three");
  set(2, "   ");
  set(3, "ab{Dcd}ef gh {Nij} kl");  // columns: abcdef 0-5, gh 7-8, ij 10-11, kl 13-14
  set(4, "x");
  set(40, "far away");
  set(49, "end");
  runCases({
      {wordRight, 0, 0, 0, 0, 0, 4, -1},
      {wordRight, 0, 0, 4, 0, 0, 9, -1},  // over two spaces
      {wordRight, 0, 0, 5, 0, 0, 9, -1},
      {wordRight, 0, 0, 9, 0, 3, 0, -1},   // past an empty line and one of spaces
      {wordRight, 0, 0, 30, 0, 3, 0, -1},  // from beyond the text
      {wordRight, 0, 3, 0, 0, 3, 7, 0},
      {wordRight, 0, 3, 2, 0, 3, 7, 0},           // out of a linkword
      {wordRight, 0, 3, 7, 0, 3, 10, LINK_NOTE},  // onto a linkword after a space
      {wordRight, 0, 3, 10, 0, 3, 13, 0},
      {wordRight, 0, 3, 13, 0, 4, 0, -1},
      {wordRight, 0, 4, 0, 17, 40, 0, -1},  // scrolled up onto the last row
      {wordRight, 17, 40, 4, 26, 49, 0, -1},
      {wordRight, 26, 49, 0, 26, 49, 0, -1},  // no word after: nothing moves
      {wordLeft, 0, 0, 9, 0, 0, 4, -1},
      {wordLeft, 0, 0, 4, 0, 0, 0, -1},
      {wordLeft, 0, 0, 6, 0, 0, 4, -1},
      {wordLeft, 0, 0, 8, 0, 0, 4, -1},  // from a space
      {wordLeft, 0, 0, 30, 0, 0, 9, -1},
      {wordLeft, 0, 0, 0, 0, 0, 0, -1},  // byte 0 of line 0
      {wordLeft, 0, 3, 0, 0, 0, 9, -1},  // past a line of spaces and an empty one
      {wordLeft, 0, 3, 2, 0, 3, 0, -1},  // out of a linkword
      {wordLeft, 0, 3, 4, 0, 3, 0, -1},  // text joined to a link is one word
      {wordLeft, 0, 3, 10, 0, 3, 7, -1},
      {wordLeft, 0, 3, 13, 0, 3, 10, LINK_NOTE},  // onto a linkword
      {wordLeft, 0, 4, 0, 0, 3, 13, -1},
      {wordLeft, 17, 40, 0, 4, 4, 0, -1},  // scrolled down onto the first row
      {wordLeft, 3, 4, 0, 3, 3, 13, -1},   // the line above is the top one: no scrolling
      {wordLeft, 26, 49, 2, 26, 49, 0, -1},
      {wordLeft, 26, 49, 0, 26, 40, 4, -1},
  });
  // The last word of a line above may start after a link start code.
  set(41, "ab{Dcd}ef");
  set(42, "y");
  set(43, "{Nlone}");
  set(44, "z");
  runCases({
      {wordLeft, 26, 42, 0, 26, 41, 2, LINK_DOOR},
      {wordLeft, 26, 44, 0, 26, 43, 0, LINK_NOTE},
      {wordLeft, 26, 43, 1, 26, 43, 0, LINK_NOTE},
      {wordLeft, 26, 43, 0, 26, 42, 0, -1},  // a linkword at column 0 starts the line
  });
}

TEST_F(CardWindows, MovesWithinTheViewOnlyMoveTheCursor) {
  start();
  cardLength = 24;
  set(3, "ab cd {Dlink} more");
  set(4, "ef gh");
  set(5, "plain");
  // Cells no redraw would keep: any clearing or drawing of a row shows.
  auto putSentinels = [] {
    putCell(firstEditRow + 10, 50, 'S', 0x4E00);
    putCell(firstEditRow, 60, 'S', 0x4E00);
  };
  auto sentinelsKept = [] {
    return displayedPage()[(firstEditRow + 10) * SCREEN_COLS + 50] == 0x4E53 &&
           displayedPage()[firstEditRow * SCREEN_COLS + 60] == 0x4E53;
  };
  const MoveCase cases[] = {
      {wordLeft, 3, 4, 0, 3, 3, 11, -1},  // Ctrl-Left onto the top visible line
      {wordRight, 3, 3, 3, 3, 3, 6, LINK_DOOR},
      {nextLinkword, 3, 5, 0, 3, 3, 6, LINK_DOOR},
      {previousLinkword, 3, 4, 0, 3, 3, 6, LINK_DOOR},
      {cursorUp, 3, 4, 0, 3, 3, 0, -1},
      {cursorDown, 3, 4, 0, 3, 5, 0, -1},
      {cursorRight, 3, 4, 0, 3, 4, 1, -1},
      {cursorEnd, 3, 4, 0, 3, 4, 5, -1},
      {cursorTop, 3, 10, 0, 3, 3, 0, -1},
      {cursorBottom, 3, 10, 0, 3, 26, 0, -1},
      {tabRight, 3, 4, 0, 3, 4, 5, -1},
      // Nothing to do: nothing is drawn.
      {tabRight, 3, 4, 77, 3, 4, 77, -1},
      {cursorUp, 0, 0, 0, 0, 0, 0, -1},
      {cursorDown, 26, 49, 0, 26, 49, 0, -1},
      {scrollBack, 0, 4, 0, 0, 4, 0, -1},
      {scrollForward, 26, 30, 0, 26, 30, 0, -1},
      {upperSpace, 0, 4, 0, 0, 4, 0, -1},
      {lowerSpace, 24, 30, 0, 24, 30, 0, -1},
      {lowerSpace, 25, 30, 0, 25, 30, 0, -1},
      {wordLeft, 0, 0, 0, 0, 0, 0, -1},
      {wordRight, 26, 49, 0, 26, 49, 0, -1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(nameOf(c.move));
    show(c.top, c.line, c.col);
    putSentinels();
    c.move();
    EXPECT_EQ(windows[0].topLine, c.wantTop);
    EXPECT_EQ(cursorLine(0), c.wantLine);
    EXPECT_EQ(windows[0].cursorCol, c.wantCol);
    if (c.wantLink >= 0) {
      EXPECT_EQ(windows[0].linkAtCursor, c.wantLink);
    }
    EXPECT_TRUE(sentinelsKept()) << "the edit area was drawn again";
    int row, col;
    bool block;
    cursorState(&row, &col, &block);
    EXPECT_EQ(row, windows[0].cursorRow);
    EXPECT_EQ(col, windows[0].cursorCol);
  }
}

TEST_F(CardWindows, LinkwordJumps) {
  start();
  set(2, "ab{Dcd} ef {Ngh}");  // cd at columns 2-3, gh at 8-9
  set(10, "plain words");
  set(30, "  {Gxy}");        // xy at 2-3
  set(45, "w {Azz} {Cqq}");  // zz at 2-3, qq at 5-6
  runCases({
      {nextLinkword, 0, 2, 0, 0, 2, 2, LINK_DOOR},
      {nextLinkword, 0, 2, 2, 0, 2, 8, LINK_NOTE},  // out of the current linkword
      {nextLinkword, 0, 2, 3, 0, 2, 8, LINK_NOTE},
      {nextLinkword, 0, 2, 5, 0, 2, 8, LINK_NOTE},
      {nextLinkword, 0, 2, 8, 7, 30, 2, LINK_GRAPHIC},  // scrolled up onto the last row
      {nextLinkword, 0, 2, 30, 7, 30, 2, LINK_GRAPHIC},
      {nextLinkword, 0, 10, 0, 7, 30, 2, LINK_GRAPHIC},
      {nextLinkword, 7, 30, 2, 22, 45, 2, LINK_ACTION},
      {nextLinkword, 22, 45, 2, 22, 45, 5, LINK_CROSS},
      {nextLinkword, 22, 45, 5, 2, 2, 2, LINK_DOOR},  // round to the card's first link
      {nextLinkword, 26, 49, 0, 2, 2, 2, LINK_DOOR},
      {previousLinkword, 0, 2, 5, 0, 2, 2, LINK_DOOR},
      {previousLinkword, 0, 2, 9, 0, 2, 2, LINK_DOOR},  // out of the current linkword
      {previousLinkword, 0, 2, 30, 0, 2, 8, LINK_NOTE},
      {previousLinkword, 0, 10, 0, 0, 2, 8, LINK_NOTE},
      {previousLinkword, 22, 45, 6, 22, 45, 2, LINK_ACTION},
      {previousLinkword, 22, 45, 2, 22, 30, 2, LINK_GRAPHIC},  // on screen: no scrolling
      {previousLinkword, 26, 30, 2, 2, 2, 8, LINK_NOTE},       // scrolled down onto the first row
      {previousLinkword, 0, 2, 2, 22, 45, 5, LINK_CROSS},      // round to the card's last link
      {previousLinkword, 0, 0, 0, 22, 45, 5, LINK_CROSS},
  });

  // One link in the card: both directions come back to it.
  for (int j : {2, 10, 45}) set(j, "");
  runCases({
      {nextLinkword, 7, 30, 2, 7, 30, 2, LINK_GRAPHIC},
      {previousLinkword, 7, 30, 3, 7, 30, 2, LINK_GRAPHIC},
  });

  // A plain file has no linkwords to jump to.
  set(2, "ab{Dcd} ef {Ngh}");
  windows[0].kind = KIND_PLAIN;
  runCases({
      {nextLinkword, 0, 2, 0, 0, 2, 0, 0},
      {previousLinkword, 0, 2, 9, 0, 2, 9, LINK_NOTE},
      {nextLinkword, 0, 10, 0, 0, 10, 0, 0},
  });
}

// Lines of exactly 120 bytes, each in a heap buffer of 121 bytes, so that
// the sanitizer build reports any read past a line.
TEST_F(CardWindows, NothingReadsPastAFullLine) {
  start();
  const std::string links19 = repeat(encode("p{Dc}"), 19);  // 114 bytes, 38 columns
  struct Case {
    const char* name;
    std::string bytes;
    int lastColumn;
    int col, index, link;  // the cursor at `col` and where syncCursorIndex puts it
  };
  const Case cases[] = {
      {"20 links", repeat(encode("p{Dc}"), 20), 39, 39, 116, LINK_DOOR},
      {"20 links", repeat(encode("p{Dc}"), 20), 39, 40, 120, 0},
      {"20 links", repeat(encode("p{Dc}"), 20), 39, 79, 159, 0},
      {"start code at byte 119", links19 + "qrstu" + char(LINK_DOOR), 42, 43, 120, LINK_DOOR},
      {"start code at byte 119", links19 + "qrstu" + char(LINK_DOOR), 42, 79, 156, LINK_DOOR},
      {"LINK_END at byte 119", links19 + "qrstu" + char(LINK_END), 42, 43, 122, 0},
      {"LINK_END at byte 119", links19 + "qrstu" + char(LINK_END), 42, 79, 158, 0},
      {"space at byte 119", links19 + "qrstu ", 43, 79, 155, 0},
  };
  uint8_t* storage = windows[0].lines[5];
  set(4, "before {Nword}");
  set(6, "after {Cword}");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", col " + std::to_string(c.col));
    ASSERT_EQ(c.bytes.size(), 120u);
    std::unique_ptr<uint8_t[]> own(new uint8_t[LINE_SIZE]());
    std::memcpy(own.get(), c.bytes.data(), c.bytes.size());
    windows[0].lines[5] = own.get();

    EXPECT_EQ(lastColumn(own.get()), c.lastColumn);
    EXPECT_EQ(columnOfIndex(own.get(), LINE_SIZE - 1), c.lastColumn + 1);
    show(0, 5, c.col);
    EXPECT_EQ(windows[0].cursorIndex, c.index);
    EXPECT_EQ(windows[0].linkAtCursor, c.link);
    for (const Movement& m : movements) {
      SCOPED_TRACE(m.name);
      for (int col : {0, c.col}) {
        show(0, 5, col);
        m.run();
        // The line is damaged on purpose; movements take lines as they are.
        EXPECT_EQ(windowProblems(LINES_AS_THEY_ARE), "");
      }
    }
    windows[0].lines[5] = storage;
  }

  // The space at byte 119 starts no word: Ctrl-Right goes on to the next line.
  std::unique_ptr<uint8_t[]> own(new uint8_t[LINE_SIZE]());
  std::memcpy(own.get(), (links19 + "qrstu ").data(), 120);
  windows[0].lines[5] = own.get();
  show(0, 5, 40);
  wordRight();
  EXPECT_EQ(cursorLine(0), 6);
  EXPECT_EQ(windows[0].cursorCol, 0);
  windows[0].lines[5] = storage;
}

TEST_F(CardWindows, ExchangeUpperLower) {
  for (int length : {24, 25}) {
    SCOPED_TRACE("cardLength " + std::to_string(length));
    start();
    cardLength = length;
    std::string before[CARD_LINES];
    for (int j = 0; j < CARD_LINES; ++j) {
      before[j] =
          j == 5 ? repeat(encode("p{Dc}"), 20) : encode("line " + std::to_string(j) + " {Nx}");
      setLine(0, j, before[j]);
    }
    windows[0].modified = 0;
    show(0, 3, 2);
    exchangeUpperLower();
    for (int j = 0; j < CARD_LINES; ++j) {
      int from = j < length ? j + length : j < 2 * length ? j - length : j;
      EXPECT_EQ(lineText(windows[0].lines[j]), before[from]) << "line " << j;
      EXPECT_EQ(windows[0].lines[j][LINE_SIZE - 1], 0) << "line " << j;
    }
    EXPECT_EQ(windows[0].modified, 0);
    EXPECT_EQ(rowCells(firstEditRow).substr(0, 8), "line " + std::to_string(length) + " ");
    EXPECT_EQ(windowProblems(LINES_AS_THEY_ARE), "");
  }
}

// The int16_t fields of a window, for comparing whole records.
constexpr int16_t CardWindow::*windowNumbers[] = {
    &CardWindow::hasInit,     &CardWindow::hasMore,     &CardWindow::inUse,
    &CardWindow::modified,    &CardWindow::locked,      &CardWindow::cursorRow,
    &CardWindow::cursorCol,   &CardWindow::cursorIndex, &CardWindow::leftMargin,
    &CardWindow::rightMargin, &CardWindow::topLine,     &CardWindow::linkAtCursor,
    &CardWindow::cardNumber,  &CardWindow::initCard,    &CardWindow::moreCard,
    &CardWindow::parentCard,  &CardWindow::bookmark,
};

// Gives every field of window `w` a value of its own, starting from `base`.
void fillWindow(int w, int base, const char* file, const char* key) {
  CardWindow& c = windows[w];
  int16_t value = int16_t(base);
  for (auto field : windowNumbers) c.*field = value++;
  c.kind = KIND_HOME;
  std::memset(c.fileName, 0, sizeof c.fileName);
  std::memset(c.keyname, 0, sizeof c.keyname);
  std::strcpy(c.fileName, file);
  std::strcpy(c.keyname, key);
}

TEST_F(CardWindows, ClearWindowEmptiesTheCard) {
  for (int barRow : {0, 24}) {
    SCOPED_TRACE("statusbar on row " + std::to_string(barRow));
    start(barRow);
    defaultLeftMargin = 2;
    defaultRightMargin = 75;
    fillWindow(1, 7, "X.CRD", "key");
    windows[1].kind = KIND_CARD;
    for (uint8_t* line : windows[1].lines) std::memset(line, 'x', LINE_SIZE);
    clearWindow(1, 0);
    const CardWindow& w = windows[1];
    for (const uint8_t* line : w.lines)
      for (int k = 0; k < LINE_SIZE; ++k) ASSERT_EQ(line[k], 0) << "byte " << k;
    EXPECT_EQ(w.kind, KIND_PLAIN);
    for (auto field : {&CardWindow::locked, &CardWindow::inUse, &CardWindow::modified,
                       &CardWindow::hasMore, &CardWindow::hasInit, &CardWindow::cursorCol,
                       &CardWindow::cursorIndex, &CardWindow::topLine, &CardWindow::linkAtCursor})
      EXPECT_EQ(w.*field, 0);
    EXPECT_EQ(w.cursorRow, firstEditRow);
    EXPECT_EQ(w.leftMargin, 2);
    EXPECT_EQ(w.rightMargin, 75);
    for (auto field : {&CardWindow::cardNumber, &CardWindow::initCard, &CardWindow::moreCard,
                       &CardWindow::parentCard})
      EXPECT_EQ(w.*field, -1);
    EXPECT_EQ(std::string(w.fileName, sizeof w.fileName), std::string(sizeof w.fileName, '\0'));
    EXPECT_EQ(std::string(w.keyname, sizeof w.keyname), std::string(sizeof w.keyname, '\0'));
    EXPECT_EQ(w.bookmark, 7 + 16) << "the bookmark survives a load into the window";
    clearWindow(1, 1);
    EXPECT_EQ(w.bookmark, -1);
  }
}

TEST_F(CardWindows, SwitchWindowShowsItsCardAndKeepsEachCursor) {
  start();
  set(0, "window one");
  CardWindow& three = windows[2];
  three.inUse = 1;
  three.kind = KIND_CARD;
  setLine(2, 30, encode("window three {Dlink}"));
  three.topLine = 20;
  three.cursorRow = int16_t(firstEditRow + 10);  // line 30
  three.cursorCol = 14;                          // in the linkword
  show(0, 0, 3);

  switchWindow(2);
  EXPECT_EQ(currentWindow, 2);
  EXPECT_EQ(previousWindow, 0);
  EXPECT_EQ(rowCells(firstEditRow + 10).substr(0, 17), "window three link");
  EXPECT_EQ(three.cursorIndex, 15);
  EXPECT_EQ(three.linkAtCursor, LINK_DOOR);
  EXPECT_EQ(attrAt(0, 14), colour(COLOUR_STATUSBAR_HILITE) >> 8) << "window 3 current";
  EXPECT_EQ(attrAt(0, 10), colour(COLOUR_STATUSBAR_TEXT) >> 8) << "window 1 holds a card";
  EXPECT_EQ(attrAt(0, 12), colour(COLOUR_STATUSBAR_DIMMED) >> 8) << "window 2 is empty";
  EXPECT_EQ(rowCells(0).substr(62, 2), "31");
  EXPECT_EQ(windowProblems(LINES_AS_THEY_ARE), "");

  switchWindow(0);
  EXPECT_EQ(previousWindow, 2);
  EXPECT_EQ(rowCells(firstEditRow).substr(0, 10), "window one");
  EXPECT_EQ(windows[0].cursorCol, 3);
  EXPECT_EQ(three.topLine, 20);
  EXPECT_EQ(three.cursorRow, firstEditRow + 10);
  EXPECT_EQ(windowProblems(LINES_AS_THEY_ARE), "");

  // An empty window starts again on the first edit row.
  windows[1].cursorRow = 9;
  windows[1].cursorCol = 5;
  switchWindow(1);
  EXPECT_EQ(windows[1].cursorRow, firstEditRow);
  int row, col;
  bool block;
  cursorState(&row, &col, &block);
  EXPECT_EQ(row, firstEditRow);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(windowProblems(LINES_AS_THEY_ARE), "") << "the statusbar shows the line of the cursor";

  for (int outside : {-1, WINDOW_COUNT}) {
    switchWindow(outside);
    EXPECT_EQ(currentWindow, 1);
    EXPECT_EQ(previousWindow, 0);
  }
}

TEST_F(CardWindows, CopyWindowCopiesBytesIntoItsOwnLines) {
  start();
  fillWindow(1, 3, "SOURCE.CRD", "source key");
  fillWindow(2, 40, "OLD.CRD", "old key");
  for (int j = 0; j < CARD_LINES; ++j) {
    setLine(1, j, encode("source " + std::to_string(j) + " {Dlink}"));
    std::memset(windows[2].lines[j], 'o', LINE_SIZE);
  }
  // Bytes after the NUL are copied too; the 121st byte never is.
  std::memcpy(windows[1].lines[4] + 20, "tail", 4);
  windows[1].lines[7][LINE_SIZE - 1] = 'Z';
  uint8_t* own[CARD_LINES];
  std::memcpy(own, windows[2].lines, sizeof own);

  copyWindow(2, 1);
  for (auto field : windowNumbers) EXPECT_EQ(windows[2].*field, windows[1].*field);
  EXPECT_EQ(windows[2].kind, KIND_HOME);
  EXPECT_STREQ(windows[2].fileName, "SOURCE.CRD");
  EXPECT_STREQ(windows[2].keyname, "source key");
  for (int j = 0; j < CARD_LINES; ++j) {
    SCOPED_TRACE("line " + std::to_string(j));
    EXPECT_EQ(windows[2].lines[j], own[j]);
    EXPECT_EQ(std::memcmp(windows[2].lines[j], windows[1].lines[j], LINE_SIZE - 1), 0);
    EXPECT_EQ(windows[2].lines[j][LINE_SIZE - 1], 0);
  }
  EXPECT_EQ(windows[1].lines[7][LINE_SIZE - 1], 'Z') << "the source is left as it was";

  // Copying a window onto itself changes nothing.
  copyWindow(1, 1);
  EXPECT_EQ(windows[1].lines[7][LINE_SIZE - 1], 'Z');
  EXPECT_STREQ(windows[1].fileName, "SOURCE.CRD");
}

TEST_F(CardWindows, BackupKeepsTheCardButNotTheCursor) {
  start();
  fillWindow(3, 100, "CARD.00A", "the keyname");
  windows[3].kind = KIND_CARD;
  std::string card[CARD_LINES];
  for (int j = 0; j < CARD_LINES; ++j) {
    card[j] = encode("backed up " + std::to_string(j) + " {Alink}");
    setLine(3, j, card[j]);
    std::memset(backupCard.lines[j], 'g', LINE_SIZE);  // an older, longer card
  }
  std::memcpy(windows[3].lines[2] + 30, "after the NUL", 13);
  const CardWindow saved = windows[3];

  backupWindow(3, BACKUP_SAVE);
  for (auto field : windowNumbers)
    EXPECT_EQ(windows[3].*field, saved.*field) << "saving changed the window";
  for (int j = 0; j < CARD_LINES; ++j) {
    SCOPED_TRACE("line " + std::to_string(j));
    EXPECT_EQ(lineText(backupCard.lines[j]), card[j]);
    for (int k = int(card[j].size()); k < LINE_SIZE; ++k)
      ASSERT_EQ(backupCard.lines[j][k], 0) << "byte " << k << " of the saved line";
  }

  // The window is used for another card, then the saved one comes back.
  clearWindow(3, 0);
  for (int j = 0; j < CARD_LINES; ++j) std::memset(windows[3].lines[j], 'h', LINE_SIZE - 1);
  CardWindow& w = windows[3];
  w.cursorRow = 9;
  w.cursorCol = 17;
  w.cursorIndex = 19;
  w.leftMargin = 2;
  w.rightMargin = 60;
  w.linkAtCursor = LINK_CROSS;
  w.bookmark = 555;
  w.kind = KIND_PLAIN;
  backupWindow(3, BACKUP_RESTORE);

  EXPECT_EQ(w.kind, KIND_CARD);
  constexpr int16_t CardWindow::*restored[] = {
      &CardWindow::locked,     &CardWindow::inUse,      &CardWindow::hasMore,
      &CardWindow::hasInit,    &CardWindow::modified,   &CardWindow::topLine,
      &CardWindow::parentCard, &CardWindow::cardNumber, &CardWindow::moreCard,
      &CardWindow::initCard,
  };
  for (auto field : restored) EXPECT_EQ(w.*field, saved.*field);
  EXPECT_STREQ(w.fileName, "CARD.00A");
  EXPECT_STREQ(w.keyname, "the keyname");
  EXPECT_EQ(w.cursorRow, 9);
  EXPECT_EQ(w.cursorCol, 17);
  EXPECT_EQ(w.cursorIndex, 19);
  EXPECT_EQ(w.leftMargin, 2);
  EXPECT_EQ(w.rightMargin, 60);
  EXPECT_EQ(w.linkAtCursor, LINK_CROSS);
  EXPECT_EQ(w.bookmark, 555);
  for (int j = 0; j < CARD_LINES; ++j) {
    SCOPED_TRACE("line " + std::to_string(j));
    EXPECT_EQ(w.lines[j], saved.lines[j]) << "line pointers never change";
    EXPECT_EQ(lineText(w.lines[j]), card[j]);
    for (int k = int(card[j].size()); k < LINE_SIZE; ++k)
      ASSERT_EQ(w.lines[j][k], 0) << "byte " << k << " of the restored line";
  }
}

// A card of 50 lines: empty ones, blank ones, short and full ones, text
// and linkwords of every type (some holding a space, some joined to the
// text around them), at most 120 bytes and 80 columns a line.
void fillRandomCard(std::mt19937& rng) {
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  constexpr uint8_t codes[] = {LINK_DOOR, LINK_NOTE, LINK_GRAPHIC, LINK_ACTION, LINK_CROSS};
  for (int j = 0; j < CARD_LINES; ++j) {
    std::string out;
    int kind = pick(8);
    if (kind == 1) out.assign(size_t(1 + pick(6)), ' ');
    if (kind >= 2) {
      bool fill = kind == 7;  // go on to the line's limits
      int visible = 0;
      bool lastWasLink = false;
      if (pick(3) == 0) {
        int n = 1 + pick(4);
        out.append(size_t(n), ' ');
        visible += n;
      }
      for (int tries = 0; tries < 60; ++tries) {
        bool link = pick(3) == 0;
        int length = 1 + pick(link ? 9 : 7);
        std::string word;
        for (int i = 0; i < length; ++i) word += char('a' + pick(26));
        if (link && length > 3 && pick(3) == 0) word[size_t(1 + pick(length - 2))] = ' ';
        int spaces = out.empty() || out.back() == ' ' ? 0 : pick(3);
        if (spaces == 0 && link && lastWasLink) spaces = 1;
        std::string token(size_t(spaces), ' ');
        if (link) {
          token += char(codes[pick(5)]);
          token += word;
          token += {char(LINK_END), char(33 + pick(200)), char(33 + pick(200))};
        } else {
          token += word;
        }
        if (out.size() + token.size() > 120 || visible + spaces + length > 80) {
          if (fill) continue;
          break;
        }
        out += token;
        visible += spaces + length;
        lastWasLink = link;
        if (!fill && pick(5) == 0) break;
      }
      if (pick(5) == 0 && out.size() < 119 && visible < 79) out += "  ";
    }
    setLine(0, j, out);
  }
}

TEST_F(CardWindows, IncrementalDrawingMatchesFullRedraw) {
  struct Layout {
    const char* name;
    int barRow;
    int frame;
    bool colour;  // false: one video page, no page flipping
  };
  constexpr Layout layouts[] = {
      {"statusbar on row 0", 0, 0, true},
      {"statusbar on row 24", 24, 0, true},
      {"a frame type chosen", 0, 2, true},
      {"no page flipping", 24, 0, false},
  };
  constexpr int STEPS = 3000;
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    headlessSetDisplay(layout.colour, false);
    start(layout.barRow);
    ASSERT_EQ(pageFlipping, layout.colour ? 1 : 0);
    frameType = layout.frame;
    windows[0].leftMargin = 3;
    windows[0].rightMargin = 71;
    std::mt19937 rng(20240611u);
    fillRandomCard(rng);

    // The card holds what the movements need to meet.
    int linesWith[256] = {};
    for (int j = 0; j < CARD_LINES; ++j) {
      bool seen[256] = {};
      for (const uint8_t* b = windows[0].lines[j]; *b; ++b) seen[*b] = true;
      for (int c = 0; c < 256; ++c) linesWith[c] += seen[c];
      // Every column maps to a byte index and back.
      for (int col = 0; col < SCREEN_COLS; ++col) {
        windows[0].cursorCol = int16_t(col);
        windows[0].topLine = 0;
        windows[0].cursorRow = int16_t(firstEditRow + j);
        if (j > lastEditRow - firstEditRow) {
          windows[0].topLine = int16_t(j - (lastEditRow - firstEditRow));
          windows[0].cursorRow = int16_t(lastEditRow);
        }
        syncCursorIndex(0);
        ASSERT_EQ(columnOfIndex(windows[0].lines[j], windows[0].cursorIndex), col)
            << "line " << j << " col " << col;
      }
    }
    for (uint8_t code : {LINK_DOOR, LINK_NOTE, LINK_GRAPHIC, LINK_ACTION, LINK_CROSS})
      ASSERT_GE(linesWith[code], 3) << "link code " << int(code);

    show(0, 0, 0);
    for (int step = 0; step < STEPS; ++step) {
      const Movement& m = movements[rng() % std::size(movements)];
      m.run();
      std::string why = windowProblems(LINES_AS_THEY_ARE);
      ASSERT_EQ(why, "") << "step " << step << ", " << m.name << ", now line " << cursorLine(0)
                         << " col " << windows[0].cursorCol << " top " << windows[0].topLine;
    }
  }
}

TEST_F(CardWindows, UpperSpaceWithStatusbarAtBottomKeepsTheStatusbar) {
  start(24);
  for (int j = 0; j < CARD_LINES; ++j) set(j, "row " + std::to_string(j) + " {Gpicture}");
  show(20, 25, 4);
  // Marks on the statusbar row that no drawing of the bar would leave.
  putCell(24, 8, 'Q', 0x4E00);
  putCell(24, 40, 'Q', 0x4E00);
  Screen before = capture();

  upperSpace();
  EXPECT_EQ(windows[0].topLine, 0);
  EXPECT_EQ(windows[0].cursorRow, 5);
  Screen after = capture();
  for (int col = 0; col < SCREEN_COLS; ++col) {
    if (col == 62 || col == 63) continue;  // the line number
    EXPECT_EQ(after[24 * SCREEN_COLS + col], before[24 * SCREEN_COLS + col]) << "col " << col;
  }
  EXPECT_EQ(rowCells(24).substr(62, 2), " 6");
  EXPECT_EQ(rowCells(0).substr(0, 6), "row 0 ");
  fullRedraw();
  Screen full = capture();
  for (int i = 0; i < 24 * SCREEN_COLS; ++i)
    ASSERT_EQ(after[size_t(i)], full[size_t(i)]) << "row " << i / 80 << " col " << i % 80;
}

TEST_F(CardWindows, LinksDrawnInTheirColoursTakeNoColumn) {
  start();
  // Colours of their own, so that every link type can be told apart.
  colourItems[COLOUR_NORMAL_TEXT] = 0x1700;
  colourItems[COLOUR_DOOR_LINK] = 0x2100;
  colourItems[COLOUR_NOTE_LINK] = 0x3200;
  colourItems[COLOUR_GRAPHIC_LINK] = 0x4300;
  colourItems[COLOUR_ACTION_LINK] = 0x5400;
  colourItems[COLOUR_CROSSLINK] = 0x6500;
  auto attrOf = [](char c) -> uint16_t {
    switch (c) {
      case 'D': return 0x2100;
      case 'N': return 0x3200;
      case 'G': return 0x4300;
      case 'A': return 0x5400;
      case 'C': return 0x6500;
      default: return 0x1700;
    }
  };
  struct Row {
    const char* line;
    const char* text;     // the cells shown
    const char* colours;  // a link letter, or '.' for normal text; the last one fills the row
  };
  const Row rows[] = {
      {"ab{Dcd}e{Nfg}h{Gij}k{Alm}n{Cop}q", "abcdefghijklmnopq", "..DD.NN.GG.AA.CC.."},
      {"{Dstart} and {Cend}", "start and end", "DDDDD.....CCC."},
      {"  {Ntwo words}  ", "  two words  ", "..NNNNNNNNN..."},
      // A link left open at the end of a line goes on in the next row.
      {"x{Dyz", "xyz", ".DDD"},
      {"w}v", "wv", "D.."},
      {"", "", "."},
  };
  for (int j = 0; j < int(std::size(rows)); ++j) set(j, rows[j].line);
  drawCard();
  for (int j = 0; j < int(std::size(rows)); ++j) {
    const Row& r = rows[j];
    SCOPED_TRACE(r.line);
    int row = firstEditRow + j;
    size_t n = std::strlen(r.text);
    EXPECT_EQ(rowCells(row).substr(0, n), r.text);
    EXPECT_EQ(rowCells(row).substr(n), std::string(SCREEN_COLS - n, ' '));
    for (int col = 0; col < SCREEN_COLS; ++col) {
      char c = size_t(col) < n ? r.colours[col] : r.colours[n];
      EXPECT_EQ(displayedPage()[row * SCREEN_COLS + col] & 0xFF00, attrOf(c)) << "col " << col;
    }
  }
  struct Code {
    uint8_t code;
    char letter;
  };
  constexpr Code codes[] = {{LINK_DOOR, 'D'},   {LINK_NOTE, 'N'},  {LINK_GRAPHIC, 'G'},
                            {LINK_ACTION, 'A'}, {LINK_CROSS, 'C'}, {LINK_END, '.'},
                            {'a', '.'},         {0, '.'}};
  for (const Code& c : codes) EXPECT_EQ(linkColour(c.code), attrOf(c.letter)) << int(c.code);

  // One line drawn alone starts and ends in normal text.
  fillCells(firstEditRow + 3, 0, SCREEN_COLS, 0x7000);
  drawCardLine(firstEditRow + 3, 3);
  for (int col = 0; col < SCREEN_COLS; ++col)
    EXPECT_EQ(displayedPage()[(firstEditRow + 3) * SCREEN_COLS + col] & 0xFF00,
              attrOf(col >= 1 && col <= 2 ? 'D' : '.'))
        << "col " << col;

  // Laid over a cleared row, with a frame type chosen the spaces outside
  // linkwords let the cells beneath show.
  set(8, "a b{Dc d}");
  for (int frame : {0, 1}) {
    SCOPED_TRACE("frameType " + std::to_string(frame));
    frameType = frame;
    for (int col = 0; col < SCREEN_COLS; ++col) putCell(firstEditRow + 8, col, 'Z', 0x7000);
    overlayCardLine(firstEditRow + 8, 8);
    EXPECT_EQ(rowCells(firstEditRow + 8).substr(0, 8), frame ? "aZbc dZZ" : "a bc dZZ");
    EXPECT_EQ(rowCells(firstEditRow + 8).substr(8), std::string(72, 'Z'));
  }
}

}  // namespace
