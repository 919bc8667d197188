// The keys that open every menu box, main menus and submenus, for tests
// that go through each box's items. A submenu of the Link menu opens only
// on a card of a project (`homecard`).
#pragma once
#include "ui/menu_tables.h"

struct MenuOpener {
  const char* keys;
  bool homecard;
  int menu;
};

inline constexpr MenuOpener menuOpeners[] = {
    {"<Alt-F>", false, MENU_FILE},
    {"<Alt-E>", false, MENU_EDIT},
    {"<Alt-L>", false, MENU_LINK},
    {"<Alt-W>", false, MENU_WINDOW},
    {"<Alt-S>", false, MENU_SEARCH},
    {"<Alt-P>", false, MENU_PROJECT},
    {"<Alt-T>", false, MENU_TOOLS},
    {"<Alt-O>", false, MENU_OPTIONS},
    {"<Alt-H>", false, MENU_HELP},
    {"<Alt-F>p", false, MENU_PRINT},
    {"<Alt-F>po", false, MENU_PRINT_OPTIONS},
    {"<Alt-O>s", false, MENU_SCREEN},
    {"<Alt-O>k", false, MENU_KEYBOARD},
    {"<Alt-L>c", true, MENU_CROSSLINK},
    {"<Alt-L>s", true, MENU_SPLIT},
};
