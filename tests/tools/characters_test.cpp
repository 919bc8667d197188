// Typing what the keyboard lacks: accent composition in a card and in a
// text field, and the ASCII table's pages, keys and clicks.
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "editor/colours.h"
#include "platform/headless/headless.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "tools/ascii_table.h"

namespace {

std::string lineBytes(int line) { return reinterpret_cast<const char*>(windows[0].lines[line]); }

class Characters : public ScenarioTest {
 protected:
  void start(const std::string& line, const std::string& script) {
    headlessReset();
    writeFile("ZOO", cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = {encode(line)}}));
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc>" + script + "<Wait 1>").idle);
  }
};

TEST_F(Characters, AccentsComposeTheLetterBeforeTheCursor) {
  struct Case {
    const char* script;
    std::string line;
    int beeps;
  } cases[] = {
      {"n`", "\xA4", 0},                   // ñ at once
      {"n~", "\xA4", 0},                   // the tilde as well
      {"2`", "\xAB", 0},                   // ½
      {"e`3", "\x8A", 0},                  // è
      {"u~;", "\x81", 0},                  // ü
      {"i`k", "\x8C", 0},                  // î: the letter keys are accent keys too
      {"e`5", "e", 1},                     // no ring over e
      {"A~;", "\x8E", 0},                  // Ä
      {"A~1", "\x8E", 0},                  // Ä with any accent key
      {"a`'", "\x86", 0},                  // å
      {"A`5", "\x8F", 0},                  // Å
      {"x``", "x`", 0},                    // typed twice, the accent is typed
      {"x`z", "x", 1},                     // nothing to compose
      {"<Alt-O>ka<Esc><Esc>n`", "n`", 0},  // accents off: typed as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    start("", c.script);
    EXPECT_EQ(lineBytes(0), c.line);
    EXPECT_EQ(headlessBeeps(), c.beeps);
  }
}

TEST_F(Characters, ACompositionInsideALinkwordKeepsTheLink) {
  start("ab {Dman}", "<End>`");
  EXPECT_EQ(lineBytes(0), encode("ab {Dma\xA4}"));
  int row = windows[0].cursorRow;
  EXPECT_EQ(charAt(row, 5), 0xA4);
  EXPECT_EQ(attrAt(row, 5), colour(COLOUR_DOOR_LINK) >> 8);
  EXPECT_NE(screenRow(0).find('*'), std::string::npos) << "the card is changed";
}

TEST_F(Characters, AccentsComposeInATextField) {
  start("", "<Alt-K><Ctrl-Enter>n`e`1<Enter>");
  EXPECT_STREQ(windows[0].keyname, "\xA4\x82");
}

TEST_F(Characters, TheAsciiTable) {
  struct Case {
    std::string script;
    std::string typed;
  } cases[] = {
      {"<Alt-A><Enter>", " "},                // the first code, 32
      {"<Alt-A><Down><Enter>", "!"},          // 33
      {"<Alt-A><Up><Enter>", "/"},            // wraps to the column's last row
      {"<Alt-A><Right><Right><Enter>", "@"},  // 64
      {"<Alt-A><End><Enter>", "\x80"},        // the last column, 128
      {"<Alt-A><End><End><Enter>", "\x8F"},   // and its last row, 143
      {"<Alt-A><Left>" + repeat("<Down>", 12) + "<Enter>", "\x14"},  // low code 20
      {"<Alt-A><Left><Left><Enter>", "\x80"},                        // round to the last column
      {"<Alt-A><Space><Enter>", "\x90"},                             // the second page: 144
      {"<Alt-A><Click 24,5>", "1"},                                  // column 1, row 1: 49
      {"<Alt-A><Click 7,4>", "\x02"},                                // the low codes
      {"<Alt-A><Esc>", ""},
      {"<Alt-A><RClick 30,10>", ""},
      {"<Alt-A><Click 65,21>", ""},  // Cancel
      {"<Alt-T>t<Enter>", " "},      // from the Tools menu
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    start("", c.script);
    EXPECT_EQ(lineBytes(0), c.typed);
    EXPECT_EQ(asciiPage, c.script.find("Space") != std::string::npos ? 1 : 0);
  }
}

TEST_F(Characters, TheTableShowsThePageChosenLast) {
  start("", "<Alt-A><Space><Esc><Alt-A><Enter>");
  EXPECT_EQ(lineBytes(0), "\x90");
  start("", "<Alt-A><Wait 1>");
  EXPECT_NE(screenRow(3).find("Ascii Table"), std::string::npos);
  EXPECT_NE(screenRow(21).find("Enter:Insert"), std::string::npos);
  EXPECT_NE(screenRow(21).find("Spacebar:Switch"), std::string::npos);
  EXPECT_EQ(rowCells(4).substr(14, 5), " 32  ");
  EXPECT_EQ(rowCells(4).substr(6, 5), "  2 \x02");
}

}  // namespace

namespace {

TEST_F(Characters, AltWithKeypadDigitsTypesThatCode) {
  struct Case {
    std::string script;
    std::string typed;
  } cases[] = {
      {"<Alt-KP6><Alt-KP5>x", "Ax"},         // complete at the next key
      {"<Alt-KP6><Alt-KP5><Wait 20>", "A"},  // or after a pause
      {"<Alt-KP1><Alt-KP3><Alt-KP0><Wait 20>", "\x82"},
      {"<Alt-KP3><Wait 20>", "\x03"},             // a low code a card may hold
      {"<Alt-KP7><Wait 20>", ""},                 // one it may not: ignored
      {"<Raw:\\e\\eOv\\e\\eOu>x", "Ax"},          // Alt with the keypad in application mode
      {"<Raw:\\e[57405;3u\\e[57404;3u>x", "Ax"},  // and through the kitty protocol
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    start("", c.script);
    EXPECT_EQ(lineBytes(0), c.typed);
  }
}

TEST_F(Characters, InBoxDraw) {
  // A composed letter and a character of the ASCII table, then leave.
  start("", "<Alt-B>n`<Alt-A><Down><Enter><Alt-B>");
  EXPECT_EQ(lineBytes(0), "\xA4!");
}

}  // namespace
