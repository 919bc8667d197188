// What every cursor movement and editing key must leave true of the
// current card window, for tests that check it after each step.
#pragma once
#include <cstdint>
#include <string>

// A screen cell for a failure message: its character (\xNN when not
// printable) and its attribute.
std::string describeCell(uint16_t cell);

// What every line must be: at most 120 bytes, NUL at byte 120, every byte
// after the terminating NUL zero, at most 80 visible characters, and every
// linkword a start code, at least one character, LINK_END and two number
// bytes. "" when it holds, else what is wrong.
std::string lineProblem(const uint8_t* line);

// Whether windowProblems also checks every line with lineProblem.
enum LineCheck { LINES_AS_THEY_ARE, LINES_VALID };

// The current window's view and cursor in range, the cursor's byte index
// and link the ones its column gives, the hardware cursor on the window's
// cursor, every line valid when asked, and a screen a full redraw does not
// change. "" when all hold, else each thing wrong. Ends with the full
// redraw done.
std::string windowProblems(LineCheck lines);
