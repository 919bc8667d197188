// project_compiler NAME: compiles the project whose Homecard NAME lies in
// the current directory, as the Project menu's Compile Project does, on
// the headless platform: Yes to its question and Enter to every box. The
// exit status is 0 when the compile succeeded; the messages it showed go
// to standard error otherwise.
#include <cstdio>
#include <string>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/startup.h"
#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/compiler.h"
#include "project/project.h"
#include "ui/rooms.h"

namespace {

// The rows of the last page shown, for a compile that failed.
std::string lastScreen() {
  std::string out;
  if (headlessFrames().empty()) return out;
  const auto& page = headlessFrames().back();
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    std::string row;
    for (int c = 0; c < SCREEN_COLS; ++c) {
      uint8_t ch = uint8_t(page[size_t(r * SCREEN_COLS + c)]);
      row += ch >= 32 && ch < 127 ? char(ch) : ' ';
    }
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: project_compiler NAME\n", stderr);
    return 2;
  }
  headlessReset();
  registerRooms();
  setUpWithoutConfiguration();
  if (!loadCard(READ_HOMECARD, argv[1], 0)) {
    std::fprintf(stderr, "project_compiler: the Homecard %s does not load\n%s", argv[1],
                 lastScreen().c_str());
    return 1;
  }
  std::string script = "y";
  for (int i = 0; i < 6; ++i) script += "<Wait 1000000><Enter>";
  headlessAddScript(script);
  int result = 0;
  try {
    result = compileProject();
  } catch (const HeadlessIdle&) {
    result = 0;
  }
  if (result != 1) {
    std::fprintf(stderr, "project_compiler: %s did not compile\n%s", argv[1], lastScreen().c_str());
    return 1;
  }
  return 0;
}
