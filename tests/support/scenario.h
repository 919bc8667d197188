// Runs the whole editor against the headless platform: a key script goes
// in; the screen, the cursor and the files written are there to check.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"

struct RunResult {
  bool exited = false;  // the program ended through its exit
  int exitCode = -1;
  bool idle = false;  // the program waited for input after the script ran out
};

// The screen as people read it: code page 437 shown as UTF-8.
std::string screenRow(int row);
std::string screenText();
// A row's characters as code page 437 bytes: one byte a column, for finding columns.
std::string rowCells(int row);
uint8_t charAt(int row, int col);
uint8_t attrAt(int row, int col);
// A row of a recorded frame.
std::string frameRow(const std::vector<uint16_t>& frame, int row);
// Whether any frame the program presented shows `text` on one of its rows.
bool shown(const std::string& text);

// A test in its own empty current directory holding a help file with no
// topics. On failure the screen is printed.
class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs corvane with `args` (after the program name) and `script`.
  RunResult run(std::vector<std::string> args, std::string_view script);
  // Sets up the platform alone (screen, keyboard, colours, the four windows
  // cleared), for tests that call rooms directly; then queues `script`.
  void startPlatform(std::string_view script);
  // After startPlatform: the statusbar on row 24 and the edit rows 0-23,
  // the windows cleared for them.
  void statusbarAtBottom();
  // Queues more keys.
  void keys(std::string_view script);

  void writeFile(const std::string& name, std::string_view bytes);
  std::string readFile(const std::string& name);
  // Every regular file of the test's directory with its bytes, by its path
  // from there; the help file and the configuration directory left out.
  std::map<std::string, std::string> filesOnDisk();

  std::filesystem::path dir;
  std::filesystem::path oldDir;
};

// Runs `body` and catches the program's exit and the idle stop.
template <class F>
RunResult runCaught(F body) {
  RunResult r;
  try {
    body();
  } catch (const HeadlessExit& e) {
    r.exited = true;
    r.exitCode = e.code;
  } catch (const HeadlessIdle&) {
    r.idle = true;
  }
  return r;
}

// Runs `body` and catches the idle stop of the headless backend; true when
// the body ran out of input.
template <class F>
bool runUntilIdle(F body) {
  try {
    body();
  } catch (const HeadlessIdle&) {
    return true;
  }
  return false;
}
