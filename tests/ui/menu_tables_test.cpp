// The menu tables: every box and item must be drawable as laid out (hot
// letter on the text, rows inside the frame, text and bar clear of it), the
// entries' behaviour must fit the menu protocol, and a sample of items that
// are easy to mistype must read as designed.
#include "ui/menu_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "ui/menus.h"

namespace {

std::string where(int m, int i) {
  return "menu " + std::to_string(m) + " item " + std::to_string(i) + " \"" +
         menus[m].items[i].text + "\"";
}

bool isSeparator(const Menu& menu, int row) {
  for (int s = 0; s < MAX_SEPARATORS && menu.separators[s] != 0; ++s)
    if (menu.separators[s] == row) return true;
  return false;
}

TEST(MenuTables, BoxesAndSeparatorsLieOnScreen) {
  for (int m = 0; m < MENU_COUNT; ++m) {
    SCOPED_TRACE("menu " + std::to_string(m));
    const Menu& menu = menus[m];
    EXPECT_TRUE(0 <= menu.top && menu.top < menu.bottom && menu.bottom <= 24);
    EXPECT_TRUE(0 <= menu.left && menu.left < menu.right && menu.right <= 79);
    if (m < MAIN_MENU_COUNT || m == MENU_FILEVIEW) {
      EXPECT_EQ(menu.top, 1);
    }
    EXPECT_GT(menu.itemCount, 0);
    int previous = menu.top;
    bool ended = false;
    for (int s = 0; s < MAX_SEPARATORS; ++s) {
      int row = menu.separators[s];
      if (row == 0) {
        ended = true;
        continue;
      }
      EXPECT_FALSE(ended) << "separator after the end of the list";
      EXPECT_GT(row, previous);
      EXPECT_LT(row, menu.bottom);
      previous = row;
    }
  }
}

TEST(MenuTables, ItemsFitTheirBox) {
  for (int m = 0; m < MENU_COUNT; ++m) {
    const Menu& menu = menus[m];
    int previousRow = menu.top;
    for (int i = 0; i < menu.itemCount; ++i) {
      SCOPED_TRACE(where(m, i));
      const MenuItem& it = menu.items[i];
      int length = int(std::strlen(it.text));
      EXPECT_GT(it.row, menu.top);
      EXPECT_LT(it.row, menu.bottom);
      EXPECT_FALSE(isSeparator(menu, it.row));
      EXPECT_GT(it.row, previousRow);
      previousRow = it.row;
      EXPECT_LE(menu.left + 2 + length, menu.right);
      EXPECT_GT(it.bar, 0);
      EXPECT_LT(menu.left + 1 + it.bar - 1, menu.right);
      if (it.arrowColumn >= 0) {
        EXPECT_GT(it.arrowColumn, menu.left);
        EXPECT_LT(it.arrowColumn, menu.right);
        EXPECT_GE(it.arrowColumn, menu.left + 2 + length) << "arrow over the text";
      }
      // An arrow is drawn exactly for the items that lead to a submenu; the
      // Link menu's Split and Crosslink reach theirs through the rule.
      EXPECT_EQ(it.arrowColumn >= 0, it.submenu >= 0);
      if (it.itemClass == ITEM_SUBMENU) {
        EXPECT_GE(it.submenu, 0);
      }
      if (it.submenu >= 0) {
        EXPECT_GE(it.submenu, MAIN_MENU_COUNT);
        EXPECT_LT(it.submenu, MENU_COUNT);
        EXPECT_NE(it.submenu, MENU_FILEVIEW);
      }
    }
  }
}

// The hot letter is drawn over the text at its offset, so it must be that
// character. Edit's "Amount to slide: [  ]" is the one item whose stored
// letter is a capital over the text's lower-case "s".
TEST(MenuTables, HotLettersStandOnTheirTextAndAreDistinct) {
  for (int m = 0; m < MENU_COUNT; ++m) {
    const Menu& menu = menus[m];
    for (int i = 0; i < menu.itemCount; ++i) {
      SCOPED_TRACE(where(m, i));
      const MenuItem& it = menu.items[i];
      ASSERT_GE(it.hotPosition, 0);
      ASSERT_LT(size_t(it.hotPosition), std::strlen(it.text));
      char under = it.text[it.hotPosition];
      if (m == MENU_EDIT && i == EDIT_SLIDE_AMOUNT) under = char(std::toupper(uint8_t(under)));
      EXPECT_EQ(under, it.hotLetter);
      // A typed letter chooses the item by its hot letter, case ignored.
      for (int j = 0; j < i; ++j)
        EXPECT_NE(std::tolower(uint8_t(menu.items[j].hotLetter)),
                  std::tolower(uint8_t(it.hotLetter)))
            << "same hot letter as item " << j;
    }
  }
}

// What the engine answers for each entry: a submenu item opens its submenu,
// an item without a run is refused whatever its class, a built item of
// class stay or close answers so. The rule items' checks read the card and
// are left to the scenarios.
TEST(MenuTables, AnswersFollowTheEntries) {
  for (int m = 0; m < MENU_COUNT; ++m) {
    for (int i = 0; i < menus[m].itemCount; ++i) {
      SCOPED_TRACE(where(m, i));
      const MenuItem& it = menus[m].items[i];
      if (it.itemClass == ITEM_RULE) {
        EXPECT_NE(it.check, nullptr) << "a rule item without its rule";
        continue;
      }
      EXPECT_EQ(it.check, nullptr) << "a check would override the class";
      int answer = checkItem(m, i);
      switch (it.itemClass) {
        case ITEM_SUBMENU:
          EXPECT_EQ(it.run, nullptr) << "a submenu item never runs";
          EXPECT_EQ(answer, answerSubmenu(it.submenu));
          EXPECT_EQ(answer - ANSWER_SUBMENU, it.submenu);
          break;
        case ITEM_STAY: EXPECT_EQ(answer, it.run ? ANSWER_STAY : ANSWER_REFUSED); break;
        case ITEM_CLOSE: EXPECT_EQ(answer, it.run ? ANSWER_CLOSE : ANSWER_REFUSED); break;
        default: break;
      }
    }
  }
  EXPECT_EQ(checkItem(MENU_COUNT, 0), ANSWER_REFUSED);
  EXPECT_EQ(checkItem(MENU_FILE, menus[MENU_FILE].itemCount), ANSWER_REFUSED);
}

// A finish follows a run that answered ANSWER_FINISH with the boxes open;
// a value field lies in its box, opening inside the item's text just after
// a bracket, or clear of the text with room for a bracket of its own.
TEST(MenuTables, FinishesAndValueFieldsFitTheirItems) {
  for (int m = 0; m < MENU_COUNT; ++m) {
    const Menu& menu = menus[m];
    for (int i = 0; i < menu.itemCount; ++i) {
      SCOPED_TRACE(where(m, i));
      const MenuItem& it = menu.items[i];
      if (it.finish) {
        EXPECT_NE(it.run, nullptr);
        EXPECT_TRUE(it.itemClass == ITEM_STAY || it.itemClass == ITEM_RULE);
      }
      if (it.draw) {
        EXPECT_GE(it.valueColumn, 0) << "a value drawer without its field";
      }
      if (it.valueColumn < 0) continue;
      EXPECT_LT(it.valueColumn, menu.right);
      int offset = it.valueColumn - (menu.left + 2);
      int length = int(std::strlen(it.text));
      ASSERT_GT(offset, 0);
      if (offset <= length) {
        char before = it.text[offset - 1];
        EXPECT_TRUE(before == '[' || before == '(') << "field over the text";
      } else {
        EXPECT_GT(offset, length + 1);
      }
    }
  }
}

TEST(MenuTables, TitlesMatchTheBar) {
  struct Title {
    const char* text;
    int column, barWidth;
  };
  const Title expected[MAIN_MENU_COUNT] = {
      {"File", 2, 6},    {"Edit", 8, 6},     {"Link", 14, 6},
      {"Window", 20, 8}, {"Search", 28, 8},  {"Project", 36, 9},
      {"Tools", 45, 7},  {"Options", 52, 9}, {"Help", 74, 6},
  };
  for (int m = 0; m < MAIN_MENU_COUNT; ++m) {
    SCOPED_TRACE(expected[m].text);
    EXPECT_STREQ(menuTitles[m].text, expected[m].text);
    EXPECT_EQ(menuTitles[m].column, expected[m].column);
    EXPECT_EQ(menuTitles[m].barWidth, expected[m].barWidth);
  }
  EXPECT_STREQ(fileViewTitle.text, " Menu ");
  EXPECT_EQ(fileViewTitle.column, 1);
  EXPECT_EQ(fileViewTitle.barWidth, 8);
}

TEST(MenuTables, ItemsEasyToMistype) {
  struct Spot {
    int menu, item;
    const char* text;
    char letter;
    int position, row, bar, help;
    ItemClass itemClass;
    int submenu, arrow;
  };
  const Spot spots[] = {
      {MENU_FILE, FILE_OPEN, "Open...", 'O', 0, 3, 9, 16, ITEM_RULE, -1, -1},
      {MENU_FILE, FILE_SAVE_ALL, "Save All     Shift-F2", 'v', 2, 6, 10, 12, ITEM_CLOSE, -1, -1},
      {MENU_FILE, FILE_PRINT, "Print", 'P', 0, 11, 10, 17, ITEM_SUBMENU, MENU_PRINT, 22},
      {MENU_EDIT, EDIT_STREAM_MARK, "Stream Mark        = F3/F4/F6", 'e', 3, 2, 13, 145, ITEM_CLOSE,
       -1, -1},
      {MENU_EDIT, EDIT_UNDELETE, "Undelete              Ctrl-F4", 't', 6, 13, 10, 30, ITEM_CLOSE,
       -1, -1},
      {MENU_EDIT, EDIT_SLIDE_AMOUNT, "Amount to slide: [  ]", 'S', 10, 22, 18, 135, ITEM_STAY, -1,
       -1},
      {MENU_LINK, LINKMENU_SPLIT, "Split", 'S', 0, 4, 7, 37, ITEM_RULE, MENU_SPLIT, 30},
      {MENU_LINK, LINKMENU_CHANGE_TYPE, "Change Link Type", 'y', 13, 12, 18, 39, ITEM_RULE, -1, -1},
      {MENU_WINDOW, WINDOW_EXCHANGE, "Exchange Upper/Lower          ", 'E', 0, 4, 22, 48,
       ITEM_CLOSE, -1, -1},
      {MENU_WINDOW, WINDOW_COPY_TO, "Copy Window TO   [ ] \xB3 Status:", 'T', 12, 6, 16, 49,
       ITEM_STAY, -1, -1},
      {MENU_SEARCH, SEARCH_REPLACE, "Replace                              Grey*", 'p', 2, 9, 9, 52,
       ITEM_CLOSE, -1, -1},
      {MENU_SEARCH, SEARCH_PROMPT_BEFORE_JUMP, "[ ] Prompt Before Jump", 'J', 18, 13, 24, 67,
       ITEM_STAY, -1, -1},
      {MENU_PROJECT, PROJECT_KEYNAME, "Keyname For This Card:       Alt-K", 'K', 0, 8, 9, 151,
       ITEM_STAY, -1, -1},
      {MENU_TOOLS, TOOLS_LIST_WINDOW, "List Window   [ ]", 'L', 0, 8, 13, 176, ITEM_STAY, -1, -1},
      {MENU_OPTIONS, OPTIONS_AUTOREFORMAT, "[ ] AutoReformat  Shft-F7", 'f', 10, 7, 18, 64,
       ITEM_STAY, -1, -1},
      {MENU_OPTIONS, OPTIONS_SCREEN, "Screen", 'S', 0, 15, 8, 194, ITEM_SUBMENU, MENU_SCREEN, 76},
      {MENU_HELP, HELP_VERSION, "Version", 'V', 0, 5, 9, 0, ITEM_STAY, -1, -1},
      {MENU_PRINT, PRINT_SET_OPTIONS, "Set Print Options", 'O', 10, 11, 19, 18, ITEM_SUBMENU,
       MENU_PRINT_OPTIONS, 48},
      {MENU_PRINT_OPTIONS, PRINTOPT_REMOVE_CTRL_CODES, "[ ] Remove Ctrl Codes", 'R', 4, 20, 23, 203,
       ITEM_STAY, -1, -1},
      {MENU_FILEVIEW, FILEVIEW_RETURN, "Return           R", 'R', 0, 10, 8, 84, ITEM_CLOSE, -1, -1},
      {MENU_SCREEN, SCREEN_CURSOR_TYPE, "Cursor Type...", 'y', 8, 16, 16, 188, ITEM_STAY, -1, -1},
      {MENU_SCREEN, SCREEN_TOPLINE, "( ) Topline Statusbar", 'T', 4, 18, 23, 70, ITEM_RULE, -1, -1},
      {MENU_KEYBOARD, KEYBOARD_ACCENTS, "[ ] Accents", 'A', 4, 15, 23, 195, ITEM_STAY, -1, -1},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.text);
    ASSERT_LT(s.item, menus[s.menu].itemCount);
    const MenuItem& it = menus[s.menu].items[s.item];
    EXPECT_STREQ(it.text, s.text);
    EXPECT_EQ(it.hotLetter, s.letter);
    EXPECT_EQ(it.hotPosition, s.position);
    EXPECT_EQ(it.row, s.row);
    EXPECT_EQ(it.bar, s.bar);
    EXPECT_EQ(it.help, s.help);
    EXPECT_EQ(it.itemClass, s.itemClass);
    EXPECT_EQ(it.submenu, s.submenu);
    EXPECT_EQ(it.arrowColumn, s.arrow);
  }
}

}  // namespace
