// The command language of Init and Command cards: each command line is
// checked and encoded into a compact record for the reading program.
#pragma once

// Command codes, the first byte of each record.
enum : int {
  COMMAND_RANDOM_INCLUDE = 1,
  COMMAND_RANDOM_ALL = 2,
  COMMAND_RANDOM_EXCLUDE = 3,
  COMMAND_RANDOM_JUMP = 4,
  COMMAND_RUNBAT = 11,
  COMMAND_RUN = 12,
  COMMAND_PLAY = 21,
};

// What a RANDOM list's card numbers become in the record: the compiled
// index of the card. A compile points it at its own checked mapping;
// outside a compile (trying a command out) it is compiledIndex, since a
// RANDOM command never runs in the editor.
extern int (*commandCardIndex)(int card);

// Encodes the next command of the current window's card, searching from
// card line *line (from the line after it when *column is above 0: the
// previous command ended on that line), into the load buffer at *output.
// 1 when a valid command was found: its record is written and the three
// positions are moved past it; 0 otherwise, with them unchanged.
int encodeCommand(int* line, int* column, int* output);
