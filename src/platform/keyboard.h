// Keyboard and mouse readers. Nothing here blocks except the explicit waits.
// Every key is read through readKey, which a higher room may stand in front
// of: the keystroke macros register a reader that hands out played keys as
// if typed.
#pragma once
#include <cstdint>

#include "platform/key_codes.h"

extern int enhancedKeyboard;  // the enhanced keyboard functions are in use

// Whether a typed key waits in the key buffer (input that has arrived is
// taken in on the way).
bool keyWaiting();
// The reader readKey goes through, registered once at start-up and kept
// across resets; without one readKey takes the typed key, 0 when none waits.
void registerKeyReader(uint16_t (*reader)());

// A clickable range of one row.
struct ButtonRange {
  int16_t row, firstCol, lastCol;
};

void keyboardSetup();
uint16_t readKey();
int shiftPressed();
int ctrlPressed();
int numLockOn();
void toggleNumLock();
void setBreakHandler(int install);
uint16_t waitKeyOrClick();
void waitMouseRelease();
int mouseMoved(int ask);
int hitButton(int count, const ButtonRange* table, int col, int row);

// Waits for a key (or nothing else): the blocking read many boxes use.
uint16_t waitKey();

void resetKeyboardState();
