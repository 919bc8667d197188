// Frames: Frame Block around a marked column block in each of its answers
// and its refusals over text and through linkwords, and the Project menu's
// Frame item, both through the Frame Type box.
#include "tools/frames.h"

#include <string>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

using Lines = std::vector<std::string>;  // UTF-8 in the card-line notation

std::string homecardBytes(const Lines& lines) {
  std::vector<std::string> bytes;
  for (const std::string& line : lines) {
    std::string cells;
    EXPECT_TRUE(utf8ToCp437(line, cells)) << line;
    bytes.push_back(encode(cells));
  }
  return cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = std::move(bytes)});
}

// A column block over lines 0-2, columns 0-4: the mark ends before the
// cursor.
const std::string markBlock = "<Ctrl-F7><Down><Down><Right><Right><Right><Right><Right><Ctrl-F7>";

using Frames = ScenarioTest;

const char refusal[] = "This would destroy data";

TEST_F(Frames, FrameBlockDrawsTheChosenFrameOrRefuses) {
  struct Case {
    const char* name;
    Lines before;
    std::string script;  // after the project-list question
    Lines after;         // the card F2 writes
    bool refused = false;
  } cases[] = {
      {"double, around text inside",
       {"", " ab", ""},
       markBlock + "<Ctrl-F9>2",
       {"╔═══╗", "║ab ║", "╚═══╝"}},
      {"style 5 by a click on its sample, from the Tools menu",
       {"", "", ""},
       markBlock + "<Alt-T>f<Click 46,13>",
       {"┌───╖", "│   ║", "╘═══╝"}},
      {"None takes a frame away",
       {"┌───┐", "│ x │", "└───┘"},
       markBlock + "<Ctrl-F9>n",
       {"", "  x", ""}},
      {"Cancel changes nothing", {"", "", ""}, markBlock + "<Ctrl-F9><Esc>", {"", "", ""}},
      {"text on an edge", {"", "xab", ""}, markBlock + "<Ctrl-F9><Wait 1>2", {"", "xab", ""}, true},
      {"text along the top",
       {"  a", "", ""},
       markBlock + "<Ctrl-F9><Wait 1>2",
       {"  a", "", ""},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    writeFile("ZOO", homecardBytes(c.before));
    RunResult r = run({"ZOO"}, "<Wait 20><Esc>" + c.script + "<Wait 1><F5><F2>");
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(readFile("ZOO"), homecardBytes(c.after));
    EXPECT_EQ(shown(refusal), c.refused);
  }
}

// The marking keys never leave a linkword cut by a column block's edge,
// but a block is a record anyone may set.
TEST_F(Frames, FrameBlockRefusesAnEdgeInsideALinkword) {
  for (int right : {3, 4}) {
    SCOPED_TRACE(right);
    headlessReset();
    startPlatform("<Wait 1>2");
    writeFile("ZOO", homecardBytes({"", " b{D▒▒▒}", ""}));
    ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
    currentWindow = 0;
    drawCard();
    blockMark = BlockMark{2, 0, 0, 2, 0, 0, 0, 1, 3, 0, int16_t(right)};
    runUntilIdle([] { frameBlock(); });
    EXPECT_EQ(shown(refusal), right == 3);
    std::string framed = right == 3 ? " b{D\xB1\xB1\xB1}"
                                    : "\xBA"
                                      "b{D\xB1\xB1\xBA}";
    EXPECT_EQ(reinterpret_cast<const char*>(windows[0].lines[1]), encode(framed));
  }
}

TEST_F(Frames, FrameBlockNeedsAColumnBlock) {
  writeFile("ZOO", homecardBytes({"", "", ""}));
  RunResult r = run({"ZOO"}, "<Wait 20><Esc><F7><Down><F7><Ctrl-F9>");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_FALSE(shown("Frame Type:"));
}

TEST_F(Frames, TheProjectMenusFrameItem) {
  struct Case {
    const char* keys;
    int frameType;
    const char* field;
  } cases[] = {
      {"4", 4, "Yes"},
      {"<Click 39,10>", 2, "Yes"},
      {"n", 0, "No "},
      {"<Esc>", 3, "Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    headlessReset();
    writeFile("ZOO", homecardBytes({}));
    RunResult r = run({"ZOO"}, std::string("<Wait 20><Esc><Alt-P>f3f") + c.keys);
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(frameType, c.frameType);
    EXPECT_EQ(rowCells(4).substr(53, 3), c.field);
  }
}

}  // namespace
