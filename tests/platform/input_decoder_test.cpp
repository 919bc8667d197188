#include "platform/input_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_event.h"
#include "platform/key_codes.h"

using namespace std::literals;

namespace {

// Stand-ins in the expected key lists for events that carry no key.
constexpr uint16_t REFUSED = 0xFFFF;

constexpr uint8_t CTRL = SHIFT_CTRL;
constexpr uint8_t ALT = SHIFT_ALT;
constexpr uint8_t SHIFT = SHIFT_LEFT;
constexpr int ANY = -1;  // shift state not checked

std::vector<InputEvent> feed(DecoderState& s, std::string_view bytes, uint64_t nowMs) {
  std::vector<InputEvent> out;
  decodeBytes(s, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nowMs, out);
  return out;
}

void append(std::vector<InputEvent>& to, const std::vector<InputEvent>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Decodes `bytes` in the pieces that `cuts` mark, all arriving at time 0,
// then lets whatever still waits time out.
std::vector<InputEvent> decodeInPieces(DecoderState& s, std::string_view bytes,
                                       const std::vector<size_t>& cuts) {
  std::vector<InputEvent> out;
  size_t from = 0;
  for (size_t cut : cuts) {
    append(out, feed(s, bytes.substr(from, cut - from), 0));
    from = cut;
  }
  append(out, feed(s, bytes.substr(from), 0));
  decodeTimeout(s, ESC_TIMEOUT_MS, out);
  return out;
}

std::string describe(const InputEvent& e) {
  char buf[64];
  switch (e.kind) {
    case INPUT_KEY: std::snprintf(buf, sizeof buf, "key %04X shift %02X", e.key, e.shift); break;
    case INPUT_REFUSED: std::snprintf(buf, sizeof buf, "refused"); break;
    case INPUT_MOUSE:
      std::snprintf(buf, sizeof buf, "mouse %d,%d buttons %d shift %02X", e.x, e.y, e.buttons,
                    e.shift);
      break;
    default: std::snprintf(buf, sizeof buf, "reply %d value %d", e.reply, e.value); break;
  }
  return buf;
}

std::string describe(const std::vector<InputEvent>& events) {
  std::string r;
  for (const InputEvent& e : events) r += describe(e) + "; ";
  return r;
}

std::string printable(std::string_view bytes) {
  std::string r;
  for (unsigned char c : bytes) {
    if (c == 0x1B)
      r += "ESC ";
    else if (c >= 0x20 && c < 0x7F)
      r += char(c);
    else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      r += buf;
    }
  }
  return r;
}

struct KeyCase {
  std::string_view bytes;
  std::vector<uint16_t> keys;  // key codes, REFUSED for a refused character
  int shift = ANY;             // the shift state of every event, where it matters
};

void checkKeys(const KeyCase& c, bool numLock, uint8_t backspaceByte = 0x7F) {
  DecoderState s;
  s.numLock = numLock;
  s.backspaceByte = backspaceByte;
  std::vector<InputEvent> events = decodeInPieces(s, c.bytes, {});
  SCOPED_TRACE(printable(c.bytes) + " -> " + describe(events));
  std::vector<uint16_t> keys;
  for (const InputEvent& e : events) {
    ASSERT_TRUE(e.kind == INPUT_KEY || e.kind == INPUT_REFUSED);
    keys.push_back(e.kind == INPUT_KEY ? e.key : REFUSED);
    if (c.shift != ANY) {
      EXPECT_EQ(e.shift, c.shift);
    }
  }
  EXPECT_EQ(keys, c.keys);
  EXPECT_TRUE(s.pending.empty());
}

// Every key of the main loop's key table that a terminal can send, by each
// route terminals send it, plus the families the decoder must understand.
const std::vector<KeyCase> keyCases = {
    // Plain characters: the PC key that types them, Shift where it is needed.
    {"a", {0x1E61}, 0},
    {"A", {0x1E41}, SHIFT},
    {"7", {0x0837}, 0},
    {"!", {0x0221}, SHIFT},
    {"?", {0x353F}, SHIFT},
    {"/", {0x352F}, 0},
    {" ", {0x3920}, 0},
    {"`", {0x2960}, 0},
    {"~", {0x297E}, SHIFT},
    {"Hi!", {0x2348, 0x1769, 0x0221}},
    // UTF-8: the code page 437 byte without a scan code, or refused.
    {"\xC3\xA9", {0x0082}, 0},        // é
    {"\xC3\x9F", {0x00E1}, 0},        // ß
    {"\xC2\xBD", {0x00AB}, 0},        // ½
    {"\xE2\x94\x80", {0x00C4}, 0},    // ─
    {"\xE2\x8C\x82", {0x007F}, 0},    // ⌂
    {"\xE2\x82\xAC", {REFUSED}},      // €
    {"\xF0\x9F\x98\x80", {REFUSED}},  // an emoji
    {"\xC3(", {0x0A28}},              // malformed: the bad lead byte goes, '(' stays
    {"\xE2\x82"
     "a",
     {0x1E61}},
    {"\xFF\xFE\xC0\xAF", {}},  // invalid bytes and an overlong '/'
    {"\xED\xA0\x80", {}},      // a surrogate
    {"\x80"
     "a",
     {0x1E61}},        // a stray continuation byte
    {"\xC2\x85", {}},  // a C1 control is never typed
    // C0 controls: Ctrl keys carry Ctrl; Tab, Enter and Backspace do not.
    {"\r", {KEY_ENTER}, 0},
    {"\t", {KEY_TAB}, 0},
    {"\x7f", {KEY_BACKSPACE}, 0},
    {"\x08", {0x2308}, CTRL},  // Ctrl-H
    {"\x07", {0x2207}, CTRL},  // Ctrl-G
    {"\x14", {0x1414}, CTRL},  // Ctrl-T
    {"\x19", {0x1519}, CTRL},  // Ctrl-Y
    {"\x13", {0x1F13}, CTRL},  // Ctrl-S
    {"\x04", {0x2004}, CTRL},  // Ctrl-D
    {"\x05", {0x1205}, CTRL},  // Ctrl-E
    {"\x18", {0x2D18}, CTRL},  // Ctrl-X
    {"\n", {0x240A}, CTRL},    // Ctrl-J
    {"\x0c", {0x260C}, CTRL},  // Ctrl-L
    {"\x17", {0x1117}, CTRL},  // Ctrl-W
    {"\x1a", {0x2C1A}, CTRL},  // Ctrl-Z
    {"\x12", {0x1312}, CTRL},  // Ctrl-R
    {"\x03", {0x2E03}, CTRL},  // Ctrl-C
    {"\x01", {0x1E01}, CTRL},  // Ctrl-A
    {"\x06", {0x2106}, CTRL},  // Ctrl-F
    {"\x16", {0x2F16}, CTRL},  // Ctrl-V
    {"\x10", {0x1910}, CTRL},  // Ctrl-P
    {"\x15", {0x1615}, CTRL},  // Ctrl-U
    {"\x0b", {0x250B}, CTRL},  // Ctrl-K
    {"\x02", {0x3002}, CTRL},  // Ctrl-B
    {"\x1d", {0x1B1D}, CTRL},  // Ctrl-]
    {"\x1c", {0x2B1C}, CTRL},  // Ctrl-backslash
    {"\0"sv, {0x0300}, CTRL},  // Ctrl-@
    // Esc, alone and prefixing Alt.
    {"\033", {KEY_ESC}, 0},
    {"\033\033", {KEY_ESC, KEY_ESC}, 0},
    {"\033\033x", {KEY_ESC, 0x2D00}},
    // Esc before a keypad key's sequence: Alt with that key (tmux's form);
    // before any other key, Esc typed ahead of it.
    {"\033\033[A", {KEY_ESC, KEY_GREY_UP}},
    {"\033\033OP", {KEY_ESC, KEY_F1}},
    {"\033\033Ov", {KEY_ALT_KEYPAD_DIGIT + 6}, ALT},
    {"\033\033Ou\033\033Op", {KEY_ALT_KEYPAD_DIGIT + 5, KEY_ALT_KEYPAD_DIGIT + 0}, ALT},
    {"\033f", {0x2100}, ALT},
    {"\033F", {0x2100}, ALT | SHIFT},
    {"\033e", {0x1200}, ALT},
    {"\033l", {0x2600}, ALT},
    {"\033w", {0x1100}, ALT},
    {"\033s", {0x1F00}, ALT},
    {"\033p", {0x1900}, ALT},
    {"\033t", {0x1400}, ALT},
    {"\033o", {0x1800}, ALT},
    {"\033h", {0x2300}, ALT},
    {"\033i", {0x1700}, ALT},
    {"\0331", {0x7800}, ALT},
    {"\0332", {0x7900}, ALT},
    {"\0333", {0x7A00}, ALT},
    {"\0334", {0x7B00}, ALT},
    {"\033v", {0x2F00}, ALT},
    {"\033g", {0x2200}, ALT},
    {"\033k", {0x2500}, ALT},
    {"\033a", {0x1E00}, ALT},
    {"\033b", {0x3000}, ALT},
    {"\033c", {0x2E00}, ALT},
    {"\033r", {0x1300}, ALT},
    {"\033m", {0x3200}, ALT},
    {"\033z", {0x2C00}, ALT},
    {"\033n", {0x3100}, ALT},
    {"\033\x7f", {0x0E00}, ALT},
    {"\033\r", {0x1C00}, ALT},
    {"\033\t", {0xA500}, ALT},
    {"\033\x06", {0x2100}, ALT | CTRL},
    {"\033\xC3\xA9", {0x0082}, ALT},
    // Esc and an introducer with nothing after it: Alt with that character.
    {"\033[", {0x1A00}, ALT},
    {"\033O", {0x1800}, ALT | SHIFT},
    {"\033P", {0x1900}, ALT | SHIFT},
    {"\033]", {0x1B00}, ALT},
    {"\033O\033[A", {0x1800, KEY_GREY_UP}},
    {"\033[\r", {0x1A00, KEY_ENTER}},
    // Cursor keys are the grey keys, in CSI and SS3 forms, with modifiers.
    {"\033[A", {KEY_GREY_UP}, 0},
    {"\033[B", {KEY_GREY_DOWN}, 0},
    {"\033[C", {KEY_GREY_RIGHT}, 0},
    {"\033[D", {KEY_GREY_LEFT}, 0},
    {"\033[H", {KEY_GREY_HOME}, 0},
    {"\033[F", {KEY_GREY_END}, 0},
    {"\033OA", {KEY_GREY_UP}, 0},
    {"\033OB", {KEY_GREY_DOWN}, 0},
    {"\033OC", {KEY_GREY_RIGHT}, 0},
    {"\033OD", {KEY_GREY_LEFT}, 0},
    {"\033OH", {KEY_GREY_HOME}, 0},
    {"\033OF", {KEY_GREY_END}, 0},
    {"\033[1;5A", {0x8DE0}, CTRL},
    {"\033[1;5B", {0x91E0}, CTRL},
    {"\033[1;5C", {0x74E0}, CTRL},
    {"\033[1;5D", {0x73E0}, CTRL},
    {"\033[1;5H", {0x77E0}, CTRL},
    {"\033[1;5F", {0x75E0}, CTRL},
    {"\033[1;2D", {KEY_GREY_LEFT}, SHIFT},
    {"\033[1;6A", {0x8DE0}, CTRL | SHIFT},
    {"\033[1;3A", {0x9800}, ALT},
    {"\033[1;3H", {0x9700}, ALT},
    {"\033[1;9A", {KEY_GREY_UP}, 0},  // super has no PC key
    {"\033O5A", {0x8DE0}, CTRL},
    {"\033O1;5B", {0x91E0}, CTRL},
    {"\033[1;5:1A", {0x8DE0}, CTRL},  // kitty event types: a press
    {"\033[1;5:3A", {}},              // a release
    // Home, Ins, Del, End, PgUp, PgDn as CSI n ~.
    {"\033[1~", {KEY_GREY_HOME}, 0},
    {"\033[7~", {KEY_GREY_HOME}, 0},
    {"\033[2~", {KEY_GREY_INS}, 0},
    {"\033[3~", {KEY_GREY_DEL}, 0},
    {"\033[4~", {KEY_GREY_END}, 0},
    {"\033[8~", {KEY_GREY_END}, 0},
    {"\033[5~", {KEY_GREY_PGUP}, 0},
    {"\033[6~", {KEY_GREY_PGDN}, 0},
    {"\033[5;5~", {0x84E0}, CTRL},
    {"\033[6;5~", {0x76E0}, CTRL},
    {"\033[3;2~", {KEY_GREY_DEL}, SHIFT},
    {"\033[2;2~", {KEY_GREY_INS}, SHIFT},
    {"\033[3;5~", {0x93E0}, CTRL},
    {"\033[5;3~", {0x9900}, ALT},
    // rxvt: '$' Shift, '^' Ctrl, '@' Ctrl-Shift; ESC [ a-d Shift-arrows,
    // ESC O a-d Ctrl-arrows.
    {"\033[2$", {KEY_GREY_INS}, SHIFT},
    {"\033[3$", {KEY_GREY_DEL}, SHIFT},
    {"\033[7^", {0x77E0}, CTRL},
    {"\033[8^", {0x75E0}, CTRL},
    {"\033[5^", {0x84E0}, CTRL},
    {"\033[3@", {0x93E0}, CTRL | SHIFT},
    {"\033[11^", {0x5E00}, CTRL},
    {"\033[23$", {0x8700}, SHIFT},
    {"\033[a", {KEY_GREY_UP}, SHIFT},
    {"\033[d", {KEY_GREY_LEFT}, SHIFT},
    {"\033Oa", {0x8DE0}, CTRL},
    {"\033Ob", {0x91E0}, CTRL},
    {"\033Oc", {0x74E0}, CTRL},
    {"\033Od", {0x73E0}, CTRL},
    // Function keys.
    {"\033OP", {0x3B00}, 0},
    {"\033OQ", {0x3C00}, 0},
    {"\033OR", {0x3D00}, 0},
    {"\033OS", {0x3E00}, 0},
    {"\033[11~", {0x3B00}, 0},
    {"\033[12~", {0x3C00}, 0},
    {"\033[13~", {0x3D00}, 0},
    {"\033[14~", {0x3E00}, 0},
    {"\033[15~", {0x3F00}, 0},
    {"\033[17~", {0x4000}, 0},
    {"\033[18~", {0x4100}, 0},
    {"\033[19~", {0x4200}, 0},
    {"\033[20~", {0x4300}, 0},
    {"\033[21~", {0x4400}, 0},
    {"\033[23~", {0x8500}, 0},
    {"\033[24~", {0x8600}, 0},
    {"\033[[A", {0x3B00}, 0},
    {"\033[[B", {0x3C00}, 0},
    {"\033[[C", {0x3D00}, 0},
    {"\033[[D", {0x3E00}, 0},
    {"\033[[E", {0x3F00}, 0},
    {"\033[1;2P", {0x5400}, SHIFT},
    {"\033[1;2Q", {0x5500}, SHIFT},  // Shift-F2
    {"\033O2Q", {0x5500}, SHIFT},
    {"\033[12;2~", {0x5500}, SHIFT},
    {"\033[1;3P", {0x6800}, ALT},   // Alt-F1
    {"\033[1;5R", {0x6000}, CTRL},  // Ctrl-F3
    {"\033[1;3S", {0x6B00}, ALT},   // Alt-F4
    {"\033[14;3~", {0x6B00}, ALT},
    {"\033[12;3~", {0x6900}, ALT},    // Alt-F2
    {"\033[13;3~", {0x6A00}, ALT},    // Alt-F3
    {"\033[14;5~", {0x6100}, CTRL},   // Ctrl-F4
    {"\033[15;5~", {0x6200}, CTRL},   // Ctrl-F5
    {"\033[18;5~", {0x6400}, CTRL},   // Ctrl-F7
    {"\033[20;5~", {0x6600}, CTRL},   // Ctrl-F9
    {"\033[18;2~", {0x5A00}, SHIFT},  // Shift-F7
    {"\033[18;3~", {0x6E00}, ALT},    // Alt-F7
    {"\033[20;3~", {0x7000}, ALT},    // Alt-F9
    {"\033[24;2~", {0x8800}, SHIFT},  // Shift-F12
    {"\033[Z", {KEY_SHIFT_TAB}, SHIFT},
    // The keypad in application mode, NumLock on.
    {"\033Op", {0x5230}, 0},
    {"\033Oq", {0x4F31}, 0},
    {"\033Or", {0x5032}, 0},
    {"\033Os", {0x5133}, 0},
    {"\033Ot", {0x4B34}, 0},
    {"\033Ou", {0x4C35}, 0},
    {"\033Ov", {0x4D36}, 0},
    {"\033Ow", {0x4737}, 0},
    {"\033Ox", {0x4838}, 0},
    {"\033Oy", {0x4939}, 0},
    {"\033On", {0x532E}, 0},
    {"\033OM", {KEY_GREY_ENTER}, 0},
    {"\033Ok", {KEY_GREY_PLUS}, 0},
    {"\033Om", {KEY_GREY_MINUS}, 0},
    {"\033Oj", {KEY_GREY_STAR}, 0},
    {"\033Oo", {KEY_GREY_SLASH}, 0},
    {"\033OX", {0x0D3D}, 0},
    {"\033O2w", {KEY_HOME}, SHIFT},  // Shift turns NumLock around
    {"\033O1;2p", {KEY_INS}, SHIFT},
    {"\033[1;2n", {KEY_DEL}, SHIFT},
    {"\033O5w", {0x7700}, CTRL},
    {"\033O5M", {KEY_GREY_CTRL_ENTER}, CTRL},
    {"\033[1;5k", {0x9000}, CTRL},
    // CSI u (kitty) and CSI 27 ; m ; code ~ (modifyOtherKeys).
    {"\033[127;5u", {KEY_CTRL_BACKSPACE}, CTRL},
    {"\033[27;5;127~", {KEY_CTRL_BACKSPACE}, CTRL},
    {"\033[8;5u", {KEY_CTRL_BACKSPACE}, CTRL},
    {"\033[127;3u", {0x0E00}, ALT},
    {"\033[13;5u", {KEY_CTRL_ENTER}, CTRL},
    {"\033[27;5;13~", {KEY_CTRL_ENTER}, CTRL},
    {"\033[13;3u", {0x1C00}, ALT},
    {"\033[13u", {KEY_ENTER}, 0},
    {"\033[9;5u", {0x9400}, CTRL},
    {"\033[9;2u", {KEY_SHIFT_TAB}, SHIFT},
    {"\033[27u", {KEY_ESC}, 0},
    {"\033[27;3u", {0x0100}, ALT},
    {"\033[109;5u", {0x320D}, CTRL},  // Ctrl-M
    {"\033[27;5;109~", {0x320D}, CTRL},
    {"\033[105;5u", {0x1709}, CTRL},  // Ctrl-I
    {"\033[91;5u", {0x1A1B}, CTRL},   // Ctrl-[
    {"\033[93;5u", {0x1B1D}, CTRL},   // Ctrl-]
    {"\033[27;5;91~", {0x1A1B}, CTRL},
    {"\033[27;5;93~", {0x1B1D}, CTRL},
    {"\033[93;6u", {0x1B1D}, CTRL | SHIFT},
    {"\033[27;6;125~", {0x1B1D}, CTRL | SHIFT},
    {"\033[97;5u", {0x1E01}, CTRL},
    {"\033[97;6u", {0x1E01}, CTRL | SHIFT},
    {"\033[97:65;6u", {0x1E01}, CTRL | SHIFT},
    {"\033[97;5:2u", {0x1E01}, CTRL},  // a repeat counts
    {"\033[97;5:3u", {}},              // a release does not
    {"\033[102;3u", {0x2100}, ALT},    // Alt-F
    {"\033[102;33u", {0x2100}, ALT},   // kitty meta counts as Alt
    {"\033[49;3u", {0x7800}, ALT},     // Alt-1
    {"\033[27;3;102~", {0x2100}, ALT},
    {"\033[27;3;52~", {0x7B00}, ALT},  // Alt-4
    {"\033[97u", {0x1E61}, 0},
    {"\033[97;2u", {0x1E41}, SHIFT},
    {"\033[27;2;33~", {0x0221}, SHIFT},
    {"\033[49;5u", {}},  // Ctrl-1: no PC key
    {"\033[233u", {0x0082}, 0},
    {"\033[8364u", {REFUSED}},
    {"\033[57399u", {0x5230}, 0},  // kitty keypad
    {"\033[57401u", {0x5032}, 0},
    {"\033[57406u", {0x4737}, 0},
    {"\033[57408u", {0x4939}, 0},
    {"\033[57409u", {0x532E}, 0},
    {"\033[57410u", {KEY_GREY_SLASH}, 0},
    {"\033[57411u", {KEY_GREY_STAR}, 0},
    {"\033[57412u", {KEY_GREY_MINUS}, 0},
    {"\033[57413u", {KEY_GREY_PLUS}, 0},
    {"\033[57414u", {KEY_GREY_ENTER}, 0},
    {"\033[57414;5u", {KEY_GREY_CTRL_ENTER}, CTRL},
    {"\033[57415u", {0x0D3D}, 0},
    {"\033[57417u", {KEY_LEFT}, 0},
    {"\033[57418u", {KEY_RIGHT}, 0},
    {"\033[57419u", {KEY_UP}, 0},
    {"\033[57420u", {KEY_DOWN}, 0},
    {"\033[57421u", {KEY_PGUP}, 0},
    {"\033[57422u", {KEY_PGDN}, 0},
    {"\033[57423u", {KEY_HOME}, 0},
    {"\033[57424u", {KEY_END}, 0},
    {"\033[57425u", {KEY_INS}, 0},
    {"\033[57426u", {KEY_DEL}, 0},
    {"\033[57427u", {0x4C00}, 0},
    {"\033[57427;2u", {KEY_KP_5}, SHIFT},  // Shift-Begin
    {"\033[57425;2u", {KEY_KP_0}, SHIFT},
    {"\033[57423;5u", {0x7700}, CTRL},
    {"\033[57364u", {0x3B00}, 0},
    {"\033[57365;2u", {0x5500}, SHIFT},
    {"\033[57375;5u", {0x8A00}, CTRL},
    {"\033[57376u", {}},    // F13
    {"\033[57441;2u", {}},  // the Shift key itself
    {"\033[57452u", {}},
    {"\033[57358u", {}},  // Caps Lock
    // Replies and unknown sequences are swallowed whole.
    {"\033[12;40Ra", {0x1E61}},
    {"\033[1;1Ra", {0x1E61}},
    {"\033[>1;4000;29ca", {0x1E61}},
    {"\033[?2026;2$ya", {0x1E61}},
    {"\033[0na", {0x1E61}},
    {"\033[Ia", {0x1E61}},
    {"\033[99~a", {0x1E61}},
    {"\033[25~a", {0x1E61}},
    {"\033[201~a", {0x1E61}},
    {"\033[5za", {0x1E61}},
    {"\033[1;2 qa", {0x1E61}},
    {"\033O9za", {0x1E61}},
    {"\033[=5ua", {0x1E61}},
    {"\033[<64;10;5Ma", {0x1E61}},  // the wheel
    {"\033P1$r0m\033\\a", {0x1E61}},
    {"\033P>|xterm(388)\033\\a", {0x1E61}},
    {"\033]11;rgb:0000/0000/0000\x07"
     "a",
     {0x1E61}},
    {"\033]11;rgb:ffff/ffff/ffff\033\\a", {0x1E61}},
    {"\033_Gi=1;OK\033\\a", {0x1E61}},
    {"\033]11;abc\033[A", {KEY_GREY_UP}},  // an escape ends a string
    {"\033P\033[A", {0x1900, KEY_GREY_UP}},
    {"\033[1;5", {}},  // cut short, timed out
    {"\033[<0;1", {}},
    {"\033P1$r", {}},
    // Bracketed paste: characters as typed, one Enter a line, no commands.
    {"\033[200~ab\033[201~", {0x1E61, 0x3062}, 0},
    {"\033[200~Ab!\033[201~c", {0x1E41, 0x3062, 0x0221, 0x2E63}},
    {"\033[200~x\r\ny\rz\n\n\033[201~",
     {0x2D78, KEY_ENTER, 0x1579, KEY_ENTER, 0x2C7A, KEY_ENTER, KEY_ENTER}},
    {"\033[200~\r\r\n\033[201~", {KEY_ENTER, KEY_ENTER}},
    {"\033[200~a\t\x07\x7f\x08\x03\x1b"
     "b\033[201~",
     {0x1E61, 0x3062}},
    {"\033[200~\033[A\033[201~", {0x1A5B, 0x1E41}},
    {"\033[200~\033OP\033[20x\033[201~", {0x184F, 0x1950, 0x1A5B, 0x0332, 0x0B30, 0x2D78}},
    {"\033[200~\xC3\xA9\xE2\x82\xAC\xFFz\033[201~", {0x0082, REFUSED, 0x2C7A}},
    {"\033[200~\033[200~a\033[201~\033[A",
     {0x1A5B, 0x0332, 0x0B30, 0x0B30, 0x297E, 0x1E61, KEY_GREY_UP}},
    {"\033[200~\033[201~\033", {KEY_ESC}},
};

TEST(InputDecoder, KeysDecodeToBiosCodes) {
  for (const KeyCase& c : keyCases) checkKeys(c, true);
}

TEST(InputDecoder, KeypadFollowsTheNumLockFlag) {
  const KeyCase numLockOff[] = {
      {"\033Op", {KEY_INS}, 0},        {"\033Oq", {KEY_END}, 0},
      {"\033Or", {KEY_DOWN}, 0},       {"\033Os", {KEY_PGDN}, 0},
      {"\033Ot", {KEY_LEFT}, 0},       {"\033Ou", {0x4C00}, 0},
      {"\033Ov", {KEY_RIGHT}, 0},      {"\033Ow", {KEY_HOME}, 0},
      {"\033Ox", {KEY_UP}, 0},         {"\033Oy", {KEY_PGUP}, 0},
      {"\033On", {KEY_DEL}, 0},        {"\033Ok", {KEY_GREY_PLUS}, 0},
      {"\033Om", {KEY_GREY_MINUS}, 0}, {"\033Oj", {KEY_GREY_STAR}, 0},
      {"\033OM", {KEY_GREY_ENTER}, 0}, {"\033O2w", {0x4737}, SHIFT},
      {"\033O1;2q", {0x4F31}, SHIFT},  {"\033[57406u", {KEY_HOME}, 0},
      {"\033[E", {0x4C00}, 0},         {"\033[1;2E", {KEY_KP_5}, SHIFT},  // Begin
      {"\033[G", {0x4C00}, 0},         {"\033[1;2G", {KEY_KP_5}, SHIFT},  // linux console
      {"\033[57423u", {KEY_HOME}, 0},  // the cursor forms never change with NumLock
  };
  for (const KeyCase& c : numLockOff) checkKeys(c, false);
}

TEST(InputDecoder, BackspaceByteFromTerminfo) {
  const KeyCase cases[] = {
      {"\x08", {KEY_BACKSPACE}, 0},
      {"\x7f", {KEY_BACKSPACE}, 0},
      {"\033\x08", {0x0E00}, ALT},
      {"\x17", {0x1117}, CTRL},
  };
  for (const KeyCase& c : cases) checkKeys(c, true, 0x08);
}

// A sequence cut anywhere, or fed a byte at a time, decodes as when whole.
TEST(InputDecoder, SplitSequencesDecodeAsWhole) {
  for (const KeyCase& c : keyCases) {
    DecoderState whole;
    std::string expected = describe(decodeInPieces(whole, c.bytes, {}));
    SCOPED_TRACE(printable(c.bytes));
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      DecoderState s;
      EXPECT_EQ(describe(decodeInPieces(s, c.bytes, {cut})), expected) << "cut at " << cut;
    }
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) everyByte.push_back(cut);
    DecoderState s;
    EXPECT_EQ(describe(decodeInPieces(s, c.bytes, everyByte)), expected) << "byte by byte";
  }
}

