#include "platform/keyboard.h"

#include "platform/graphics_kit.h"
#include "platform/input.h"

int enhancedKeyboard = 0;

namespace {

uint16_t (*keyReader)() = nullptr;
uint32_t rememberedReports = 0;

}  // namespace

bool keyWaiting() { return peekKeyBuffer() != 0 || pumpInput() != 0; }

void registerKeyReader(uint16_t (*reader)()) { keyReader = reader; }

void resetKeyboardState() {
  enhancedKeyboard = 0;
  rememberedReports = 0;
}

void keyboardSetup() {
  // Every terminal key arrives decoded as an enhanced keyboard would give it.
  enhancedKeyboard = 1;
  setBreakHandler(1);
}

uint16_t readKey() {
  if (keyReader) return keyReader();
  return keyWaiting() ? takeKeyBuffer() : 0;
}

int shiftPressed() { return (lastShiftState() & (SHIFT_LEFT | SHIFT_RIGHT)) ? 1 : 0; }
int ctrlPressed() { return (lastShiftState() & SHIFT_CTRL) ? 1 : 0; }
int numLockOn() { return numLockFlag ? 1 : 0; }
void toggleNumLock() { numLockFlag = !numLockFlag; }

// Ctrl-C and Ctrl-Break reach the program as keys (the terminal is raw),
// so there is no break interrupt to quieten.
void setBreakHandler(int) {}

uint16_t waitKeyOrClick() {
  for (;;) {
    uint16_t k = readKey();
    if (k) return k;
    int x, y, b;
    kitMouseState(&x, &y, &b);
    if (b) {
      waitMouseRelease();
      return 0;
    }
    platformWait(-1);
  }
}

void waitMouseRelease() {
  for (;;) {
    int x, y, b;
    kitMouseState(&x, &y, &b);
    if (!b) return;
    platformWait(-1);
  }
}

uint16_t waitKey() {
  for (;;) {
    uint16_t k = readKey();
    if (k) return k;
    int x, y, b;
    kitMouseState(&x, &y, &b);  // mouse reports are taken, not left to block the keys
    platformWait(-1);
  }
}

int mouseMoved(int ask) {
  if (!ask) {
    rememberedReports = mouseReportCount();
    return 0;
  }
  pumpInput();
  return mouseReportCount() != rememberedReports ? 1 : 0;
}

int hitButton(int count, const ButtonRange* table, int col, int row) {
  for (int i = 0; i < count; ++i)
    if (table[i].row == row && col >= table[i].firstCol && col <= table[i].lastCol) return i;
  return -1;
}
