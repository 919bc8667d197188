/*
 * Turns a written key name such as "Ctrl-F5" into the BIOS code that the builders in key_codes
 * produce. Modifier prefixes are stripped first and gathered as shift bits, then the rest is
 * matched as a hex literal, a named key, a function key or a single character. Names are compared
 * without regard to case, and one that matches nothing gives 0.
 */
#include "platform/key_names.h"

#include <cctype>
#include <string>

#include "platform/input_event.h"
#include "platform/key_codes.h"

namespace {

// The casts to uint8_t matter: std::tolower is undefined for negative values, which a signed char
// can hold.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

struct GreyName {
  std::string_view name;
  GreyKey key;
};
constexpr GreyName greyNames[] = {
    {"Home", GREY_HOME},   {"Up", GREY_UP},   {"PgUp", GREY_PGUP}, {"Left", GREY_LEFT},
    {"Right", GREY_RIGHT}, {"End", GREY_END}, {"Down", GREY_DOWN}, {"PgDn", GREY_PGDN},
    {"Ins", GREY_INS},     {"Del", GREY_DEL},
};

struct KeypadName {
  std::string_view name;
  KeypadKey key;
};
constexpr KeypadName keypadNames[] = {
    {"KP0", KP_0},     {"KP1", KP_1},    {"KP2", KP_2},     {"KP3", KP_3},
    {"KP4", KP_4},     {"KP5", KP_5},    {"KP6", KP_6},     {"KP7", KP_7},
    {"KP8", KP_8},     {"KP9", KP_9},    {"KP.", KP_DOT},   {"KP+", KP_PLUS},
    {"KP-", KP_MINUS}, {"KP*", KP_STAR}, {"KP/", KP_SLASH}, {"KPEnter", KP_ENTER},
};

}  // namespace

uint16_t keyCodeFromName(std::string_view name, bool numLock, uint8_t* shiftOut) {
  uint8_t shift = 0;
  // Prefixes may come in any order. Each needs at least one character after it, so "Ctrl--" leaves
  // "-" as the key, while a bare "Ctrl-" is not stripped.
  for (;;) {
    if (name.size() > 6 && sameName(name.substr(0, 6), "Shift-")) {
      shift |= SHIFT_LEFT;
      name.remove_prefix(6);
    } else if (name.size() > 5 && sameName(name.substr(0, 5), "Ctrl-")) {
      shift |= SHIFT_CTRL;
      name.remove_prefix(5);
    } else if (name.size() > 4 && sameName(name.substr(0, 4), "Alt-")) {
      shift |= SHIFT_ALT;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  // Written before the lookup, so the caller gets the modifiers even when the result is 0.
  if (shiftOut) *shiftOut = shift;
  // Four hex digits are taken as a finished code; prefixes do not alter it.
  if (name.size() == 6 && name.substr(0, 2) == "0x") {
    return uint16_t(std::stoul(std::string(name.substr(2)), nullptr, 16));
  }
  if (sameName(name, "Esc")) return escKeyCode(shift);
  if (sameName(name, "Enter")) return enterKeyCode(shift);
  if (sameName(name, "GreyEnter")) return keypadKeyCode(KP_ENTER, shift, numLock);
  if (sameName(name, "Tab")) return tabKeyCode(shift);
  if (sameName(name, "Backspace") || sameName(name, "BS")) return backspaceKeyCode(shift);
  // Rewritten to one character so that the last branch handles it with its modifiers.
  if (sameName(name, "Space")) name = " ";
  for (const GreyName& g : greyNames)
    if (sameName(name, g.name)) return greyKeyCode(g.key, shift);
  for (const KeypadName& k : keypadNames)
    if (sameName(name, k.name)) return keypadKeyCode(k.key, shift, numLock);
  // A lone "F" is too short for this branch and is treated as a letter below.
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f') &&
      std::isdigit(uint8_t(name[1]))) {
    int n = std::stoi(std::string(name.substr(1)));
    return functionKeyCode(n, shift);
  }
  if (name.size() == 1) {
    uint8_t c = uint8_t(name[0]);
    if (shift & SHIFT_CTRL) return ctrlKeyCode(c);
    if (shift & SHIFT_ALT) return altKeyCode(c);
    // A capital implies Shift, so the bits are stored again: "A" gives 0x1E41 with SHIFT_LEFT.
    if (std::isupper(c)) shift |= SHIFT_LEFT;
    if (shiftOut) *shiftOut = shift;
    return charKeyCode(c);
  }
  return 0;
}
