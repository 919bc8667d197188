#include "platform/input_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t SHIFTS = SHIFT_LEFT | SHIFT_RIGHT;

// ------------------------------------------------------------------ key tables

// What a key sequence names; `arg` says which key of the group.
enum Action : uint8_t {
  ACT_GREY,        // grey cursor key `arg` (GreyKey)
  ACT_FKEY,        // function key F`arg`
  ACT_KEYPAD,      // keypad key `arg` (KeypadKey) under the program's NumLock
  ACT_KEYPAD_NAV,  // keypad key `arg` as sent with NumLock off: its cursor meaning
  ACT_CHAR,        // the printable character `arg`
  ACT_ENTER,
  ACT_TAB,
  ACT_BACKSPACE,
  ACT_ESC,
};

struct KeyDef {
  uint8_t action;
  uint8_t arg = 0;
  uint8_t shift = 0;  // SHIFT_* bits the sequence implies by itself (CSI Z, rxvt forms)
};

struct FinalKey {
  uint8_t final;
  KeyDef def;
};

// Finals that CSI and SS3 share: the cursor block, keypad 5 ("begin") and
// F1-F4 (CSI 1;mA, SS3 A, SS3 P, CSI 1;mP).
constexpr FinalKey cursorFinals[] = {
    {'A', {ACT_GREY, GREY_UP}},    {'B', {ACT_GREY, GREY_DOWN}}, {'C', {ACT_GREY, GREY_RIGHT}},
    {'D', {ACT_GREY, GREY_LEFT}},  {'H', {ACT_GREY, GREY_HOME}}, {'F', {ACT_GREY, GREY_END}},
    {'E', {ACT_KEYPAD_NAV, KP_5}}, {'P', {ACT_FKEY, 1}},         {'Q', {ACT_FKEY, 2}},
    {'R', {ACT_FKEY, 3}},          {'S', {ACT_FKEY, 4}},
};

// CSI only: Shift-Tab, rxvt's shifted arrows and the linux console's
// keypad 5 (NumLock off).
constexpr FinalKey csiFinals[] = {
    {'Z', {ACT_TAB, 0, SHIFT_LEFT}},          {'a', {ACT_GREY, GREY_UP, SHIFT_LEFT}},
    {'b', {ACT_GREY, GREY_DOWN, SHIFT_LEFT}}, {'c', {ACT_GREY, GREY_RIGHT, SHIFT_LEFT}},
    {'d', {ACT_GREY, GREY_LEFT, SHIFT_LEFT}}, {'G', {ACT_KEYPAD_NAV, KP_5}},
};

// SS3 only: rxvt's Ctrl-arrows.
constexpr FinalKey ss3Finals[] = {
    {'a', {ACT_GREY, GREY_UP, SHIFT_CTRL}},
    {'b', {ACT_GREY, GREY_DOWN, SHIFT_CTRL}},
    {'c', {ACT_GREY, GREY_RIGHT, SHIFT_CTRL}},
    {'d', {ACT_GREY, GREY_LEFT, SHIFT_CTRL}},
};

// The numeric keypad in application mode: SS3 x, SS3 2x, SS3 1;2x, CSI 1;2x.
constexpr FinalKey keypadFinals[] = {
    {'p', {ACT_KEYPAD, KP_0}},
    {'q', {ACT_KEYPAD, KP_1}},
    {'r', {ACT_KEYPAD, KP_2}},
    {'s', {ACT_KEYPAD, KP_3}},
    {'t', {ACT_KEYPAD, KP_4}},
    {'u', {ACT_KEYPAD, KP_5}},
    {'v', {ACT_KEYPAD, KP_6}},
    {'w', {ACT_KEYPAD, KP_7}},
    {'x', {ACT_KEYPAD, KP_8}},
    {'y', {ACT_KEYPAD, KP_9}},
    {'n', {ACT_KEYPAD, KP_DOT}},
    {'M', {ACT_KEYPAD, KP_ENTER}},
    {'k', {ACT_KEYPAD, KP_PLUS}},
    {'m', {ACT_KEYPAD, KP_MINUS}},
    {'j', {ACT_KEYPAD, KP_STAR}},
    {'o', {ACT_KEYPAD, KP_SLASH}},
    // A PC keypad has no '=': that key types the character.
    {'X', {ACT_CHAR, '='}},
};

// The linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
constexpr FinalKey linuxFinals[] = {
    {'A', {ACT_FKEY, 1}}, {'B', {ACT_FKEY, 2}}, {'C', {ACT_FKEY, 3}},
    {'D', {ACT_FKEY, 4}}, {'E', {ACT_FKEY, 5}},
};

