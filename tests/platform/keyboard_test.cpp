// Keyboard and mouse readers: the key buffer, the mouse latch, the registered reader.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/key_names.h"
#include "platform/screen.h"

namespace {

// Plays scripted keys and clicks through the headless platform and checks what the readers hand
// back. The platform state lives outside the fixture, so SetUp wipes it and sets up video, keys
// and mouse again before each test. A test that needs input queues a script and pulls it through
// with calls such as readKey or waitKeyOrClick, which also bring mouse events into the state that
// kitMouseState reports.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessReset();
    resetScreenState();
    resetInputState();
    resetKeyboardState();
    resetGraphicsKitState();
    videoSetup();
    keyboardSetup();
    kitMouseInit();
    registerKeyReader(nullptr);  // the typed keys alone, whatever ran before
  }
  // A failed ASSERT returns from this helper alone; the calling test still runs on.
  void script(const char* s) { ASSERT_EQ(headlessAddScript(s), ""); }
};

TEST_F(Keyboard, NothingWaitingReadsZero) { EXPECT_EQ(readKey(), 0); }

TEST_F(Keyboard, KeysAndShiftState) {
  script("aB<Alt-F4><Shift-Tab>");
  EXPECT_EQ(readKey(), 0x1E61);
  EXPECT_EQ(shiftPressed(), 0);
  EXPECT_EQ(readKey(), 0x3042);
  EXPECT_EQ(shiftPressed(), 1);
  EXPECT_EQ(readKey(), 0x6B00);
  EXPECT_EQ(readKey(), 0x0F00);
  EXPECT_EQ(shiftPressed(), 1);
  EXPECT_EQ(readKey(), 0);
}

TEST_F(Keyboard, GreyAndKeypadKeysDiffer) {
  script("<Left><KP4><Home><KP7>");
  // Both left keys have 0x4B in the high byte; the grey one has 0xE0 in the low byte, the keypad
  // one the digit '4' (0x34).
  EXPECT_EQ(readKey(), 0x4BE0);
  EXPECT_EQ(readKey(), 0x4B34);
  EXPECT_EQ(readKey(), 0x47E0);
  EXPECT_EQ(readKey(), 0x4737);
  toggleNumLock();
  EXPECT_EQ(numLockOn(), 0);
}

TEST_F(Keyboard, ClickWhosePressAndReleaseArriveTogetherIsSeen) {
  script("<Click 12,5>");
  int x, y, b;
  EXPECT_EQ(readKey(), 0);
  // The release has already arrived, yet the press is held until this read; the next read finds no
  // button.
  kitMouseState(&x, &y, &b);
  EXPECT_EQ(b, MOUSE_LEFT);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 5);
  kitMouseState(&x, &y, &b);
  EXPECT_EQ(b, 0);
}

TEST_F(Keyboard, KeyAfterAClickStaysInOrder) {
  script("<RClick 3,4>z");
  int x, y, b;
  EXPECT_EQ(readKey(), 0) << "the click comes first";
  kitMouseState(&x, &y, &b);
  EXPECT_EQ(b, MOUSE_RIGHT);
  waitMouseRelease();
  EXPECT_EQ(readKey(), 0x2C7A);
}

TEST_F(Keyboard, MouseMovedCountsEveryReport) {
  mouseMoved(0);
  EXPECT_EQ(mouseMoved(1), 0);
  script("<Move 40,12>");  // a report where the pointer already is counts too
  EXPECT_EQ(mouseMoved(1), 1);
  mouseMoved(0);
  EXPECT_EQ(mouseMoved(1), 0);
}

TEST_F(Keyboard, WaitKeyOrClickReturnsAfterRelease) {
  script("<Press 5,5><Wait 3><Release 5,5>q");
  EXPECT_EQ(waitKeyOrClick(), 0);
  // Three waits come to 164835 microseconds; a return at the press would leave the clock short of
  // that.
  EXPECT_GE(headlessClockUs(), 3 * 54945u);
  EXPECT_EQ(waitKeyOrClick(), 0x1071);
}

