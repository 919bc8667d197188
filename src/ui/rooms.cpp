/*
 * Connects the editor to the rooms by filling editorHooks, a table of functions the editor calls
 * through. registerRooms must run before a hook is used; two further callbacks go to their own
 * setters.
 */
#include "ui/rooms.h"

#include "blocks/block_operations.h"
#include "blocks/paste_buffer.h"
#include "editor/hooks.h"
#include "graphics/graphic_card.h"
#include "links/following.h"
#include "links/init_cards.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "project/project.h"
#include "project/project_commands.h"
#include "tools/ascii_table.h"
#include "tools/boxdraw.h"
#include "tools/check_box.h"
#include "tools/check_card.h"
#include "tools/file_picker.h"
#include "tools/fileview.h"
#include "tools/fileview_settings.h"
#include "tools/frames.h"
#include "tools/macro_box.h"
#include "tools/print_settings.h"
#include "tools/printing.h"
#include "tools/ruler.h"
#include "tools/run_command.h"
#include "tools/search.h"
#include "tools/search_settings.h"
#include "ui/configuration.h"
#include "ui/help_viewer.h"
#include "ui/menu_tables.h"
#include "ui/menus.h"

void registerRooms() {
  // Starting from a fresh table puts hooks not assigned below back to their defaults, so this has
  // to come first.
  editorHooks = EditorHooks{};
  editorHooks.showHelp = showHelp;
  editorHooks.openHelpFile = openHelpFile;
  editorHooks.closeFiles = [] {
    closeHelpFile();
    closeFileView();
  };
  // lastMenu is read when the hook is called, not at registration: if the last run left it at 4,
  // MENU_LAST_USED opens menu 4. Other numbers pass through unchanged.
  editorHooks.runMenu = [](int menu) { runMenu(menu == MENU_LAST_USED ? lastMenu : menu); };
  editorHooks.keynameBox = keynameBox;
  editorHooks.readConfiguration = readConfiguration;
  editorHooks.openStartupFile = openStartupFile;
  editorHooks.askToBuildList = askToBuildList;
  editorHooks.writeProjectFile = writeProjectFile;
  // Returns the rooms' kept state to its start in one call; a room that gains state of its own
  // needs its reset added here.
  editorHooks.resetRooms = [] {
    resetConfigurationState();
    resetMenuState();
    resetHistories();
    resetHelpState();
    resetProjectState();
    resetPrintSettings();
    asciiPage = 0;
    resetPrintingState();
    resetSearchSettings();
    resetFileViewSettings();
    clearBlockBuffer();
    closeFileView();
  };
  editorHooks.macroBox = macroBox;
  editorHooks.asciiTable = asciiTable;
  // Held outside editorHooks, so clearing the table above does not remove this handler.
  setRecordFullHandler(recordBufferFull);
  editorHooks.goToCard = goToCard;
  editorHooks.setBookmark = setBookmark;
  editorHooks.blockCommand = blockCommand;
  editorHooks.search = searchProject;
  editorHooks.addToList = addToList;
  editorHooks.runCommandAtCursor = runCommandAtCursor;
  editorHooks.printCard = printCurrentCard;
  editorHooks.pickFile = pickFile;
  editorHooks.fileView = runFileView;
  editorHooks.boxDraw = boxDraw;
  editorHooks.showRuler = showRuler;
  editorHooks.frameBlock = frameBlock;
  editorHooks.checkCard = checkCard;
  editorHooks.checkProject = checkProjectBox;
  editorHooks.showGraphic = showGraphic;
  // Passes the function itself, to be asked about names later; it too lives outside the hook
  // table.
  dosSetConfinedNames(isProjectStructureName);
}
