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
  KEY_KP_1 = 0x4F31,
  KEY_KP_2 = 0x5032,
  KEY_KP_3 = 0x5133,
  KEY_KP_4 = 0x4B34,
  KEY_KP_5 = 0x4C35,
  KEY_KP_6 = 0x4D36,
  KEY_KP_7 = 0x4737,
  KEY_KP_8 = 0x4838,
  KEY_KP_9 = 0x4939,
  KEY_F3 = 0x3D00,
  KEY_F4 = 0x3E00,
  KEY_F6 = 0x4000,
  KEY_F7 = 0x4100,
  KEY_F9 = 0x4300,
  KEY_F10 = 0x4400,
  KEY_F11 = 0x8500,
  KEY_SHIFT_F2 = 0x5500,
  KEY_SHIFT_F7 = 0x5A00,
  KEY_CTRL_F4 = 0x6100,
  KEY_CTRL_F5 = 0x6200,
  KEY_CTRL_F7 = 0x6400,
  KEY_CTRL_F9 = 0x6600,
  KEY_ALT_F2 = 0x6900,
  KEY_ALT_F3 = 0x6A00,
  KEY_ALT_F7 = 0x6E00,
  KEY_ALT_F9 = 0x7000,
  KEY_ALT_A = 0x1E00,
  KEY_ALT_B = 0x3000,
  KEY_ALT_C = 0x2E00,
  KEY_ALT_D = 0x2000,
  KEY_ALT_E = 0x1200,
  KEY_ALT_F = 0x2100,
  KEY_ALT_G = 0x2200,
  KEY_ALT_H = 0x2300,
  KEY_ALT_I = 0x1700,
  KEY_ALT_J = 0x2400,
  KEY_ALT_K = 0x2500,
  KEY_ALT_L = 0x2600,
  KEY_ALT_N = 0x3100,
  KEY_ALT_O = 0x1800,
  KEY_ALT_P = 0x1900,
  KEY_ALT_R = 0x1300,
  KEY_ALT_S = 0x1F00,
  KEY_ALT_T = 0x1400,
  KEY_ALT_U = 0x1600,
  KEY_ALT_V = 0x2F00,
  KEY_ALT_W = 0x1100,
  KEY_ALT_Z = 0x2C00,
  KEY_ALT_1 = 0x7800,
  KEY_ALT_2 = 0x7900,
  KEY_ALT_3 = 0x7A00,
  KEY_ALT_4 = 0x7B00,
  KEY_ALT_COMMA = 0x3300,
  KEY_ALT_PERIOD = 0x3400,
  KEY_ALT_ENTER = 0x1C00,
  KEY_ALT_BACKSPACE = 0x0E00,
  KEY_ALT_HOME = 0x9700,
  KEY_ALT_UP = 0x9800,
  KEY_ALT_PGUP = 0x9900,
  KEY_ALT_LEFT = 0x9B00,
  KEY_ALT_RIGHT = 0x9D00,
  KEY_ALT_END = 0x9F00,
  KEY_ALT_DOWN = 0xA000,
  KEY_ALT_PGDN = 0xA100,
  KEY_CTRL_A = 0x1E01,
  KEY_CTRL_B = 0x3002,
  KEY_CTRL_C = 0x2E03,
  KEY_CTRL_D = 0x2004,
  KEY_CTRL_E = 0x1205,
  KEY_CTRL_F = 0x2106,
  KEY_CTRL_G = 0x2207,
  KEY_CTRL_H = 0x2308,
  KEY_CTRL_J = 0x240A,
  KEY_CTRL_K = 0x250B,
  KEY_CTRL_L = 0x260C,
  KEY_CTRL_M = 0x320D,
  KEY_CTRL_P = 0x1910,
  KEY_CTRL_R = 0x1312,
  KEY_CTRL_S = 0x1F13,
  KEY_CTRL_T = 0x1414,
  KEY_CTRL_U = 0x1615,
  KEY_CTRL_V = 0x2F16,
  KEY_CTRL_W = 0x1117,
  KEY_CTRL_X = 0x2D18,
  KEY_CTRL_Y = 0x1519,
  KEY_CTRL_Z = 0x2C1A,
  KEY_CTRL_LEFT_BRACKET = 0x1A1B,
  KEY_CTRL_RIGHT_BRACKET = 0x1B1D,
  KEY_CTRL_LEFT = 0x7300,
  KEY_CTRL_RIGHT = 0x7400,
  KEY_CTRL_END = 0x7500,
  KEY_CTRL_PGDN = 0x7600,
  KEY_CTRL_PGUP = 0x8400,
  KEY_GREY_CTRL_LEFT = 0x73E0,
  KEY_GREY_CTRL_RIGHT = 0x74E0,
  KEY_GREY_CTRL_END = 0x75E0,
  KEY_GREY_CTRL_PGDN = 0x76E0,
  KEY_GREY_CTRL_PGUP = 0x84E0,
  KEY_GREY_CTRL_UP = 0x8DE0,
  KEY_GREY_CTRL_DOWN = 0x91E0,
  KEY_GRAVE = 0x2960,
  KEY_TILDE = 0x297E,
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
// Alt with keypad digit d arrives as KEY_ALT_KEYPAD_DIGIT + d; the input
// layer turns a run of them into the character of that code (scan code 0),
// as the keyboard does when Alt is let go. Never handed to a reader.
constexpr uint16_t KEY_ALT_KEYPAD_DIGIT = 0xFF30;
inline bool isAltKeypadDigit(uint16_t key) {
  return key >= KEY_ALT_KEYPAD_DIGIT && key <= KEY_ALT_KEYPAD_DIGIT + 9;
}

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

// The plain key a grey key, a keypad key with NumLock on or Grey Enter
// stands for, for boxes that take them alike.
uint16_t plainKey(uint16_t key);
