// Message boxes, the yes/no prompt and the entry fields, driven by keys
// and clicks through the headless platform.
#include "editor/messages.h"

#include <cstring>
#include <vector>

#include "editor/colours.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/scenario.h"

namespace {

// Runs message boxes, a yes/no prompt and the number and text entry fields against scripted keys
// and clicks, then checks results, cells, colours and the cursor. A test starts the platform with
// a script, may paint a known pattern, and runs the code under runUntilIdle. That returns false
// when the code finished by itself and true when it was still waiting with the script used up. An
// empty script therefore leaves a waiting box on screen for inspection. Tests of clean closing
// call paintScreen first and expectRestored last, sharing the saved cells in before.
class Messages : public ScenarioTest {
 protected:
  // Fills the screen with a pattern, so that restoring can be checked.
  void paintScreen() {
    // The letter shifts by one with each row and column and the attribute changes with the row, so
    // cells put back in the wrong place show up. A cell holds the character in its low byte and
    // the attribute in its high byte.
    for (int r = 0; r < SCREEN_ROWS; ++r)
      for (int c = 0; c < SCREEN_COLS; ++c)
        putCell(r, c, uint8_t('a' + (r + c) % 26), uint16_t((0x10 + r % 7) << 8));
    // Taken after painting and before the box opens, and after startPlatform in the tests that use
    // it.
    before.assign(screenPtr, screenPtr + SCREEN_CELLS);
    setCursor(3, 4);
  }
  // Needs paintScreen earlier in the same test: with before empty, the cell comparison would pass
  // without checking anything. Row 3, column 4 is where paintScreen put the cursor.
  void expectRestored() {
    EXPECT_TRUE(std::equal(before.begin(), before.end(), screenPtr)) << "cells not restored";
    int row, col;
    getCursor(&row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 4);
  }
  std::vector<uint16_t> before;
};

TEST_F(Messages, BriefMessageClosesByItself) {
  startPlatform("");
  paintScreen();
  bool idle = runUntilIdle([] { showMessage(MESSAGE_BRIEF, 78, ""); });
  EXPECT_FALSE(idle) << "a brief message must not wait for input";
  // 22 * 54945 is 1208790 microseconds, so the box has to stay up for about 1.2 seconds before it
  // closes.
  EXPECT_GE(headlessClockUs(), 22 * 54945u);
  expectRestored();
  // It was shown centred on row 11 of a box of rows 10 to 12.
  bool seen = false;
  // The box has already gone from the live screen, so its text is looked for in the recorded
  // frames.
  for (const auto& f : headlessFrames())
    seen |= frameRow(f, 11).find("Bookmark set") != std::string::npos;
  EXPECT_TRUE(seen);
}

TEST_F(Messages, WaitingMessageClosesOnKeyOrClick) {
  // Each script starts the platform and paints again, so one round does not rest on the screen
  // left by the last. Clicks give the column first, then the row.
  for (const char* script : {"x", "<Esc>", "<Click 3,3>", "<RClick 70,20>"}) {
    SCOPED_TRACE(script);
    startPlatform(script);
    paintScreen();
    bool idle = runUntilIdle([] { showMessage(MESSAGE_WAIT, 4, ""); });
    EXPECT_FALSE(idle);
    expectRestored();
  }
}

TEST_F(Messages, TwoLineMessageGrowsTheBox) {
  startPlatform("");
  bool idle = runUntilIdle([] { showMessage(MESSAGE_WAIT, 33, ""); });
  ASSERT_TRUE(idle);
  // 0xC8 is the double-line lower left corner in code page 437.
  EXPECT_EQ(charAt(13, 8), 0xC8) << "box rows 7 to 13";
  EXPECT_NE(screenRow(9).find("Can't delete a linkword"), std::string::npos);
  EXPECT_NE(screenRow(10).find("Use Unlink on the Link Menu"), std::string::npos);
  EXPECT_EQ(rowCells(12).find("< Okay >"), 61u);
  // The button starts at column 61 with "< ", which puts its letter O at column 63.
  EXPECT_EQ(attrAt(12, 63), defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_MESSAGE_HILITE]);
}

