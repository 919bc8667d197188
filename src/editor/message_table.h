// The numbered messages of the system, each a list of text fragments with
// two special items: the caller's argument and a line break.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int MESSAGE_COUNT = 99;    // messages 0 to 98
constexpr int FRAGMENT_COUNT = 155;  // fragments 0 to 154; 0 is never used
constexpr uint8_t MSG_ARGUMENT = 254;
constexpr uint8_t MSG_NEW_LINE = 255;
constexpr int MESSAGE_LINE_SIZE = 81;  // at most 80 characters and a NUL

extern const std::string_view fragmentTable[FRAGMENT_COUNT];

// Each message: its line count (1-4), then fragment numbers, MSG_ARGUMENT
// and MSG_NEW_LINE items, then 0.
extern const uint8_t* const messageTable[MESSAGE_COUNT];

// The line assembled by the last nextMessageLine call, NUL-terminated.
extern char messageLine[MESSAGE_LINE_SIZE];

// Number of lines of message `m`.
int messageLineCount(int m);

// Assembles the next line of message `m` into messageLine: 1 when more
// lines follow, 0 after the last one (the position then returns to the
// start). An argument that is a line's first item and longer than 60
// characters shows as "....."; a line never holds more than 80 characters.
int nextMessageLine(int m, const char* argument);

// Puts the line position back to the start (used at start-up).
void resetMessageLines();