struct NumberKey {
  uint32_t number;
  KeyDef def;
};

// CSI n ~ (and rxvt's n $, n ^, n @). Both the vt220 (1 Home, 4 End) and
// the rxvt (7 Home, 8 End) numbers are in use.
constexpr NumberKey tildeKeys[] = {
    {1, {ACT_GREY, GREY_HOME}}, {2, {ACT_GREY, GREY_INS}},  {3, {ACT_GREY, GREY_DEL}},
    {4, {ACT_GREY, GREY_END}},  {5, {ACT_GREY, GREY_PGUP}}, {6, {ACT_GREY, GREY_PGDN}},
    {7, {ACT_GREY, GREY_HOME}}, {8, {ACT_GREY, GREY_END}},  {11, {ACT_FKEY, 1}},
    {12, {ACT_FKEY, 2}},        {13, {ACT_FKEY, 3}},        {14, {ACT_FKEY, 4}},
    {15, {ACT_FKEY, 5}},        {17, {ACT_FKEY, 6}},        {18, {ACT_FKEY, 7}},
    {19, {ACT_FKEY, 8}},        {20, {ACT_FKEY, 9}},        {21, {ACT_FKEY, 10}},
    {23, {ACT_FKEY, 11}},       {24, {ACT_FKEY, 12}},
};

// Numbers before '~' that are not keys.
constexpr uint32_t TILDE_MODIFY_OTHER_KEYS = 27;  // CSI 27 ; mod ; code ~
constexpr uint32_t TILDE_PASTE_START = 200;
constexpr uint32_t TILDE_PASTE_END = 201;

// The finals that may follow a key number: rxvt puts the modifiers there.
struct NumberFinal {
  uint8_t final;
  uint8_t shift;
};
constexpr NumberFinal numberFinals[] = {
    {'~', 0}, {'$', SHIFT_LEFT}, {'^', SHIFT_CTRL}, {'@', SHIFT_CTRL | SHIFT_LEFT}};

// Key codes of the CSI u (kitty) and CSI 27 ; m ; code ~ (modifyOtherKeys)
// forms that are not plain characters. Within a range `def.arg` counts up.
struct CodeKeys {
  uint32_t first, last;
  KeyDef def;
};
constexpr CodeKeys codeKeys[] = {
    {8, 8, {ACT_BACKSPACE}},
    {9, 9, {ACT_TAB}},
    {13, 13, {ACT_ENTER}},
    {27, 27, {ACT_ESC}},
    {127, 127, {ACT_BACKSPACE}},
    {57364, 57375, {ACT_FKEY, 1}},  // F1-F12 (F13-F35 follow: no PC key)
    {57399, 57408, {ACT_KEYPAD, KP_0}},
    {57409, 57409, {ACT_KEYPAD, KP_DOT}},
    {57410, 57410, {ACT_KEYPAD, KP_SLASH}},
    {57411, 57411, {ACT_KEYPAD, KP_STAR}},
    {57412, 57412, {ACT_KEYPAD, KP_MINUS}},
    {57413, 57413, {ACT_KEYPAD, KP_PLUS}},
    {57414, 57414, {ACT_KEYPAD, KP_ENTER}},
    {57415, 57415, {ACT_CHAR, '='}},
    // The keypad with NumLock off: the key at that position, cursor meaning.
    {57417, 57417, {ACT_KEYPAD_NAV, KP_4}},    // left
    {57418, 57418, {ACT_KEYPAD_NAV, KP_6}},    // right
    {57419, 57419, {ACT_KEYPAD_NAV, KP_8}},    // up
    {57420, 57420, {ACT_KEYPAD_NAV, KP_2}},    // down
    {57421, 57421, {ACT_KEYPAD_NAV, KP_9}},    // page up
    {57422, 57422, {ACT_KEYPAD_NAV, KP_3}},    // page down
    {57423, 57423, {ACT_KEYPAD_NAV, KP_7}},    // home
    {57424, 57424, {ACT_KEYPAD_NAV, KP_1}},    // end
    {57425, 57425, {ACT_KEYPAD_NAV, KP_0}},    // insert
    {57426, 57426, {ACT_KEYPAD_NAV, KP_DOT}},  // delete
    {57427, 57427, {ACT_KEYPAD_NAV, KP_5}},    // begin
};
// kitty's private-use key codes: every one not above (lock keys, media
// keys, the modifier keys themselves) has no PC key and is ignored.
constexpr uint32_t KITTY_PRIVATE_FIRST = 57344;
constexpr uint32_t KITTY_PRIVATE_LAST = 63743;