TEST_F(Messages, LongArgumentStaysInsideTheBox) {
  startPlatform("");
  paintScreen();
  // 70 characters are more than the 61 cells between the frame columns 8 and 70, so the text
  // cannot fit on one line.
  std::string path(70, 'p');
  bool idle = runUntilIdle([&] { showMessage(MESSAGE_WAIT, 12, path.c_str()); });
  ASSERT_TRUE(idle);
  // Nothing was written over the frame or outside it.
  for (int r = 7; r <= 12; ++r) {
    // Columns 7 and 71 lie just outside the frame. The mask keeps the character and leaves the
    // attribute out of the comparison.
    EXPECT_EQ(charAt(r, 7), before[r * 80 + 7] & 0xFF) << r;
    EXPECT_EQ(charAt(r, 71), before[r * 80 + 71] & 0xFF) << r;
  }
  // 0xBA is the double vertical line of the frame, which an overlong line would overwrite.
  EXPECT_EQ(charAt(9, 70), 0xBA);
  EXPECT_EQ(charAt(9, 8), 0xBA);
}

// Each line of a box stands centred on the 80 columns of the screen: a
// line of even length starts at column (80 - length) / 2, which the box's
// own middle (columns 9 to 69) would put one column to the left.
TEST_F(Messages, LinesAreCentredOnTheScreen) {
  // Odd lengths round down: 55 characters give (80 - 55) / 2 = 12, the same column as 56. The
  // trailing space of "Printing... " counts, making 12 characters and column 34.
  struct Case {
    const char* what;
    void (*show)();
    int row;
    const char* text;
    int col;
  } cases[] = {
      {"waiting, 56 characters", [] { showMessage(MESSAGE_WAIT, 92, ""); }, 9,
       "To avoid confusion with file extensions reserved for use", 12},
      {"waiting, 55 characters", [] { showMessage(MESSAGE_WAIT, 92, ""); }, 10,
       "by Corvane, Homecard files (and files that could become", 12},
      {"staying, first line", [] { showMessage(MESSAGE_STAYING, 75, ""); }, 9, "Printing... ", 34},
      {"staying, second line", [] { showMessage(MESSAGE_STAYING, 75, ""); }, 10,
       "Press ESC to abort", 31},
      {"brief", [] { showMessage(MESSAGE_BRIEF, 78, ""); }, 11, "Bookmark set", 34},
      {"yes/no", [] { askYesNo(66, "", 103); }, 10, "Project list missing.  Build now?", 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    startPlatform("");
    runUntilIdle(c.show);
    // The brief box has closed again: its line is found on the frames shown.
    int col = -1;
    for (const auto& frame : headlessFrames()) {
      std::string cells;
      // The cast keeps only the character byte. With one byte per cell, a position in the string
      // is also a screen column.
      for (int x = 0; x < SCREEN_COLS; ++x) cells += char(frame[size_t(c.row * SCREEN_COLS + x)]);
      if (cells.find(c.text) != std::string::npos) col = int(cells.find(c.text));
    }
    // Falls back to the live screen when no frame held the text. If that fails too, col stays -1
    // and the comparison reports it.
    if (col < 0 && rowCells(c.row).find(c.text) != std::string::npos)
      col = int(rowCells(c.row).find(c.text));
    EXPECT_EQ(col, c.col);
  }
}

TEST_F(Messages, StayingBoxStaysUntilTheNextMessage) {
  startPlatform("");
  paintScreen();
  // Called without runUntilIdle because a staying message returns at once with its box still open.
  showMessage(MESSAGE_STAYING, 75, "");
  EXPECT_TRUE(stayingBoxOpen());
  EXPECT_NE(screenRow(9).find("Printing... "), std::string::npos);
  EXPECT_NE(screenRow(10).find("Press ESC to abort"), std::string::npos);
  // A staying call while one is open only closes it.
  showMessage(MESSAGE_STAYING, 87, "");
  EXPECT_FALSE(stayingBoxOpen());
  expectRestored();
}

TEST_F(Messages, BoxInsideABoxRestoresBoth) {
  // Help (a message box) opened from inside the yes/no prompt.
  startPlatform("<F1><Enter><Esc>");
  paintScreen();
  // F1 opens the help box, Enter closes that box alone, and Esc then reaches the prompt and gives
  // 0.
  int answer = askYesNo(18, "", 93);
  EXPECT_EQ(answer, 0);
  expectRestored();
}

// The answer is 1 for yes, -1 for no and 0 for cancel.
struct YesNoCase {
  const char* script;
  int answer;
};

// GoogleTest finds this by argument type and names a failing case by its script. It must stay in
// the same namespace as the struct.
void PrintTo(const YesNoCase& p, std::ostream* os) { *os << '"' << p.script << '"'; }

class YesNo : public Messages, public ::testing::WithParamInterface<YesNoCase> {};

TEST_P(YesNo, Answers) {
  startPlatform(GetParam().script);
  paintScreen();
  // -9 is none of the real answers, so a prompt that never returned cannot pass as one.
  int answer = -9;
  bool idle = runUntilIdle([&] { answer = askYesNo(18, "", 93); });
  EXPECT_FALSE(idle);
  EXPECT_EQ(answer, GetParam().answer);
  expectRestored();
}

// Unknown keys such as x, z and q leave the prompt open. F1, h and a click at column 19 lead to
// help, and after Enter closes it the prompt still takes an answer.
INSTANTIATE_TEST_SUITE_P(
    KeysAndClicks, YesNo,
    ::testing::Values(YesNoCase{"y", 1}, YesNoCase{"Y", 1}, YesNoCase{"<Enter>", 1},
                      YesNoCase{"<GreyEnter>", 1}, YesNoCase{"n", -1}, YesNoCase{"N", -1},
                      YesNoCase{"c", 0}, YesNoCase{"<Esc>", 0}, YesNoCase{"xz q<Esc>", 0},
                      YesNoCase{"<F1><Enter>y", 1}, YesNoCase{"h<Enter>n", -1},
                      YesNoCase{"<Click 31,13>", 1}, YesNoCase{"<Click 35,13>", 1},
                      YesNoCase{"<Click 42,13>", -1}, YesNoCase{"<Click 59,13>", 0},
                      YesNoCase{"<Click 19,13><Enter><Click 45,13>", -1},
                      YesNoCase{"<Click 30,13><Click 10,10>y", 1}, YesNoCase{"<RClick 40,10>", 0}));

TEST_F(Messages, YesNoDrawsItsButtons) {
  startPlatform("");
  ASSERT_TRUE(runUntilIdle([] { askYesNo(66, "", 103); }));
  EXPECT_NE(screenRow(10).find("Project list missing.  Build now?"), std::string::npos);
  EXPECT_EQ(charAt(12, 8), 0xC7) << "separator on row 12";
  EXPECT_EQ(rowCells(13).find("< Help >"), 18u);
  std::string row = screenRow(13);
  EXPECT_EQ(charAt(13, 30), '<');
  EXPECT_EQ(charAt(13, 32), 'Y');
  // Yes is drawn as the selected button, in line with Enter answering 1. No, at column 43, has the
  // plain highlight.
  EXPECT_EQ(attrAt(13, 32), defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_MENU_SELECTION_HILITE]);
  EXPECT_EQ(attrAt(13, 33), defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_MENU_SELECTION_BAR]);
  EXPECT_EQ(charAt(13, 43), 'N');
  EXPECT_EQ(attrAt(13, 43), defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_MENU_HILITE]);
  EXPECT_EQ(charAt(13, 53), 'C');
}

