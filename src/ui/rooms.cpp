#include "ui/rooms.h"

#include "editor/hooks.h"
#include "graphics/graphic_card.h"
#include "links/following.h"
#include "platform/dos_fs.h"
#include "project/project.h"
#include "project/project_commands.h"
#include "tools/fileview_settings.h"
#include "tools/print_settings.h"
#include "tools/search_settings.h"
#include "ui/configuration.h"
#include "ui/help_viewer.h"
#include "ui/menu_tables.h"
#include "ui/menus.h"

void registerRooms() {
  editorHooks = EditorHooks{};
  editorHooks.showHelp = showHelp;
  editorHooks.openHelpFile = openHelpFile;
  editorHooks.closeFiles = closeHelpFile;
  editorHooks.runMenu = [](int menu) { runMenu(menu == MENU_LAST_USED ? lastMenu : menu); };
  editorHooks.keynameBox = keynameBox;
  editorHooks.readConfiguration = readConfiguration;
  editorHooks.openStartupFile = openStartupFile;
  editorHooks.askToBuildList = askToBuildList;
  editorHooks.writeProjectFile = writeProjectFile;
  editorHooks.resetRooms = [] {
    resetConfigurationState();
    resetMenuState();
    resetHistories();
    resetHelpState();
    resetProjectState();
    resetPrintSettings();
    resetSearchSettings();
    resetFileViewSettings();
  };
  editorHooks.goToCard = goToCard;
  editorHooks.setBookmark = setBookmark;
  editorHooks.showGraphic = showGraphic;
  dosSetConfinedNames(isProjectStructureName);
}