// kitty: the event-type sub-parameter of a release.
constexpr uint32_t EVENT_RELEASE = 3;

struct ModifierBit {
  uint32_t bit;
  uint8_t shift;
};
// Bits of a modifier parameter less one (xterm and kitty). Super, hyper and
// the lock keys have no PC counterpart; kitty's meta counts as Alt.
constexpr ModifierBit keyModifierBits[] = {
    {1, SHIFT_LEFT}, {2, SHIFT_ALT}, {4, SHIFT_CTRL}, {32, SHIFT_ALT}};
// Modifier bits of a mouse report's button number.
constexpr ModifierBit mouseModifierBits[] = {{4, SHIFT_LEFT}, {8, SHIFT_ALT}, {16, SHIFT_CTRL}};
constexpr uint32_t MOUSE_MOTION = 32;
constexpr uint32_t MOUSE_WHEEL_OR_EXTRA = 64 | 128;
// The low two bits of a mouse report's button number.
constexpr uint8_t mouseButtonOf[4] = {MOUSE_LEFT, MOUSE_MIDDLE, MOUSE_RIGHT, 0};

// The printable ASCII characters a US keyboard types with Shift.
constexpr std::string_view SHIFTED_PUNCTUATION = "~!@#$%^&*()_+{}|:\"<>?";

// The character whose key, with Ctrl, sends each C0 control byte; 0 for
// none. Tab, Enter, Esc and Backspace are keys of their own (below).
constexpr std::array<uint8_t, 32> ctrlKeyOfByte = [] {
  std::array<uint8_t, 32> t{};
  t[0x00] = ' ';
  for (int b = 0x01; b <= 0x1A; ++b) t[b] = uint8_t('a' + b - 1);
  t[0x1C] = '\\';
  t[0x1D] = ']';
  t[0x1E] = '6';
  t[0x1F] = '-';
  return t;
}();

constexpr std::string_view PASTE_END = "\033[201~";

// Longest CSI or SS3 sequence kept waiting for its final byte.
constexpr size_t MAX_CSI_LEN = 64;
constexpr size_t MAX_SS3_LEN = 16;
constexpr int MAX_PARAMS = 8;
constexpr uint32_t MAX_PARAM_VALUE = 0xFFFFFF;

// ---------------------------------------------------------------- lookups

template <size_t N>
const KeyDef* findFinal(const FinalKey (&table)[N], uint8_t final) {
  for (const FinalKey& f : table)
    if (f.final == final) return &f.def;
  return nullptr;
}

const KeyDef* findTildeKey(uint32_t number) {
  for (const NumberKey& k : tildeKeys)
    if (k.number == number) return &k.def;
  return nullptr;
}

const NumberFinal* findNumberFinal(uint8_t final) {
  for (const NumberFinal& f : numberFinals)
    if (f.final == final) return &f;
  return nullptr;
}

bool findCodeKey(uint32_t code, KeyDef* def) {
  for (const CodeKeys& k : codeKeys) {
    if (code >= k.first && code <= k.last) {
      *def = k.def;
      def->arg = uint8_t(def->arg + (code - k.first));
      return true;
    }
  }
  return false;
}

template <size_t N>
uint8_t shiftOfBits(const ModifierBit (&table)[N], uint32_t bits) {
  uint8_t shift = 0;
  for (const ModifierBit& m : table)
    if (bits & m.bit) shift |= m.shift;
  return shift;
}

// A modifier parameter: 1 + bits; absent (0) is 1.
uint8_t shiftOfModifier(uint32_t param) {
  return param > 1 ? shiftOfBits(keyModifierBits, param - 1) : 0;
}

bool typedWithShift(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || SHIFTED_PUNCTUATION.find(char(c)) != std::string_view::npos;
}

// -------------------------------------------------------------------- events

void emitKey(std::vector<InputEvent>& out, uint16_t key, uint8_t shift) {
  if (!key) return;
  InputEvent ev;
  ev.kind = INPUT_KEY;
  ev.key = key;
  ev.shift = shift;
  out.push_back(ev);
}

void emitReply(std::vector<InputEvent>& out, int32_t reply, int32_t value) {
  InputEvent ev;
  ev.kind = INPUT_REPLY;
  ev.reply = reply;
  ev.value = value;
  out.push_back(ev);
}

