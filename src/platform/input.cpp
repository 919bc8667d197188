#include "platform/input.h"

#include <deque>

#include "platform/backend.h"
#include "platform/key_codes.h"

bool numLockFlag = true;

namespace {

struct InputState {
  std::deque<InputEvent> queue;
  std::deque<uint16_t> keys;
  uint8_t shift = 0;
  int x = 0, y = 0;
  uint8_t buttons = 0;
  uint8_t latched = 0;  // buttons pressed since the mouse was last read
  int latchX = 0, latchY = 0;
  uint32_t reports = 0;
  // Alt with keypad digits being gathered: the code so far, -1 for none,
  // and when the last digit came.
  int altCode = -1;
  uint64_t altSince = 0;
};

InputState in;

// A terminal does not say when Alt is let go: the code is complete at the
// next other input or after this pause.
constexpr uint64_t ALT_CODE_PAUSE_US = 600000;

// The gathered code becomes a typed character (code 0 types nothing).
bool finishAltCode() {
  if (in.altCode < 0) return false;
  int code = in.altCode;
  in.altCode = -1;
  if (code == 0) return false;
  in.keys.push_back(uint16_t(code));
  return true;
}

}  // namespace

void resetInputState() {
  in = InputState{};
  numLockFlag = true;
}

void postInputEvent(const InputEvent& ev) { in.queue.push_back(ev); }

int pumpInput() {
  if (in.queue.empty()) backendPollInput();
  while (!in.queue.empty()) {
    InputEvent ev = in.queue.front();
    in.queue.pop_front();
    in.shift = ev.shift;
    if (ev.kind == INPUT_KEY && isAltKeypadDigit(ev.key)) {
      in.altCode = ((in.altCode < 0 ? 0 : in.altCode) * 10 + (ev.key - KEY_ALT_KEYPAD_DIGIT)) % 256;
      in.altSince = backendNowUs();
      continue;
    }
    if (ev.kind == INPUT_KEY || ev.kind == INPUT_MOUSE) finishAltCode();
    if (ev.kind == INPUT_KEY) {
      in.keys.push_back(ev.key);
      return 1;
    }
    if (ev.kind == INPUT_REFUSED) {
      backendBell();
      continue;
    }
    if (ev.kind != INPUT_MOUSE) continue;
    ++in.reports;
    uint8_t pressed = uint8_t(ev.buttons & ~in.buttons);
    bool changed = ev.buttons != in.buttons;
    if (pressed) {
      in.latched |= pressed;
      in.latchX = ev.x;
      in.latchY = ev.y;
    }
    in.x = ev.x;
    in.y = ev.y;
    in.buttons = ev.buttons;
    // Let the readers see this button state, and every place a held
    // button passes over (a drag paints or sizes along its whole path).
    if (changed || ev.buttons) break;
  }
  if (in.altCode >= 0 && backendNowUs() - in.altSince >= ALT_CODE_PAUSE_US) finishAltCode();
  return in.keys.empty() ? 0 : 1;
}

uint16_t peekKeyBuffer() { return in.keys.empty() ? 0 : in.keys.front(); }

uint16_t takeKeyBuffer() {
  if (in.keys.empty()) return 0;
  uint16_t k = in.keys.front();
  in.keys.pop_front();
  return k;
}

void clearKeyBuffer() {
  in.keys.clear();
  // Keys still queued behind mouse reports are type-ahead too.
  std::deque<InputEvent> rest;
  for (const InputEvent& ev : in.queue)
    if (ev.kind == INPUT_MOUSE) rest.push_back(ev);
  in.queue.swap(rest);
}

uint8_t lastShiftState() { return in.shift; }

void readMouse(int* x, int* y, int* buttons) {
  if (!in.latched) pumpInput();
  if (in.latched) {
    *x = in.latchX;
    *y = in.latchY;
    *buttons = in.buttons | in.latched;
    in.latched = 0;
    return;
  }
  *x = in.x;
  *y = in.y;
  *buttons = in.buttons;
}

void setMousePosition(int x, int y) {
  in.x = x;
  in.y = y;
}

uint32_t mouseReportCount() { return in.reports; }

bool inputPending() { return !in.queue.empty() || in.latched || !in.keys.empty(); }

void platformWait(int timeoutMs) {
  if (inputPending()) return;
  if (in.altCode >= 0) {
    // Wake up when the Alt code is due, at the latest.
    uint64_t waited = backendNowUs() - in.altSince;
    int due = waited >= ALT_CODE_PAUSE_US ? 0 : int((ALT_CODE_PAUSE_US - waited + 999) / 1000);
    if (timeoutMs < 0 || due < timeoutMs) timeoutMs = due;
  }
  backendPresent();
  backendWaitInput(timeoutMs);
}
