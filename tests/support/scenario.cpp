/*
 * Gives each test a fresh directory and a reset headless platform, and turns what the program did
 * into values to compare. A test writes its files, then calls run, which queues the key script and
 * starts the program's main function in the same process; runCaught turns the exception that ends
 * it into a RunResult. Since the program's state is global, the screen functions and the editor's
 * own variables can still be read after the run. Tests that call rooms directly use startPlatform
 * instead of run.
 */
#include "support/scenario.h"

#include <fstream>
#include <random>
#include <sstream>

#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/help_viewer.h"
#include "ui/rooms.h"

std::string frameRow(const std::vector<uint16_t>& frame, int row) {
  std::string out;
  // A cell holds its character in the low byte and its attribute in the high byte. The UTF-8
  // result may have more bytes than columns, so a position found in it is not a column number.
  for (int c = 0; c < SCREEN_COLS; ++c) appendUtf8(out, cp437ToUnicode[frame[row * 80 + c] & 0xFF]);
  return out;
}

bool shown(const std::string& text) {
  // Looks through the recorded frames, not just the last screen, so text that has since been
  // covered or erased is found too.
  for (const auto& frame : headlessFrames())
    for (int r = 0; r < SCREEN_ROWS; ++r)
      if (frameRow(frame, r).find(text) != std::string::npos) return true;
  return false;
}

std::string screenRow(int row) {
  const uint16_t* page = displayedPage();
  return frameRow(std::vector<uint16_t>(page, page + SCREEN_CELLS), row);
}

std::string rowCells(int row) {
  std::string out;
  for (int c = 0; c < SCREEN_COLS; ++c) out += char(displayedPage()[row * 80 + c] & 0xFF);
  return out;
}

std::string screenText() {
  std::string out;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", r);
    out += label + screenRow(r) + "|\n";
  }
  return out;
}

uint8_t charAt(int row, int col) { return uint8_t(displayedPage()[row * 80 + col]); }
uint8_t attrAt(int row, int col) { return uint8_t(displayedPage()[row * 80 + col] >> 8); }

void ScenarioTest::SetUp() {
  oldDir = std::filesystem::current_path();
  std::random_device rd;
  // The random number keeps test processes that run at the same time out of each other's
  // directories.
  dir = std::filesystem::temp_directory_path() / ("corvane-test-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // The user's own configuration stays out of the tests.
  setenv("XDG_CONFIG_HOME", (dir / ".config").c_str(), 1);
  writeFile("CV.HLP", std::string("\xEC\x03\x0F\x00", 4));
  setDataFileSearch(false, "");
  headlessReset();
  registerRooms();
}

void ScenarioTest::TearDown() {
  // Printed first, while the screen is still as the test left it.
  if (HasFailure()) std::cerr << "Screen:\n" << screenText();
  resetHelpState();
  // The old directory is entered before the test's own is removed, so the process is not left in a
  // deleted directory. The error_code form of remove_all does not throw, so a failed removal does
  // not fail the test.
  std::filesystem::current_path(oldDir);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

RunResult ScenarioTest::run(std::vector<std::string> args, std::string_view script) {
  std::string err = headlessAddScript(script);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(err, "") << "bad key script";
  std::vector<std::string> argv = {"corvane"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> ptrs;
  // The pointers lead into the strings of argv, so argv must not change from here until the
  // program ends. The closing null is not counted in argc, as in a real argument list.
  for (std::string& a : argv) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  return runCaught([&] { corvaneMain(int(argv.size()), ptrs.data()); });
}

void ScenarioTest::startPlatform(std::string_view script) {
  setUpWithoutConfiguration();
  keys(script);
}

void ScenarioTest::statusbarAtBottom() {
  statusbarRow = 24;
  firstEditRow = 0;
  lastEditRow = 23;
  for (int w = 0; w < WINDOW_COUNT; ++w) clearWindow(w, 1);
}

// A bad script fails the test but returns only from this function; the calling test goes on.
void ScenarioTest::keys(std::string_view script) {
  std::string err = headlessAddScript(script);
  ASSERT_EQ(err, "") << "bad key script";
}

// An existing file is replaced. The directory part of a name must exist already, since opening the
// stream does not create it.
void ScenarioTest::writeFile(const std::string& name, std::string_view bytes) {
  std::ofstream f(dir / name, std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::map<std::string, std::string> ScenarioTest::filesOnDisk() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string name = std::filesystem::relative(e.path(), dir).generic_string();
    // The prefix test leaves out any path that begins with ".config", not only the directory of
    // that name.
    if (e.is_regular_file() && name != "CV.HLP" && name.rfind(".config", 0) != 0)
      files[name] = readFile(name);
  }
  return files;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ScenarioTest::readFile(const std::string& name) {
  std::ifstream f(dir / name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
