// Card kinds and in-line link codes.
#pragma once
#include <cstdint>

enum CardKind : uint8_t {
  KIND_GRAPHIC = 1,
  KIND_PLAIN = 22,
  KIND_COMMAND = 23,
  KIND_CARD = 24,
  KIND_HOME = 25,
  KIND_INIT = 73,
};

enum LinkCode : uint8_t {
  LINK_GRAPHIC = 1,
  LINK_END = 18,
  LINK_NOTE = 19,
  LINK_DOOR = 22,
  LINK_ACTION = 23,
  LINK_CROSS = 29,
};

constexpr int LOAD_BUFFER_SIZE = 6180;

// The load buffer every whole-file read and write goes through.
extern uint8_t loadBuffer[LOAD_BUFFER_SIZE];

// Modes of readCard.
enum : int {
  READ_ANY_FILE = 0,  // no card-type check; a missing file is reported
};

// Loads a file into a window: 1, or 0 after a message.
int readCard(int window, const char* name, int mode);
// Writes a window's card: 1, or 0 after a message.
int writeCard(int window);
