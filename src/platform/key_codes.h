// BIOS key codes of an enhanced PC keyboard: scan code in the high byte,
// character in the low byte, grey cursor keys with E0h in the low byte.
// These builders are shared by the terminal decoder and the headless key
// scripts, so that both produce exactly the codes a PC would.
#pragma once
#include <cstdint>

enum : uint16_t {
  KEY_NONE = 0x0000,
  KEY_ESC = 0x011B,
  KEY_ENTER = 0x1C0D,
  KEY_GREY_ENTER = 0xE00D,
  KEY_BACKSPACE = 0x0E08,
  KEY_CTRL_BACKSPACE = 0x0E7F,
  KEY_TAB = 0x0F09,
  KEY_SHIFT_TAB = 0x0F00,
  KEY_CTRL_ENTER = 0x1C0A,
  KEY_GREY_CTRL_ENTER = 0xE00A,
  KEY_F1 = 0x3B00,
  KEY_ALT_F1 = 0x6800,
  KEY_F2 = 0x3C00,
  KEY_F5 = 0x3F00,
  KEY_F8 = 0x4200,
  KEY_ALT_F4 = 0x6B00,
  KEY_ALT_M = 0x3200,
  KEY_GREY_DEL = 0x53E0,
  KEY_DEL = 0x5300,
  KEY_GREY_INS = 0x52E0,
  KEY_INS = 0x5200,
  KEY_GREY_LEFT = 0x4BE0,
  KEY_GREY_RIGHT = 0x4DE0,
  KEY_GREY_UP = 0x48E0,
  KEY_GREY_DOWN = 0x50E0,
  KEY_GREY_HOME = 0x47E0,
  KEY_GREY_END = 0x4FE0,
  KEY_GREY_PGUP = 0x49E0,
  KEY_GREY_PGDN = 0x51E0,
  KEY_LEFT = 0x4B00,
  KEY_RIGHT = 0x4D00,
  KEY_UP = 0x4800,
  KEY_DOWN = 0x5000,
  KEY_HOME = 0x4700,
  KEY_END = 0x4F00,
  KEY_PGUP = 0x4900,
  KEY_PGDN = 0x5100,
  KEY_GREY_PLUS = 0x4E2B,
  KEY_GREY_MINUS = 0x4A2D,
  KEY_GREY_STAR = 0x372A,
  KEY_GREY_SLASH = 0xE02F,
  KEY_KP_0 = 0x5230,
  KEY_KP_DOT = 0x532E,
};

// The grey cursor block.
enum GreyKey : uint8_t {
  GREY_HOME,
  GREY_UP,
  GREY_PGUP,
  GREY_LEFT,
  GREY_RIGHT,
  GREY_END,
  GREY_DOWN,
  GREY_PGDN,
  GREY_INS,
  GREY_DEL,
  GREY_KEY_COUNT
};

// The numeric keypad.
enum KeypadKey : uint8_t {
  KP_0,
  KP_1,
  KP_2,
  KP_3,
  KP_4,
  KP_5,
  KP_6,
  KP_7,
  KP_8,
  KP_9,
  KP_DOT,
  KP_PLUS,
  KP_MINUS,
  KP_STAR,
  KP_SLASH,
  KP_ENTER,
  KEYPAD_KEY_COUNT
};

// Scan code of the US-layout key that types the ASCII character `c`
// (0x20-0x7E), or 0.
uint8_t scanCodeOfChar(uint8_t c);

// The code of a printable ASCII character typed plainly or with Shift.
uint16_t charKeyCode(uint8_t c);

// The code of the key that types `c` pressed with Ctrl; 0 when a PC
// keyboard gives none. Letters in either case.
uint16_t ctrlKeyCode(uint8_t c);

// The code of the key that types `c` pressed with Alt; 0 when none.
uint16_t altKeyCode(uint8_t c);

// The code of a C0 control byte as a terminal sends it (0x01-0x1F and 0x7F),
// given the byte terminfo names for Backspace; 0 when none.
uint16_t controlByteKeyCode(uint8_t b, uint8_t backspaceByte);

// Function key F1-F12 with the SHIFT_* bits held; 0 when none.
uint16_t functionKeyCode(int n, uint8_t shift);

// A grey cursor key with the SHIFT_* bits held.
uint16_t greyKeyCode(GreyKey k, uint8_t shift);

// A keypad key with the SHIFT_* bits held and the NumLock flag; Shift
// inverts NumLock for the digit keys, as the BIOS does. 0 when none.
uint16_t keypadKeyCode(KeypadKey k, uint8_t shift, bool numLock);

// Enter, Tab, Backspace and Esc with modifiers (the keys CSI-u forms carry).
uint16_t enterKeyCode(uint8_t shift);
uint16_t tabKeyCode(uint8_t shift);
uint16_t backspaceKeyCode(uint8_t shift);
uint16_t escKeyCode(uint8_t shift);
