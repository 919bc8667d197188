// The pull-down menus as constant tables: the nine titles of the menu bar,
// and every menu box (0-8 the main menus, 9-15 the submenus) with its
// frame, separators and items.
#pragma once
#include <cstdint>

#include "editor/menu_numbers.h"

constexpr int MAIN_MENU_COUNT = 9;
constexpr int MENU_COUNT = 16;
constexpr int MAX_SEPARATORS = 6;

// What choosing an item does.
enum ItemClass : uint8_t {
  ITEM_STAY,     // the item runs with the box still open
  ITEM_CLOSE,    // all boxes close, then the item runs
  ITEM_SUBMENU,  // opens the submenu named by `submenu`
  ITEM_RULE,     // the item's check decides
};

// The menu protocol's answers. An item's check answers whether it may run
// now and how; an item that ran with the boxes open answers what follows.
enum MenuAnswer : int {
  ANSWER_REFUSED = 0,   // check: a beep, the menus stay as they are
  ANSWER_STAY = 1,      // check: the item runs with the boxes open
  ANSWER_CLOSE = 2,     // check: the boxes close, then the item runs
  ANSWER_SUBMENU = 10,  // check: ANSWER_SUBMENU + m opens submenu m
  ANSWER_DONE = 1,      // run: the menus stay as they are
  ANSWER_FINISH = 3,    // run: the menus close, then the item's finish runs
};
constexpr int answerSubmenu(int menu) { return ANSWER_SUBMENU + menu; }

struct MenuItem;
using MenuCheck = int (*)(const MenuItem& item);  // a MenuAnswer of a check
using MenuRun = int (*)(const MenuItem& item);    // ANSWER_DONE or ANSWER_FINISH
using MenuFinish = void (*)();
using MenuDraw = void (*)(int row, int col);  // the item's value at its field

struct MenuItem {
  const char* text;    // drawn from the box's left column + 2
  char hotLetter;      // the letter stored (and drawn) for the item
  int8_t hotPosition;  // offset of the hot letter from the text's first character
  int8_t row;          // screen row
  int8_t bar;          // width of the selection bar, from the box's left column + 1
  int16_t help;        // help topic
  ItemClass itemClass;
  int8_t submenu;               // for ITEM_SUBMENU: the menu it opens; else -1
  int8_t arrowColumn;           // column of the submenu arrow (character 16), or -1
  MenuRun run;                  // what choosing it does; null: not built yet, refused with a beep
  int8_t valueColumn = -1;      // where its value field starts on its row, or -1
  MenuDraw draw = nullptr;      // writes its value at (row, valueColumn); null: none
  MenuCheck check = nullptr;    // null: the class decides
  MenuFinish finish = nullptr;  // after a run answering ANSWER_FINISH; null: none
};

struct Menu {
  int8_t top, left, bottom, right;    // the frame's edges, inclusive
  int8_t separators[MAX_SEPARATORS];  // rows; 0 ends the list
  int8_t itemCount;
  const MenuItem* items;
  void (*drawOthers)() = nullptr;  // what the box shows that no one item's field holds
};

struct MenuTitle {
  const char* text;
  int8_t column;    // of the title's first letter
  int8_t barWidth;  // the selection bar starts one column left of the title
};

extern const MenuTitle menuTitles[MAIN_MENU_COUNT];
// The FileView menu's title on the bar: " Menu " at column 1, bar 8 wide.
extern const MenuTitle fileViewTitle;
extern const Menu menus[MENU_COUNT];

