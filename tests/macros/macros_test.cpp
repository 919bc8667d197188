// Keystroke macros: played keys handed out as if typed, typed keys recorded,
// the stop of either, and what start-up registers for them.
#include "macros/macros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/settings.h"
#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/scenario.h"

namespace {

// The hooks and key functions that the tests register write to these variables, or read from them.
// Macros::SetUp empties them before each of its tests; the MacrosInTheEditor fixture does not, so
// its test resets the ones it uses by hand.
std::vector<std::pair<int, int>> shownMessages;
int refusals = 0;
int redraws = 0;
std::vector<uint16_t> playList;
size_t playPos = 0;
std::vector<uint16_t> recorded;
std::vector<uint16_t> startKeys;

// Returns 0 once the list is used up, which the readers take as the end of the macro. Assigning a
// new playList does not rewind it: playPos must go back to 0 as well.
uint16_t nextFromPlayList() { return playPos < playList.size() ? playList[playPos++] : 0; }
void recordInList(uint16_t k) { recorded.push_back(k); }

class Macros : public ::testing::Test {
 protected:
  // Module state is reset before the video, keyboard and mouse are set up, and the hooks and key
  // functions go in last, because resetMacroState would forget the key functions again.
  void SetUp() override {
    headlessReset();
    resetScreenState();
    resetInputState();
    resetKeyboardState();
    resetMacroState();
    resetGraphicsKitState();
    videoSetup();
    keyboardSetup();
    kitMouseInit();
    shownMessages.clear();
    refusals = redraws = 0;
    playList.clear();
    playPos = 0;
    recorded.clear();
    startKeys.clear();
    MacroHooks h;
    // The editor shows these as messages 11 and 93 in a box that waits.
    h.playbackStopped = [] { shownMessages.push_back({1, 11}); };
    h.recordingDropped = [] { shownMessages.push_back({1, 93}); };
    h.redrawMacroIndicator = [] { ++redraws; };
    h.refuseRecording = [] { ++refusals; };
    macrosSetup(h);
    MacroKeys k;
    k.nextKey = nextFromPlayList;
    // The key returned here replaces the typed one: with a macro defined, a typed "a" (0x1E61)
    // reaches the caller as 0x2D78, while startKeys keeps the key that was typed.
    k.startMacro = [](uint16_t key) {
      startKeys.push_back(key);
      return uint16_t(0x2D78);  // the macro's first key: x
    };
    k.recordKey = recordInList;
    setMacroKeys(k);
  }
  void script(const char* s) { ASSERT_EQ(headlessAddScript(s), ""); }
  // Reads keys until none waits (taking pending mouse reports on the way).
  std::vector<uint16_t> drain() {
    // A read of 0 does not prove the input is over, so the loop goes on while input is pending and
    // otherwise gives the platform one turn. HeadlessIdle there means the script has run out and
    // is no failure. The cap of 100 passes keeps a stuck input from hanging the test.
    std::vector<uint16_t> keys;
    for (int i = 0; i < 100; ++i) {
      uint16_t k = readKey();
      if (k)
        keys.push_back(k);
      else if (!inputPending()) {
        try {
          platformWait(0);
        } catch (const HeadlessIdle&) {
        }
        if (!inputPending()) break;
      }
      int x, y, b;
      kitMouseState(&x, &y, &b);
    }
    return keys;
  }
};

TEST_F(Macros, KeyDuringPlaybackStopsItAndStaysWaiting) {
  // Key codes hold the scan code in the high byte and the ASCII character in the low one: 0x1E61
  // is "a" and 0x3062 is "b".
  playList = {0x1E61, 0x3062};
  macroPlaying = 1;
  EXPECT_EQ(readKey(), 0x1E61) << "no key waiting: the macro's next key";
  script("z");
  EXPECT_EQ(readKey(), 0) << "a typed key stops the macro; the read gives no key";
  EXPECT_EQ(macroPlaying, 0);
  ASSERT_EQ(shownMessages.size(), 1u);
  EXPECT_EQ(shownMessages[0].second, 11);
  EXPECT_EQ(readKey(), 0x2C7A) << "the typed key is not lost";
  EXPECT_EQ(redraws, 0) << "only the main loop's reader redraws the statusbar";
}

TEST_F(Macros, EditorReaderStopsPlaybackEvenWhenPaused) {
  playList = {0x1E61};
  macroPlaying = 1;
  macroPaused = 1;
  EXPECT_EQ(readKey(), 0) << "paused: the plain reader hands out nothing";
  EXPECT_EQ(readEditorKey(), 0x1E61);
  // The first half consumed one key, so playPos is rewound with the new list. macroPaused is still
  // 1 here, so the stop is tested while paused.
  playList = {0x1E61, 0x1E61};
  playPos = 0;
  macroPlaying = 1;
  script("q");
  EXPECT_EQ(readEditorKey(), 0);
  EXPECT_EQ(redraws, 1) << "the statusbar's macro field is drawn again";
  EXPECT_EQ(readEditorKey(), 0x1071);
}

TEST_F(Macros, PlaybackEndsWhenItsListIsExhausted) {
  playList = {0x1E61};
  macroPlaying = 1;
  EXPECT_EQ(readKey(), 0x1E61);
  EXPECT_EQ(readKey(), 0);
  EXPECT_EQ(macroPlaying, 0);
  EXPECT_TRUE(shownMessages.empty()) << "a macro that ends by itself is not aborted";
}

TEST_F(Macros, WaitsHandOutPlayedKeys) {
  playList = {0x1E61, 0x3062};
  macroPlaying = 1;
  EXPECT_EQ(waitKey(), 0x1E61);
  EXPECT_EQ(waitKeyOrClick(), 0x3062);
}

TEST_F(Macros, RecordingSkipsAltM) {
  startRecording();
  ASSERT_EQ(macroRecording, 1);
  ASSERT_NE(recordBuffer(), nullptr);
  script("a<Alt-M>b");
  drain();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0], 0x1E61);
  EXPECT_EQ(recorded[1], 0x3062);
  // stopMacro answers 1 when it ended something, here dropping the recording with message 93 and
  // releasing the buffer. The second call finds nothing running and answers 0.
  EXPECT_EQ(stopMacro(), 1);
  EXPECT_EQ(shownMessages.back().second, 93);
  EXPECT_EQ(recordBuffer(), nullptr);
  EXPECT_EQ(stopMacro(), 0);
}

