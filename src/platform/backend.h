// The platform's outside edge. Two realisations are chosen at link time:
// the terminal backend used by `corvane` and the headless backend used by
// the tests. Nothing above the platform calls these directly.
#pragma once
#include <cstdint>

struct BackendInfo {
  bool colour = true;  // false: monochrome adapter in mode 7
  // The terminal could not be told apart (no terminfo entry): whether its
  // screen shows colours is for the user to say.
  bool colourUnknown = false;
  int mouseButtons = 2;  // -1 without a mouse
};

// Takes over the terminal (raw mode, alternate screen, input modes) and
// reports what the display can do. Called once by videoSetup.
void backendStart(BackendInfo* info);
// Number of mouse buttons, or -1 without a mouse.
int backendMouseButtons();
// Gives the terminal back as it was. Safe to call more than once.
void backendStop();
// Sends the displayed page and the cursor to the display if anything changed.
void backendPresent();
// Waits until input arrives, or `timeoutMs` pass (-1: no limit), or the
// process is asked to stop; decoded input goes to the platform's queue.
void backendWaitInput(int timeoutMs);
// Takes whatever input has arrived, without waiting.
void backendPollInput();
// Sleeps `ms` milliseconds; input arriving meanwhile is queued, not lost.
void backendSleep(int ms);
// Monotonic clock in microseconds.
uint64_t backendNowUs();
// The refusal sound and the speaker.
void backendBell();
void backendSpeaker(int hz);
void backendTone(int hz, int ms);
// Child programs: the terminal given back in its normal modes while one
// runs (the screen the editor showed is kept) and taken again afterwards.
void backendReleaseTerminal();
void backendRetakeTerminal();
// Runs `program` with the null-ended `argv` and waits for it to end; with
// `search` a name without a "/" is looked for along PATH. 0 after it ran;
// -1 when it could not be started, with the system's error number in
// `*error`.
int backendRunChild(const char* program, char* const argv[], bool search, int* error);
// Text to the console before the screen is set up.
void backendConsoleWrite(const char* text);
// Ends the process with `code` (after backendStop).
[[noreturn]] void backendExit(int code);