// Item indexes of each menu, in table order.
enum FileItem : int {
  FILE_NEW,
  FILE_OPEN,
  FILE_REREAD,
  FILE_SAVE,
  FILE_SAVE_ALL,
  FILE_SAVE_AS,
  FILE_PRINT,
  FILE_DOS_SHELL,
  FILE_EXIT
};
enum EditItem : int {
  EDIT_STREAM_MARK,
  EDIT_LINE_MARK,
  EDIT_COLUMN_MARK,
  EDIT_MARK_ALL,
  EDIT_UNMARK,
  EDIT_CHANGE_CASE,
  EDIT_PASTE,
  EDIT_MOVE,
  EDIT_DELETE,
  EDIT_UNDELETE,
  EDIT_REFORMAT,
  EDIT_CENTER,
  EDIT_JUSTIFY,
  EDIT_UNJUSTIFY,
  EDIT_SLIDE_LEFT,
  EDIT_SLIDE_RIGHT,
  EDIT_SLIDE_AMOUNT
};
enum LinkMenuItem : int {
  LINKMENU_DOOR,
  LINKMENU_NOTE,
  LINKMENU_SPLIT,
  LINKMENU_CROSSLINK,
  LINKMENU_GRAPHIC,
  LINKMENU_INIT,
  LINKMENU_ACTION,
  LINKMENU_RESIZE,
  LINKMENU_CHANGE_TYPE,
  LINKMENU_UNLINK,
  LINKMENU_RECOVER_ORPHAN
};
enum WindowItem : int {
  WINDOW_UPPER_SPACE,
  WINDOW_LOWER_SPACE,
  WINDOW_EXCHANGE,
  WINDOW_COPY_TO,
  WINDOW_COPY_FROM,
  WINDOW_SWITCH_TO,
  WINDOW_PREVIOUS,
  WINDOW_FILEVIEW
};
enum SearchItem : int {
  SEARCH_FIND_TEXT,
  SEARCH_REPLACE_TEXT,
  SEARCH_DOWN,
  SEARCH_UP,
  SEARCH_REPLACE,
  SEARCH_REPLACE_ALL_AUTO,
  SEARCH_REPLACE_ALL_CONFIRM,
  SEARCH_PROMPT_BEFORE_JUMP,
  SEARCH_SWITCH_TEXTS
};
enum ProjectItem : int {
  PROJECT_CARDLENGTH,
  PROJECT_INCLUDE_NOTES,
  PROJECT_FRAME,
  PROJECT_DESIGNATED_HOME,
  PROJECT_FULL_TITLE,
  PROJECT_KEYNAME,
  PROJECT_REBUILD_LIST,
  PROJECT_COMPILE,
  PROJECT_ERASE
};
enum ToolsItem : int {
  TOOLS_ASCII_TABLE,
  TOOLS_BOXDRAW,
  TOOLS_CHECK_CARD,
  TOOLS_RULER,
  TOOLS_FRAME_BLOCK,
  TOOLS_LIST_WINDOW,
  TOOLS_ADD_TO_LIST,
  TOOLS_MACRO
};
enum OptionsItem : int {
  OPTIONS_TABS,
  OPTIONS_LEFT_MARGIN,
  OPTIONS_RIGHT_MARGIN,
  OPTIONS_WORDWRAP,
  OPTIONS_AUTOREFORMAT,
  OPTIONS_CARD_LOCKED,
  OPTIONS_PUSHRIGHT,
  OPTIONS_OVERWRITE,
  OPTIONS_AUTOSAVE,
  OPTIONS_AUTOINSERT,
  OPTIONS_SCREEN,
  OPTIONS_KEYBOARD,
  OPTIONS_SAVE_CONFIG
};
enum HelpItem : int { HELP_OPEN, HELP_RETRACE, HELP_VERSION, HELP_ABOUT };
enum PrintItem : int {
  PRINT_TO_PRINTER,
  PRINT_TO_DISK_FILE,
  PRINT_SET_OPTIONS,
  PRINT_ONE_CARD,
  PRINT_ALL_CARDS,
  PRINT_PRINT
};
enum PrintOptionsItem : int {
  PRINTOPT_LINES_PER_PAGE,
  PRINTOPT_TOP_MARGIN,
  PRINTOPT_LEFT_MARGIN,
  PRINTOPT_HEADER,
  PRINTOPT_FOOTER,
  PRINTOPT_DELAY,
  PRINTOPT_BRACKET_LINKWORDS,
  PRINTOPT_INCLUDE_EXTENSION,
  PRINTOPT_REMOVE_CTRL_CODES,
  PRINTOPT_SETUP_STRING,
  PRINTOPT_SAVE_CONFIG
};
enum FileViewItem : int {
  FILEVIEW_OPEN,
  FILEVIEW_SEARCH,
  FILEVIEW_MARK_BLOCK,
  FILEVIEW_TAB_EXPANSION,
  FILEVIEW_ABOUT,
  FILEVIEW_CLOSE,
  FILEVIEW_RETURN
};
enum CrosslinkItem : int { CROSSLINK_ONE_WAY, CROSSLINK_TWO_WAY };
enum SplitItem : int { SPLIT_ABOVE, SPLIT_BELOW, SPLIT_AT_CURSOR };
enum ScreenItem : int {
  SCREEN_COLORS,
  SCREEN_CURSOR_TYPE,
  SCREEN_TOPLINE,
  SCREEN_BOTTOMLINE,
  SCREEN_RESTORE_BLINK
};
enum KeyboardItem : int { KEYBOARD_ACCENTS };
