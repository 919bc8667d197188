// The key names against the builders that make the codes a PC gives, so
// that a name on the wrong code fails here rather than as a dead key.
#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/input_event.h"

namespace {

// The shift masks handed to the builders, which take them as one byte. The decoder's tests show
// Ctrl as 04 and Alt as 08 in the events they describe.
constexpr uint8_t CTRL = SHIFT_CTRL;
constexpr uint8_t ALT = SHIFT_ALT;
// Shift here is the left key's bit alone, so the table does not try the builders with the right
// Shift.
constexpr uint8_t SHIFT = SHIFT_LEFT;

// One row of the table: a constant from the header beside the result of the builder call that
// should produce it. The two codes have the same type, so swapping them would still compile and
// would only mislead in the failure message.
struct NamedKey {
  const char* name;
  // Scan code in the high byte, character in the low one. KEY_ESC, for example, is 011B: scan code
  // 01, character 1B.
  uint16_t code;   // the name's value
  uint16_t built;  // what the builder gives for that key
};

// Writes the name once and uses it twice, as text for the failure message and as the value to
// compare. The # operator takes the argument as spelled, so the message shows the identifier and
// not its number. A builder call with commas, such as functionKeyCode(2, SHIFT), still counts as
// one argument because its parentheses enclose them. The order inside the braces must follow the
// fields of NamedKey.
#define KEY(name, built) \
  { #name, name, built }

// The table is kept by hand, and a name is checked only if it has a row here, so a new key
// constant needs one too. The last argument of keypadKeyCode is the NumLock state: KP_0 gives
// KEY_INS when it is false and KEY_KP_0 when it is true. The grey cursor keys have their own
// builder because their codes must differ from those of the keypad keys with the same legends. Row
// order matters only when two rows share a code, as the later one is then reported.
const NamedKey NAMED_KEYS[] = {
    KEY(KEY_ESC, escKeyCode(0)),
    KEY(KEY_ENTER, enterKeyCode(0)),
    KEY(KEY_CTRL_ENTER, enterKeyCode(CTRL)),
    KEY(KEY_ALT_ENTER, enterKeyCode(ALT)),
    KEY(KEY_GREY_ENTER, keypadKeyCode(KP_ENTER, 0, false)),
    KEY(KEY_GREY_CTRL_ENTER, keypadKeyCode(KP_ENTER, CTRL, false)),
    KEY(KEY_BACKSPACE, backspaceKeyCode(0)),
    KEY(KEY_CTRL_BACKSPACE, backspaceKeyCode(CTRL)),
    KEY(KEY_ALT_BACKSPACE, backspaceKeyCode(ALT)),
    KEY(KEY_TAB, tabKeyCode(0)),
    KEY(KEY_SHIFT_TAB, tabKeyCode(SHIFT)),

    KEY(KEY_F1, functionKeyCode(1, 0)),
    KEY(KEY_F2, functionKeyCode(2, 0)),
    KEY(KEY_F3, functionKeyCode(3, 0)),
    KEY(KEY_F4, functionKeyCode(4, 0)),
    KEY(KEY_F5, functionKeyCode(5, 0)),
    KEY(KEY_F6, functionKeyCode(6, 0)),
    KEY(KEY_F7, functionKeyCode(7, 0)),
    KEY(KEY_F8, functionKeyCode(8, 0)),
    KEY(KEY_F9, functionKeyCode(9, 0)),
    KEY(KEY_F10, functionKeyCode(10, 0)),
    KEY(KEY_F11, functionKeyCode(11, 0)),
    KEY(KEY_SHIFT_F2, functionKeyCode(2, SHIFT)),
    KEY(KEY_SHIFT_F7, functionKeyCode(7, SHIFT)),
    KEY(KEY_CTRL_F4, functionKeyCode(4, CTRL)),
    KEY(KEY_CTRL_F5, functionKeyCode(5, CTRL)),
    KEY(KEY_CTRL_F7, functionKeyCode(7, CTRL)),
    KEY(KEY_CTRL_F9, functionKeyCode(9, CTRL)),
    KEY(KEY_ALT_F1, functionKeyCode(1, ALT)),
    KEY(KEY_ALT_F2, functionKeyCode(2, ALT)),
    KEY(KEY_ALT_F3, functionKeyCode(3, ALT)),
    KEY(KEY_ALT_F4, functionKeyCode(4, ALT)),
    KEY(KEY_ALT_F7, functionKeyCode(7, ALT)),
    KEY(KEY_ALT_F9, functionKeyCode(9, ALT)),

    KEY(KEY_GREY_HOME, greyKeyCode(GREY_HOME, 0)),
    KEY(KEY_GREY_UP, greyKeyCode(GREY_UP, 0)),
    KEY(KEY_GREY_PGUP, greyKeyCode(GREY_PGUP, 0)),
    KEY(KEY_GREY_LEFT, greyKeyCode(GREY_LEFT, 0)),
    KEY(KEY_GREY_RIGHT, greyKeyCode(GREY_RIGHT, 0)),
    KEY(KEY_GREY_END, greyKeyCode(GREY_END, 0)),
    KEY(KEY_GREY_DOWN, greyKeyCode(GREY_DOWN, 0)),
    KEY(KEY_GREY_PGDN, greyKeyCode(GREY_PGDN, 0)),
    KEY(KEY_GREY_INS, greyKeyCode(GREY_INS, 0)),
    KEY(KEY_GREY_DEL, greyKeyCode(GREY_DEL, 0)),
    KEY(KEY_GREY_CTRL_UP, greyKeyCode(GREY_UP, CTRL)),
    KEY(KEY_GREY_CTRL_PGUP, greyKeyCode(GREY_PGUP, CTRL)),
    KEY(KEY_GREY_CTRL_LEFT, greyKeyCode(GREY_LEFT, CTRL)),
    KEY(KEY_GREY_CTRL_RIGHT, greyKeyCode(GREY_RIGHT, CTRL)),
    KEY(KEY_GREY_CTRL_END, greyKeyCode(GREY_END, CTRL)),
    KEY(KEY_GREY_CTRL_DOWN, greyKeyCode(GREY_DOWN, CTRL)),
    KEY(KEY_GREY_CTRL_PGDN, greyKeyCode(GREY_PGDN, CTRL)),
    KEY(KEY_ALT_HOME, greyKeyCode(GREY_HOME, ALT)),
    KEY(KEY_ALT_UP, greyKeyCode(GREY_UP, ALT)),
    KEY(KEY_ALT_PGUP, greyKeyCode(GREY_PGUP, ALT)),
    KEY(KEY_ALT_LEFT, greyKeyCode(GREY_LEFT, ALT)),
    KEY(KEY_ALT_RIGHT, greyKeyCode(GREY_RIGHT, ALT)),
    KEY(KEY_ALT_END, greyKeyCode(GREY_END, ALT)),
    KEY(KEY_ALT_DOWN, greyKeyCode(GREY_DOWN, ALT)),
    KEY(KEY_ALT_PGDN, greyKeyCode(GREY_PGDN, ALT)),

    // The keypad without NumLock is the cursor block of an old keyboard.
    KEY(KEY_INS, keypadKeyCode(KP_0, 0, false)),
    KEY(KEY_END, keypadKeyCode(KP_1, 0, false)),
    KEY(KEY_DOWN, keypadKeyCode(KP_2, 0, false)),
    KEY(KEY_PGDN, keypadKeyCode(KP_3, 0, false)),
    KEY(KEY_LEFT, keypadKeyCode(KP_4, 0, false)),
    KEY(KEY_RIGHT, keypadKeyCode(KP_6, 0, false)),
    KEY(KEY_HOME, keypadKeyCode(KP_7, 0, false)),
    KEY(KEY_UP, keypadKeyCode(KP_8, 0, false)),
    KEY(KEY_PGUP, keypadKeyCode(KP_9, 0, false)),
    KEY(KEY_DEL, keypadKeyCode(KP_DOT, 0, false)),
    KEY(KEY_CTRL_END, keypadKeyCode(KP_1, CTRL, false)),
    KEY(KEY_CTRL_PGDN, keypadKeyCode(KP_3, CTRL, false)),
    KEY(KEY_CTRL_LEFT, keypadKeyCode(KP_4, CTRL, false)),
    KEY(KEY_CTRL_RIGHT, keypadKeyCode(KP_6, CTRL, false)),
    KEY(KEY_CTRL_PGUP, keypadKeyCode(KP_9, CTRL, false)),
    KEY(KEY_KP_0, keypadKeyCode(KP_0, 0, true)),
    KEY(KEY_KP_1, keypadKeyCode(KP_1, 0, true)),
    KEY(KEY_KP_2, keypadKeyCode(KP_2, 0, true)),
    KEY(KEY_KP_3, keypadKeyCode(KP_3, 0, true)),
    KEY(KEY_KP_4, keypadKeyCode(KP_4, 0, true)),
    KEY(KEY_KP_5, keypadKeyCode(KP_5, 0, true)),
    KEY(KEY_KP_6, keypadKeyCode(KP_6, 0, true)),
    KEY(KEY_KP_7, keypadKeyCode(KP_7, 0, true)),
    KEY(KEY_KP_8, keypadKeyCode(KP_8, 0, true)),
    KEY(KEY_KP_9, keypadKeyCode(KP_9, 0, true)),
    KEY(KEY_KP_DOT, keypadKeyCode(KP_DOT, 0, true)),
    KEY(KEY_GREY_PLUS, keypadKeyCode(KP_PLUS, 0, true)),
    KEY(KEY_GREY_MINUS, keypadKeyCode(KP_MINUS, 0, true)),
    KEY(KEY_GREY_STAR, keypadKeyCode(KP_STAR, 0, true)),
    KEY(KEY_GREY_SLASH, keypadKeyCode(KP_SLASH, 0, true)),

    KEY(KEY_ALT_A, altKeyCode('a')),
    KEY(KEY_ALT_B, altKeyCode('b')),
    KEY(KEY_ALT_C, altKeyCode('c')),
    KEY(KEY_ALT_D, altKeyCode('d')),
    KEY(KEY_ALT_E, altKeyCode('e')),
    KEY(KEY_ALT_F, altKeyCode('f')),
    KEY(KEY_ALT_G, altKeyCode('g')),
    KEY(KEY_ALT_H, altKeyCode('h')),
    KEY(KEY_ALT_I, altKeyCode('i')),
    KEY(KEY_ALT_K, altKeyCode('k')),
    KEY(KEY_ALT_L, altKeyCode('l')),
    KEY(KEY_ALT_N, altKeyCode('n')),
    KEY(KEY_ALT_O, altKeyCode('o')),
    KEY(KEY_ALT_P, altKeyCode('p')),
    KEY(KEY_ALT_R, altKeyCode('r')),
    KEY(KEY_ALT_S, altKeyCode('s')),
    KEY(KEY_ALT_T, altKeyCode('t')),
    KEY(KEY_ALT_U, altKeyCode('u')),
    KEY(KEY_ALT_V, altKeyCode('v')),
    KEY(KEY_ALT_W, altKeyCode('w')),
    KEY(KEY_ALT_Z, altKeyCode('z')),
    KEY(KEY_ALT_1, altKeyCode('1')),
    KEY(KEY_ALT_2, altKeyCode('2')),
    KEY(KEY_ALT_3, altKeyCode('3')),
    KEY(KEY_ALT_4, altKeyCode('4')),
    KEY(KEY_ALT_COMMA, altKeyCode(',')),
    KEY(KEY_ALT_PERIOD, altKeyCode('.')),

    KEY(KEY_CTRL_A, ctrlKeyCode('a')),
    KEY(KEY_CTRL_B, ctrlKeyCode('b')),
    KEY(KEY_CTRL_C, ctrlKeyCode('c')),
    KEY(KEY_CTRL_D, ctrlKeyCode('d')),
    KEY(KEY_CTRL_E, ctrlKeyCode('e')),
    KEY(KEY_CTRL_F, ctrlKeyCode('f')),
    KEY(KEY_CTRL_G, ctrlKeyCode('g')),
    KEY(KEY_CTRL_H, ctrlKeyCode('h')),
    KEY(KEY_CTRL_J, ctrlKeyCode('j')),
    KEY(KEY_CTRL_K, ctrlKeyCode('k')),
    KEY(KEY_CTRL_L, ctrlKeyCode('l')),
    KEY(KEY_CTRL_M, ctrlKeyCode('m')),
    KEY(KEY_CTRL_P, ctrlKeyCode('p')),
    KEY(KEY_CTRL_R, ctrlKeyCode('r')),
    KEY(KEY_CTRL_S, ctrlKeyCode('s')),
    KEY(KEY_CTRL_T, ctrlKeyCode('t')),
    KEY(KEY_CTRL_U, ctrlKeyCode('u')),
    KEY(KEY_CTRL_V, ctrlKeyCode('v')),
    KEY(KEY_CTRL_W, ctrlKeyCode('w')),
    KEY(KEY_CTRL_X, ctrlKeyCode('x')),
    KEY(KEY_CTRL_Y, ctrlKeyCode('y')),
    KEY(KEY_CTRL_Z, ctrlKeyCode('z')),
    KEY(KEY_CTRL_LEFT_BRACKET, ctrlKeyCode('[')),
    KEY(KEY_CTRL_RIGHT_BRACKET, ctrlKeyCode(']')),

    KEY(KEY_GRAVE, charKeyCode('`')),
    KEY(KEY_TILDE, charKeyCode('~')),
};

#undef KEY

// Walks the whole table with EXPECT checks, so one run reports every bad row instead of stopping
// at the first. Each row must have a real code, agree with its builder, and differ from all rows
// before it.
TEST(KeyNames, EachNameIsTheCodeItsKeyGives) {
  // Holds the codes of the rows already visited, taken from the names rather than the builders.
  std::set<uint16_t> codes;
  for (const NamedKey& k : NAMED_KEYS) {
    // Equality alone would pass a row whose name and builder were both zero, so zero is ruled out
    // separately.
    EXPECT_NE(k.built, 0) << k.name;
    // std::hex affects only the code streamed after it, giving a form that can be read as scan
    // code and character.
    EXPECT_EQ(k.code, k.built) << k.name << " is " << std::hex << k.code;
    // insert reports false in second when the code is already in the set. Keys that share a
    // character must still differ in scan code: the decoder's tests expect 1C0D for Enter and 320D
    // for Ctrl-M, both with character 0D. Giving one key two names in the table would fail here as
    // well.
    EXPECT_TRUE(codes.insert(k.code).second) << k.name << " repeats a code";
  }
}

}  // namespace