// The result is 1 when Enter accepts and 0 on Esc; value is what the caller's variable holds
// afterwards, and beeps counts refusals.
struct NumberCase {
  const char* script;
  int width, maximum, start;
  int result, value, beeps;
};

void PrintTo(const NumberCase& p, std::ostream* os) { *os << '"' << p.script << '"'; }

class NumberField : public Messages, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberField, Edits) {
  const NumberCase& p = GetParam();
  startPlatform(p.script);
  int value = p.start, result = -9;
  bool idle = runUntilIdle([&] {
    result = editNumberField(5, 10, p.width, p.maximum, 59, &value, colour(COLOUR_MENU_TEXT));
  });
  EXPECT_FALSE(idle);
  EXPECT_EQ(result, p.result);
  EXPECT_EQ(value, p.value);
  EXPECT_EQ(headlessBeeps(), p.beeps);
}

// The first digit replaces the start value: 4 then Backspace gives 0, not 7. Further digits push
// out the oldest, so 123 in width 2 leaves 23. Enter on 25 with maximum 20 beeps and keeps the
// field open. Esc does not undo: 12 stays stored, while 25 is over the maximum and leaves 7.
INSTANTIATE_TEST_SUITE_P(Digits, NumberField,
                         ::testing::Values(NumberCase{"25<Enter>15<Enter>", 2, 20, 7, 1, 15, 1},
                                           NumberCase{"15<Enter>", 2, 20, 7, 1, 15, 0},
                                           NumberCase{"123<Enter>", 2, 99, 0, 1, 23, 0},
                                           NumberCase{"9<Enter>", 1, 9, 3, 1, 9, 0},
                                           NumberCase{"78<Enter>", 1, 9, 3, 1, 8, 0},
                                           NumberCase{"12<Esc>", 2, 20, 7, 0, 12, 0},
                                           NumberCase{"25<Esc>", 2, 20, 7, 0, 7, 0},
                                           NumberCase{"4<Backspace><Enter>", 2, 20, 7, 1, 0, 0},
                                           NumberCase{"<KP5>x3<Enter>", 2, 20, 7, 1, 3, 0}));

