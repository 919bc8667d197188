/*
 * Builds 16-bit BIOS key codes from a character, a control byte, or a key index plus the modifiers
 * held, using lookup tables and offsets into runs of scan codes. Nothing here keeps state, and a
 * builder returns 0 when the key has no code. Where the shift bits choose between codes, Alt is
 * tested before Ctrl and Ctrl before Shift. The grey and keypad tables are indexed by GreyKey and
 * KeypadKey, so their entries must stay in the order of those enums. plainKey works on finished
 * codes instead, folding variants of a key into one.
 */
#include "platform/key_codes.h"

#include "platform/input_event.h"

namespace {

// Either Shift bit counts, so callers may set whichever they like.
constexpr uint8_t SHIFTS = SHIFT_LEFT | SHIFT_RIGHT;

// Scan codes of the printable ASCII characters 0x20-0x7E, US layout.
constexpr uint8_t asciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// Grey keys: plain scan code, with Ctrl, with Alt.
constexpr uint16_t greyPlain[GREY_KEY_COUNT] = {0x47E0, 0x48E0, 0x49E0, 0x4BE0, 0x4DE0,
                                                0x4FE0, 0x50E0, 0x51E0, 0x52E0, 0x53E0};
constexpr uint16_t greyCtrl[GREY_KEY_COUNT] = {0x77E0, 0x8DE0, 0x84E0, 0x73E0, 0x74E0,
                                               0x75E0, 0x91E0, 0x76E0, 0x92E0, 0x93E0};
// The low byte is 00 here, not E0, so plainKey passes these codes through unchanged.
constexpr uint16_t greyAlt[GREY_KEY_COUNT] = {0x9700, 0x9800, 0x9900, 0x9B00, 0x9D00,
                                              0x9F00, 0xA000, 0xA100, 0xA200, 0xA300};

// Keypad keys 0-9 and the period: with NumLock (digits), without (cursor
// block) and with Ctrl.
constexpr uint16_t keypadDigit[11] = {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35,
                                      0x4D36, 0x4737, 0x4838, 0x4939, 0x532E};
constexpr uint16_t keypadMove[11] = {0x5200, 0x4F00, 0x5000, 0x5100, 0x4B00, 0x4C00,
                                     0x4D00, 0x4700, 0x4800, 0x4900, 0x5300};
// The scan codes match those in greyCtrl, with 00 in place of E0, so plainKey turns Ctrl with a
// grey key into the code of its keypad twin.
constexpr uint16_t keypadCtrl[11] = {0x9200, 0x7500, 0x9100, 0x7600, 0x7300, 0x8F00,
                                     0x7400, 0x7700, 0x8D00, 0x8400, 0x9300};
// The operator keys + - * / and Enter: plain, with Ctrl, with Alt.
constexpr uint16_t keypadOpPlain[5] = {0x4E2B, 0x4A2D, 0x372A, 0xE02F, 0xE00D};
constexpr uint16_t keypadOpCtrl[5] = {0x9000, 0x8E00, 0x9600, 0x9500, 0xE00A};
constexpr uint16_t keypadOpAlt[5] = {0x4E00, 0x4A00, 0x3700, 0xA400, 0xA600};

}  // namespace

uint8_t scanCodeOfChar(uint8_t c) {
  if (c < 0x20 || c > 0x7E) return 0;
  return asciiScan[c - 0x20];
}

uint16_t charKeyCode(uint8_t c) {
  uint8_t scan = scanCodeOfChar(c);
  if (!scan) return 0;
  return uint16_t(scan << 8 | c);
}

uint16_t ctrlKeyCode(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = uint8_t(c - 0x20);
  // Subtracting 0x40 turns the capital into its control character: 'c' becomes 'C' (0x43), scan
  // 0x2E, character 0x03, so 0x2E03.
  if (c >= 'A' && c <= 'Z') return uint16_t(scanCodeOfChar(c) << 8 | (c - 0x40));
  switch (c) {
    case '[':
    case '{': return 0x1A1B;
    case ']':
    case '}': return 0x1B1D;
    case '\\':
    case '|': return 0x2B1C;
    case '2':
    case '@': return 0x0300;
    case '6':
    case '^': return 0x071E;
    case '-':
    case '_': return 0x0C1F;
    case ' ': return 0x3920;
    default: return 0;
  }
}

uint16_t altKeyCode(uint8_t c) {
  uint8_t scan = scanCodeOfChar(c);
  if (!scan) return 0;
  // '1' has scan 0x02 and gives 0x7800; '=' (0x0D) ends the run at 0x8300. Characters on the same
  // key share a scan, so '!' gives 0x7800 too.
  if (scan >= 0x02 && scan <= 0x0D) return uint16_t((scan + 0x76) << 8);  // top row
  if (c == ' ') return 0x3920;
  return uint16_t(scan << 8);
}

