// The ruler: where it stands, the default and the window's own margins set
// by keys and by clicks, its refusals, and the row it covered put back.
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

// Drives the ruler by scripted keys and clicks on a headless screen and checks what it leaves
// behind. Each case starts the editor afresh on a two-line Homecard, so the cases don't depend on
// one another. One test closes the ruler and compares the margins, the beeps and the restored
// rows; the other leaves it open and compares the row it is drawn on.
class Ruler : public ScenarioTest {
 protected:
  RunResult start(const std::string& script) {
    // Beeps are compared per case, so a count left from the run before would break the next case.
    headlessReset();
    writeFile("ZOO", cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = {"one", "two"}}));
    return run({"ZOO"}, "<Wait 20><Esc>" + script);
  }
};

std::string right(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "<Right>";
  return s;
}

TEST_F(Ruler, MarginsByKeysAndClicks) {
  struct Case {
    const char* name;
    std::string script;  // in the ruler, which stands on row 2, its cursor on column 0
    int defaultLeft, defaultRight, left, right;
    // Counts refusals, one beep each: "<End>L<Home>r" tries L at 79, where R stands, then R at 0,
    // where L stands, which makes 2.
    int beeps = 0;
  } cases[] = {
      {"L and R move the defaults and the window", right(5) + "l" + right(60) + "R", 5, 65, 5, 65},
      {"L at or beyond R is refused", "<End>L<Home>r", 0, 79, 0, 79, 2},
      {"[ gives the window its own margin", right(3) + "[", 0, 79, 3, 79},
      {"[ twice at one column goes back to the default", right(3) + "[[", 0, 79, 0, 79},
      {"L moves the default under an own margin", right(3) + "[<Home><Right><Right>L", 2, 79, 3,
       79},
      {"] and Ctrl-] likewise", right(50) + "]" + right(10) + "<Ctrl-]>", 0, 79, 0, 60},
      {"F4 with the defaults kept resets them", right(5) + "L<End><Left>R<F4>", 0, 79, 0, 79},
      {"F4 with own margins takes the defaults", right(5) + "L" + right(3) + "[<F4>", 5, 79, 5, 79},
      {"a click picks up L and puts it down", "<Click 0,2><Click 12,2>", 12, 79, 12, 79},
      {"R put down left of L is refused and stays picked up",
       right(5) + "L<Click 79,2><Click 3,2><Click 40,2>", 5, 40, 5, 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing Esc takes the ruler down, which the check of row 2 below relies on.
    RunResult r = start("<Alt-R>" + c.script + "<Esc>");
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(defaultLeftMargin, c.defaultLeft);
    EXPECT_EQ(defaultRightMargin, c.defaultRight);
    EXPECT_EQ(current().leftMargin, c.left);
    EXPECT_EQ(current().rightMargin, c.right);
    EXPECT_EQ(headlessBeeps(), c.beeps);
    // The row comes back and the statusbar shows the margins.
    EXPECT_EQ(screenRow(2), "two" + std::string(77, ' '));
    // The bar is kept before a full redraw and compared after it, so a statusbar still showing old
    // margins would differ.
    std::string bar = screenRow(0);
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(screenRow(0), bar);
  }
}

// The ruler's row as shown, with marks at the given columns.
std::string rulerRow(std::vector<std::pair<int, const char*>> marks) {
  std::string out;
  for (int c = 0; c < 80; ++c) {
    // Cells are strings because the dot takes more than one byte in UTF-8. Column 4 gives "+",
    // column 9 "1" and column 19 "2".
    std::string cell = c % 10 == 4 ? "+" : c % 10 == 9 ? std::to_string(c / 10 + 1) : "∙";
    // A mark replaces the scale below it: column 79 would be "8" but shows "R".
    for (const auto& [col, mark] : marks)
      if (col == c) cell = mark;
    out += cell;
  }
  return out;
}

TEST_F(Ruler, WhereItStands) {
  const std::string plain = rulerRow({{0, "L"}, {79, "R"}});
  struct Case {
    const char* name;
    std::string script;
    int row;
    std::string shown;
  } cases[] = {
      {"below the cursor on the first edit row", "<Alt-R>", 2, plain},
      {"above it elsewhere", "<Down><Down><Alt-R>", 2, plain},
      {"moved up onto the statusbar by a key", "<Alt-R><Up><Up>", 0, plain},
      {"moved by a click on another row", "<Alt-R><Click 7,12>", 12, plain},
      {"the window's own margin", "<Alt-R><Right>[", 2, rulerRow({{0, "L"}, {1, "["}, {79, "R"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No Esc is added here, so the ruler is still on screen when its row is read.
    RunResult r = start(c.script);
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(screenRow(c.row), c.shown);
  }
}

}  // namespace