// A character typed with the SHIFT_* bits `shift`: ASCII through the PC key
// that types it, anything else as its code page 437 byte with no scan code.
void emitCharacter(std::vector<InputEvent>& out, char32_t c, uint8_t shift) {
  if (c >= 0x20 && c < 0x7F) {
    uint8_t ch = uint8_t(c);
    // kitty names the unshifted key: Shift makes a letter a capital.
    if ((shift & SHIFTS) && ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 0x20);
    if (typedWithShift(ch)) shift |= SHIFT_LEFT;
    uint16_t key = (shift & SHIFT_ALT)    ? altKeyCode(ch)
                   : (shift & SHIFT_CTRL) ? ctrlKeyCode(ch)
                                          : charKeyCode(ch);
    emitKey(out, key, shift);
    return;
  }
  if (c < 0xA0 || c > 0x10FFFF) return;  // C0 and C1 controls are never typed characters
  int b = unicodeToCp437(c);
  if (b < 0) {
    InputEvent ev;
    ev.kind = INPUT_REFUSED;
    ev.shift = shift;
    out.push_back(ev);
    return;
  }
  emitKey(out, uint16_t(b), shift);
}

uint16_t keyOfDef(const KeyDef& d, uint8_t shift, const DecoderState& s) {
  switch (d.action) {
    case ACT_GREY: return greyKeyCode(GreyKey(d.arg), shift);
    case ACT_FKEY: return functionKeyCode(d.arg, shift);
    case ACT_KEYPAD: return keypadKeyCode(KeypadKey(d.arg), shift, s.numLock);
    case ACT_KEYPAD_NAV: return keypadKeyCode(KeypadKey(d.arg), shift, false);
    case ACT_ENTER: return enterKeyCode(shift);
    case ACT_TAB: return tabKeyCode(shift);
    case ACT_BACKSPACE: return backspaceKeyCode(shift);
    case ACT_ESC: return escKeyCode(shift);
    default: return 0;
  }
}

void emitDef(std::vector<InputEvent>& out, const KeyDef& d, uint8_t shift, const DecoderState& s) {
  shift |= d.shift | s.prefixShift;
  if (d.action == ACT_CHAR)
    emitCharacter(out, d.arg, shift);
  else
    emitKey(out, keyOfDef(d, shift, s), shift);
}

// A key named by its Unicode code (CSI u, modifyOtherKeys).
void emitCodeKey(std::vector<InputEvent>& out, uint32_t code, uint8_t shift,
                 const DecoderState& s) {
  KeyDef d{};
  if (findCodeKey(code, &d)) {
    emitDef(out, d, shift, s);
    return;
  }
  if (code >= KITTY_PRIVATE_FIRST && code <= KITTY_PRIVATE_LAST) return;
  emitCharacter(out, code, shift);
}

// Alt with the key that sends byte `b` (ESC b): printable characters, and
// control bytes as the key they stand for.
void emitAltByte(std::vector<InputEvent>& out, uint8_t b, const DecoderState& s) {
  uint8_t shift = SHIFT_ALT;
  uint32_t code = b;
  if (b == s.backspaceByte || b == 0x7F) {
    code = 127;
  } else if (b < 0x20 && b != 0x09 && b != 0x0D && b != ESC) {
    code = ctrlKeyOfByte[b];
    shift |= SHIFT_CTRL;
  }
  emitCodeKey(out, code, shift, s);
}

void emitMouse(std::vector<InputEvent>& out, DecoderState& s, uint32_t b, uint32_t x, uint32_t y,
               bool release) {
  if (b & MOUSE_WHEEL_OR_EXTRA) return;  // the wheel and buttons 8-11 mean nothing here
  uint8_t bit = mouseButtonOf[b & 3];
  if (release) {
    // A release that names no button (the old protocol's) releases them all.
    s.mouseButtons = bit ? uint8_t(s.mouseButtons & ~bit) : 0;
  } else if (b & MOUSE_MOTION) {
    // Motion names the button held, or none at all.
    s.mouseButtons = bit ? uint8_t(s.mouseButtons | bit) : 0;
  } else {
    s.mouseButtons |= bit;
  }
  InputEvent ev;
  ev.kind = INPUT_MOUSE;
  ev.shift = shiftOfBits(mouseModifierBits, b);
  ev.x = int16_t(std::min<uint32_t>(x > 0 ? x - 1 : 0, INT16_MAX));
  ev.y = int16_t(std::min<uint32_t>(y > 0 ? y - 1 : 0, INT16_MAX));
  ev.buttons = s.mouseButtons;
  out.push_back(ev);
}

// ------------------------------------------------------------------- UTF-8

