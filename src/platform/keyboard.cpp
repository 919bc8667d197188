#include "platform/keyboard.h"

#include <array>

#include "platform/graphics_kit.h"
#include "platform/input.h"

int macroPlaying = 0;
int macroRecording = 0;
int macroPaused = 0;
int macroCount = 0;
int enhancedKeyboard = 0;
int recordedKeys = 0;

namespace {

KeyboardHooks hooks;
std::array<uint16_t, RECORD_BUFFER_KEYS> recordStore{};
bool haveRecordBuffer = false;
uint32_t rememberedReports = 0;

bool keyWaiting() { return peekKeyBuffer() != 0 || pumpInput() != 0; }

uint16_t nextPlayedKey() {
  uint16_t k = hooks.nextMacroKey ? hooks.nextMacroKey() : 0;
  if (!k) macroPlaying = 0;
  return k;
}

uint16_t takeTypedKey(bool honourPause) {
  uint16_t key = takeKeyBuffer();
  if (honourPause && macroPaused) return key;
  if (!macroRecording && macroCount > 0 && hooks.startMacro) {
    key = hooks.startMacro(key);
  } else if (macroRecording && key != KEY_ALT_M && hooks.recordKey) {
    hooks.recordKey(key);
  }
  return key;
}

}  // namespace

void registerKeyboardHooks(const KeyboardHooks& h) { hooks = h; }

uint16_t* recordBuffer() { return haveRecordBuffer ? recordStore.data() : nullptr; }

void resetKeyboardState() {
  macroPlaying = macroRecording = macroPaused = macroCount = 0;
  enhancedKeyboard = 0;
  recordedKeys = 0;
  haveRecordBuffer = false;
  rememberedReports = 0;
  hooks = KeyboardHooks{};
}

void keyboardSetup() {
  macroPlaying = macroRecording = macroPaused = macroCount = 0;
  haveRecordBuffer = false;
  // Every terminal key arrives decoded as an enhanced keyboard would give it.
  enhancedKeyboard = 1;
  setBreakHandler(1);
}

uint16_t readKey() {
  if (!keyWaiting()) {
    if (macroPlaying && !macroPaused) return nextPlayedKey();
    return 0;
  }
  if (macroPlaying && !macroPaused) {
    // A real key stops the playback; it stays waiting for the next read.
    stopMacro();
    return 0;
  }
  return takeTypedKey(true);
}

uint16_t readEditorKey() {
  if (!keyWaiting()) {
    if (macroPlaying) return nextPlayedKey();
    return 0;
  }
  if (macroPlaying) {
    stopMacro();
    if (hooks.redrawMacroIndicator) hooks.redrawMacroIndicator();
    return 0;
  }
  return takeTypedKey(false);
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

int stopMacro() {
  if (macroPlaying) {
    macroPlaying = 0;
    if (hooks.showMessage) hooks.showMessage(1, 11, "");
    return 1;
  }
  if (macroRecording) {
    haveRecordBuffer = false;
    macroRecording = 0;
    if (hooks.showMessage) hooks.showMessage(1, 93, "");
    return 1;
  }
  return 0;
}

void startRecording() {
  if (macroRecording || macroPlaying) return;
  if (macroCount >= 10) {
    if (hooks.refuseRecording) hooks.refuseRecording();
    return;
  }
  recordStore.fill(0);
  haveRecordBuffer = true;
  recordedKeys = 0;
  macroRecording = 1;
}
