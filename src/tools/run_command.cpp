/*
 * Encodes the command at the cursor into the shared load buffer, as a record with its code in the
 * first byte and its payload from byte 3, then acts on that code. Whatever the load buffer held
 * before is lost.
 */
#include "tools/run_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/messages.h"
#include "platform/music.h"
#include "platform/screen.h"
#include "project/commands.h"
#include "tools/shell.h"

namespace {

constexpr int RECORD_PAYLOAD = 3;  // code and length before it
constexpr int CLEARED_BYTES = 512;

// The NUL-ended text at `at` in the load buffer, never reading past it.
std::string bufferText(int at) {
  const char* start = reinterpret_cast<const char*>(loadBuffer + at);
  // The length is capped at the bytes left in the buffer, so text without a NUL ends with the
  // buffer.
  return std::string(start, strnlen(start, size_t(LOAD_BUFFER_SIZE - at)));
}

// A RUN record's arguments: the count, then each argument and its NUL.
std::vector<std::string> runArguments() {
  int count = loadBuffer[RECORD_PAYLOAD];
  std::vector<std::string> args;
  int at = RECORD_PAYLOAD + 1;
  // The count byte alone is not relied on: the loop also stops at the argument limit and at the
  // buffer's end.
  for (int i = 0; i < count && i < RUN_ARGUMENTS_KEPT && at < LOAD_BUFFER_SIZE; ++i) {
    args.push_back(bufferText(at));
    // An argument of two bytes at 4 has its NUL at 6, so the next one starts at 7.
    at += int(args.back().size()) + 1;
  }
  return args;
}

}  // namespace

void runCommandAtCursor() {
  const CardWindow& w = current();
  int line = cursorLine(currentWindow);
  if ((w.kind != KIND_INIT && w.kind != KIND_COMMAND) || w.lines[line][0] == ';') {
    beep();
    return;
  }
  // Clearing comes before encoding, so bytes in this range that the encoder leaves alone read as
  // NUL.
  std::memset(loadBuffer, 0, CLEARED_BYTES);
  int column = 0, output = 0;
  if (!encodeCommand(&line, &column, &output)) {
    reportMessage(MESSAGE_WAIT, MSG_INVALID_COMMAND, "");
    return;
  }
  switch (loadBuffer[0]) {
    case COMMAND_PLAY: kitMusic(reinterpret_cast<const char*>(loadBuffer + RECORD_PAYLOAD)); break;
    case COMMAND_RUNBAT: dosShell(SHELL_COMMAND_LINE, {bufferText(RECORD_PAYLOAD)}); break;
    case COMMAND_RUN: {
      std::vector<std::string> args = runArguments();
      // The first argument is the program's name, so without it there is nothing to start.
      if (args.empty() || args[0].empty())
        reportMessage(MESSAGE_WAIT, MSG_INVALID_COMMAND, "");
      else
        dosShell(SHELL_PROGRAM, args);
      break;
    }
    default: reportMessage(MESSAGE_WAIT, MSG_CANNOT_RUN_IN_EDITOR, ""); break;
  }
}