TEST(InputDecoder, LoneEscWaitsForTheTimeout) {
  DecoderState s;
  std::vector<InputEvent> out;
  EXPECT_EQ(decoderTimeoutMs(s, 1000), -1);
  EXPECT_TRUE(feed(s, "\033", 1000).empty());
  EXPECT_EQ(decoderTimeoutMs(s, 1000), ESC_TIMEOUT_MS);
  EXPECT_EQ(decoderTimeoutMs(s, 1010), ESC_TIMEOUT_MS - 10);
  decodeTimeout(s, 1000 + ESC_TIMEOUT_MS - 1, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(decoderTimeoutMs(s, 1000 + ESC_TIMEOUT_MS), 0);
  decodeTimeout(s, 1000 + ESC_TIMEOUT_MS, out);
  EXPECT_EQ(describe(out), "key 011B shift 00; ");
  EXPECT_EQ(decoderTimeoutMs(s, 1000 + ESC_TIMEOUT_MS), -1);
}

TEST(InputDecoder, ByteWithinTheTimeoutMakesAlt) {
  DecoderState s;
  EXPECT_TRUE(feed(s, "\033", 1000).empty());
  EXPECT_EQ(describe(feed(s, "f", 1000 + ESC_TIMEOUT_MS - 1)), "key 2100 shift 08; ");
}

TEST(InputDecoder, ByteAfterTheTimeoutFollowsAnEsc) {
  // Even when nobody asked for the timeout in between.
  DecoderState s;
  EXPECT_TRUE(feed(s, "\033", 1000).empty());
  EXPECT_EQ(describe(feed(s, "f", 1000 + ESC_TIMEOUT_MS)),
            "key 011B shift 00; key 2166 shift 00; ");
}

TEST(InputDecoder, TimeoutCountsFromTheFirstPendingByte) {
  DecoderState s;
  std::vector<InputEvent> out;
  feed(s, "\033", 1000);
  feed(s, "[1;", 1020);
  EXPECT_EQ(decoderTimeoutMs(s, 1020), ESC_TIMEOUT_MS - 20);
  // Once a sequence completes, what remains waits from its own arrival.
  EXPECT_EQ(describe(feed(s, "5A\033", 1022)), "key 8DE0 shift 04; ");
  EXPECT_EQ(decoderTimeoutMs(s, 1022), ESC_TIMEOUT_MS);
  decodeTimeout(s, 1022 + ESC_TIMEOUT_MS, out);
  EXPECT_EQ(describe(out), "key 011B shift 00; ");
}

TEST(InputDecoder, PasteNeverTimesOut) {
  DecoderState s;
  std::vector<InputEvent> out;
  EXPECT_EQ(describe(feed(s, "\033[200~a\033[20", 0)), "key 1E61 shift 00; ");
  EXPECT_EQ(decoderTimeoutMs(s, 1000), -1);
  decodeTimeout(s, 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(describe(feed(s, "1~b", 5000)), "key 3062 shift 00; ");
  EXPECT_FALSE(s.inPaste);
}

TEST(InputDecoder, PasteCrLfAcrossReadsIsOneEnter) {
  DecoderState s;
  std::vector<InputEvent> out;
  append(out, feed(s, "\033[200~a\r", 0));
  append(out, feed(s, "\nb\033[201~", 0));
  EXPECT_EQ(describe(out), "key 1E61 shift 00; key 1C0D shift 00; key 3062 shift 00; ");
}

TEST(InputDecoder, LongTerminalStringsAreSwallowedInPieces) {
  DecoderState s;
  std::vector<InputEvent> out;
  append(out, feed(s, "\033]4;1;rgb:", 0));
  for (int i = 0; i < 1000; ++i) append(out, feed(s, "cdcd/", 0));
  EXPECT_LE(s.pending.size(), 4u);
  append(out, feed(s, "\033", 0));
  append(out, feed(s, "\\x", 0));
  EXPECT_EQ(describe(out), "key 2D78 shift 00; ");
}

TEST(InputDecoder, Replies) {
  struct ReplyCase {
    std::string_view bytes;
    int32_t reply, value;
  };
  const ReplyCase cases[] = {
      {"\033[?1u", REPLY_KITTY_FLAGS, 1},    {"\033[?0u", REPLY_KITTY_FLAGS, 0},
      {"\033[?31u", REPLY_KITTY_FLAGS, 31},  {"\033[?62;22c", REPLY_DEVICE_ATTRS, 0},
      {"\033[?1;2c", REPLY_DEVICE_ATTRS, 0},
  };
  for (const ReplyCase& c : cases) {
    DecoderState s;
    std::vector<InputEvent> out = decodeInPieces(s, c.bytes, {});
    SCOPED_TRACE(printable(c.bytes));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, INPUT_REPLY);
    EXPECT_EQ(out[0].reply, c.reply);
    EXPECT_EQ(out[0].value, c.value);
  }
}

// Mouse reports keep the held buttons across reports; each one is an event.
TEST(InputDecoder, SgrMouse) {
  struct Step {
    std::string_view bytes;
    std::string expected;
  };
  const Step steps[] = {
      {"\033[<0;10;5M", "mouse 9,4 buttons 1 shift 00; "},      // left press
      {"\033[<32;11;5M", "mouse 10,4 buttons 1 shift 00; "},    // drag
      {"\033[<2;11;5M", "mouse 10,4 buttons 3 shift 00; "},     // right too
      {"\033[<0;11;6m", "mouse 10,5 buttons 2 shift 00; "},     // left released
      {"\033[<2;11;6m", "mouse 10,5 buttons 0 shift 00; "},     // right released
      {"\033[<35;80;25M", "mouse 79,24 buttons 0 shift 00; "},  // motion, nothing held
      {"\033[<1;1;1M", "mouse 0,0 buttons 4 shift 00; "},       // middle
      {"\033[<35;2;1M", "mouse 1,0 buttons 0 shift 00; "},      // motion clears a lost release
      {"\033[<18;3;4M", "mouse 2,3 buttons 2 shift 04; "},      // Ctrl-right
      {"\033[<6;3;4m", "mouse 2,3 buttons 0 shift 02; "},       // Shift held at release
      {"\033[<8;200;100M", "mouse 199,99 buttons 1 shift 08; "},
      {"\033[<0;200;100m\033[<65;1;1M", "mouse 199,99 buttons 0 shift 00; "},  // wheel ignored
      {"\033[M !!", "mouse 0,0 buttons 1 shift 00; "},                         // the old report
      {"\033[M#!!", "mouse 0,0 buttons 0 shift 00; "},
  };
  DecoderState s;
  for (const Step& step : steps) {
    SCOPED_TRACE(printable(step.bytes));
    EXPECT_EQ(describe(feed(s, step.bytes, 0)), step.expected);
  }
  EXPECT_EQ(s.mouseButtons, 0);
}

TEST(InputDecoder, MouseReportSplitAnywhere) {
  std::string_view report = "\033[<0;12;7M\033[<0;12;7m";
  for (size_t cut = 1; cut < report.size(); ++cut) {
    DecoderState s;
    EXPECT_EQ(describe(decodeInPieces(s, report, {cut})),
              "mouse 11,6 buttons 1 shift 00; mouse 11,6 buttons 0 shift 00; ")
        << "cut at " << cut;
  }
}

}  // namespace
