// Headless backend: the platform's outside edge for tests. Input comes from
// a key script, time from a virtual clock; beeps and tones are recorded and
// the process exit is caught, so a whole run can be driven inside one test.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Thrown by the exit of the program; carries the exit code.
struct HeadlessExit {
  int code;
};
// Thrown when the program waits for input and the script has no more.
struct HeadlessIdle {};

struct HeadlessTone {
  int hz;
  int ms;
};

// A child program the editor asked to run: what would have run, where,
// and whether the terminal had been handed back for it.
struct HeadlessChild {
  std::string program;
  std::vector<std::string> args;
  bool search = false;
  std::string directory;
  bool terminalReleased = false;
  bool found = false;  // the program exists and may be run (nothing is run)
};

// A fresh backend: empty script, clock at 0, nothing recorded.
void headlessReset();
// Queues a key script (see tests/README.md for the notation). Returns an
// empty string, or a description of the first error in it.
std::string headlessAddScript(std::string_view script);
// Whether the display is a colour one (default) and whether there is a mouse.
void headlessSetDisplay(bool colour, bool mouse);
// A colour display that cannot tell whether its screen shows colours.
void headlessSetColourUnknown(bool unknown);
// A terminal that reports the mouse in pixels of its window while a
// picture is shown, with cells of this size (0, 0: in cells always). Mouse
// positions in the script are then pixels whenever a picture is shown.
void headlessSetPixelMouse(int cellWidth, int cellHeight);
// Whether the terminal reports pixels now.
bool headlessPixelMouseOn();

// Every child program asked for, oldest first. No program is started: one
// counts as found when it is an executable file, by its path or along PATH.
const std::vector<HeadlessChild>& headlessChildren();
// What a found child does while it "runs", in the test's stead (null: nothing).
void headlessSetChildAction(void (*action)());

int headlessBeeps();
const std::vector<HeadlessTone>& headlessTones();
uint64_t headlessClockUs();
int headlessPresents();
bool headlessTerminalTaken();
std::string headlessConsoleText();
// Every distinct displayed page the program presented, oldest first.
const std::vector<std::vector<uint16_t>>& headlessFrames();
// Every distinct graphics screen the program presented, oldest first, as
// the display showed it (the pointer drawn in where it was shown).
struct HeadlessPicture {
  int mode = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette;
};
const std::vector<HeadlessPicture>& headlessPictures();
// Script events not yet delivered.
size_t headlessPendingEvents();
