// Key names as people write them ("Alt-F4", "Ctrl-Left", "KP7", "Enter"),
// for key scripts and documentation.
#pragma once
#include <cstdint>
#include <string_view>

// The key code of `name` with the SHIFT_* bits it implies, or 0 when the
// name is unknown. Modifier prefixes "Shift-", "Ctrl-", "Alt-" combine.
// Cursor-block names (Up, Home, Del, ...) are the grey keys; keypad keys
// are KP0-KP9, "KP.", "KP+", "KP-", "KP*", "KP/" and "KPEnter", read with
// the NumLock flag `numLock`. "0x" and four hex digits give a code as is.
uint16_t keyCodeFromName(std::string_view name, bool numLock, uint8_t* shift);