struct Utf8 {
  size_t len;  // bytes used; 0: cut short, wait for more
  char32_t c;
  bool valid;  // false: `len` malformed bytes to drop
};

Utf8 decodeUtf8(const uint8_t* p, size_t n) {
  uint8_t b = p[0];
  if (b < 0x80) return {1, b, true};
  size_t len;
  char32_t c;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
  if (b < 0xC2) return {1, 0, false};
  if (b < 0xE0) {
    len = 2;
    c = b & 0x1F;
  } else if (b < 0xF0) {
    len = 3;
    c = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b < 0xF5) {
    len = 4;
    c = b & 0x07;
    if (b == 0xF0) lo = 0x90;  // overlong
    if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return {1, 0, false};
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= n) return {0, 0, false};
    uint8_t cb = p[i];
    if (cb < lo || cb > hi) return {i, 0, false};  // the offending byte is read again
    lo = 0x80;
    hi = 0xBF;
    c = c << 6 | (cb & 0x3F);
  }
  return {len, c, true};
}

// --------------------------------------------------------- CSI and SS3 parsing

enum ScanStatus { SCAN_DONE, SCAN_MORE, SCAN_BROKEN };
struct Scan {
  ScanStatus status;
  size_t len;  // DONE: length including the final; BROKEN: bytes before the offending one
};

bool isMarker(uint8_t c) { return c >= 0x3C && c <= 0x3F; }

// Finds the end of the CSI (csi) or SS3 sequence at `p` (ESC [ or ESC O).
Scan scanSequence(const uint8_t* p, size_t n, bool csi) {
  size_t limit = csi ? MAX_CSI_LEN : MAX_SS3_LEN;
  bool marker = csi && n > 2 && isMarker(p[2]);
  bool intermediate = false;
  for (size_t i = 2; i < n; ++i) {
    if (i >= limit) return {SCAN_BROKEN, i};
    uint8_t c = p[i];
    if (c >= 0x30 && c <= 0x3F) continue;
    // rxvt ends a shifted key's number with '$': a final there, although
    // ECMA-48 makes it an intermediate. Replies that use '$' carry a marker.
    if (c == '$' && csi && !marker && !intermediate) return {SCAN_DONE, i + 1};
    if (csi && c >= 0x20 && c <= 0x2F) {
      intermediate = true;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) return {SCAN_DONE, i + 1};
    return {SCAN_BROKEN, i};
  }
  return {SCAN_MORE, n};
}

struct Params {
  uint8_t marker = 0;  // '<', '=', '>' or '?' before the parameters
  uint8_t final = 0;
  uint8_t intermediate = 0;  // the last of them, for the replies that carry one
  bool odd = false;          // intermediates or stray markers: no key of ours
  int count = 0;
  uint32_t value[MAX_PARAMS] = {};  // each parameter's first sub-parameter; 0 when empty
  uint32_t sub[MAX_PARAMS] = {};    // each parameter's second sub-parameter; 0 when absent
};

// Parameters of the body `p[0..len)` (between the introducer and the final).
Params parseParams(const uint8_t* p, size_t len, uint8_t final) {
  Params r;
  r.final = final;
  size_t i = 0;
  if (len && isMarker(p[0])) r.marker = p[i++];
  int param = 0, sub = 0;
  bool any = false;
  uint32_t ignored = 0;
  for (; i < len; ++i) {
    uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      any = true;
      uint32_t& v = param >= MAX_PARAMS ? ignored
                    : sub == 0          ? r.value[param]
                    : sub == 1          ? r.sub[param]
                                        : ignored;
      v = std::min<uint32_t>(v * 10 + (c - '0'), MAX_PARAM_VALUE);
    } else if (c == ':') {
      any = true;
      ++sub;
    } else if (c == ';') {
      any = true;
      ++param;
      sub = 0;
    } else {
      if (c >= 0x20 && c <= 0x2F) r.intermediate = c;
      r.odd = true;
    }
  }
  r.count = any ? std::min(param + 1, MAX_PARAMS) : 0;
  return r;
}

// -------------------------------------------------------------- dispatching

void dispatchTilde(DecoderState& s, const Params& c, uint8_t impliedShift,
                   std::vector<InputEvent>& out) {
  uint32_t number = c.value[0];
  if (c.final == '~' && number == TILDE_PASTE_START) {
    s.inPaste = true;
    s.pasteCr = false;
    return;
  }
  if (number == TILDE_PASTE_END) return;  // a stray end of paste
  if (c.final == '~' && number == TILDE_MODIFY_OTHER_KEYS) {
    if (c.count >= 3) emitCodeKey(out, c.value[2], shiftOfModifier(c.value[1]), s);
    return;
  }
  if (const KeyDef* d = findTildeKey(number))
    emitDef(out, *d, uint8_t(impliedShift | shiftOfModifier(c.value[1])), s);
}

