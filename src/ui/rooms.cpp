#include "ui/rooms.h"

#include "editor/hooks.h"
#include "ui/help_viewer.h"

void registerRooms() {
  editorHooks = EditorHooks{};
  editorHooks.showHelp = showHelp;
  editorHooks.openHelpFile = openHelpFile;
  editorHooks.closeFiles = closeHelpFile;
}
