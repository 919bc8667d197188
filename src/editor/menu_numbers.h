// The numbers of the pull-down menus, which the editor's keys open through
// its menu hook: 0-8 the main menus of the bar, then the submenus.
#pragma once

enum MenuNumber : int {
  MENU_LAST_USED = -2,  // the main menu that was open last
  MENU_BAR_ALONE = -1,  // the bar with no box dropped
  MENU_FILE,
  MENU_EDIT,
  MENU_LINK,
  MENU_WINDOW,
  MENU_SEARCH,
  MENU_PROJECT,
  MENU_TOOLS,
  MENU_OPTIONS,
  MENU_HELP,
  MENU_PRINT,
  MENU_PRINT_OPTIONS,
  MENU_FILEVIEW,
  MENU_CROSSLINK,
  MENU_SPLIT,
  MENU_SCREEN,
  MENU_KEYBOARD,
};