TEST_F(Keyboard, HitButton) {
  // Each entry is a row, a first and a last column, both inclusive: in row 13 columns 19 and 35
  // hit, while 25 falls in the gap between 24 and 31.
  const ButtonRange table[3] = {{13, 19, 24}, {13, 31, 35}, {14, 31, 35}};
  EXPECT_EQ(hitButton(3, table, 19, 13), 0);
  EXPECT_EQ(hitButton(3, table, 35, 13), 1);
  EXPECT_EQ(hitButton(3, table, 33, 14), 2);
  EXPECT_EQ(hitButton(3, table, 25, 13), -1);
  EXPECT_EQ(hitButton(3, table, 20, 12), -1);
}

// The macros stand in front of the typed keys: every read and every wait
// must go through the registered reader, and none may take a key past it.
TEST_F(Keyboard, RegisteredReaderStandsInFrontOfEveryRead) {
  static int calls;
  calls = 0;
  registerKeyReader([] {
    ++calls;
    return calls % 2 ? uint16_t(0x2C7A) : uint16_t(0);
  });
  script("q");
  EXPECT_EQ(readKey(), 0x2C7A);
  EXPECT_EQ(waitKey(), 0x2C7A) << "after a turn without a key";
  EXPECT_EQ(waitKeyOrClick(), 0x2C7A);
  // Odd calls give the key, even calls none: one call for readKey, then two for each wait (2 and
  // 3, 4 and 5).
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(keyWaiting()) << "the typed key was never taken";
  registerKeyReader(nullptr);
  EXPECT_EQ(readKey(), 0x1071);
  EXPECT_FALSE(keyWaiting());
}

TEST_F(Keyboard, RawBytesGoThroughTheDecoder) {
  script("<Raw:\\e[1;3S><Raw:\\eOw>");
  // The raw bytes must end in the same codes as the named Alt-F4 and KP7 keys.
  EXPECT_EQ(readKey(), 0x6B00);
  EXPECT_EQ(readKey(), 0x4737);
}

TEST_F(Keyboard, KeyNames) {
  struct Case {
    const char* name;
    uint16_t code;
  } cases[] = {{"Esc", 0x011B},        {"Enter", 0x1C0D},     {"GreyEnter", 0xE00D},
               {"Ctrl-Enter", 0x1C0A}, {"Backspace", 0x0E08}, {"Ctrl-Backspace", 0x0E7F},
               {"F1", 0x3B00},         {"Shift-F2", 0x5500},  {"Alt-F4", 0x6B00},
               {"Ctrl-F9", 0x6600},    {"F11", 0x8500},       {"Alt-F7", 0x6E00},
               {"Ctrl-[", 0x1A1B},     {"Ctrl-]", 0x1B1D},    {"Ctrl-M", 0x320D},
               {"Alt-1", 0x7800},      {"Alt-L", 0x2600},     {"Ctrl-Up", 0x8DE0},
               {"Ctrl-PgUp", 0x84E0},  {"Del", 0x53E0},       {"KP.", 0x532E},
               {"KP+", 0x4E2B},        {"KP*", 0x372A},       {"Shift-KP7", 0x4700},
               {"0x1234", 0x1234},     {"Nonsense", 0}};
  for (const Case& c : cases) {
    uint8_t shift;
    EXPECT_EQ(keyCodeFromName(c.name, true, &shift), c.code) << c.name;
  }
}

TEST_F(Keyboard, ScriptErrorsAreReported) {
  // An empty answer means the script was accepted; an unknown name, a missing coordinate and an
  // unclosed bracket must each give a message.
  EXPECT_NE(headlessAddScript("<Bogus>"), "");
  EXPECT_NE(headlessAddScript("<Click 3>"), "");
  EXPECT_NE(headlessAddScript("<Esc"), "");
}

}  // namespace
