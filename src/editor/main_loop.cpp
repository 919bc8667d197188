#include "editor/main_loop.h"

#include "editor/card_window.h"
#include "editor/hooks.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

// Help topic of F1 in the editor, by the kind of the current card.
int editorHelpTopic() {
  switch (windows[currentWindow].kind) {
    case KIND_GRAPHIC: return 40;
    case KIND_INIT: return 110;
    case KIND_COMMAND: return 178;
    default: return 0;
  }
}

}  // namespace

void mainLoop() {
  kitMouseVisible(1);
  kitMouseMove(0, statusbarRow);
  for (;;) {
    uint16_t key = readEditorKey();
    if (!key) {
      int x, y, b;
      kitMouseState(&x, &y, &b);
      if (b) waitMouseRelease();
      platformWait(-1);
      continue;
    }
    switch (key) {
      case KEY_ALT_F4: exitProgram(); break;
      case KEY_F1: showHelpTopic(editorHelpTopic()); break;
      case KEY_ALT_F1: showHelpTopic(-1); break;
      case 0x3002: blinkOff(); break;  // Ctrl-B
      default: break;                  // keys whose owners come later do nothing
    }
    setCursor(windows[currentWindow].cursorRow, windows[currentWindow].cursorCol);
  }
}
