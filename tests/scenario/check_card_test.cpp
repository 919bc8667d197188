// Check Card: the reader's view of the card for 24- and 25-line cards,
// with and without the project's frame, the reader's statusbar and the
// More label; afterwards the screen is exactly what it was.
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "editor/settings.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

// The same text without the link notation is spelled out again in overlaid, so the two have to be
// changed together.
std::string lineText(int i) { return "  Line " + std::to_string(i) + " {Dlink} x"; }

// The Homecard ZOO with 26 lines and a More link.
std::string zoo() {
  // With 26 lines there are more than either card length can show, so the bottom row always has
  // card text under the More label.
  std::vector<std::string> lines;
  for (int i = 0; i < 26; ++i) lines.push_back(encode(lineText(i)));
  return cardFile({.kind = KIND_HOME, .more = 7, .projectDir = "ZOO_", .lines = std::move(lines)});
}

// A row as the reader shows card line `line` over `under` (its frame row
// or blanks): only the characters, not the spaces, cover it.
std::string overlaid(std::string under, int line) {
  std::string text = "  Line " + std::to_string(line) + " link x";
  // The two leading spaces of every line leave columns 0 and 1 to what lies under them, which
  // keeps the left side of a frame visible.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ') under[i] = text[i];
  return under;
}

// Expected rows are built with one byte per column so that they can be indexed by column, and
// become UTF-8 only here, to compare with screenRow. The unsigned char matters: box characters lie
// above 127 and could otherwise index the table with a negative number.
std::string utf8(std::string_view cp437Cells) {
  std::string out;
  for (unsigned char c : cp437Cells) appendUtf8(out, cp437ToUnicode[c]);
  return out;
}

class CheckCard : public ScenarioTest {
 protected:
  // Setup and script are separate so that a test can run the same setup with and without Check
  // Card and compare the two screens.
  RunResult start(const std::string& setup, const std::string& script) {
    headlessReset();
    writeFile("ZOO", zoo());
    return run({"ZOO"}, "<Wait 20><Esc>" + setup + script);
  }
};

TEST_F(CheckCard, TheReadersView) {
  struct Case {
    const char* name;
    std::string setup;
    int length, frame;
  } cases[] = {
      {"24 lines", "", 24, 0},
      {"24 lines, statusbar at the bottom", "<Alt-O>sb<Esc><Esc>", 24, 0},
      {"25 lines", "<Alt-P>a<Esc>", 25, 0},
      {"24 lines in frame 2", "<Alt-P>f2<Esc>", 24, 2},
      {"25 lines in frame 4", "<Alt-P>af4<Esc>", 25, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = start(c.setup, "<Alt-C>");
    ASSERT_TRUE(r.idle);
    // These three checks prove that the setup keys took effect; otherwise the rows below would be
    // compared with the wrong layout.
    ASSERT_EQ(cardLength, c.length);
    ASSERT_EQ(frameType, c.frame);
    ASSERT_EQ(statusbarRow, c.setup.find("sb") != std::string::npos ? 24 : 0);
    // A 24-line card leaves row 0 to the reader's statusbar and starts on row 1; a 25-line card
    // starts on row 0. The editor's own statusbar position makes no difference here.
    int top = c.length == 24 ? 1 : 0;
    if (top) {
      EXPECT_EQ(screenRow(0).substr(0, 8), "Esc:Menu");
      EXPECT_NE(screenRow(0).find("Full Title Goes Here"), std::string::npos);
    }
    // Frame types count from 1, with 0 for none, while the table counts from 0. As used below,
    // entries 0 to 3 are the corners clockwise from the top left, 4 and 5 the left and right
    // sides, 6 and 7 the top and bottom edges.
    const uint8_t* f = c.frame ? frameTable[c.frame - 1] : nullptr;
    for (int row = top; row < SCREEN_ROWS; ++row) {
      std::string under(SCREEN_COLS, ' ');
      if (f) {
        bool edge = row == top || row == SCREEN_ROWS - 1;
        uint8_t fill = row == top ? f[6] : f[7];
        uint8_t leftEnd = row == top ? f[0] : row == SCREEN_ROWS - 1 ? f[3] : f[4];
        uint8_t rightEnd = row == top ? f[1] : row == SCREEN_ROWS - 1 ? f[2] : f[5];
        if (edge) under.assign(SCREEN_COLS, char(fill));
        under[0] = char(leftEnd);
        under[SCREEN_COLS - 1] = char(rightEnd);
      }
      std::string want = overlaid(under, row - top);
      if (row == SCREEN_ROWS - 1) {
        // The label takes the last six columns, 74 to 79, over card text and the frame's corner
        // alike, so it must be exactly six cells long.
        const char* label = c.frame == 2   ? "\xB5More\xBA"
                            : c.frame == 4 ? "\xB5More\xB3"
                                           : "\xF0More\xF0";
        want.replace(74, 6, label);
      }
      EXPECT_EQ(screenRow(row), utf8(want)) << "row " << row;
    }
  }
}

TEST_F(CheckCard, AKeyOrAClickPutsTheScreenBack) {
  for (std::string setup : {"", "<Alt-P>af2<Esc><Down><Right>"}) {
    SCOPED_TRACE(setup);
    ASSERT_TRUE(start(setup, "").idle);
    // This run without Check Card is the reference. The page is copied because later runs draw on
    // the screen again, and its 16-bit cells let colours be compared along with characters.
    std::vector<uint16_t> before(displayedPage(), displayedPage() + SCREEN_CELLS);
    int row = 0, col = 0;
    bool block = false;
    cursorState(&row, &col, &block);
    for (std::string close : {"x", "<Click 5,5>"}) {
      ASSERT_TRUE(start(setup, "<Alt-C><Wait 1>" + close).idle);
      EXPECT_EQ(std::vector<uint16_t>(displayedPage(), displayedPage() + SCREEN_CELLS), before);
      int r = 0, c = 0;
      cursorState(&r, &c, &block);
      EXPECT_EQ(r, row);
      EXPECT_EQ(c, col);
      EXPECT_EQ(current().lines[0][2], 'L');
    }
  }
}

}  // namespace