void dispatchCsi(DecoderState& s, const Params& c, std::vector<InputEvent>& out) {
  if (c.marker == '<' && (c.final == 'M' || c.final == 'm')) {
    if (c.count >= 3 && !c.odd)
      emitMouse(out, s, c.value[0], c.value[1], c.value[2], c.final == 'm');
    return;
  }
  if (c.marker == '?' && c.final == 'u') {
    emitReply(out, REPLY_KITTY_FLAGS, int32_t(c.value[0]));
    return;
  }
  if (c.marker == '?' && c.final == 'c') {
    // Attribute 4: the terminal draws sixel graphics.
    int32_t sixel = 0;
    for (int i = 1; i < c.count && i < MAX_PARAMS; ++i) sixel |= c.value[i] == 4;
    emitReply(out, REPLY_DEVICE_ATTRS, sixel);
    return;
  }
  // The mode report for SGR-pixel mouse reports: 1 (set) or 2 (reset)
  // means the terminal has the mode; 0 unknown, 3 and 4 fixed.
  if (c.marker == '?' && c.intermediate == '$' && c.final == 'y' && c.count >= 2 &&
      c.value[0] == 1016) {
    emitReply(out, REPLY_PIXEL_MOUSE, c.value[1] == 1 || c.value[1] == 2);
    return;
  }
  if (c.marker == 0 && c.final == 't' && c.count >= 3 && c.value[0] == 6) {
    emitReply(out, REPLY_CELL_SIZE, int32_t((c.value[1] & 0xFFFF) << 16 | (c.value[2] & 0xFFFF)));
    return;
  }
  // Every other reply (cursor reports, secondary attributes, mode reports)
  // and every unknown sequence ends here, swallowed.
  if (c.marker || c.odd) return;
  if (c.sub[1] == EVENT_RELEASE) return;  // kitty: a key let go
  uint8_t shift = shiftOfModifier(c.value[1]);

  if (const NumberFinal* nf = findNumberFinal(c.final)) {
    if (c.count >= 1) dispatchTilde(s, c, nf->shift, out);
    return;
  }
  // The keypad as CSI 1 ; m x (before CSI u: keypad 5 is CSI 1 ; m u).
  const KeyDef* keypad = findFinal(keypadFinals, c.final);
  if (keypad && c.count == 2 && c.value[0] == 1) {
    emitDef(out, *keypad, shift, s);
    return;
  }
  if (c.final == 'u') {
    if (c.count >= 1) emitCodeKey(out, c.value[0], shift, s);
    return;
  }
  // CSI row ; col R, a cursor report, looks like F3 with modifiers: only
  // CSI 1 ; m R with a real modifier (m > 1) is taken for the key.
  if (c.final == 'R' && c.count != 0 && !(c.count == 2 && c.value[0] == 1 && c.value[1] > 1))
    return;
  const KeyDef* d = findFinal(cursorFinals, c.final);
  if (!d) d = findFinal(csiFinals, c.final);
  if (d) emitDef(out, *d, shift, s);
}

void dispatchSs3(DecoderState& s, const Params& c, std::vector<InputEvent>& out) {
  if (c.marker || c.odd) return;
  // Modifiers come as SS3 1 ; m x or, in older terminals, SS3 m x.
  uint32_t mod = c.count >= 2 ? c.value[1] : c.value[0];
  const KeyDef* d = findFinal(cursorFinals, c.final);
  if (!d) d = findFinal(keypadFinals, c.final);
  if (!d) d = findFinal(ss3Finals, c.final);
  if (d) emitDef(out, *d, shiftOfModifier(mod), s);
}

// ----------------------------------------------------------------- decoding

// Each decoder below takes the unit at the front of `p` and returns the
// bytes it used, or 0 when the unit is cut short and must wait for more.