TEST_F(Messages, NumberFieldShowsRightAligned) {
  startPlatform("");
  int value = 5;
  ASSERT_TRUE(runUntilIdle([&] { editNumberField(5, 10, 2, 20, 59, &value, 0x1700); }));
  // The field covers columns 10 and 11, so a single digit stands in the second, with the cursor on
  // it.
  EXPECT_EQ(charAt(5, 10), ' ');
  EXPECT_EQ(charAt(5, 11), '5');
  EXPECT_EQ(attrAt(5, 11), 0x0F);
  int row, col;
  getCursor(&row, &col);
  EXPECT_EQ(col, 11);
}

// The result is 1 for Enter, 0 for Esc, a right click or the third button, -1 for F8 and 11 for
// the second button.
struct TextCase {
  const char* start;
  const char* script;
  int width;
  int result;
  const char* text;
};

void PrintTo(const TextCase& p, std::ostream* os) {
  *os << '"' << p.start << "\" + \"" << p.script << '"';
}

class TextField : public Messages, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextField, Edits) {
  const TextCase& p = GetParam();
  startPlatform(p.script);
  char buffer[81] = {};
  // A start text must stay below 81 characters to fit with its terminator; the longest here has 8.
  std::strcpy(buffer, p.start);
  // Each range is a row, then a first and last column: a click at column 22, row 20 falls in the
  // second button.
  const ButtonRange buttons[3] = {{20, 10, 15}, {20, 20, 25}, {20, 30, 35}};
  int result = -9;
  bool idle = runUntilIdle([&] {
    result =
        editTextField(5, 10, p.width, 71, 0x4200, colour(COLOUR_MENU_TEXT), buffer, 3, buttons);
  });
  EXPECT_FALSE(idle);
  EXPECT_EQ(result, p.result);
  EXPECT_STREQ(buffer, p.text);
}

// Typing overwrites from the first character until Ins switches to inserting, so "ab" over "*.*"
// gives "ab*". In a full field the cursor stays on the last cell: x replaces h, then y replaces x.
// Ctrl-Enter cuts from the cursor on, leaving "li". A click on the first button lets editing go
// on. Text is kept in code page 437, where é is 0x82.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextField,
    ::testing::Values(
        TextCase{"", "lion<Enter>", 8, 1, "lion"}, TextCase{"*.*", "ab<Enter>", 8, 1, "ab*"},
        TextCase{"lion", "<End>s<Enter>", 8, 1, "lions"},
        TextCase{"lion", "<End><Left>s<Enter>", 8, 1, "lios"},
        TextCase{"abcdefgh", "<End>xy<Enter>", 8, 1, "abcdefgy"},
        TextCase{"lion", "<Ins>x<Enter>", 8, 1, "xlion"},
        TextCase{"abcdefgh", "<Ins><Enter>", 8, 1, "abcdefgh"},
        TextCase{"lion", "<Del><Enter>", 8, 1, "ion"},
        TextCase{"lion", "<Ctrl-G><KP.><Enter>", 8, 1, "on"},
        TextCase{"lion", "<Right><Right><Backspace><Enter>", 8, 1, "lon"},
        TextCase{"lion", "<Right><Right><Ctrl-Enter><Enter>", 8, 1, "li"},
        TextCase{"lion", "<Right><Right><Home>x<Enter>", 8, 1, "xion"},
        TextCase{"lion", "<Ctrl-D><Ctrl-D><Ctrl-S>x<Enter>", 8, 1, "lxon"},
        TextCase{"lion", "<Esc>", 8, 0, "lion"}, TextCase{"lion", "<F8>", 8, -1, "lion"},
        TextCase{"lion", "<Click 22,20>", 8, 11, "lion"},
        TextCase{"lion", "<Click 32,20>", 8, 0, "lion"},
        TextCase{"lion", "<Click 12,20><Enter><Enter>", 8, 1, "lion"},
        TextCase{"lion", "<RClick 0,0>", 8, 0, "lion"}, TextCase{"", "é<Enter>", 8, 1, "\x82"}));

}  // namespace
