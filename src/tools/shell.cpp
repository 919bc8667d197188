#include "tools/shell.h"

#include "editor/card_window.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/child.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

const char shellFarewell[] = "\n\nTo return to Corvane, use DOS command EXIT\r\n\n";

namespace {

// A program named with a directory is a DOS path as the writer wrote it
// (C:\TOOLS\VIEW); a bare name is looked for along PATH as it stands.
std::string programPath(const std::string& name) {
  if (name.find_first_of("\\:") == std::string::npos) return name;
  return hostPath(name.c_str());
}

// Runs the child of `type`: 0, or -1 with the reason in `*error`.
int runByType(int type, const std::vector<std::string>& arguments, int* error) {
  std::string interpreter = commandInterpreter();
  switch (type) {
    case SHELL_INTERACTIVE:
      return runChild(interpreter, {interpreter}, false, shellFarewell, error);
    case SHELL_COMMAND_LINE:
      return runChild(interpreter, {interpreter, INTERPRETER_COMMAND_FLAG, arguments[0]}, true,
                      nullptr, error);
    default: return runChild(programPath(arguments[0]), arguments, true, nullptr, error);
  }
}

}  // namespace

void dosShell(int type, const std::vector<std::string>& arguments) {
  if (type != SHELL_INTERACTIVE && arguments.empty()) return;
  const std::string before = currentDirectory();
  const int savedWindow = currentWindow;
  currentWindow = 0;

  screenPtr = videoPage(0);
  if (pageFlipping) drawBuffer = videoPage(1);
  kitMouseVisible(0);
  showPage(0);
  kitMouseSetPage(0);
  clearScreen(startupAttribute);
  setCursorShape(-1, false);
  setCursor(0, 0);
  if (!noBlinkRestore) blinkOn();
  setBreakHandler(0);

  int error = 0;
  if (runByType(type, arguments, &error) < 0) {
    if (!noBlinkRestore) blinkOff();
    if (error == CHILD_NO_MEMORY)
      reportMessage(MESSAGE_WAIT, MSG_NOT_ENOUGH_MEMORY, "");
    else
      reportMessage(MESSAGE_WAIT, MSG_CANNOT_EXECUTE,
                    type == SHELL_INTERACTIVE ? "" : arguments[0].c_str());
  }

  // A child cannot change the editor's directory here, but it can remove
  // it and make it again: the editor goes back to the one of that name.
  if (currentDirectory() != before) changeDirectory(before);
  currentWindow = savedWindow;

  kitSetMode(videoMode);
  blinkOff();
  showPage(0);
  kitMouseInit();
  kitMouseSetPage(0);
  setBreakHandler(1);

  drawCard();
  updateStatusbar(STATUS_ALL);
  const CardWindow& w = current();
  setCursor(w.cursorRow, w.cursorCol);
  setCursorShape(0, pushright);
  syncCursorIndex(currentWindow);
}
