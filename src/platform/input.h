// The platform's input queue: decoded events from the backend wait here
// until the keyboard and mouse readers take them. Keys go to the key buffer
// (like the BIOS type-ahead buffer); mouse reports update the pointer state.
// A button press is latched until the mouse is read once, so a click whose
// press and release arrive together is still seen.
#pragma once
#include <cstdint>

#include "platform/input_event.h"

// Called by the backends for each decoded event.
void postInputEvent(const InputEvent& ev);

// Moves queued events into the key buffer and the mouse state until a key
// is waiting or a button change has been applied. Returns 1 when a key waits.
int pumpInput();

// Key buffer: the next key without taking it (0 when none), and taking it.
uint16_t peekKeyBuffer();
uint16_t takeKeyBuffer();
void clearKeyBuffer();

// Shift state of the last input event (SHIFT_* bits).
uint8_t lastShiftState();

// Mouse: position in cells and buttons as the readers see them.
void readMouse(int* x, int* y, int* buttons);
void setMousePosition(int x, int y);
// Number of mouse reports seen so far (for movement detection).
uint32_t mouseReportCount();

// True when events are queued or a latched press waits to be read.
bool inputPending();

// The platform wait every interactive loop calls when a turn found no
// input: shows the screen, then sleeps until input arrives (or `timeoutMs`
// pass; -1 waits without a limit). Returns at once when input is pending.
void platformWait(int timeoutMs);

// NumLock, a program flag: on at start.
extern bool numLockFlag;

void resetInputState();
