// One decoded input event, as the terminal and headless backends hand it to
// the platform's input queue.
#pragma once
#include <cstdint>

enum InputKind : uint8_t {
  INPUT_KEY,      // `key` holds a BIOS key code (scan code high, character low)
  INPUT_MOUSE,    // `x`, `y`, `buttons` hold the pointer state after this report
  INPUT_REFUSED,  // a typed character code page 437 lacks: the caller beeps
  INPUT_REPLY,    // a terminal's answer to a query: `reply` says which
};

// Shift-state bits, laid out as in the BIOS keyboard flag byte.
enum : uint8_t {
  SHIFT_RIGHT = 0x01,
  SHIFT_LEFT = 0x02,
  SHIFT_CTRL = 0x04,
  SHIFT_ALT = 0x08,
};

// Mouse button bits, as the graphics kit reports them.
enum : uint8_t {
  MOUSE_LEFT = 0x01,
  MOUSE_RIGHT = 0x02,
  MOUSE_MIDDLE = 0x04,
};

// Terminal replies the program asks for at start.
enum : int32_t {
  REPLY_KITTY_FLAGS = 1,     // CSI ? flags u: the kitty keyboard protocol is there
  REPLY_DEVICE_ATTRS = 2,    // CSI ? ... c: primary device attributes; value 1 with sixel
  REPLY_KITTY_GRAPHICS = 3,  // APC G ... ;OK: the kitty graphics protocol is there
  REPLY_CELL_SIZE = 4,       // CSI 6 ; h ; w t: value height << 16 | width, in pixels
  REPLY_PIXEL_MOUSE = 5,     // CSI ? 1016 ; Ps $ y: value 1 when mouse reports can come in pixels
};

struct InputEvent {
  uint8_t kind = INPUT_KEY;
  uint8_t shift = 0;    // SHIFT_* bits held during this event
  uint16_t key = 0;     // INPUT_KEY
  int16_t x = 0;        // INPUT_MOUSE: column 0-based
  int16_t y = 0;        // INPUT_MOUSE: row 0-based
  uint8_t buttons = 0;  // INPUT_MOUSE: MOUSE_* bits down after this report
  int32_t reply = 0;    // INPUT_REPLY: REPLY_*
  int32_t value = 0;    // INPUT_REPLY: the flags reported, where there are any
};