uint16_t controlByteKeyCode(uint8_t b, uint8_t backspaceByte) {
  // Tested first because the Backspace byte varies: when it is 0x08, that byte must not reach the
  // Ctrl-H case below.
  if (b == backspaceByte) return KEY_BACKSPACE;
  switch (b) {
    case 0x00: return 0x0300;  // Ctrl-@ / Ctrl-Space
    case 0x08: return 0x2308;  // Ctrl-H
    case 0x09: return KEY_TAB;
    case 0x0D: return KEY_ENTER;
    case 0x1B: return KEY_ESC;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    case 0x7F: return KEY_BACKSPACE;  // terminals whose Backspace sends ^H still send DEL sometimes
    default: break;
  }
  // The switch has already taken Tab (0x09) and Enter (0x0D), which would otherwise come out here
  // as Ctrl-I and Ctrl-M.
  if (b >= 0x01 && b <= 0x1A) return ctrlKeyCode(uint8_t('A' + b - 1));
  return 0;
}

uint16_t functionKeyCode(int n, uint8_t shift) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    uint8_t base = 0x3B;
    if (shift & SHIFT_ALT)
      base = 0x68;
    else if (shift & SHIFT_CTRL)
      base = 0x5E;
    else if (shift & SHIFTS)
      base = 0x54;
    // Each modifier has its own run of ten scan codes: Ctrl-F5 is 0x5E + 4 = 0x62, hence 0x6200.
    return uint16_t((base + n - 1) << 8);
  }
  // F11 and F12 lie outside those runs, as pairs starting at 0x85: Alt-F12 is 0x8B + 1 = 0x8C.
  uint8_t base = 0x85;
  if (shift & SHIFT_ALT)
    base = 0x8B;
  else if (shift & SHIFT_CTRL)
    base = 0x89;
  else if (shift & SHIFTS)
    base = 0x87;
  return uint16_t((base + n - 11) << 8);
}

uint16_t greyKeyCode(GreyKey k, uint8_t shift) {
  if (k >= GREY_KEY_COUNT) return 0;
  if (shift & SHIFT_ALT) return greyAlt[k];
  if (shift & SHIFT_CTRL) return greyCtrl[k];
  // Shift alone leaves the code as it is, so a caller that needs it must look at the shift bits.
  return greyPlain[k];
}

uint16_t keypadKeyCode(KeypadKey k, uint8_t shift, bool numLock) {
  if (k <= KP_DOT) {
    // Alt with the keypad digits composes a character code: the input
    // layer gathers the digits and hands out the character.
    if (shift & SHIFT_ALT) return k <= KP_9 ? uint16_t(KEY_ALT_KEYPAD_DIGIT + k) : 0;
    if (shift & SHIFT_CTRL) return keypadCtrl[k];
    // Exactly one of NumLock and Shift gives digits: KP_7 with NumLock is 0x4737, and adding Shift
    // makes it 0x4700.
    bool digits = numLock != ((shift & SHIFTS) != 0);
    return digits ? keypadDigit[k] : keypadMove[k];
  }
  if (k >= KEYPAD_KEY_COUNT) return 0;
  // Rebases the operator keys to 0-4 for the five-entry tables; the check above keeps the index in
  // range.
  int i = k - KP_PLUS;
  if (shift & SHIFT_ALT) return keypadOpAlt[i];
  if (shift & SHIFT_CTRL) return keypadOpCtrl[i];
  return keypadOpPlain[i];
}

uint16_t enterKeyCode(uint8_t shift) {
  if (shift & SHIFT_ALT) return 0x1C00;
  if (shift & SHIFT_CTRL) return KEY_CTRL_ENTER;
  return KEY_ENTER;
}

uint16_t tabKeyCode(uint8_t shift) {
  if (shift & SHIFT_ALT) return 0xA500;
  if (shift & SHIFT_CTRL) return 0x9400;
  if (shift & SHIFTS) return KEY_SHIFT_TAB;
  return KEY_TAB;
}

uint16_t backspaceKeyCode(uint8_t shift) {
  if (shift & SHIFT_ALT) return 0x0E00;
  if (shift & SHIFT_CTRL) return KEY_CTRL_BACKSPACE;
  return KEY_BACKSPACE;
}

uint16_t escKeyCode(uint8_t shift) {
  if (shift & SHIFT_ALT) return 0x0100;
  return KEY_ESC;
}

uint16_t plainKey(uint16_t key) {
  uint8_t ch = uint8_t(key), scan = uint8_t(key >> 8);
  // A zero scan code means a character composed on the keypad, so character E0h itself is kept.
  if (ch == 0xE0 && scan) return uint16_t(scan << 8);
  // The scan range tells keypad digits from the top row: 0x4737 becomes 0x4700, while a top-row
  // '7' (0x0837) stays.
  if (ch >= '0' && ch <= '9' && scan >= 0x47 && scan <= 0x53) return uint16_t(scan << 8);
  if (key == KEY_GREY_ENTER) return KEY_ENTER;
  return key;
}
