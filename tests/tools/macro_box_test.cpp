// The Keystroke Macros box in a running editor: recording, assigning,
// playing, the record buffer's limit, reassigning, unassigning, and a macro
// that runs a menu command.
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "macros/macros.h"
#include "platform/headless/headless.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

std::string lineBytes(int line) { return reinterpret_cast<const char*>(windows[0].lines[line]); }

class MacroBox : public ScenarioTest {
 protected:
  void start(const std::string& script) {
    headlessReset();
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "row " + std::to_string(i) + "\n";
    writeFile("LONG.TXT", text);
    writeFile("ZOO", cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = {"", "", ""}}));
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc>" + script + "<Wait 1>").idle);
  }
};

// Record "ab" and give it to F12. All keys of a script wait at once, and a
// waiting key stops a macro: each play waits for the one before to end.
const std::string recordAB = "<Alt-M>rab<Alt-M>a<F12>";
const std::string play = "<Wait 1><F12><Wait 1>";

TEST_F(MacroBox, RecordAssignAndPlay) {
  start("<Alt-M>rab<Wait 1>");
  EXPECT_NE(screenRow(0).find("REC"), std::string::npos) << "the statusbar says it records";
  start(recordAB + play + play);
  EXPECT_EQ(lineBytes(0), "ababab") << "typed while recorded, then played twice";
  EXPECT_EQ(macroCount, 1);
  EXPECT_EQ(screenRow(0).find("REC"), std::string::npos);
}

TEST_F(MacroBox, AssigningAKeyAgainReplacesItsMacro) {
  start(recordAB + "<Down><Home><Alt-M>rcd<Alt-M>a<F12><Down><Home>" + play);
  EXPECT_EQ(lineBytes(2), "cd");
  EXPECT_EQ(macroCount, 1);
}

TEST_F(MacroBox, AnEmptyRecordingAssignsNothing) {
  start("<Alt-M>r<Alt-M>a<F12>");
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_EQ(macroCount, 0);
  EXPECT_EQ(macroRecording, 0) << "the recording ends";
}

TEST_F(MacroBox, UnassignAndCancel) {
  start(recordAB + "<Alt-M>u<F11><Alt-M>u<F12>" + play);
  EXPECT_EQ(lineBytes(0), "ab") << "F11 was no macro; F12's is gone";
  EXPECT_EQ(macroCount, 0);
  start("<Alt-M>u");
  EXPECT_EQ(headlessBeeps(), 1) << "nothing to unassign";
  start("<Alt-M>rab<Alt-M>r<Wait 1>");
  EXPECT_TRUE(shown("Recording aborted"));
  EXPECT_EQ(macroRecording, 0);
}

TEST_F(MacroBox, TheRecordBufferHoldsFiveHundredKeys) {
  start("<Alt-M>r" + repeat("<Right><Left>", 250) + "<Wait 30><Enter><Wait 1><F12>x" + play);
  EXPECT_TRUE(shown("Record buffer is full"));
  EXPECT_EQ(macroCount, 1);
  EXPECT_EQ(macroRecording, 0);
  EXPECT_EQ(lineBytes(0), "x") << "the macro moved the cursor only";
  EXPECT_EQ(windows[0].cursorCol, 1);
}

TEST_F(MacroBox, AMacroMayRunAMenuCommand) {
  // "ab" typed, then Center Text from the Edit menu.
  start("<Alt-M>rab<Home><Alt-E>c<Alt-M>a<F12>" + play);
  EXPECT_EQ(lineBytes(0), std::string(39, ' ') + "ab ");
  EXPECT_EQ(lineBytes(1), std::string(39, ' ') + "ab ");
}

TEST_F(MacroBox, FromTheToolsMenu) {
  start("<Alt-T>mrab<Alt-T>ma<F12>" + play);
  EXPECT_EQ(lineBytes(0), "abab");
}

TEST_F(MacroBox, InFileView) {
  // Recorded and played inside FileView: a page down.
  start("<Alt-V>LONG.TXT<Ctrl-Enter><Enter><Wait 1><Alt-M>r<PgDn><Alt-M>a<F12><Home>" + play);
  EXPECT_EQ(macroCount, 1);
  EXPECT_EQ(screenRow(1).substr(0, 6), "row 24");
}

TEST_F(MacroBox, InBoxDraw) {
  start("<Alt-B><Alt-M>rab<Alt-M>a<F12>" + play + "<Alt-B>");
  EXPECT_EQ(macroCount, 1);
  EXPECT_EQ(lineBytes(0), "abab");
}

}  // namespace