size_t decodeCsi(DecoderState& s, const uint8_t* p, size_t n, std::vector<InputEvent>& out) {
  if (n < 3) return 0;
  if (p[2] == '[') {  // the linux console's ESC [ [ A-E
    if (n < 4) return 0;
    if (const KeyDef* d = findFinal(linuxFinals, p[3])) emitDef(out, *d, 0, s);
    return p[3] >= 0x20 && p[3] < 0x7F ? 4 : 3;
  }
  if (p[2] == 'M') {  // the old mouse report: ESC [ M and three bytes of 32 + value
    if (n < 6) return 0;
    uint32_t b = uint32_t(p[3] - 32) & 0xFF;
    bool release = (b & 3) == 3 && !(b & MOUSE_MOTION);
    emitMouse(out, s, b, uint32_t(p[4] - 32) & 0xFF, uint32_t(p[5] - 32) & 0xFF, release);
    return 6;
  }
  Scan sc = scanSequence(p, n, true);
  if (sc.status == SCAN_MORE) return 0;
  if (sc.status == SCAN_BROKEN) {
    // ESC [ and then a byte no sequence holds: that was Alt-[.
    if (sc.len == 2) emitAltByte(out, '[', s);
    return sc.len;
  }
  dispatchCsi(s, parseParams(p + 2, sc.len - 3, p[sc.len - 1]), out);
  return sc.len;
}

size_t decodeSs3(DecoderState& s, const uint8_t* p, size_t n, std::vector<InputEvent>& out) {
  Scan sc = scanSequence(p, n, false);
  if (sc.status == SCAN_MORE) return 0;
  if (sc.status == SCAN_BROKEN) {
    if (sc.len == 2) emitAltByte(out, 'O', s);
    return sc.len;
  }
  dispatchSs3(s, parseParams(p + 2, sc.len - 3, p[sc.len - 1]), out);
  return sc.len;
}

bool isStringIntroducer(uint8_t c) { return c == 'P' || c == ']' || c == '_'; }  // DCS, OSC, APC

// The answer to the graphics query of the terminal backend (image id 31):
// an APC string "Gi=31;OK".
void noteString(const uint8_t* p, size_t end, std::vector<InputEvent>& out) {
  std::string_view body(reinterpret_cast<const char*>(p + 2), end - 2);
  if (p[1] == '_' && body.substr(0, 6) == "Gi=31;" && body.find(";OK") != std::string_view::npos)
    emitReply(out, REPLY_KITTY_GRAPHICS, 1);
}

// A terminal string (DCS, OSC, APC), ended by ST (ESC \) or BEL, dropped.
size_t skipString(DecoderState& s, const uint8_t* p, size_t n, std::vector<InputEvent>& out) {
  for (size_t i = 2; i < n; ++i) {
    if (p[i] == BEL) {
      noteString(p, i, out);
      return i + 1;
    }
    if (p[i] == 0x18 || p[i] == 0x1A) return i + 1;  // CAN and SUB cancel
    if (p[i] != ESC) continue;
    if (i + 1 == n) return 0;
    if (p[i + 1] == '\\') {
      noteString(p, i, out);
      return i + 2;
    }
    // Any other escape ends the string and starts anew; with nothing
    // between, the introducer was Alt with that character.
    if (i == 2) emitAltByte(out, p[1], s);
    return i;
  }
  return 0;
}

size_t decodeEscape(DecoderState& s, const uint8_t* p, size_t n, std::vector<InputEvent>& out) {
  if (n < 2) return 0;
  uint8_t c = p[1];
  if (c == ESC) {
    // Esc before a keypad key's SS3 sequence is Alt with that key: tmux
    // sends Alt with the keypad so. Anything else after Esc Esc (Esc
    // typed ahead of a key) makes the first the Esc key.
    if (n < 3 || (p[2] == 'O' && n < 4)) return 0;
    if (p[2] == 'O' && findFinal(keypadFinals, p[3])) {
      s.prefixShift = SHIFT_ALT;
      size_t used = decodeSs3(s, p + 1, n - 1, out);
      s.prefixShift = 0;
      return used ? used + 1 : 0;
    }
    emitKey(out, KEY_ESC, 0);
    return 1;
  }
  if (c == '[') return decodeCsi(s, p, n, out);
  if (c == 'O') return decodeSs3(s, p, n, out);
  if (isStringIntroducer(c)) return skipString(s, p, n, out);
  if (c >= 0x80) {  // Alt with a character outside ASCII: the character, Alt held
    Utf8 u = decodeUtf8(p + 1, n - 1);
    if (!u.len) return 0;
    if (u.valid) emitCharacter(out, u.c, SHIFT_ALT);
    return 1 + u.len;
  }
  emitAltByte(out, c, s);
  return 2;
}