TEST_F(Macros, RecordingIsRefusedWithTenMacrosOrWhilePlaying) {
  macroCount = 10;
  startRecording();
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(macroRecording, 0);
  EXPECT_EQ(recordBuffer(), nullptr);
  // Nine macros leave room for one more, so from here on only macroPlaying can hold recording
  // back.
  macroCount = 9;
  macroPlaying = 1;
  startRecording();
  EXPECT_EQ(refusals, 1) << "while a macro plays Record does nothing";
  EXPECT_EQ(macroRecording, 0);
  macroPlaying = 0;
  startRecording();
  EXPECT_EQ(macroRecording, 1);
}

// Which typed keys may start a macro and which are recorded, by reader.
TEST_F(Macros, TypedKeyStartsAMacroOrIsRecorded) {
  // Recording takes precedence: with count 1 and recording 1 the "a" is kept and starts nothing.
  // Otherwise a count above 0 starts a macro. Pausing turns off both for readKey but neither for
  // readEditorKey.
  struct Case {
    const char* name;
    bool editorReader;
    int paused, recording, count;
    uint16_t expected;  // what the reader gives for a typed "a"
    bool started, kept;
  } cases[] = {
      {"no macro defined", false, 0, 0, 0, 0x1E61, false, false},
      {"a macro defined", false, 0, 0, 1, 0x2D78, true, false},
      {"paused", false, 1, 0, 1, 0x1E61, false, false},
      {"paused, main loop", true, 1, 0, 1, 0x2D78, true, false},
      {"recording", false, 0, 1, 1, 0x1E61, false, true},
      {"recording, paused", false, 1, 1, 0, 0x1E61, false, false},
      {"recording, paused, main loop", true, 1, 1, 0, 0x1E61, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startKeys.clear();
    recorded.clear();
    macroPaused = c.paused;
    macroRecording = c.recording;
    macroCount = c.count;
    script("a");
    uint16_t k = 0;
    // Reads that give 0 are repeated, up to ten times, so the scripted key need not be there on
    // the first read.
    for (int i = 0; i < 10 && !k; ++i) k = c.editorReader ? readEditorKey() : readKey();
    EXPECT_EQ(k, c.expected);
    EXPECT_EQ(startKeys.size(), c.started ? 1u : 0u);
    EXPECT_EQ(recorded.size(), c.kept ? 1u : 0u);
  }
}

TEST_F(Macros, ResetForgetsTheMacrosButKeepsTheHooks) {
  macroPlaying = 1;
  resetMacroState();
  EXPECT_EQ(macroPlaying, 0);
  // The list does hold a key, so the 0 read below shows that the reset dropped nextKey, not that
  // the list was empty.
  playList = {0x1E61};
  macroPlaying = 1;
  EXPECT_EQ(readKey(), 0) << "no macro is defined after a reset";
  macroRecording = 1;
  EXPECT_EQ(stopMacro(), 1);
  ASSERT_EQ(shownMessages.size(), 1u) << "the editor's hooks stay registered";
  EXPECT_EQ(shownMessages[0].second, 93);
}

// The real program: start-up registers the editor's messages and statusbar
// with the macros, and their reader with the keyboard.
class MacrosInTheEditor : public ScenarioTest {};

TEST_F(MacrosInTheEditor, StartUpRegistersWhatTheMacrosShow) {
  ASSERT_TRUE(run({}, "").idle);
  std::string bar = screenRow(statusbarRow);

  playList = {0x1E61};
  playPos = 0;
  MacroKeys k;
  k.nextKey = nextFromPlayList;
  setMacroKeys(k);
  macroPlaying = 1;
  // Overwriting the row with "#" makes the later comparison with bar meaningful: it can match only
  // if the statusbar was really redrawn.
  putText(statusbarRow, 0, 0x0700, std::string(SCREEN_COLS, '#').c_str());
  keys("z");
  // Starts at 1 so that the 0 expected below must come from readEditorKey.
  uint16_t key = 1;
  EXPECT_FALSE(runUntilIdle([&] { key = readEditorKey(); }));
  EXPECT_EQ(key, 0);
  EXPECT_EQ(macroPlaying, 0);
  EXPECT_FALSE(keyWaiting()) << "the typed key closed the \"Macro aborted\" box";
  EXPECT_EQ(screenRow(statusbarRow), bar) << "the statusbar is drawn again";

  recorded.clear();
  // A fresh MacroKeys drops the nextKey of the playback part, leaving just the recorder
  // registered.
  k = MacroKeys{};
  k.recordKey = recordInList;
  setMacroKeys(k);
  startRecording();
  keys("q");
  EXPECT_EQ(waitKey(), 0x1071);
  EXPECT_EQ(recorded, std::vector<uint16_t>{0x1071}) << "the macros' reader is registered";
  // No key is queued to close the message box, so the run ends idle with the box still on screen
  // for the row search below.
  EXPECT_TRUE(runUntilIdle([] { stopMacro(); }));
  bool shown = false;
  for (int r = 0; r < SCREEN_ROWS; ++r)
    shown |= screenRow(r).find("Recording aborted") != std::string::npos;
  EXPECT_TRUE(shown);

  macroCount = 10;
  EXPECT_TRUE(runUntilIdle([] { startRecording(); })) << "the refusal waits in a box";
  EXPECT_NE(screenText().find("No room for another macro"), std::string::npos);
  EXPECT_EQ(macroRecording, 0);
}

}  // namespace
