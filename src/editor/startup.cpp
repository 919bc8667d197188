#include "editor/startup.h"

#include <cstring>
#include <string>

#include "blocks/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/hooks.h"
#include "editor/main_loop.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "project/project.h"

int mousePresent = 0;
const char notEnoughMemoryText[] = "\n\nNot enough memory to run program\n\n";

namespace {

constexpr int MAX_NAME = 12;

// Settings that hold when there is no configuration file.
void configurationDefaults() {
  autoSave = pushright = wrapMode = 1;
  cursorType = 0;  // type 2 for both typing modes
  setDefaultColours(defaultColourSet(videoMode, colourDisplay));
  printHeader = 2;
  printFooter = 2;
  printLinesPerPage = 66;
  bracketLinkwords = 1;
  includeExtension = 1;
}

[[noreturn]] void failStartup() { platformFail(notEnoughMemoryText, 1); }

// What the keystroke macros show: their messages, the statusbar's macro
// field, and the refusal of an eleventh macro.
void setUpMacros() {
  MacroHooks hooks;
  hooks.showMessage = showMessage;
  hooks.redrawMacroIndicator = [] { updateStatusbar(STATUS_MACRO); };
  hooks.refuseRecording = beep;
  macrosSetup(hooks);
}

// Asks whether the missing project list should be built now.
void offerProjectList() {
  if (askYesNo(66, "", 103) != 1) return;
  listValid = editorHooks.buildProjectList ? editorHooks.buildProjectList() : 0;
  if (listValid && editorHooks.writeProjectList) editorHooks.writeProjectList();
}

bool emptyFile(const char* name) {
  int handle = dosOpenRead(name);
  if (handle < 0) return false;
  long length = dosFileLength(handle);
  dosClose(handle);
  return length == 0;
}

// Opens the file named on the command line; true when the project list
// question should follow the first screen.
bool openCommandLineFile(const char* arg) {
  // "/" is as much a directory separator to the host as "\" is to DOS.
  if (std::strchr(arg, '\\') || std::strchr(arg, '/')) {
    showMessage(MESSAGE_WAIT, 17, "");
    return false;
  }
  if (std::strchr(arg, '.')) {
    showMessage(MESSAGE_WAIT, 92, "");
    return false;
  }
  char name[MAX_NAME + 1] = {};
  std::strncpy(name, arg, MAX_NAME);
  if (!name[0]) return false;
  CardWindow& w = windows[currentWindow];
  if (!dosFileExists(name)) {
    std::memcpy(w.fileName, name, sizeof name);
    return false;
  }
  if (editorHooks.readProjectFile && editorHooks.readProjectFile(name) > 0) return listValid == 0;
  if (emptyFile(name)) {
    // Nothing to read: an empty card of that name, in use, to write into.
    std::memcpy(w.fileName, name, sizeof name);
    w.inUse = 1;
    return false;
  }
  if (!readCard(READ_ANY_FILE, name, currentWindow)) {
    exitProgram();
    return false;
  }
  if (windows[currentWindow].kind != KIND_HOME) return false;
  // A Homecard without its project file still has its list beside it.
  if (editorHooks.readProjectList) editorHooks.readProjectList(name);
  return listValid == 0;
}

// Asked to stop by the system: every card with unsaved changes is copied to
// the recovery directory, never over the writer's own files.
void saveRecoveryCopies() {
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    const CardWindow& w = windows[i];
    if (!w.modified) continue;
    std::string bytes;
    for (const uint8_t* line : w.lines) {
      bytes.append(reinterpret_cast<const char*>(line));
      bytes += '\n';
    }
    std::string base = w.fileName[0] ? w.fileName : "window" + std::to_string(i + 1);
    std::string path = recoveryFileName(base.c_str());
    if (!path.empty()) writeHostFile(path, bytes);
  }
}

}  // namespace

void resetProgramState() {
  setStartupDefaults();
  resetScreenState();
  resetInputState();
  resetKeyboardState();
  resetMacroState();
  resetGraphicsKitState();
  resetMessageState();
  resetMessageLines();
  if (editorHooks.resetRooms) editorHooks.resetRooms();
  resetProjectState();
  resetBlockMark();
  markKind = blockAction = 0;
  mousePresent = 0;
}

int corvaneMain(int argc, char** argv) {
  // 1. Defaults.
  resetProgramState();

  // 2. Fixed storage.
  if (!allocateCardStorage()) failStartup();
  if (!videoSetup()) failStartup();

  setStopHandler(saveRecoveryCopies);

  // 3. Keyboard and keystroke macros.
  keyboardSetup();
  setUpMacros();

  // 4. Text mode and mouse.
  kitSetMode(videoMode);
  mousePresent = kitMouseInit() > 0 ? 1 : 0;
  kitMouseVisible(0);
  kitMouseSetPage(0);

  // 5. Configuration.
  if (editorHooks.readConfiguration)
    editorHooks.readConfiguration();
  else
    configurationDefaults();
  // The windows start cleared with the edit rows and margins now in force.
  for (int w = 0; w < WINDOW_COUNT; ++w) clearWindow(w, 1);

  // 6. Cursor shape and bright backgrounds.
  setCursorShape(0, pushright);
  blinkOff();

  // 7. Help file.
  if (editorHooks.openHelpFile) editorHooks.openHelpFile();

  // 8. File errors come back to their callers as results; nothing to install.

  // 9. Command line.
  bool askForList = argc > 1 && openCommandLineFile(argv[1]);

  // 10. First screen.
  drawCard();
  updateStatusbar(STATUS_STARTUP);
  // The cursor's byte index and link follow from its column at once, so
  // that a link under it at the start can be followed.
  placeCursor();

  // 11. The project list.
  if (askForList) offerProjectList();

  // 12. Editing.
  mainLoop();
  return 0;
}

void exitProgram() {
  bool changed = false;
  for (const CardWindow& w : windows) changed = changed || w.modified;
  if (changed) {
    int answer = askYesNo(18, "", 93);
    if (answer == 0) return;
    if (answer == 1) {
      for (int i = 0; i < WINDOW_COUNT; ++i) {
        if (!windows[i].modified) continue;
        if (!windows[i].fileName[0]) {
          showMessage(MESSAGE_WAIT, 73, "");
          previousWindow = currentWindow;
          currentWindow = i;
          drawCard();
          updateStatusbar(STATUS_ALL);
          setCursor(windows[i].cursorRow, windows[i].cursorCol);
          return;
        }
        if (!writeCard(i)) return;
      }
    }
  }
  if (projectLoaded && editorHooks.writeProjectFile) editorHooks.writeProjectFile();
  showPage(0);
  kitMouseVisible(0);
  currentWindow = 0;
  screenPtr = videoPage(0);
  clearScreen(startupAttribute);
  setCursorShape(-1, false);
  setCursor(0, 0);
  if (!noBlinkRestore) blinkOn();
  setBreakHandler(0);
  if (editorHooks.closeFiles) editorHooks.closeFiles();
  platformExit(0);
}