size_t decodeUnit(DecoderState& s, const uint8_t* p, size_t n, std::vector<InputEvent>& out) {
  uint8_t b = p[0];
  if (b == ESC) return decodeEscape(s, p, n, out);
  if (b < 0x20 || b == 0x7F) {
    bool ownKey = b == 0x09 || b == 0x0D || b == 0x7F || b == s.backspaceByte;
    emitKey(out, controlByteKeyCode(b, s.backspaceByte), ownKey ? 0 : SHIFT_CTRL);
    return 1;
  }
  Utf8 u = decodeUtf8(p, n);
  if (!u.len) return 0;
  if (u.valid) emitCharacter(out, u.c, 0);
  return u.len;
}

// Inside a bracketed paste: characters as typed, a line end as one Enter,
// every other control byte (Esc too, unless it ends the paste) dropped.
size_t decodePasteUnit(DecoderState& s, const uint8_t* p, size_t n, std::vector<InputEvent>& out) {
  uint8_t b = p[0];
  size_t used = 1;
  if (b == ESC) {
    size_t m = std::min(n, PASTE_END.size());
    bool terminator = std::memcmp(p, PASTE_END.data(), m) == 0;
    if (terminator && m < PASTE_END.size()) return 0;
    if (terminator) {
      s.inPaste = false;
      used = PASTE_END.size();
    }
  } else if (b == '\r' || b == '\n') {
    if (b == '\r' || !s.pasteCr) emitKey(out, KEY_ENTER, 0);
  } else if (b >= 0x20 && b != 0x7F) {
    Utf8 u = decodeUtf8(p, n);
    if (!u.len) return 0;
    if (u.valid) emitCharacter(out, u.c, 0);
    used = u.len;
  }
  s.pasteCr = b == '\r';
  return used;
}

// An unfinished terminal string need only be recognised, not kept: its
// introducer, one byte standing for the body, and a last Esc that may begin
// the terminator.
void trimPendingString(std::string& pending) {
  if (pending.size() <= 4 || uint8_t(pending[0]) != ESC || !isStringIntroducer(uint8_t(pending[1])))
    return;
  bool lastEsc = uint8_t(pending.back()) == ESC;
  pending.resize(2);
  pending += '0';
  if (lastEsc) pending += char(ESC);
}

}  // namespace

void decodeBytes(DecoderState& s, const uint8_t* data, size_t n, uint64_t nowMs,
                 std::vector<InputEvent>& out) {
  // Bytes that waited longer than the timeout were typed on their own, even
  // when nobody called decodeTimeout in between.
  decodeTimeout(s, nowMs, out);
  if (n == 0) return;
  std::string buf = std::move(s.pending);
  bool continuing = !buf.empty();
  buf.append(reinterpret_cast<const char*>(data), n);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(buf.data());
  size_t pos = 0;
  while (pos < buf.size()) {
    size_t rest = buf.size() - pos;
    size_t used =
        s.inPaste ? decodePasteUnit(s, p + pos, rest, out) : decodeUnit(s, p + pos, rest, out);
    if (!used) break;
    pos += used;
  }
  s.pending.assign(buf, pos);
  if (pos > 0 || !continuing) s.pendingSinceMs = nowMs;
  if (!s.inPaste) trimPendingString(s.pending);
}

// What waited too long, decoded as typed: a lone Esc is the Esc key, Esc
// and a character Alt with that key; Esc twice (or Esc and a sequence cut
// short) the Esc key, then the rest on its own. Anything longer, or a cut
// UTF-8 character, is dropped.
void resolvePending(const std::string& p, DecoderState& s, std::vector<InputEvent>& out) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(p.data());
  if (p.empty() || b[0] != ESC) return;
  if (p.size() == 1) {
    emitKey(out, KEY_ESC, 0);
  } else if (b[1] == ESC) {
    emitKey(out, KEY_ESC, 0);
    resolvePending(p.substr(1), s, out);
  } else if (p.size() == 2 && b[1] < 0x80) {
    emitAltByte(out, b[1], s);
  }
}

void decodeTimeout(DecoderState& s, uint64_t nowMs, std::vector<InputEvent>& out) {
  // A paste always ends with its terminator: what waits inside one is part
  // of the terminator or of a character, never a key.
  if (s.pending.empty() || s.inPaste) return;
  if (nowMs < s.pendingSinceMs + ESC_TIMEOUT_MS) return;
  std::string p = std::move(s.pending);
  s.pending.clear();
  resolvePending(p, s, out);
}

int decoderTimeoutMs(const DecoderState& s, uint64_t nowMs) {
  if (s.pending.empty() || s.inPaste) return -1;
  uint64_t due = s.pendingSinceMs + ESC_TIMEOUT_MS;
  if (nowMs >= due) return 0;
  return int(std::min<uint64_t>(due - nowMs, ESC_TIMEOUT_MS));
}
