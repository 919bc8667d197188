#include "editor/startup.h"

#include <cstring>
#include <string>

#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/main_loop.h"
#include "editor/message_table.h"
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

int mousePresent = 0;
const char notEnoughMemoryText[] = "\n\nNot enough memory to run program\n\n";

namespace {

[[noreturn]] void failStartup() { platformFail(notEnoughMemoryText, 1); }

// What the keystroke macros show: their messages, the statusbar's macro
// field, and the refusal of an eleventh macro.
void setUpMacros() {
  MacroHooks hooks;
  hooks.playbackStopped = [] { showMessage(MESSAGE_WAIT, MSG_MACRO_ABORTED, ""); };
  hooks.recordingDropped = [] { showMessage(MESSAGE_WAIT, MSG_RECORDING_ABORTED, ""); };
  hooks.redrawMacroIndicator = [] { updateStatusbar(STATUS_MACRO); };
  hooks.refuseRecording = [] { showText(MESSAGE_WAIT, "No room for another macro"); };
  macrosSetup(hooks);
}

// Asked to stop by the system: every card with unsaved changes is copied to
// the recovery directory, never over the writer's own files.
void saveRecoveryCopies() {
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    const CardWindow& w = windows[i];
    if (!w.modified) continue;
    // The whole card, header and all, so that the copy opens as the card.
    static uint8_t card[LOAD_BUFFER_SIZE];
    int n = encodeCardFile(i, card);
    std::string bytes(reinterpret_cast<const char*>(card), size_t(n));
    std::string base = w.fileName[0] ? w.fileName : "window" + std::to_string(i + 1);
    writeRecoveryCopy(base.c_str(), bytes);
  }
}

// After the first screen: where the copies of cards saved here at an
// earlier stop are, and how many, so that the writer can take them back.
void tellOfRecoveryCopies() {
  int n = countRecoveryCopies();
  if (n <= 0) return;
  std::string text =
      n == 1 ? "A recovery copy of an unsaved card from here is in"
             : "Recovery copies of " + std::to_string(n) + " unsaved cards from here are in";
  // The box holds 60 characters a line: a longer path keeps its end.
  std::string dir = recoveryDirectory();
  if (dir.size() > 60) dir = "..." + dir.substr(dir.size() - 57);
  text += "\n" + dir;
  showText(MESSAGE_WAIT, text.c_str());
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
  resetBlockMark();
  markKind = blockAction = 0;
  mousePresent = 0;
}

void setUpWithoutConfiguration() {
  resetProgramState();
  videoSetup();
  keyboardSetup();
  kitSetMode(videoMode);
  kitMouseInit();
  setDefaultColours(COLOURS_COLOUR_SCREEN);
  allocateCardStorage();
  for (int w = 0; w < WINDOW_COUNT; ++w) clearWindow(w, 1);
}

int corvaneMain(int argc, char** argv) {
  // 1. Defaults.
  resetProgramState();

  // 2. Fixed storage.
  if (!allocateCardStorage()) failStartup();
  if (!videoSetup()) failStartup();

  setStopHandler(saveRecoveryCopies);
  ignoreFileSizeSignal();

  // 3. Keyboard and keystroke macros.
  keyboardSetup();
  setUpMacros();

  // 4. Text mode and mouse.
  kitSetMode(videoMode);
  mousePresent = kitMouseInit() > 0 ? 1 : 0;
  kitMouseVisible(0);
  kitMouseSetPage(0);

  // 5. Configuration.
  if (editorHooks.readConfiguration) editorHooks.readConfiguration();
  // The windows start cleared with the edit rows and margins now in force.
  for (int w = 0; w < WINDOW_COUNT; ++w) clearWindow(w, 1);

  // 6. Cursor shape and bright backgrounds.
  setCursorShape(0, pushright);
  blinkOff();

  // 7. Help file.
  if (editorHooks.openHelpFile) editorHooks.openHelpFile();

  // 8. File errors come back to their callers as results; nothing to install.

  // 9. Command line: the project room opens the file and says what it
  // means for the project.
  bool askForList = argc > 1 && editorHooks.openStartupFile && editorHooks.openStartupFile(argv[1]);

  // 10. First screen.
  drawCard();
  updateStatusbar(STATUS_STARTUP);
  // The cursor's byte index and link follow from its column at once, so
  // that a link under it at the start can be followed.
  placeCursor();
  tellOfRecoveryCopies();

  // 11. The project list.
  if (askForList && editorHooks.askToBuildList) editorHooks.askToBuildList();

  // 12. Editing.
  mainLoop();
  return 0;
}

void exitProgram() {
  bool changed = false;
  for (const CardWindow& w : windows) changed = changed || w.modified;
  if (changed) {
    int answer = askYesNo(MSG_SAVE_CHANGES, "", TOPIC_SAVE_CHANGES);
    if (answer == 0) return;
    if (answer == 1) {
      for (int i = 0; i < WINDOW_COUNT; ++i) {
        if (!windows[i].modified) continue;
        if (!windows[i].fileName[0]) {
          showMessage(MESSAGE_WAIT, MSG_NO_FILE_NAME_YET, "");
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
  if (editorHooks.writeProjectFile) editorHooks.writeProjectFile();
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
