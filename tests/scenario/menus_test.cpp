// The pull-down menus on a whole running editor: every box drawn as its
// table lays it out, the values written into the boxes, walking the bar
// with keys and the mouse, every setting the boxes change, the refusals,
// the configuration file written from them and read back, and the keyname
// box of Alt-K.
#include "ui/menus.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/hooks.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/menu_openers.h"
#include "support/scenario.h"
#include "tools/fileview_settings.h"
#include "tools/print_settings.h"
#include "tools/search_settings.h"
#include "ui/configuration.h"
#include "ui/menu_tables.h"

namespace {

// ---------------------------------------------------------------------------
// Colours, the configuration file and the cards the tests start from

// Every colour item gets an attribute of its own, so that a cell drawn in
// the wrong item shows.
uint8_t testAttr(int item) { return uint8_t(0x30 + item); }
// colour() carries the attribute in its high byte, while attrAt() gives the bare attribute, so the
// shift makes the two comparable.
uint8_t attrOf(int item) { return uint8_t(colour(item) >> 8); }

// For tests that call the menus directly and never read a configuration file. Full runs get the
// same attributes from configBytes, so attrOf works with either way of starting.
void useTestColours() {
  for (int i = 0; i < COLOUR_ITEM_COUNT; ++i) colourItems[i] = uint16_t(testAttr(i) << 8);
}

// A configuration file holding the settings a run without one starts with,
// the test colours, and the bytes in `changes` (offset, value) on top.
std::string configBytes(std::initializer_list<std::pair<int, int>> changes = {}) {
  // Bytes that nothing below sets stay blanks. The length of 74 is also the least that the save
  // test accepts for a file written by the editor.
  std::string b(74, ' ');
  // The value goes through uint8_t first, so that numbers above 127, such as 0xEC, keep their bit
  // pattern in a char.
  auto set = [&](int at, int value) { b[size_t(at)] = char(uint8_t(value)); };
  set(0, 0xEC);
  set(1, 3);
  set(2, 11);
  set(4, 0);
  set(15, 0);
  const std::pair<int, int> settings[] = {
      {5, 1},  {6, 0},  {7, 1},  {8, 1},  {9, 0},  {10, 0}, {11, 0}, {12, 0},  {13, 1}, {14, 0},
      {20, 1}, {21, 1}, {23, 0}, {24, 0}, {25, 0}, {26, 2}, {27, 2}, {28, 66}, {29, 0}, {34, 0},
  };
  for (auto [at, value] : settings) set(at, value);
  set(38, testAttr(COLOUR_ACTION_LINK));
  // Item i has its attribute at offset 39 + i, so these 25 items fill bytes 39 to 63. The action
  // link's colour stands apart, at 38.
  for (int i = 0; i < 25; ++i) set(39 + i, testAttr(i));
  // Applied last, so that a test's own values win over the defaults above, as when the cursor
  // shape test replaces bytes 10 and 11.
  for (auto [at, value] : changes) set(at, value);
  return b;
}

// The Homecard ZOO with empty lines.
std::string homecardBytes() { return cardFile({.kind = KIND_HOME, .projectDir = "ZOO_"}); }

// SetUp, restart and startDirect empty this list, but start and startOnHomecard do not. A test
// that calls those in a loop has to clear it itself, or topics from one case would show up in the
// next. The value -1 stands for the request to go back to earlier help.
std::vector<int> helpTopics;  // every topic help was asked for, in order

// Works on raw cell bytes, so expected strings may hold frame characters and bullets as well as
// letters. Row and column count from 0, as in charAt and attrAt.
std::string cells(int row, int col, int count) {
  return rowCells(row).substr(size_t(col), size_t(count));
}
// The card's lines are unsigned bytes ended by a zero. Copying them into a string makes the tests
// compare contents, where two pointers would compare addresses.
std::string line(int window, int n) {
  return reinterpret_cast<const char*>(windows[window].lines[n]);
}
// The filler cell that an empty find, replace or title field shows along its full width. A field
// holding text is padded with blanks instead, so the two helpers tell the states apart.
std::string dots(int n) { return std::string(size_t(n), '\xFA'); }
std::string spaces(int n) { return std::string(size_t(n), ' '); }
// Mostly used to write long runs of keys, such as forty <Right> to bring the cursor to column 40.
// A count of 0 gives an empty string.
std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Looks through every recorded frame of the run, so it finds a message or prompt that a later key
// has already closed. It is also how the tests prove that a question was not asked at any recorded
// moment.
bool frameShows(std::string_view text) {
  for (const auto& frame : headlessFrames())
    for (int r = 0; r < SCREEN_ROWS; ++r)
      if (frameRow(frame, r).find(text) != std::string::npos) return true;
  return false;
}
// Looks at the final screen alone, for a box that must still be open, or must be gone, when the
// keys run out.
bool screenShows(std::string_view text) { return screenText().find(text) != std::string::npos; }

// ---------------------------------------------------------------------------
// Reading the menus off the screen

const char* nameOf(int menu) {
  // Indexed by the MENU_ constants, so the names must stand in the order of those constants. The
  // names for main menus match the titles on the bar, which lets shownMenus print both in one
  // style.
  static const char* const names[MENU_COUNT] = {
      "File", "Edit",  "Link",         "Window",   "Search",    "Project", "Tools",  "Options",
      "Help", "Print", "PrintOptions", "FileView", "Crosslink", "Split",   "Screen", "Keyboard"};
  return names[menu];
}

// Decides by the four corner characters at the places the menu's table gives. Colours and contents
// are left to boxDifference, so this also works while an item is open in a field.
bool boxShown(int menu) {
  const Menu& m = menus[menu];
  return charAt(m.top, m.left) == 0xDA && charAt(m.top, m.right) == 0xBF &&
         charAt(m.bottom, m.left) == 0xC0 && charAt(m.bottom, m.right) == 0xD9;
}

// The item whose row has the selection bar, or -1.
int barItem(int menu) {
  const Menu& m = menus[menu];
  // The cell just inside the frame belongs to the bar but holds no item text, so no hot letter can
  // change its colour there. The test is reliable because each colour item has its own attribute
  // in these tests.
  for (int i = 0; i < m.itemCount; ++i)
    if (attrAt(m.items[i].row, m.left + 1) == attrOf(COLOUR_MENU_SELECTION_BAR)) return i;
  return -1;
}

// What the menus show: "[title under the bar]" and each open box by name,
// with ":item" for the item under its selection bar. "" when closed.
std::string shownMenus() {
  std::string out;
  // The bar begins one column before the title's text. Looking at that cell avoids the initial,
  // which has a colour of its own while the bar is walked without a box.
  for (const MenuTitle& t : menuTitles)
    if (attrAt(0, t.column - 1) == attrOf(COLOUR_MENU_SELECTION_BAR))
      out += "[" + std::string(t.text) + "]";
  for (int m = 0; m < MENU_COUNT; ++m) {
    // The file viewer's box is left out here, so tests of that menu ask boxShown directly.
    if (m == MENU_FILEVIEW || !boxShown(m)) continue;
    out += " " + std::string(nameOf(m));
    // A box whose submenu is open has no selection bar, so it appears by name alone. After
    // <Alt-F>p<Down> the result is "[File] File Print:1".
    int bar = barItem(m);
    if (bar >= 0) out += ":" + std::to_string(bar);
  }
  return out;
}

// Cells the values of a box are written into (checked on their own).
struct Span {
  // Screen position of the first cell and the number of cells, with menu as an index into the menu
  // table. The positions are absolute, so they have to be changed along with a box that is moved.
  int menu, row, col, width;
};
constexpr Span valueSpans[] = {
    {MENU_FILE, 9, 2, 22},           {MENU_EDIT, 22, 26, 2},
    {MENU_WINDOW, 7, 42, 9},         {MENU_SEARCH, 3, 28, 42},
    {MENU_SEARCH, 5, 28, 42},        {MENU_SEARCH, 13, 29, 1},
    {MENU_PROJECT, 2, 52, 4},        {MENU_PROJECT, 3, 52, 5},
    {MENU_PROJECT, 4, 52, 5},        {MENU_PROJECT, 5, 52, 6},
    {MENU_PROJECT, 7, 36, 34},       {MENU_PROJECT, 9, 36, 34},
    {MENU_TOOLS, 8, 60, 1},          {MENU_OPTIONS, 2, 53, 2},
    {MENU_OPTIONS, 3, 53, 2},        {MENU_OPTIONS, 4, 53, 2},
    {MENU_OPTIONS, 6, 53, 1},        {MENU_OPTIONS, 7, 53, 1},
    {MENU_OPTIONS, 8, 53, 1},        {MENU_OPTIONS, 10, 53, 1},
    {MENU_OPTIONS, 11, 53, 1},       {MENU_OPTIONS, 12, 53, 1},
    {MENU_OPTIONS, 13, 53, 1},       {MENU_PRINT, 7, 28, 1},
    {MENU_PRINT, 8, 28, 1},          {MENU_PRINT, 9, 31, 14},
    {MENU_PRINT, 13, 28, 1},         {MENU_PRINT, 14, 28, 1},
    {MENU_PRINT_OPTIONS, 11, 54, 2}, {MENU_PRINT_OPTIONS, 12, 54, 2},
    {MENU_PRINT_OPTIONS, 13, 54, 2}, {MENU_PRINT_OPTIONS, 14, 54, 2},
    {MENU_PRINT_OPTIONS, 15, 54, 2}, {MENU_PRINT_OPTIONS, 16, 54, 2},
    {MENU_PRINT_OPTIONS, 18, 54, 1}, {MENU_PRINT_OPTIONS, 19, 54, 1},
    {MENU_PRINT_OPTIONS, 20, 54, 1}, {MENU_FILEVIEW, 5, 17, 1},
    {MENU_SCREEN, 18, 24, 1},        {MENU_SCREEN, 19, 24, 1},
    {MENU_SCREEN, 20, 24, 1},        {MENU_KEYBOARD, 15, 24, 1},
};

bool valueCell(int menu, int row, int col) {
  // The column range excludes its end: a span at column 26 with width 2 covers 26 and 27. Brackets
  // drawn by the box itself may lie outside a span and are then compared with the table like other
  // text.
  for (const Span& s : valueSpans)
    if (s.menu == menu && s.row == row && col >= s.col && col < s.col + s.width) return true;
  return false;
}

bool separatorRow(const Menu& m, int row) {
  // The list ends at the first zero or when the array is full, whichever comes first, so a box
  // with the maximum number of separators needs no zero after them.
  for (int s = 0; s < MAX_SEPARATORS && m.separators[s]; ++s)
    if (m.separators[s] == row) return true;
  return false;
}

std::string cellText(int row, int col) {
  // The text is a cell's position, character and attribute in hexadecimal. It is kept apart from
  // the comparison because the box, title row and restore checks all report their first wrong cell
  // with it.
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d) shows 0x%02X in 0x%02X", row, col, charAt(row, col),
                attrAt(row, col));
  return text;
}

// "" when box `menu` is on screen as its table lays it out, with the
// selection bar on item `bar` (-1: none) and the hot letters in Menu hilite
// when `hotActive`; else the first cell that differs.
std::string boxDifference(int menu, int bar, bool hotActive) {
  // Rebuilds each expected cell from the table in the order the layers cover each other: blank,
  // frame or separator, item text, hot letter, arrow, then selection bar. Comparing character and
  // attribute together also catches a cell with the right letter in the wrong colour.
  const Menu& m = menus[menu];
  for (int r = m.top; r <= m.bottom; ++r) {
    for (int c = m.left; c <= m.right; ++c) {
      uint8_t ch = ' ';
      int item = COLOUR_MENU_TEXT;
      bool edgeRow = r == m.top || r == m.bottom;
      // Separator rows are handled with the frame, since they are drawn in the border colour from
      // side to side and join it with tees instead of plain verticals.
      if (edgeRow || c == m.left || c == m.right || separatorRow(m, r)) {
        item = COLOUR_MENU_BORDER;
        if (edgeRow)
          ch = c == m.left    ? (r == m.top ? 0xDA : 0xC0)
               : c == m.right ? (r == m.top ? 0xBF : 0xD9)
                              : 0xC4;
        else if (separatorRow(m, r))
          ch = c == m.left ? 0xC3 : c == m.right ? 0xB4 : 0xC4;
        else
          ch = 0xB3;
      } else if (valueCell(menu, r, c)) {
        // The contents depend on the settings of the moment, not on the table, so neither
        // character nor colour is compared. The test of the values at opening covers them.
        continue;
      } else {
        for (int i = 0; i < m.itemCount; ++i) {
          const MenuItem& it = m.items[i];
          if (it.row != r) continue;
          // Item text starts two columns inside the frame's left side, so k is the position within
          // the text. It is negative in the gap before it, and the range check below keeps such
          // cells blank.
          int k = c - (m.left + 2);
          bool hot = k == it.hotPosition;
          if (k >= 0 && k < int(std::strlen(it.text))) ch = uint8_t(it.text[k]);
          // The hot letter is written over the text, since it can differ from it in case: the s of
          // "Amount to slide" is drawn as a capital S.
          if (hot) ch = uint8_t(it.hotLetter);
          if (c == it.arrowColumn) ch = 16;
          // A box with a submenu open over it passes hotActive as false, and its hot letters must
          // then look like the rest of the text.
          if (hot && hotActive) item = COLOUR_MENU_HILITE;
          // The bar covers columns left + 1 to left + bar and overrides the text colours chosen so
          // far. The hot letter's own colour within the bar is set after this, so swapping the two
          // lines would lose it.
          if (i == bar && c >= m.left + 1 && c <= m.left + it.bar) item = COLOUR_MENU_SELECTION_BAR;
          if (i == bar && hot) item = COLOUR_MENU_SELECTION_HILITE;
        }
      }
      // Stops at the first wrong cell and names it with both the drawn and the expected values, so
      // that a shifted box gives one line of output and not hundreds.
      if (charAt(r, c) != ch || attrAt(r, c) != attrOf(item)) {
        char want[40];
        std::snprintf(want, sizeof want, ", the table gives 0x%02X in 0x%02X", ch, attrOf(item));
        return std::string(nameOf(menu)) + " " + cellText(r, c) + want;
      }
    }
  }
  return "";
}

// "" when row 0 holds the nine titles in Menu text with the selection bar
// (no highlighted initial) over title `open`; else the first column that
// differs.
std::string titleRowDifference(int open) {
  std::string want(SCREEN_COLS, ' ');
  // Each title replaces blanks of its own length, so the row keeps its width of SCREEN_COLS and
  // the gaps between titles are checked as blanks too.
  for (const MenuTitle& t : menuTitles) want.replace(size_t(t.column), std::strlen(t.text), t.text);
  for (int c = 0; c < SCREEN_COLS; ++c) {
    const MenuTitle& t = menuTitles[open];
    // The bar takes barWidth cells from one column before the title. The parameter `open` must be
    // the index of a main menu, because submenus have no entry among the titles; for a submenu the
    // caller passes the main menu it hangs from.
    int item = c >= t.column - 1 && c < t.column - 1 + t.barWidth ? COLOUR_MENU_SELECTION_BAR
                                                                  : COLOUR_MENU_TEXT;
    if (charAt(0, c) != uint8_t(want[size_t(c)]) || attrAt(0, c) != attrOf(item))
      return "row 0: " + cellText(0, c);
  }
  return "";
}

// ---------------------------------------------------------------------------
// The fixture

class Menus : public ScenarioTest {
 protected:
  void SetUp() override {
    // The base class goes first, because the configuration file below is written into the
    // directory the fixture works in.
    ScenarioTest::SetUp();
    helpTopics.clear();
    // Replaces the help screen with a recorder. The menu therefore stays in place after F1, and
    // one script can ask for help on many items in a row.
    editorHooks.showHelp = [](int topic) { helpTopics.push_back(topic); };
    // Gives each full run the distinct test colours and known settings. Tests that need a run
    // without this file remove it, and others overwrite it.
    writeFile(CONFIGURATION_FILE_NAME, configBytes());
  }

  // The whole editor once the start-up banner has gone.
  RunResult start(const std::string& script, std::vector<std::string> args = {}) {
    // Does not reset the platform, so a test that starts more than once has to call headlessReset
    // or use restart.
    return run(std::move(args), "<Wait 20>" + script);
  }
  // The same on the Homecard ZOO, the project-list question answered.
  RunResult startOnHomecard(const std::string& script) {
    // Rewrites the Homecard on each call, so a run does not depend on what an earlier one did to
    // that file.
    writeFile("ZOO", homecardBytes());
    return run({"ZOO"}, "<Wait 20><Esc>" + script);
  }
  // A fresh run in the same directory.
  RunResult restart(const std::string& script, std::vector<std::string> args = {}) {
    // Resets the platform and the recorded help but leaves the files alone. That is what lets a
    // configuration or card saved by one run be read by the next.
    headlessReset();
    helpTopics.clear();
    return start(script, std::move(args));
  }

  // A fresh platform alone, window 1 current, the test colours; `script` queued.
  void startDirect(std::string_view script) {
    // Skips the editor's own start-up and main loop; the test calls runMenu itself. Settings have
    // to be changed after this call, not before, since the platform is reset here. runUntilIdle
    // then returns true if the keys ran out with the menu still open, and false if runMenu
    // returned first.
    headlessReset();
    helpTopics.clear();
    startPlatform(script);
    useTestColours();
    currentWindow = previousWindow = 0;
  }
};

// ---------------------------------------------------------------------------
// Every box as its table lays it out

TEST_F(Menus, EveryBoxIsDrawnAsItsTableSays) {
  // Opens each box from the keyboard and compares it whole. Submenus are listed with the boxes
  // beneath them, because opening one must also take the selection bar and the hot letters' colour
  // off its parents. The last two cases close submenus again and expect the parent's full look
  // back.
  struct Case {
    const char* script;
    bool homecard;
    int menu;
    std::vector<int> parents;  // open under it, outermost first
    int title;
  } cases[] = {
      {"<Alt-F>", false, MENU_FILE, {}, MENU_FILE},
      {"<Alt-E>", false, MENU_EDIT, {}, MENU_EDIT},
      {"<Alt-L>", false, MENU_LINK, {}, MENU_LINK},
      {"<Alt-W>", false, MENU_WINDOW, {}, MENU_WINDOW},
      {"<Alt-S>", false, MENU_SEARCH, {}, MENU_SEARCH},
      {"<Alt-P>", false, MENU_PROJECT, {}, MENU_PROJECT},
      {"<Alt-T>", false, MENU_TOOLS, {}, MENU_TOOLS},
      {"<Alt-O>", false, MENU_OPTIONS, {}, MENU_OPTIONS},
      {"<Alt-H>", false, MENU_HELP, {}, MENU_HELP},
      {"<Alt-F>p", false, MENU_PRINT, {MENU_FILE}, MENU_FILE},
      {"<Alt-F>po", false, MENU_PRINT_OPTIONS, {MENU_FILE, MENU_PRINT}, MENU_FILE},
      {"<Alt-O>s", false, MENU_SCREEN, {MENU_OPTIONS}, MENU_OPTIONS},
      {"<Alt-O>k", false, MENU_KEYBOARD, {MENU_OPTIONS}, MENU_OPTIONS},
      {"<Alt-L>c", true, MENU_CROSSLINK, {MENU_LINK}, MENU_LINK},
      {"<Alt-L>s", true, MENU_SPLIT, {MENU_LINK}, MENU_LINK},
      // Back from a submenu: the parent's hot letters react again.
      {"<Alt-O>s<Esc>", false, MENU_OPTIONS, {}, MENU_OPTIONS},
      {"<Alt-F>po<Esc><Esc>", false, MENU_FILE, {}, MENU_FILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    RunResult r = c.homecard ? startOnHomecard(c.script) : start(c.script);
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(headlessBeeps(), 0);
    // A box just opened, or returned to from a submenu, has the bar on item 0.
    EXPECT_EQ(boxDifference(c.menu, 0, true), "");
    for (int p : c.parents) EXPECT_EQ(boxDifference(p, -1, false), "") << "parent " << nameOf(p);
    EXPECT_EQ(titleRowDifference(c.title), "");
  }
}

TEST_F(Menus, FileViewMenuHasItsOwnTitle) {
  startDirect("");
  // The value cell at row 5 is skipped by boxDifference, so the digit is set here and looked at
  // separately below.
  fileViewTabExpansion = 4;
  ASSERT_TRUE(runUntilIdle([] { runMenu(MENU_FILEVIEW); }));
  EXPECT_EQ(boxDifference(MENU_FILEVIEW, 0, true), "");
  // This menu replaces only the first eight cells of row 0 with its own title. Column 8 must go on
  // showing "Edit" in the plain menu colour, with no bar over it.
  EXPECT_EQ(cells(0, 0, 8), "  Menu  ");
  for (int c = 0; c < 8; ++c) EXPECT_EQ(attrAt(0, c), attrOf(COLOUR_MENU_SELECTION_BAR)) << c;
  EXPECT_EQ(cells(0, 8, 4), "Edit");
  EXPECT_EQ(attrAt(0, 8), attrOf(COLOUR_MENU_TEXT));
  EXPECT_EQ(cells(5, 17, 1), "4");
}

// ---------------------------------------------------------------------------
// The values written when a box opens

struct Shown {
  // Position of the first cell, then the characters expected from there on. The colour defaults to
  // that of menu text, and one entry can describe just one colour, so a row in several colours
  // takes several entries.
  int row, col;
  std::string text;
  int item = COLOUR_MENU_TEXT;
};

struct ValueCase {
  const char* what;
  int menu;          // dropped by runMenu
  const char* keys;  // then typed, to reach a submenu
  // Called after startDirect has reset the platform. A lambda without captures converts to this
  // plain pointer, so the settings can stand beside their expected display in the table.
  void (*set)();     // the settings, before the menus open
  std::vector<Shown> shown;
};

// Puts the settings shown in the Options box in one call, in the order of the rows they appear on.
// Margins are column numbers counted from 0 and are shown plus 1, so 0 and 79 appear as " 1" and
// "80".
void optionsSettings(int tab, int left, int right, int wrap, int locked, int push, int save,
                     int insert) {
  tabWidth = tab;
  defaultLeftMargin = left;
  defaultRightMargin = right;
  wrapMode = wrap;
  windows[0].locked = int16_t(locked);
  pushright = push;
  autoSave = save;
  autoInsert = insert;
}

// The value of the first item lies under the selection bar when a box opens, so it is expected in
// this colour and the others in menu text.
constexpr int BAR = COLOUR_MENU_SELECTION_BAR;

// Sets the globals directly, opens the box and reads the values off the screen. No key changes a
// setting, so a wrong cell here points at the drawing and not at the command behind the item.
TEST_F(Menus, OpeningABoxWritesTheCurrentValues) {
  const ValueCase cases[] = {
      {"Options at the start values",
       MENU_OPTIONS,
       "",
       [] { optionsSettings(5, 0, 79, 1, 0, 1, 1, 0); },
       {{2, 53, " 5", BAR},
        {3, 53, " 1"},
        {4, 53, "80"},
        {6, 53, "X"},
        {7, 53, " "},
        {8, 53, " "},
        {10, 53, "\x07"},
        {11, 53, " "},
        {12, 53, "X"},
        {13, 53, " "}}},
      {"Options changed",
       MENU_OPTIONS,
       "",
       [] { optionsSettings(20, 9, 69, 2, 1, 0, 0, 1); },
       {{2, 53, "20", BAR},
        {3, 53, "10"},
        {4, 53, "70"},
        {6, 53, "X"},
        {7, 53, "X"},
        {8, 53, "X"},
        {10, 53, " "},
        {11, 53, "\x07"},
        {12, 53, " "},
        {13, 53, "X"}}},
      {"Options without wrap",
       MENU_OPTIONS,
       "",
       [] { optionsSettings(0, 0, 79, 0, 0, 1, 1, 0); },
       {{2, 53, " 0", BAR}, {6, 53, " "}, {7, 53, " "}}},
      {"Search with a find text",
       MENU_SEARCH,
       "",
       [] {
         std::strcpy(findText, "lion");
         jumpWithoutPrompt = 0;
       },
       {{3, 28, "[lion" + spaces(36) + "]"}, {5, 28, "[" + dots(40) + "]"}, {13, 29, "X"}}},
      {"Search with a replace text",
       MENU_SEARCH,
       "",
       [] {
         std::strcpy(replaceText, "tiger");
         jumpWithoutPrompt = 1;
       },
       {{3, 28, "[" + dots(40) + "]"}, {5, 28, "[tiger" + spaces(35) + "]"}, {13, 29, " "}}},
      {"Project at the start values",
       MENU_PROJECT,
       "",
       [] {},
       {{2, 52, "[24]"},
        {3, 52, "[Yes]"},
        {4, 52, "[No ]"},
        {5, 52, "[None]"},
        {7, 36, "[" + dots(32) + "]"},
        {9, 36, "[---" + spaces(29) + "]"}}},
      {"Project changed, this card the Designated Home",
       MENU_PROJECT,
       "",
       [] {
         cardLength = 25;
         includeNotes = 0;
         frameType = 3;
         windows[0].cardNumber = 7;
         // The same number as the card in the window gives "[Here]". With another card's number
         // the next case gets "Yes", and with no designated card the field says "None".
         designatedHome = 7;
         std::strcpy(fullTitle, "Safari Guide");
         std::strcpy(windows[0].keyname, "lions");
       },
       {{2, 52, "[25]"},
        {3, 52, "[No ]"},
        {4, 52, "[Yes]"},
        {5, 52, "[Here]"},
        {7, 36, "[Safari Guide" + spaces(20) + "]"},
        {9, 36, "[lions" + spaces(27) + "]"}}},
      {"Project, another card the Designated Home",
       MENU_PROJECT,
       "",
       [] {
         windows[0].cardNumber = 7;
         designatedHome = 12;
       },
       {{5, 52, "[Yes"}, {5, 57, "]"}}},
      {"Window digits",
       MENU_WINDOW,
       "",
       [] {
         // Four states side by side: window 2 is current and highlighted, window 3 is in use and
         // plain, and windows 1 and 4 are unused and dimmed. The array counts from 0, so
         // windows[2] is the one shown as 3.
         currentWindow = 1;
         windows[2].inUse = 1;
       },
       {{7, 42, " ", COLOUR_STATUSBAR_TEXT},
        {7, 43, "1", COLOUR_STATUSBAR_DIMMED},
        {7, 44, " ", COLOUR_STATUSBAR_TEXT},
        {7, 45, "2", COLOUR_STATUSBAR_HILITE},
        {7, 46, " ", COLOUR_STATUSBAR_TEXT},
        {7, 47, "3", COLOUR_STATUSBAR_TEXT},
        {7, 48, " ", COLOUR_STATUSBAR_TEXT},
        {7, 49, "4", COLOUR_STATUSBAR_DIMMED},
        {7, 50, " ", COLOUR_STATUSBAR_TEXT}}},
      {"Edit's amount to slide", MENU_EDIT, "", [] { slideAmount = 7; }, {{22, 25, "[ 7]"}}},
      {"Edit's amount to slide, two digits",
       MENU_EDIT,
       "",
       [] { slideAmount = 78; },
       {{22, 26, "78"}}},
      {"Tools with a list window", MENU_TOOLS, "", [] { listWindow = 3; }, {{8, 59, "[3]"}}},
      {"Tools without a list window", MENU_TOOLS, "", [] { listWindow = 0; }, {{8, 59, "[ ]"}}},
      {"File, a card without a name", MENU_FILE, "", [] {}, {{9, 2, "untitled" + spaces(14)}}},
      {"File, a plain file",
       MENU_FILE,
       "",
       [] {
         windows[0].inUse = 1;
         std::strcpy(windows[0].fileName, "notes");
       },
       {{9, 2, "notes" + spaces(17)}}},
      {"File, a project card with its path",
       MENU_FILE,
       "",
       [] {
         windows[0].inUse = 1;
         windows[0].kind = KIND_CARD;
         // The path is built from the project directory, a numbered subdirectory and the file
         // name. Card 105 belongs in D2, while a low number such as card 0 has its file in D1.
         windows[0].cardNumber = 105;
         std::strcpy(windows[0].fileName, "LION.02X");
         std::strcpy(projectDirName, "ZOO_");
       },
       {{9, 2, "ZOO_\\D2\\LION.02X" + spaces(6)}}},
      {"Print to a disk file, all cards",
       MENU_FILE,
       "p",
       [] {
         printToPrinter = 0;
         std::strcpy(printFileName, "OUT.TXT");
         printAllCards = 1;
       },
       {{7, 28, " ", BAR},
        {8, 28, "\x07"},
        {9, 31, "[OUT.TXT     ]"},
        {13, 28, " "},
        {14, 28, "\x07"}}},
      {"Print to the printer, one card",
       MENU_FILE,
       "p",
       [] {
         printToPrinter = 1;
         printAllCards = 0;
       },
       {{7, 28, "\x07", BAR},
        {8, 28, " "},
        {9, 31, "[" + spaces(12) + "]"},
        {13, 28, "\x07"},
        {14, 28, " "}}},
      {"Print options",
       MENU_FILE,
       "po",
       [] {
         printLinesPerPage = 66;
         printTopMargin = 1;
         printLeftMargin = 2;
         printHeader = 3;
         printFooter = 40;
         printDelaySeconds = 5;
         bracketLinkwords = 1;
         includeExtension = 0;
         // The item is worded as removing the codes, so 0 here gives a checked box. The cases for
         // blink and accents are inverted in the same way.
         keepCtrlCodes = 0;
       },
       {{11, 54, "66", BAR},
        {12, 54, " 1"},
        {13, 54, " 2"},
        {14, 54, " 3"},
        {15, 54, "40"},
        {16, 54, " 5"},
        {18, 54, "X"},
        {19, 54, " "},
        {20, 54, "X"}}},
      {"Print options, the other checks",
       MENU_FILE,
       "po",
       [] {
         bracketLinkwords = 0;
         includeExtension = 1;
         keepCtrlCodes = 1;
       },
       {{18, 54, " "}, {19, 54, "X"}, {20, 54, " "}}},
      {"Screen, statusbar on top",
       MENU_OPTIONS,
       "s",
       [] {
         statusbarRow = 0;
         noBlinkRestore = 0;
       },
       {{18, 24, "\x07"}, {19, 24, " "}, {20, 24, "X"}}},
      {"Screen, statusbar at the bottom",
       MENU_OPTIONS,
       "s",
       [] {
         // The statusbar's row and the two edit rows belong together. With the bar on row 24 the
         // text has rows 0 to 23; with the bar on row 0 it has 1 to 24.
         statusbarRow = 24;
         firstEditRow = 0;
         lastEditRow = 23;
         noBlinkRestore = 1;
       },
       {{18, 24, " "}, {19, 24, "\x07"}, {20, 24, " "}}},
      {"Keyboard with accents", MENU_OPTIONS, "k", [] { accentsOff = 0; }, {{15, 24, "X", BAR}}},
      {"Keyboard without accents", MENU_OPTIONS, "k", [] { accentsOff = 1; }, {{15, 24, " ", BAR}}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    startDirect(c.keys);
    c.set();
    int menu = c.menu;
    ASSERT_TRUE(runUntilIdle([menu] { runMenu(menu); }));
    for (const Shown& s : c.shown) {
      EXPECT_EQ(cells(s.row, s.col, int(s.text.size())), s.text) << "at " << s.row << ", " << s.col;
      // Checks the colour of each cell of the value, not just the first, so a bar or field that
      // stops short is found.
      for (int i = 0; i < int(s.text.size()); ++i)
        EXPECT_EQ(attrAt(s.row, s.col + i), attrOf(s.item)) << "at " << s.row << ", " << s.col + i;
    }
  }
}

// Each menu runs twice from the same cursor position: once without keys, to see it open, and once
// with keys that close it. The keys take different ways out, such as Esc, a click outside and an
// item that ends the menu. Menu -1 is the title bar without a box.
TEST_F(Menus, CursorIsHiddenWhileOpenAndPutBack) {
  struct Case {
    int menu;
    const char* keys;
  } cases[] = {{MENU_FILE, "<Esc>"},          {-1, "<Esc>"},
               {MENU_OPTIONS, "s<Esc><Esc>"}, {MENU_OPTIONS, "v<Click 10,10>"},
               {MENU_SEARCH, "j<Esc>"},       {MENU_FILEVIEW, "r"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    for (bool close : {false, true}) {
      startDirect(close ? c.keys : "");
      setCursor(5, 7);
      int menu = c.menu;
      EXPECT_EQ(runUntilIdle([menu] { runMenu(menu); }), !close);
      int row, col;
      bool block;
      cursorState(&row, &col, &block);
      // Row 25 lies just below the last screen row, 24, which is how the cursor is hidden. The
      // column has no meaning there, so it is compared only after closing.
      EXPECT_EQ(row, close ? 5 : 25) << (close ? "put back" : "hidden while open");
      if (close) {
        EXPECT_EQ(col, 7);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Walking the bar with keys

struct WalkCase {
  // Runs in the whole editor, so a script may close the menus and open them again with further
  // keys.
  const char* script;
  std::string shown;  // shownMenus() afterwards
};

// The bar wraps at both ends of a box, and Left and Right wrap along the titles. From File, Up
// goes to item 8, the last. In a submenu Left and Right do nothing, so the box and its bar stay. A
// plain Esc in the editor reopens the main menu last left, even if it was left from a submenu.
TEST_F(Menus, KeysMoveTheBarAndSwitchMenus) {
  const WalkCase cases[] = {
      {"<Alt-F><Up>", "[File] File:8"},
      {"<Alt-F><Up><Down>", "[File] File:0"},
      {"<Alt-F><Down><Down>", "[File] File:2"},
      {"<Alt-F><Ctrl-X><Ctrl-X><Ctrl-E>", "[File] File:1"},
      {"<Alt-F><KP2><KP2><KP8>", "[File] File:1"},
      {"<Alt-F><Left>", "[Help] Help:0"},
      {"<Alt-H><Right>", "[File] File:0"},
      {"<Alt-E><Down><Right>", "[Link] Link:0"},
      {"<Alt-E><Ctrl-S>", "[File] File:0"},
      {"<Alt-E><Ctrl-D><Ctrl-D>", "[Window] Window:0"},
      {"<Alt-O><KP4>", "[Tools] Tools:0"},
      {"<Alt-O><KP6>", "[Help] Help:0"},
      {"<Alt-F>p<Down><Left>", "[File] File Print:1"},
      {"<Alt-F>p<Down><Right>", "[File] File Print:1"},
      {"<Alt-O>s<Down><Ctrl-S><Ctrl-D>", "[Options] Options Screen:1"},
      {"<Alt-O>s<Up>", "[Options] Options Screen:4"},
      {"<Alt-O>s<Up><Down>", "[Options] Options Screen:0"},
      {"<Alt-O>s<Esc>", "[Options] Options:0"},
      {"<Alt-F>po<Down><Esc>", "[File] File Print:0"},
      {"<Alt-F><Down><Down><Down><Down><Down><Down><Enter>", "[File] File Print:0"},
      {"<Alt-O><Up><Up><Enter>", "[Options] Options Keyboard:0"},
      {"<Alt-O><Up><Up><Up><GreyEnter>", "[Options] Options Screen:0"},
      {"<Alt-F><Down><Tab><Home><F5>z", "[File] File:1"},
      {"<Alt-F><Esc>", ""},
      {"<Alt-F>p<Esc><Esc>", ""},
      // Esc in the editor opens the menu last left.
      {"<Esc>", "[File] File:0"},
      {"<Alt-T><Esc><Esc>", "[Tools] Tools:0"},
      {"<Alt-T><Right><Esc><Esc>", "[Options] Options:0"},
      {"<Alt-O>s<Esc><Esc><Esc>", "[Options] Options:0"},
      {"<Alt-F>po<Esc><Esc><Esc><Esc>", "[File] File:0"},
      {"<Alt-H>o<Esc><Esc>", "[Help] Help:0"},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    ASSERT_TRUE(start(c.script).idle);
    EXPECT_EQ(shownMenus(), c.shown);
    // Keys with no meaning in a menu, such as Tab or z in the File menu, are ignored without a
    // beep.
    EXPECT_EQ(headlessBeeps(), 0);
  }
}

TEST_F(Menus, HotLetterChoosesItsItem) {
  // "s" is the hot letter of "Amount to slide" (drawn as a capital S), not
  // of Stream Mark, whose hot letter is "e": the number field opens.
  for (const char* script : {"<Alt-E>s", "<Alt-E>S"}) {
    SCOPED_TRACE(script);
    restart(script);
    EXPECT_EQ(shownMenus(), "[Edit] Edit:16");
    // The entry field's colour on both digits shows that the item ran and is waiting for a number,
    // not merely that the bar moved to it.
    EXPECT_EQ(attrAt(22, 26), attrOf(COLOUR_ENTRY_FIELD));
    EXPECT_EQ(attrAt(22, 27), attrOf(COLOUR_ENTRY_FIELD));
    EXPECT_EQ(headlessBeeps(), 0);
  }
  // A letter with no item is ignored; a hot letter in a submenu chooses there.
  restart("<Alt-O>s<Down>q");
  EXPECT_EQ(shownMenus(), "[Options] Options Screen:1");
  restart("<Alt-O>sr");
  EXPECT_EQ(shownMenus(), "[Options] Options Screen:4");
  // The value proves that the letter was taken by the Screen box, and that its command ran there,
  // with the Options box still open below.
  EXPECT_EQ(noBlinkRestore, 1);
}

// Here the bar stands on the titles with no box open. Left and Right walk the titles, Down, Enter
// or an initial drops a menu, and Up and unknown letters change nothing.
TEST_F(Menus, BarAloneWalksTheTitles) {
  struct Case {
    const char* keys;
    int title;          // under the bar, -1: a menu was dropped
    std::string shown;  // when a menu was dropped
  } cases[] = {
      {"", MENU_FILE, ""},
      {"<Left>", MENU_HELP, ""},
      {"<Right><Right>", MENU_LINK, ""},
      {"<Left><Right>", MENU_FILE, ""},
      {"<Up>", MENU_FILE, ""},
      {"x", MENU_FILE, ""},
      {"<Down>", -1, "[File] File:0"},
      {"<Right><Enter>", -1, "[Edit] Edit:0"},
      {"w", -1, "[Window] Window:0"},
      {"H", -1, "[Help] Help:0"},
      {"<Left><Ctrl-S><Down>", -1, "[Options] Options:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    startDirect(c.keys);
    ASSERT_TRUE(runUntilIdle([] { runMenu(-1); }));
    if (c.title < 0) {
      EXPECT_EQ(shownMenus(), c.shown);
      continue;
    }
    // The titles, every initial in Menu hilite, the one under the bar in
    // Hilite in menu selection bar.
    for (int m = 0; m < MAIN_MENU_COUNT; ++m) {
      const MenuTitle& t = menuTitles[m];
      EXPECT_EQ(cells(0, t.column, int(std::strlen(t.text))), t.text);
      // Without a box the initials work as hot letters and are highlighted, including the one
      // under the bar. This is unlike the row tested by titleRowDifference, where a box is open
      // and the initials are plain.
      int initial = m == c.title ? COLOUR_MENU_SELECTION_HILITE : COLOUR_MENU_HILITE;
      EXPECT_EQ(attrAt(0, t.column), attrOf(initial)) << t.text;
      int rest = m == c.title ? COLOUR_MENU_SELECTION_BAR : COLOUR_MENU_TEXT;
      EXPECT_EQ(attrAt(0, t.column - 1), attrOf(rest)) << t.text;
      EXPECT_EQ(attrAt(0, t.column + 1), attrOf(rest)) << t.text;
    }
    for (int m = 0; m < MENU_COUNT; ++m) EXPECT_FALSE(boxShown(m)) << nameOf(m);
  }

  // A click on a title drops it, a right click there is ignored, a click
  // anywhere else closes.
  const std::pair<const char*, std::string> clicks[] = {
      {"<Click 9,0>", "[Edit] Edit:0"}, {"<RClick 9,0>", "[File]"}, {"<Click 70,0>", "[File]"}};
  // The bar starts on File. Two of these clicks leave it there with no box: the right click on
  // Edit, and the left click at column 70, which hits no title.
  for (const auto& [script, shown] : clicks) {
    SCOPED_TRACE(script);
    startDirect(script);
    ASSERT_TRUE(runUntilIdle([] { runMenu(-1); }));
    EXPECT_EQ(shownMenus(), shown);
  }
  for (const char* script : {"<Click 40,10>", "<RClick 40,10>"}) {
    SCOPED_TRACE(script);
    startDirect(script);
    // False means that runMenu returned before the keys ran out, so the click closed the bar with
    // either button.
    EXPECT_FALSE(runUntilIdle([] { runMenu(-1); }));
  }

  // F1 asks for the contents; Esc closes, puts row 0 back and redraws the
  // statusbar (here on row 24).
  startDirect("<F1><Esc>");
  // With the statusbar moved to the bottom, row 0 belongs to the card. Redrawing the statusbar can
  // then not pass for restoring row 0, and both can be checked.
  statusbarRow = 24;
  firstEditRow = 0;
  lastEditRow = 23;
  // A changing pattern in an attribute the menus do not use here, so that a cell left behind or
  // shifted by one column differs from the saved copy.
  for (int c = 0; c < SCREEN_COLS; ++c) putCell(0, c, uint8_t('a' + c % 26), 0x1200);
  std::vector<uint16_t> before(screenPtr, screenPtr + SCREEN_COLS);
  EXPECT_FALSE(runUntilIdle([] { runMenu(-1); }));
  EXPECT_EQ(helpTopics, std::vector<int>{0});
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screenPtr)) << "row 0 not restored";
  EXPECT_EQ(cells(24, 0, 8), "Esc:Menu");
}

// The file viewer runs its menu alone and learns the choice from fileViewCommand, where -1 means
// that nothing was chosen. Left, Right and a click on another title must not lead into the
// editor's menus, and lastMenu must survive, since Esc in the editor relies on it.
TEST_F(Menus, FileViewMenuKeepsLastMenuAndTheStatusbarAlone) {
  struct Case {
    const char* keys;
    int command;  // fileViewCommand afterwards
    std::vector<int> topics;
    bool open;  // still open when the keys ran out
  } cases[] = {
      {"o", 0, {}, false},
      {"s", 1, {}, false},
      {"c", 3, {}, false},
      {"r", 4, {}, false},
      {"m", -1, {81}, false},
      {"a", -1, {79}, true},
      {"t7<Enter>", 2, {}, false},
      {"t<Esc>", -1, {}, true},
      {"<Down><Left><Right>", -1, {}, true},
      {"<Click 9,0>", -1, {}, true},
      {"<Esc>", -1, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    startDirect(c.keys);
    lastMenu = MENU_TOOLS;
    fileViewCommand = -1;
    for (int col = 0; col < SCREEN_COLS; ++col) putCell(0, col, 'q', 0x1200);
    std::vector<uint16_t> before(screenPtr, screenPtr + SCREEN_COLS);
    bool idle = runUntilIdle([] { runMenu(MENU_FILEVIEW); });
    // True from runUntilIdle means the menu was still waiting for keys. Help item a leaves it
    // open, while m, which also asks for help, closes it.
    EXPECT_EQ(idle, c.open);
    EXPECT_EQ(fileViewCommand, c.command);
    EXPECT_EQ(helpTopics, c.topics);
    EXPECT_EQ(lastMenu, MENU_TOOLS);
    if (c.open) {
      EXPECT_TRUE(boxShown(MENU_FILEVIEW));
      EXPECT_FALSE(boxShown(MENU_EDIT));
    } else {
      // Row 0 was filled with q before the menu opened. Both a title left behind and a statusbar
      // drawn on closing would change it.
      EXPECT_TRUE(std::equal(before.begin(), before.end(), screenPtr))
          << "row 0 restored and no statusbar drawn";
    }
    helpTopics.clear();
  }
  // Repeated on its own because the loop looks at the command and not at the number typed into the
  // field.
  startDirect("t7<Enter>");
  ASSERT_FALSE(runUntilIdle([] { runMenu(MENU_FILEVIEW); }));
  EXPECT_EQ(fileViewTabExpansion, 7);
}

// ---------------------------------------------------------------------------
// The mouse

struct MouseCase {
  // Positions are column, then row, so <Click 60,12> lands on the AutoSave item in the Options
  // box.
  const char* script;
  std::string shown;
  std::vector<int> topics;
  // Expected value of the AutoSave setting, which starts at 1. It tells a click that chose the
  // item from one that only moved the bar to it.
  int autoSave;
};

// A first click moves the bar and a second one on the same item runs it, so two clicks on row 12
// turn AutoSave off. A right click moves the bar and opens help, without running the item. The
// Options box has its sides at columns 50 and 78: clicks at 51 and 77 still hit the item, and
// clicks on the frame close the menu.
TEST_F(Menus, MouseOpensMovesChoosesAndCloses) {
  const MouseCase cases[] = {
      {"<Alt-F><Click 8,0>", "[Edit] Edit:0", {}, 1},
      {"<Alt-F><Click 12,0>", "[Edit] Edit:0", {}, 1},
      {"<Alt-F><Click 79,0>", "[File] File:0", {}, 1},  // past Help's title
      {"<Alt-F><Click 7,0>", "[File] File:0", {}, 1},   // between two titles
      {"<Alt-F><Click 13,0>", "[File] File:0", {}, 1},
      {"<Alt-F><Down><Click 4,0>", "[File] File:1", {}, 1},  // the open menu's title
      {"<Alt-F><RClick 9,0>", "[File] File:0", {}, 1},
      {"<Alt-F>p<Click 75,0>", "[Help] Help:0", {}, 1},
      {"<Alt-O><Click 60,12>", "[Options] Options:8", {}, 1},
      {"<Alt-O><Click 60,12><Click 60,12>", "[Options] Options:8", {}, 0},
      {"<Alt-O><Click 51,12><Click 77,12>", "[Options] Options:8", {}, 0},
      {"<Alt-O><RClick 60,12>", "[Options] Options:8", {65}, 1},
      {"<Alt-O><RClick 60,12><RClick 60,12>", "[Options] Options:8", {65, 65}, 1},
      {"<Alt-O><RClick 55,2>", "[Options] Options:0", {59}, 1},
      {"<Alt-O><Down><Click 60,5>", "[Options] Options:1", {}, 1},   // a separator row
      {"<Alt-O><Down><Click 60,14>", "[Options] Options:1", {}, 1},  // another
      {"<Alt-O><Click 50,12>", "", {}, 1},                           // the side of the frame
      {"<Alt-O><Click 78,12>", "", {}, 1},
      {"<Alt-O><Click 60,19>", "", {}, 1},  // the bottom of the frame
      {"<Alt-O><Click 60,1>", "", {}, 1},
      {"<Alt-O><Click 10,10>", "", {}, 1},
      {"<Alt-O><RClick 10,10>", "", {}, 1},
      {"<Alt-O>s<Click 60,12>", "[Options] Options:0", {}, 1},  // outside the submenu
      {"<Alt-S><Click 40,3>", "[Search] Search:0", {}, 1},      // a row of values only
      {"<Alt-F><Click 5,11><Click 5,11>", "[File] File Print:0", {}, 1},
      {"<Alt-F><Click 5,11><Click 5,11><Click 30,8><Click 30,8><Esc>",
       "[File] File Print:1",
       {},
       1},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    // start does not clear the recorded topics, so without this line the right clicks of an
    // earlier case would count again.
    helpTopics.clear();
    ASSERT_TRUE(start(c.script).idle);
    EXPECT_EQ(shownMenus(), c.shown);
    EXPECT_EQ(helpTopics, c.topics);
    EXPECT_EQ(autoSave, c.autoSave);
  }
}

// ---------------------------------------------------------------------------
// Help for every item: a right click on it, and F1 with the bar on it

TEST_F(Menus, EveryItemOpensItsHelpTopic) {
  // The script first right-clicks each item from top to bottom, which leaves the bar on the last
  // one. The next <Down> wraps to item 0, so the F1 round visits the items in the same order and
  // ends on the last again. The expected topics come from the menu table.
  for (const MenuOpener& c : menuOpeners) {
    SCOPED_TRACE(nameOf(c.menu));
    const Menu& m = menus[c.menu];
    std::string script = c.keys;
    std::vector<int> want;
    for (int i = 0; i < m.itemCount; ++i) {
      script +=
          "<RClick " + std::to_string(m.left + 2) + "," + std::to_string(m.items[i].row) + ">";
      want.push_back(m.items[i].help);
    }
    for (int i = 0; i < m.itemCount; ++i) {
      script += "<Down><F1>";
      want.push_back(m.items[i].help);
    }
    script += "<Alt-F1>";
    // Alt-F1 asks for the previous help, which reaches the hook as -1 and not as the topic of the
    // item under the bar.
    want.push_back(-1);
    headlessReset();
    helpTopics.clear();
    ASSERT_TRUE((c.homecard ? startOnHomecard(script) : start(script)).idle);
    EXPECT_EQ(helpTopics, want);
    EXPECT_EQ(barItem(c.menu), m.itemCount - 1);
    EXPECT_EQ(headlessBeeps(), 0);
  }
}

// ---------------------------------------------------------------------------
// Every switch, radio button and field

struct SettingCase {
  // The name describes the rule tested and becomes the trace text of a failure.
  const char* name;
  std::string script;
  const char* shown;  // shownMenus() afterwards; null: not checked
  int beeps;
  // Runs after the editor has stopped, while its globals and the screen are still as the script
  // left them.
  void (*check)();
};

class MenusSettings : public Menus {
 protected:
  // Every case is a run of its own, started from the files in the test directory. Settings changed
  // by one case therefore do not reach the next, unless a script saves them, and the cases can be
  // reordered freely.
  void runCases(const std::vector<SettingCase>& cases) {
    for (const SettingCase& c : cases) {
      SCOPED_TRACE(c.name);
      RunResult r = restart(c.script);
      ASSERT_TRUE(r.idle);
      if (c.shown) {
        EXPECT_EQ(shownMenus(), c.shown);
      }
      // Also guards the cases that expect success: a value that was taken but announced with a
      // beep fails here.
      EXPECT_EQ(headlessBeeps(), c.beeps);
      c.check();
    }
  }
};

// Numbers are typed as the user counts, so margins are stored less 1. The new margin is compared
// after that conversion and must leave the left one below the right one. A refusal beeps and keeps
// the field open with the old setting in force, and Esc takes a number that is in range but drops
// one that is not.
TEST_F(MenusSettings, OptionsNumberFields) {
  runCases({
      {"Tabs takes a number", "<Alt-O>a12<Enter>", "[Options] Options:0", 0,
       [] {
         EXPECT_EQ(tabWidth, 12);
         EXPECT_EQ(cells(2, 53, 2), "12");
         EXPECT_EQ(attrAt(2, 54), attrOf(COLOUR_MENU_TEXT));
       }},
      {"Tabs at most 20", "<Alt-O>a20<Enter>", "[Options] Options:0", 0,
       [] { EXPECT_EQ(tabWidth, 20); }},
      {"Tabs above 20 beeps, the field open", "<Alt-O>a21<Enter>", "[Options] Options:0", 1,
       [] {
         EXPECT_EQ(tabWidth, 5);
         // The colour is the evidence that the field is still open after the beep. Once the number
         // is accepted, the same cell goes back to the colour of menu text.
         EXPECT_EQ(attrAt(2, 54), attrOf(COLOUR_ENTRY_FIELD));
       }},
      {"Esc keeps a valid number typed", "<Alt-O>a9<Esc>", "[Options] Options:0", 0,
       [] {
         EXPECT_EQ(tabWidth, 9);
         EXPECT_EQ(cells(2, 53, 2), " 9");
         EXPECT_EQ(attrAt(2, 54), attrOf(COLOUR_MENU_TEXT));
       }},
      {"Esc drops a number above 20", "<Alt-O>a25<Esc>", "[Options] Options:0", 0,
       [] {
         EXPECT_EQ(tabWidth, 5);
         EXPECT_EQ(cells(2, 53, 2), " 5");
       }},
      {"Left Margin is shown and taken plus 1", "<Alt-O>l10<Enter>", "[Options] Options:1", 0,
       [] {
         EXPECT_EQ(defaultLeftMargin, 9);
         // The window's own margin follows a new default as long as it equals the old one. Here
         // both were 0, so both become 9.
         EXPECT_EQ(windows[0].leftMargin, 9) << "the window's margin was the default";
         EXPECT_EQ(cells(3, 53, 2), "10");
       }},
      {"Left Margin 0 and 1 both give column 0", "<Alt-O>l5<Enter>l0<Enter>", "[Options] Options:1",
       0,
       [] {
         // A typed 0 would give -1 after the conversion, so it is taken as column 0 and shown as
         // 1. The earlier l5 makes sure that there is a change to see.
         EXPECT_EQ(defaultLeftMargin, 0);
         EXPECT_EQ(windows[0].leftMargin, 0);
         EXPECT_EQ(cells(3, 53, 2), " 1");
       }},
      {"Left Margin 1", "<Alt-O>l5<Enter>l1<Enter>", "[Options] Options:1", 0,
       [] { EXPECT_EQ(defaultLeftMargin, 0); }},
      {"Right Margin", "<Alt-O>r60<Enter>", "[Options] Options:2", 0,
       [] {
         EXPECT_EQ(defaultRightMargin, 59);
         EXPECT_EQ(windows[0].rightMargin, 59);
         EXPECT_EQ(cells(4, 53, 2), "60");
       }},
      {"a window margin of its own stays", repeat("<Right>", 40) + "<Ctrl-]><Alt-O>r60<Enter>",
       "[Options] Options:2", 0,
       [] {
         EXPECT_EQ(defaultRightMargin, 59);
         // Ctrl-] set this margin at the cursor, column 40. It no longer equalled the default of
         // 79, so changing the default to 59 leaves it alone.
         EXPECT_EQ(windows[0].rightMargin, 40);
       }},
      {"Left Margin 80 with the right margin at 79 beeps", "<Alt-O>l80<Enter>",
       "[Options] Options:1", 1,
       [] {
         EXPECT_EQ(defaultLeftMargin, 0);
         EXPECT_EQ(attrAt(3, 54), attrOf(COLOUR_ENTRY_FIELD)) << "the field stays open";
       }},
      {"Left Margin 70 is the largest", "<Alt-O>l70<Enter>", "[Options] Options:1", 0,
       [] { EXPECT_EQ(defaultLeftMargin, 69); }},
      {"Left Margin on the right margin beeps", "<Alt-O>r50<Enter>l50<Enter>",
       "[Options] Options:1", 1,
       [] {
         // The typed 50 becomes 49, which is where the right margin already is. Equal margins are
         // refused, and 49, stored as 48, is the largest that would be taken.
         EXPECT_EQ(defaultLeftMargin, 0);
         EXPECT_EQ(defaultRightMargin, 49);
         EXPECT_EQ(attrAt(3, 54), attrOf(COLOUR_ENTRY_FIELD));
       }},
      {"Left Margin on a right margin the window does not follow beeps",
       repeat("<Right>", 8) + "<Ctrl-[>" + repeat("<Right>", 32) +
           "<Ctrl-]><Alt-O>r50<Enter>l50<Enter>",
       "[Options] Options:1", 1,
       [] {
         EXPECT_EQ(defaultLeftMargin, 0);
         EXPECT_EQ(defaultRightMargin, 49);
         EXPECT_EQ(windows[0].leftMargin, 8);
         EXPECT_EQ(windows[0].rightMargin, 40);
       }},
      {"Left Margin just inside the right margin", "<Alt-O>r50<Enter>l49<Enter>",
       "[Options] Options:1", 0,
       [] {
         EXPECT_EQ(defaultLeftMargin, 48);
         EXPECT_EQ(windows[0].leftMargin, 48);
       }},
      {"refused, then a good value", "<Alt-O>r50<Enter>l60<Enter>20<Enter>", "[Options] Options:1",
       1, [] { EXPECT_EQ(defaultLeftMargin, 19); }},
      {"Right Margin on the left margin beeps", "<Alt-O>l30<Enter>r30<Enter>",
       "[Options] Options:2", 1,
       [] {
         EXPECT_EQ(defaultRightMargin, 79);
         EXPECT_EQ(defaultLeftMargin, 29);
         EXPECT_EQ(attrAt(4, 54), attrOf(COLOUR_ENTRY_FIELD));
       }},
      {"Right Margin on a left margin the window does not follow beeps",
       repeat("<Right>", 8) + "<Ctrl-[>" + repeat("<Right>", 32) +
           "<Ctrl-]><Alt-O>l20<Enter>r20<Enter>",
       "[Options] Options:2", 1,
       [] {
         // The typed 20 becomes 19, equal to the default left margin. The window's own left margin
         // of 8 would have left room, so the default is what decides.
         EXPECT_EQ(defaultLeftMargin, 19);
         EXPECT_EQ(defaultRightMargin, 79);
         EXPECT_EQ(windows[0].leftMargin, 8);
         EXPECT_EQ(windows[0].rightMargin, 40);
       }},
      {"Right Margin 80 is the largest", "<Alt-O>r70<Enter>r80<Enter>", "[Options] Options:2", 0,
       [] {
         // The margin first goes down to 69, so that the return to 79 is a real change and also
         // shows the window following both times.
         EXPECT_EQ(defaultRightMargin, 79);
         EXPECT_EQ(windows[0].rightMargin, 79);
       }},
      {"Right Margin 1 meets the left margin 0", "<Alt-O>r1<Enter>", "[Options] Options:2", 1,
       [] { EXPECT_EQ(defaultRightMargin, 79); }},
      {"Right Margin above 80 beeps", "<Alt-O>r81<Enter>", "[Options] Options:2", 1,
       [] { EXPECT_EQ(defaultRightMargin, 79); }},
  });
}

// wrapMode is one number behind two check marks: 0 is off, 1 is Wordwrap and 2 is Wordwrap with
// AutoReformat. AutoReformat and AutoInsert exclude each other, and turning one on turns the other
// off. The letters typed after Alt-O switch items in turn while the box stays open.
TEST_F(MenusSettings, OptionsSwitches) {
  runCases({
      {"Wordwrap off", "<Alt-O>w", "[Options] Options:3", 0,
       [] {
         // Row 6 shows Wordwrap and row 7 AutoReformat. Both cells are read together because a
         // single change of wrapMode can alter either mark.
         EXPECT_EQ(wrapMode, 0);
         EXPECT_EQ(cells(6, 53, 1) + cells(7, 53, 1), "  ");
       }},
      {"Wordwrap on again", "<Alt-O>ww", "[Options] Options:3", 0,
       [] {
         EXPECT_EQ(wrapMode, 1);
         EXPECT_EQ(cells(6, 53, 1) + cells(7, 53, 1), "X ");
       }},
      {"Wordwrap from AutoReformat", "<Alt-O>fw", "[Options] Options:3", 0,
       [] { EXPECT_EQ(wrapMode, 0); }},
      {"AutoReformat from Wordwrap", "<Alt-O>f", "[Options] Options:4", 0,
       [] {
         EXPECT_EQ(wrapMode, 2);
         EXPECT_EQ(cells(6, 53, 1) + cells(7, 53, 1), "XX");
       }},
      {"AutoReformat from AutoReformat", "<Alt-O>ff", "[Options] Options:4", 0,
       [] {
         EXPECT_EQ(wrapMode, 1);
         EXPECT_EQ(cells(6, 53, 1) + cells(7, 53, 1), "X ");
       }},
      {"AutoReformat from off", "<Alt-O>wf", "[Options] Options:4", 0,
       [] { EXPECT_EQ(wrapMode, 2); }},
      {"AutoReformat clears AutoInsert", "<Alt-O>if", "[Options] Options:4", 0,
       [] {
         EXPECT_EQ(wrapMode, 2);
         // AutoInsert was switched on first and is cleared by turning AutoReformat on. Row 13 is
         // read as well, so its mark has to be redrawn although another item was chosen.
         EXPECT_EQ(autoInsert, 0);
         EXPECT_EQ(cells(6, 53, 1) + cells(7, 53, 1) + cells(13, 53, 1), "XX ");
       }},
      {"AutoInsert then clears AutoReformat, keeps Wordwrap", "<Alt-O>ifi", "[Options] Options:9",
       0,
       [] {
         // Dropping AutoReformat takes wrapMode from 2 to 1 and not to 0, so the user keeps the
         // word wrap.
         EXPECT_EQ(wrapMode, 1);
         EXPECT_EQ(autoInsert, 1);
         EXPECT_EQ(cells(6, 53, 1) + cells(7, 53, 1) + cells(13, 53, 1), "X X");
       }},
      {"AutoInsert with wrap off keeps it off", "<Alt-O>wi", "[Options] Options:9", 0,
       [] {
         EXPECT_EQ(wrapMode, 0);
         EXPECT_EQ(autoInsert, 1);
       }},
      {"AutoInsert off again", "<Alt-O>ii", "[Options] Options:9", 0,
       [] {
         EXPECT_EQ(autoInsert, 0);
         EXPECT_EQ(cells(13, 53, 1), " ");
       }},
      {"This Card Locked", "<Alt-O>t", "[Options] Options:5", 0,
       [] {
         EXPECT_EQ(windows[0].locked, 1);
         // The lock is part of the card, so switching it marks the card as changed. Switching it
         // back does not take that mark away, as the next case shows.
         EXPECT_EQ(windows[0].modified, 1);
         EXPECT_EQ(cells(8, 53, 1), "X");
       }},
      {"This Card Locked twice", "<Alt-O>tt", "[Options] Options:5", 0,
       [] {
         EXPECT_EQ(windows[0].locked, 0);
         EXPECT_EQ(windows[0].modified, 1);
         EXPECT_EQ(cells(8, 53, 1), " ");
       }},
      {"Overwrite", "<Alt-O>o", "[Options] Options:7", 0,
       [] {
         EXPECT_EQ(pushright, 0);
         EXPECT_EQ(cells(10, 53, 1) + cells(11, 53, 1), " \x07");
       }},
      {"Pushright", "<Alt-O>op", "[Options] Options:6", 0,
       [] {
         EXPECT_EQ(pushright, 1);
         EXPECT_EQ(cells(10, 53, 1) + cells(11, 53, 1), "\x07 ");
       }},
      {"AutoSave", "<Alt-O>v", "[Options] Options:8", 0,
       [] {
         EXPECT_EQ(autoSave, 0);
         EXPECT_EQ(cells(12, 53, 1), " ");
       }},
      {"AutoSave twice", "<Alt-O>vv", "[Options] Options:8", 0, [] { EXPECT_EQ(autoSave, 1); }},
      {"nothing else changed", "<Alt-O>wfiotv", "[Options] Options:8", 0,
       [] {
         // After six different switches, the settings with fields or items of their own elsewhere
         // must still have their start values.
         EXPECT_EQ(tabWidth, 5);
         EXPECT_EQ(defaultLeftMargin, 0);
         EXPECT_EQ(defaultRightMargin, 79);
         EXPECT_EQ(statusbarRow, 0);
         EXPECT_EQ(accentsOff, 0);
         EXPECT_EQ(noBlinkRestore, 0);
       }},
  });
}

TEST_F(Menus, PushrightAndOverwriteSetTheCursorShape) {
  // Pushright a full block, Overwrite an underline.
  writeFile(CONFIGURATION_FILE_NAME, configBytes({{10, 3}, {11, 0}}));
  struct Case {
    const char* script;
    bool block;
  } cases[] = {{"", true},
               {"<Alt-O>o", false},
               {"<Alt-O>o<Esc>", false},
               {"<Alt-O>op", true},
               {"<Alt-O>o<Esc><Alt-O>p<Esc>", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    restart(c.script);
    int row, col;
    bool block;
    // The shape is read even while a menu hides the cursor, so the change must take effect with
    // the choice itself and not on closing.
    cursorState(&row, &col, &block);
    EXPECT_EQ(block, c.block);
  }
}

// The page margins, header and footer go up to 40, while lines per page and the delay take 99. The
// file name holds 12 characters, and further ones overtype the last: typing ABCDEFGH.TXTXYZ puts
// X, Y and Z in turn on the final T and leaves ABCDEFGH.TXZ.
TEST_F(MenusSettings, PrintAndPrintOptions) {
  runCases({
      {"To Disk File opens the name field", "<Alt-F>pf", "[File] File Print:1", 0,
       [] {
         // Choosing the item switches the destination at once and then opens the name field,
         // before any name has been typed.
         EXPECT_EQ(printToPrinter, 0);
         EXPECT_EQ(cells(7, 28, 1) + cells(8, 28, 1), " \x07");
         EXPECT_EQ(attrAt(9, 32), attrOf(COLOUR_ENTRY_FIELD));
       }},
      {"the disk file name", "<Alt-F>pfOUT.TXT<Enter>", "[File] File Print:1", 0,
       [] {
         EXPECT_STREQ(printFileName, "OUT.TXT");
         EXPECT_EQ(cells(9, 31, 14), "[OUT.TXT     ]");
       }},
      {"a name left empty is untitled", "<Alt-F>pf<Enter>", "[File] File Print:1", 0,
       [] {
         // An empty name is replaced as soon as Enter is pressed, so a disk file chosen this way
         // has a name to print to.
         EXPECT_STREQ(printFileName, "untitled");
         EXPECT_EQ(cells(9, 32, 12), "untitled    ");
       }},
      {"a name emptied is untitled", "<Alt-F>pfOUT<Enter>f<Ctrl-Enter><Enter>",
       "[File] File Print:1", 0, [] { EXPECT_STREQ(printFileName, "untitled"); }},
      {"at most 12 characters, the last one overtyped", "<Alt-F>pfABCDEFGH.TXTXYZ<Enter>",
       "[File] File Print:1", 0, [] { EXPECT_STREQ(printFileName, "ABCDEFGH.TXZ"); }},
      {"To Printer", "<Alt-F>pf<Enter>n", "[File] File Print:0", 0,
       [] {
         EXPECT_EQ(printToPrinter, 1);
         EXPECT_EQ(cells(7, 28, 1) + cells(8, 28, 1), "\x07 ");
       }},
      {"All Cards", "<Alt-F>pa", "[File] File Print:4", 0,
       [] {
         EXPECT_EQ(printAllCards, 1);
         EXPECT_EQ(cells(13, 28, 1) + cells(14, 28, 1), " \x07");
       }},
      {"1 Card", "<Alt-F>pac", "[File] File Print:3", 0,
       [] {
         EXPECT_EQ(printAllCards, 0);
         EXPECT_EQ(cells(13, 28, 1) + cells(14, 28, 1), "\x07 ");
       }},
      {"Lines per Page", "<Alt-F>pop50<Enter>", "[File] File Print PrintOptions:0", 0,
       [] {
         EXPECT_EQ(printLinesPerPage, 50);
         EXPECT_EQ(cells(11, 54, 2), "50");
       }},
      {"Lines per Page 99", "<Alt-F>pop99<Enter>", "[File] File Print PrintOptions:0", 0,
       [] { EXPECT_EQ(printLinesPerPage, 99); }},
      {"Top Margin", "<Alt-F>pot40<Enter>", "[File] File Print PrintOptions:1", 0,
       [] {
         EXPECT_EQ(printTopMargin, 40);
         EXPECT_EQ(cells(12, 54, 2), "40");
       }},
      {"Top Margin above 40 beeps", "<Alt-F>pot41<Enter>", "[File] File Print PrintOptions:1", 1,
       [] { EXPECT_EQ(printTopMargin, 0); }},
      {"Left Margin", "<Alt-F>pol12<Enter>", "[File] File Print PrintOptions:2", 0,
       [] {
         EXPECT_EQ(printLeftMargin, 12);
         EXPECT_EQ(cells(13, 54, 2), "12");
       }},
      {"Left Margin above 40 beeps", "<Alt-F>pol41<Enter>", "[File] File Print PrintOptions:2", 1,
       [] { EXPECT_EQ(printLeftMargin, 0); }},
      {"Header", "<Alt-F>poh3<Enter>", "[File] File Print PrintOptions:3", 0,
       [] {
         EXPECT_EQ(printHeader, 3);
         EXPECT_EQ(cells(14, 54, 2), " 3");
       }},
      {"Header above 40 beeps", "<Alt-F>poh45<Enter>", "[File] File Print PrintOptions:3", 1,
       [] { EXPECT_EQ(printHeader, 2); }},
      {"Footer", "<Alt-F>pof4<Enter>", "[File] File Print PrintOptions:4", 0,
       [] {
         EXPECT_EQ(printFooter, 4);
         EXPECT_EQ(cells(15, 54, 2), " 4");
       }},
      {"Footer above 40 beeps", "<Alt-F>pof50<Enter>", "[File] File Print PrintOptions:4", 1,
       [] { EXPECT_EQ(printFooter, 2); }},
      {"Seconds to Delay", "<Alt-F>pod99<Enter>", "[File] File Print PrintOptions:5", 0,
       [] {
         EXPECT_EQ(printDelaySeconds, 99);
         EXPECT_EQ(cells(16, 54, 2), "99");
       }},
      {"Bracket Linkwords", "<Alt-F>pob", "[File] File Print PrintOptions:6", 0,
       [] {
         EXPECT_EQ(bracketLinkwords, 0);
         EXPECT_EQ(cells(18, 54, 1), " ");
       }},
      {"Include Extension", "<Alt-F>poe", "[File] File Print PrintOptions:7", 0,
       [] {
         EXPECT_EQ(includeExtension, 0);
         EXPECT_EQ(cells(19, 54, 1), " ");
       }},
      {"Remove Ctrl Codes", "<Alt-F>por", "[File] File Print PrintOptions:8", 0,
       [] {
         // The setting holds the opposite of the item's wording: taking the check mark away stores
         // 1, meaning that the codes are kept.
         EXPECT_EQ(keepCtrlCodes, 1);
         EXPECT_EQ(cells(20, 54, 1), " ");
       }},
      {"Remove Ctrl Codes twice", "<Alt-F>porr", "[File] File Print PrintOptions:8", 0,
       [] {
         EXPECT_EQ(keepCtrlCodes, 0);
         EXPECT_EQ(cells(20, 54, 1), "X");
       }},
  });
}

TEST_F(MenusSettings, ScreenAndKeyboard) {
  runCases({
      {"Bottomline Statusbar", "<Alt-O>sb", "", 0,
       [] {
         // Moving the statusbar changes three values together, giving the text rows 0 to 23. The
         // menus close on it, which is why this case expects no box.
         EXPECT_EQ(statusbarRow, 24);
         EXPECT_EQ(firstEditRow, 0);
         EXPECT_EQ(lastEditRow, 23);
         EXPECT_EQ(cells(24, 0, 8), "Esc:Menu");
         // The menu remembered is the main one and not the Screen submenu the item was in, so the
         // next Esc in the editor opens Options.
         EXPECT_EQ(lastMenu, MENU_OPTIONS);
       }},
      {"Topline Statusbar from the bottom", "<Alt-O>sb<Alt-O>st", "", 0,
       [] {
         EXPECT_EQ(statusbarRow, 0);
         EXPECT_EQ(firstEditRow, 1);
         EXPECT_EQ(lastEditRow, 24);
         EXPECT_EQ(cells(0, 0, 8), "Esc:Menu");
       }},
      {"Topline while on top changes nothing", "<Alt-O>st", "[Options] Options Screen:2", 0,
       [] {
         // Choosing the position the bar already has is not an error: there is no beep, the box
         // stays open and the button stays on.
         EXPECT_EQ(statusbarRow, 0);
         EXPECT_EQ(firstEditRow, 1);
         EXPECT_EQ(cells(18, 24, 1), "\x07");
       }},
      {"Bottomline while at the bottom changes nothing", "<Alt-O>sb<Alt-O>sb",
       "[Options] Options Screen:3", 0,
       [] {
         EXPECT_EQ(statusbarRow, 24);
         EXPECT_EQ(firstEditRow, 0);
       }},
      {"Restore Blink on Exit", "<Alt-O>sr", "[Options] Options Screen:4", 0,
       [] {
         // The item is about restoring blink and the setting about not restoring it, so clearing
         // the check mark stores 1.
         EXPECT_EQ(noBlinkRestore, 1);
         EXPECT_EQ(cells(20, 24, 1), " ");
       }},
      {"Restore Blink twice", "<Alt-O>srr", "[Options] Options Screen:4", 0,
       [] {
         EXPECT_EQ(noBlinkRestore, 0);
         EXPECT_EQ(cells(20, 24, 1), "X");
       }},
      {"Accents", "<Alt-O>ka", "[Options] Options Keyboard:0", 0,
       [] {
         EXPECT_EQ(accentsOff, 1);
         EXPECT_EQ(cells(15, 24, 1), " ");
       }},
      {"Accents twice", "<Alt-O>kaa", "[Options] Options Keyboard:0", 0,
       [] {
         EXPECT_EQ(accentsOff, 0);
         EXPECT_EQ(cells(15, 24, 1), "X");
       }},
  });
}

TEST_F(Menus, MovingTheStatusbarMovesEveryWindowsCursorWithItsText) {
  // Window 1: "abc", an empty line and "x", the cursor after the x; window 2
  // with its cursor on its second line.
  const std::string setup = "abc<Enter><Enter>x<Alt-2><Down><Alt-1>";
  ASSERT_TRUE(start(setup).idle);
  ASSERT_EQ(windows[0].cursorRow, 3);
  ASSERT_EQ(windows[1].cursorRow, 2);

  // The text moves up by one row, and both windows' cursor rows have to go from 3 and 2 to 2 and
  // 1. Window 2 is not on screen, so it is easily forgotten: its row would then point one line too
  // far down.
  ASSERT_TRUE(restart(setup + "<Alt-O>sb").idle);
  EXPECT_EQ(windows[0].cursorRow, 2);
  EXPECT_EQ(windows[1].cursorRow, 1);
  EXPECT_EQ(cells(0, 0, 4), "abc ");
  EXPECT_EQ(cells(2, 0, 2), "x ");
  EXPECT_EQ(cells(24, 0, 8), "Esc:Menu");
  // The stored rows alone are not enough; the platform's own cursor must be on the x line as well.
  int row, col;
  getCursor(&row, &col);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 1);

  // Going to the bottom and back must give the starting rows again, which catches an adjustment
  // made in one direction only.
  ASSERT_TRUE(restart(setup + "<Alt-O>sb<Alt-O>st").idle);
  EXPECT_EQ(windows[0].cursorRow, 3);
  EXPECT_EQ(windows[1].cursorRow, 2);
  EXPECT_EQ(cells(1, 0, 4), "abc ");
  EXPECT_EQ(cells(3, 0, 2), "x ");
  EXPECT_EQ(cells(0, 0, 8), "Esc:Menu");
  getCursor(&row, &col);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 1);

  // Typing goes on where the cursor is.
  ASSERT_TRUE(restart(setup + "<Alt-O>sby").idle);
  EXPECT_EQ(line(0, 2), "xy");
}

// Esc in a text field throws the typed text away, unlike a number field of the Options box, which
// takes a valid number. The fields show 40 characters between brackets at columns 28 and 69.
TEST_F(MenusSettings, SearchFields) {
  runCases({
      {"Find Text", "<Alt-S>flion<Enter>", "[Search] Search:0", 0,
       [] {
         EXPECT_STREQ(findText, "lion");
         EXPECT_EQ(cells(3, 28, 42), "[lion" + spaces(36) + "]");
       }},
      {"Esc keeps the find text", "<Alt-S>flion<Enter>ftiger<Esc>", "[Search] Search:0", 0,
       [] {
         EXPECT_STREQ(findText, "lion");
         // The blank after "lion" is compared too, since the abandoned "tiger" is longer and would
         // leave its last letter there.
         EXPECT_EQ(cells(3, 29, 5), "lion ");
       }},
      {"an emptied find text shows its dots", "<Alt-S>flion<Enter>f<Ctrl-Enter><Enter>",
       "[Search] Search:0", 0,
       [] {
         EXPECT_STREQ(findText, "");
         EXPECT_EQ(cells(3, 29, 40), dots(40));
       }},
      {"at most 40 characters", "<Alt-S>f" + std::string(45, 'a') + "<Enter>", "[Search] Search:0",
       0,
       [] {
         // Forty-five characters are typed and forty are kept. The closing bracket at column 69,
         // which is 28 + 1 + 40, must not be overwritten.
         EXPECT_EQ(std::string(findText), std::string(40, 'a'));
         EXPECT_EQ(cells(3, 69, 1), "]");
       }},
      {"Replace Text", "<Alt-S>rtiger<Enter>", "[Search] Search:1", 0,
       [] {
         EXPECT_STREQ(replaceText, "tiger");
         EXPECT_EQ(cells(5, 28, 42), "[tiger" + spaces(35) + "]");
         EXPECT_EQ(cells(3, 29, 40), dots(40));
       }},
      {"Switch Find/Replace Texts", "<Alt-S>flion<Enter>rtiger<Enter>s", "[Search] Search:8", 0,
       [] {
         EXPECT_STREQ(findText, "tiger");
         EXPECT_STREQ(replaceText, "lion");
         EXPECT_EQ(cells(3, 29, 6), "tiger ");
         EXPECT_EQ(cells(5, 29, 5), "lion ");
       }},
      {"Switch with one text empty", "<Alt-S>flion<Enter>s", "[Search] Search:8", 0,
       [] {
         // Switching with an empty replace text empties the find text. It is a plain exchange,
         // with neither text copied over the other, and the emptied field shows its dots again.
         EXPECT_STREQ(findText, "");
         EXPECT_STREQ(replaceText, "lion");
         EXPECT_EQ(cells(3, 29, 40), dots(40));
       }},
      {"Prompt Before Jump", "<Alt-S>j", "[Search] Search:7", 0,
       [] {
         // The setting is worded the other way round from the item, so the first press stores 1
         // and removes the check mark.
         EXPECT_EQ(jumpWithoutPrompt, 1);
         EXPECT_EQ(cells(13, 29, 1), " ");
       }},
      {"Prompt Before Jump twice", "<Alt-S>jj", "[Search] Search:7", 0,
       [] {
         EXPECT_EQ(jumpWithoutPrompt, 0);
         EXPECT_EQ(cells(13, 29, 1), "X");
       }},
  });
}

// Full Title and Keyname are text fields that Esc leaves unchanged, and the first two items switch
// between two values. Designated Home asks up to two questions: whether to take this card, and
// whether to do without one.
TEST_F(MenusSettings, ProjectFields) {
  runCases({
      {"Cardlength", "<Alt-P>a", "[Project] Project:0", 0,
       [] {
         EXPECT_EQ(cardLength, 25);
         EXPECT_EQ(cells(2, 53, 2), "25");
       }},
      {"Cardlength twice", "<Alt-P>aa", "[Project] Project:0", 0,
       [] {
         EXPECT_EQ(cardLength, 24);
         EXPECT_EQ(cells(2, 53, 2), "24");
       }},
      {"Include Notes", "<Alt-P>i", "[Project] Project:1", 0,
       [] {
         EXPECT_EQ(includeNotes, 0);
         EXPECT_EQ(cells(3, 52, 5), "[No ]");
       }},
      {"Include Notes twice", "<Alt-P>ii", "[Project] Project:1", 0,
       [] {
         EXPECT_EQ(includeNotes, 1);
         EXPECT_EQ(cells(3, 52, 5), "[Yes]");
       }},
      {"Full Title", "<Alt-P>tSafari Guide<Enter>", "[Project] Project:4", 0,
       [] {
         EXPECT_STREQ(fullTitle, "Safari Guide");
         EXPECT_EQ(cells(7, 36, 34), "[Safari Guide" + spaces(20) + "]");
       }},
      {"Full Title at most 32", "<Alt-P>t" + std::string(40, 'b') + "<Enter>",
       "[Project] Project:4", 0, [] { EXPECT_EQ(std::string(fullTitle), std::string(32, 'b')); }},
      {"an emptied Full Title shows its dots", "<Alt-P>tSafari<Enter>t<Ctrl-Enter><Enter>",
       "[Project] Project:4", 0,
       [] {
         EXPECT_STREQ(fullTitle, "");
         EXPECT_EQ(cells(7, 37, 32), dots(32));
       }},
      {"Keyname", "<Alt-P>klions<Enter>", "[Project] Project:5", 0,
       [] {
         // The keyname belongs to the card, so accepting it marks the card as changed and the
         // window as in use, even with nothing typed into the card itself.
         EXPECT_STREQ(windows[0].keyname, "lions");
         EXPECT_EQ(windows[0].modified, 1);
         EXPECT_EQ(windows[0].inUse, 1);
         EXPECT_EQ(cells(9, 36, 34), "[lions" + spaces(27) + "]");
       }},
      {"Esc keeps the keyname", "<Alt-P>klions<Esc>", "[Project] Project:5", 0,
       [] {
         EXPECT_STREQ(windows[0].keyname, "");
         // Esc must leave no trace: the text is dropped, the card does not count as changed and
         // the field shows "---" again.
         EXPECT_EQ(windows[0].modified, 0);
         EXPECT_EQ(cells(9, 36, 5), "[--- ");
       }},
      {"Designated Home: Yes takes this card", "<Alt-P>d<Wait 1>y<Wait 1>", "[Project] Project:3",
       0,
       [] {
         EXPECT_EQ(designatedHome, windows[0].cardNumber);
         EXPECT_EQ(cells(5, 52, 6), "[Here]");
         // Searched in all frames because the question has been answered and removed by the end of
         // the run. The second question must not have followed a Yes.
         EXPECT_TRUE(frameShows("card in current window as"));
         EXPECT_FALSE(frameShows("Do without a"));
       }},
      {"Designated Home: then Do without", "<Alt-P>dydy", "[Project] Project:3", 0,
       [] {
         // The first d and y designate this card. Choosing the item again and answering y then
         // clears it, and HOMECARD is the value that means none.
         EXPECT_EQ(designatedHome, HOMECARD);
         EXPECT_EQ(cells(5, 52, 6), "[None]");
       }},
      {"Designated Home: keep it", "<Alt-P>dydn", "[Project] Project:3", 0,
       [] {
         EXPECT_EQ(designatedHome, windows[0].cardNumber);
         EXPECT_EQ(cells(5, 52, 6), "[Here]");
       }},
      {"Designated Home: Esc stops", "<Alt-P>d<Wait 1><Esc><Wait 1>", "[Project] Project:3", 0,
       [] {
         EXPECT_EQ(designatedHome, HOMECARD);
         EXPECT_TRUE(frameShows("card in current window as"));
         // Esc ends the whole command, so the question about doing without a Designated Home must
         // not follow it, as it does after No.
         EXPECT_FALSE(frameShows("Do without a"));
       }},
      {"Designated Home: No asks to do without", "<Alt-P>dn", nullptr, 0,
       [] {
         EXPECT_EQ(designatedHome, HOMECARD);
         // The run ends with the second question still on screen. It covers part of the menus, so
         // this case leaves shownMenus unchecked and looks for the question itself.
         EXPECT_TRUE(screenShows("Do without a"));
       }},
      {"Designated Home: the prompts' help", "<Alt-P>d<F1>n<F1>y", "[Project] Project:3", 0,
       [] {
         // Each question has a help topic of its own, and F1 leaves the question open so that the
         // n and y after it are still answers.
         EXPECT_EQ(helpTopics, (std::vector<int>{125, 88}));
         EXPECT_EQ(designatedHome, HOMECARD);
       }},
  });
}

// An item that closes the menus before it runs leaves none of the box's
// values behind on the card.
TEST_F(Menus, ClosingItemsLeaveNoValuesOnTheCard) {
  // The Project box writes its values in brackets on rows 2 to 9, and the Homecard used here has
  // no text. A bracket found on those rows at the end can therefore only be left over from the
  // box.
  ASSERT_TRUE(startOnHomecard("<Alt-P>r<Wait 1>y<Wait 30><Esc><Wait 1>").idle);
  EXPECT_FALSE(menuBoxOpen(MENU_PROJECT));
  for (int row = 2; row <= 9; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rowCells(row).find('['), std::string::npos);
  }
}

// On the Homecard the command stops with a beep before asking anything, because HOMECARD is the
// same number that stands for having no Designated Home. The menu stays open on the item.
TEST_F(Menus, DesignatedHomeOnTheHomecardWithoutOneBeeps) {
  ASSERT_TRUE(startOnHomecard("<Alt-P>d").idle);
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_EQ(designatedHome, HOMECARD);
  EXPECT_EQ(shownMenus(), "[Project] Project:3");
  EXPECT_FALSE(frameShows("Designated Home?"));
}

// Windows are typed and stored in listWindow counting from 1, while currentWindow and the windows
// array count from 0, so typing 3 means windows[2]. Commands on windows close the menus when they
// succeed; when refused, they beep and leave the bar on their item.
TEST_F(MenusSettings, ToolsEditAndWindowFields) {
  runCases({
      {"List Window", "<Alt-T>l3<Enter>", "[Tools] Tools:5", 0,
       [] {
         EXPECT_EQ(listWindow, 3);
         EXPECT_EQ(cells(8, 59, 3), "[3]");
       }},
      {"List Window may be the current window", "<Alt-T>l1<Enter>", "[Tools] Tools:5", 0,
       [] { EXPECT_EQ(listWindow, 1); }},
      {"Esc in List Window blanks it and keeps the old", "<Alt-T>l3<Enter>l4<Esc>",
       "[Tools] Tools:5", 0,
       [] {
         // Opening the field blanks it, and Esc leaves the blank on screen while the setting keeps
         // 3.
         EXPECT_EQ(listWindow, 3);
         EXPECT_EQ(cells(8, 59, 3), "[ ]");
       }},
      {"List Window above 4 beeps", "<Alt-T>l5<Enter>", "[Tools] Tools:5", 1,
       [] { EXPECT_EQ(listWindow, 0); }},
      {"Amount to slide", "<Alt-E>s12<Enter>", "[Edit] Edit:16", 0,
       [] {
         EXPECT_EQ(slideAmount, 12);
         EXPECT_EQ(cells(22, 25, 4), "[12]");
       }},
      {"Amount to slide at most 78", "<Alt-E>s78<Enter>", "[Edit] Edit:16", 0,
       [] { EXPECT_EQ(slideAmount, 78); }},
      {"Amount to slide above 78 beeps", "<Alt-E>s79<Enter>", "[Edit] Edit:16", 1,
       [] { EXPECT_EQ(slideAmount, 0); }},
      {"a window field starts blank", "<Alt-W>t", "[Window] Window:3", 0,
       [] {
         EXPECT_EQ(cells(6, 38, 1), " ");
         EXPECT_EQ(attrAt(6, 38), attrOf(COLOUR_ENTRY_FIELD));
       }},
      {"List Window starts blank", "<Alt-T>l3<Enter>l", "[Tools] Tools:5", 0,
       [] {
         EXPECT_EQ(cells(8, 60, 1), " ");
         EXPECT_EQ(attrAt(8, 60), attrOf(COLOUR_ENTRY_FIELD));
       }},
      {"Copy Window TO its own window beeps", "<Alt-W>t1<Enter>", "[Window] Window:3", 1,
       [] {
         EXPECT_EQ(cells(6, 37, 3), "[ ]");
         EXPECT_EQ(currentWindow, 0);
       }},
      {"Copy Window TO 0 beeps", "<Alt-W>t0<Enter>", "[Window] Window:3", 1, [] {}},
      {"Copy Window TO 5 beeps, the field open", "<Alt-W>t5<Enter>", "[Window] Window:3", 1,
       [] { EXPECT_EQ(attrAt(6, 38), attrOf(COLOUR_ENTRY_FIELD)); }},
      {"Copy Window TO another window", "abc<Alt-W>t3<Enter>", "", 0,
       [] {
         EXPECT_EQ(line(2, 0), "abc");
         EXPECT_EQ(windows[2].inUse, 1);
         // Copying to another window fills that window and leaves the user in the one copied from.
         EXPECT_EQ(currentWindow, 0);
         EXPECT_EQ(lastMenu, MENU_WINDOW);
       }},
      {"Copy Window FROM, Save changes? No", "abc<Alt-2>xyz<Alt-1><Alt-W>f2<Enter><F1>n", "", 0,
       [] {
         // Window 1 holds unsaved text, so the command asks before overwriting it. F1 at the
         // question asks for topic 75 and leaves it open, and No lets the copy go ahead.
         EXPECT_EQ(line(0, 0), "xyz");
         EXPECT_EQ(currentWindow, 0);
         EXPECT_EQ(helpTopics, std::vector<int>{75});
         EXPECT_EQ(cells(1, 0, 4), "xyz ");
       }},
      {"Copy Window FROM, Save changes? Yes, the save fails",
       "abc<Alt-2>xyz<Alt-1><Alt-W>f2<Enter>y<Wait 1><Enter>", "", 0,
       [] {
         // Yes tries to save first, but the card has no name and the save fails. The copy must
         // then be dropped, or the text the user wanted to keep would be lost.
         EXPECT_TRUE(frameShows("This file hasn't been named yet"));
         EXPECT_EQ(line(0, 0), "abc");
       }},
      {"Copy Window FROM, Esc at Save changes?", "abc<Alt-2>xyz<Alt-1><Alt-W>f2<Enter><Esc>", "", 0,
       [] { EXPECT_EQ(line(0, 0), "abc"); }},
      {"Copy Window FROM an unchanged card asks nothing", "<Alt-2>xyz<Alt-1><Alt-W>f2<Enter>", "",
       0,
       [] {
         // Window 1 was never changed, so there is nothing to save and the copy is made without a
         // question.
         EXPECT_EQ(line(0, 0), "xyz");
         EXPECT_FALSE(frameShows("Save changes?"));
       }},
      {"Copy Window FROM its own window beeps", "<Alt-W>f1<Enter>", "[Window] Window:4", 1, [] {}},
      {"Switch to Window", "<Alt-W>s3<Enter>", "", 0,
       [] {
         EXPECT_EQ(currentWindow, 2);
         EXPECT_EQ(attrAt(0, 14), attrOf(COLOUR_STATUSBAR_HILITE));
       }},
      {"Switch to its own window beeps", "<Alt-W>s1<Enter>", "[Window] Window:5", 1,
       [] { EXPECT_EQ(currentWindow, 0); }},
      {"Esc in a window field", "<Alt-W>s3<Esc>", "[Window] Window:5", 0,
       [] {
         EXPECT_EQ(currentWindow, 0);
         EXPECT_EQ(cells(9, 37, 3), "[ ]");
       }},
      {"Previous Window", "<Alt-3><Alt-W>p", "", 0, [] { EXPECT_EQ(currentWindow, 0); }},
      {"Exchange Upper/Lower", "abc<Alt-W>e", "", 0,
       [] {
         EXPECT_EQ(line(0, 0), "");
         EXPECT_EQ(line(0, 24), "abc");
       }},
      {"Lower Space", "<Alt-W>l", "", 0, [] { EXPECT_EQ(windows[0].topLine, 24); }},
      {"Upper Space", "<Alt-W>l<Alt-W>u", "", 0, [] { EXPECT_EQ(windows[0].topLine, 0); }},
  });
}

// Help items stay in the menu after they have passed on their topic, and -1 again stands for going
// back to the previous help. The version text stays up until a key is pressed. Rereading needs a
// card on disk, so with an unnamed one it beeps.
TEST_F(MenusSettings, HelpAndFileItems) {
  runCases({
      {"Open Help", "<Alt-H>o", "[Help] Help:0", 0,
       [] { EXPECT_EQ(helpTopics, std::vector<int>{0}); }},
      {"Retrace Help", "<Alt-H>h", "[Help] Help:1", 0,
       [] { EXPECT_EQ(helpTopics, std::vector<int>{-1}); }},
      {"About this Program", "<Alt-H>a", "[Help] Help:3", 0,
       [] { EXPECT_EQ(helpTopics, std::vector<int>{4}); }},
      {"Version", "<Alt-H>v", nullptr, 0,
       [] { EXPECT_TRUE(screenShows("This is Version 1.24 of Corvane Author.")); }},
      {"Version closes on a key", "<Alt-H>v<Enter>", "[Help] Help:2", 0,
       [] { EXPECT_FALSE(screenShows("This is Version")); }},
      {"Reread From Disk without a card", "<Alt-F>r", "[File] File:2", 1, [] {}},
  });
}

TEST_F(Menus, FileItemsSaveAndExit) {
  writeFile("notes", "old\n");
  // The text is typed in front of the old contents, so the file must begin with both joined. The
  // comparison takes the first seven bytes, which leaves open what the editor writes after the
  // line.
  ASSERT_TRUE(start("abc<Alt-F>s", {"notes"}).idle);
  EXPECT_EQ(shownMenus(), "");
  EXPECT_EQ(readFile("notes").substr(0, 7), "abcold\n");
  EXPECT_EQ(windows[0].modified, 0);

  // Written again before each run, since the save just tested has changed the file.
  writeFile("notes", "old\n");
  ASSERT_TRUE(restart("xy<Alt-F>v", {"notes"}).idle);
  EXPECT_EQ(readFile("notes").substr(0, 6), "xyold\n");

  writeFile("notes", "old\n");
  ASSERT_TRUE(restart("xy<Alt-F>r", {"notes"}).idle);
  // Rereading throws away the typed "xy" and shows what is on disk.
  EXPECT_EQ(line(0, 0), "old");
  EXPECT_EQ(shownMenus(), "");

  RunResult r = restart("<Alt-F>x");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
}

// Opens a field and presses F1 inside it. The topic must come from the field, and exactly one
// request may arrive, so the menu beneath must not react to the same key. Alt-F1 keeps its meaning
// within a field.
TEST_F(Menus, FieldsOpenTheirOwnHelpTopic) {
  struct Case {
    const char* script;
    int topic;
  } cases[] = {
      {"<Alt-O>a<F1>", 59},     {"<Alt-O>l<F1>", 60},   {"<Alt-O>r<F1>", 60},
      {"<Alt-E>s<F1>", 135},    {"<Alt-W>t<F1>", 91},   {"<Alt-W>f<F1>", 91},
      {"<Alt-W>s<F1>", 91},     {"<Alt-T>l<F1>", 176},  {"<Alt-S>f<F1>", 61},
      {"<Alt-S>r<F1>", 52},     {"<Alt-P>t<F1>", 96},   {"<Alt-P>k<F1>", 151},
      {"<Alt-F>pf<F1>", 19},    {"<Alt-F>pop<F1>", 18}, {"<Alt-F>pod<F1>", 18},
      {"<Alt-O>a<Alt-F1>", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(restart(c.script).idle);
    EXPECT_EQ(helpTopics, std::vector<int>{c.topic});
  }
}

// ---------------------------------------------------------------------------
// Refusals

// Every command of the menus is built: each item runs one or opens a box.
TEST_F(Menus, EveryItemRunsACommandOrOpensASubmenu) {
  for (int m = 0; m < MENU_COUNT; ++m)
    for (int i = 0; i < menus[m].itemCount; ++i) {
      // An item with neither a command nor a submenu would react to Enter with nothing at all.
      // Submenu numbers start at 0, so a negative one means that there is none.
      const MenuItem& it = menus[m].items[i];
      EXPECT_TRUE(it.run != nullptr || it.submenu >= 0) << "menu " << m << ": " << it.text;
    }
}

// Sets the card's kind, the project and the link under the cursor directly, then chooses one item.
// The first rule that applies decides the message: a plain card gets the one about a single
// project if one is loaded, and otherwise "Nothing to do!" for items that need a project.
TEST_F(Menus, LinkMenuRulesShowTheirMessageThenRefuse) {
  struct Case {
    const char* what;
    uint8_t kind;
    int project;
    // 0 means no linkword under the cursor. Cases for items that work on an existing link give it
    // LINK_DOOR, so that the refusal cannot come from a missing link.
    int16_t link;  // linkAtCursor
    const char* letter;
    int item;
    const char* message;  // its first line
  } cases[] = {
      {"Init card, Door", KIND_INIT, 1, 0, "d", 0, "This isn't allowed in an Init link"},
      {"Init card, Note", KIND_INIT, 1, 0, "n", 1, "This isn't allowed in an Init link"},
      {"Init card, Split", KIND_INIT, 1, 0, "s", 2, "This isn't allowed in an Init link"},
      {"Init card, Crosslink", KIND_INIT, 1, 0, "c", 3, "This isn't allowed in an Init link"},
      {"Init card, Graphic", KIND_INIT, 1, 0, "g", 4, "This isn't allowed in an Init link"},
      {"Init card, Init", KIND_INIT, 1, 0, "i", 5, "This isn't allowed in an Init link"},
      {"Init card, Action", KIND_INIT, 1, 0, "a", 6, "This isn't allowed in an Init link"},
      {"Init card, Resize", KIND_INIT, 1, LINK_DOOR, "z", 7, "This isn't allowed in an Init link"},
      {"Init card, Change Link Type", KIND_INIT, 1, LINK_DOOR, "y", 8,
       "This isn't allowed in an Init link"},
      {"Init card, Unlink", KIND_INIT, 1, LINK_DOOR, "u", 9, "This isn't allowed in an Init link"},
      {"Init card, Recover Orphan", KIND_INIT, 1, 0, "r", 10, "This isn't allowed in an Init link"},
      {"Command card", KIND_COMMAND, 1, 0, "d", 0, "This isn't allowed in a Command link"},
      {"Command card, Init", KIND_COMMAND, 1, 0, "i", 5, "This isn't allowed in a Command link"},
      {"Note on a Graphic card", KIND_GRAPHIC, 1, 0, "n", 1,
       "This isn't allowed in a Graphic link"},
      {"Split on a Graphic card", KIND_GRAPHIC, 1, 0, "s", 2,
       "This isn't allowed in a Graphic link"},
      {"Change Link Type on a Graphic card", KIND_GRAPHIC, 1, 0, "y", 8,
       "This isn't allowed in a Graphic link"},
      {"Change Link Type on a Graphic link", KIND_CARD, 1, LINK_GRAPHIC, "y", 8,
       "This isn't allowed in a Graphic link"},
      {"Door in a plain card with a project", KIND_PLAIN, 1, 0, "d", 0,
       "Only one project at a time can be loaded"},
      {"Action in a plain card with a project", KIND_PLAIN, 1, 0, "a", 6,
       "Only one project at a time can be loaded"},
      {"Split in a plain card with a project", KIND_PLAIN, 1, 0, "s", 2,
       "Only one project at a time can be loaded"},
      {"Door on a linkword", KIND_CARD, 1, LINK_DOOR, "d", 0,
       "There is already a linkword at the cursor"},
      {"Note on a linkword", KIND_CARD, 1, LINK_NOTE, "n", 1,
       "There is already a linkword at the cursor"},
      {"Crosslink in a plain card", KIND_PLAIN, 0, 0, "c", 3, "Nothing to do!"},
      {"Unlink in a plain card", KIND_PLAIN, 0, LINK_DOOR, "u", 9, "Nothing to do!"},
      {"Recover Orphan in a plain card", KIND_PLAIN, 0, 0, "r", 10, "Nothing to do!"},
      {"Change Link Type in a plain card", KIND_PLAIN, 0, LINK_DOOR, "y", 8, "Nothing to do!"},
      {"Resize without a linkword", KIND_CARD, 1, 0, "z", 7, "Nothing to do!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The wait lets the message box be drawn and recorded before Enter closes it.
    startDirect(std::string(c.letter) + "<Wait 1><Enter>");
    windows[0].inUse = 1;
    windows[0].kind = c.kind;
    windows[0].linkAtCursor = c.link;
    projectLoaded = c.project;
    ASSERT_TRUE(runUntilIdle([] { runMenu(MENU_LINK); }));
    EXPECT_TRUE(frameShows(c.message));
    // The beep belongs to the refusal and comes once, however the message was closed. The menu
    // must still be open with its bar on the refused item.
    EXPECT_EQ(headlessBeeps(), 1);
    EXPECT_EQ(shownMenus(), "[Link] Link:" + std::to_string(c.item));
  }

  // Every item of the Link menu in turn on an Init card.
  std::string script;
  // All eleven letters go into one run, so each refusal has to return to a working menu for the
  // next letter to be taken. The count of eleven beeps shows that none was skipped.
  for (const char* letter : {"d", "n", "s", "c", "g", "i", "a", "z", "y", "u", "r"})
    script += std::string(letter) + "<Wait 1><Enter>";
  startDirect(script);
  windows[0].inUse = 1;
  windows[0].kind = KIND_INIT;
  ASSERT_TRUE(runUntilIdle([] { runMenu(MENU_LINK); }));
  EXPECT_EQ(headlessBeeps(), 11);
  EXPECT_EQ(shownMenus(), "[Link] Link:10");
}

// ---------------------------------------------------------------------------
// Closing puts the screen back

TEST_F(Menus, ClosingRestoresTheScreenAndCursor) {
  // The rows are 79 characters wide and shifted against each other, so cells restored from the
  // wrong row or column differ from the original almost anywhere.
  std::string text;
  for (int i = 0; i < 30; ++i) {
    std::string row = "row " + std::to_string(i) + " ";
    while (row.size() < 79) row += char('a' + (row.size() + size_t(i)) % 26);
    text += row + "\n";
  }
  writeFile("notes", text);
  ASSERT_TRUE(start("<Down><Down><Right><Right><Right>", {"notes"}).idle);
  // Copies characters and attributes of the whole screen before any menu has been opened. The runs
  // below repeat the same cursor keys, so their screens must end up identical to it.
  const std::vector<uint16_t> before(displayedPage(), displayedPage() + SCREEN_CELLS);
  int row0, col0;
  getCursor(&row0, &col0);
  const char* scripts[] = {
      "<Alt-F><Esc>",
      "<Alt-F><Left><Left><Right><Right><Esc>",
      "<Alt-F>po<Esc><Esc><Esc>",
      "<Alt-F>po<Esc><Right><Esc><Esc>",
      "<Alt-O>s<Esc>k<Esc><Esc>",
      "<Alt-E><Esc>",
      "<Alt-L><Esc>",
      "<Alt-W><Esc>",
      "<Alt-S><Esc>",
      "<Alt-P><Esc>",
      "<Alt-T><Esc>",
      "<Alt-H>v<Enter><Esc>",
      "<Alt-S>flion<Esc><Esc>",
      "<Alt-O>a<Esc><Esc>",
      "<Alt-O>st<Esc><Esc>",
      "<Alt-P>d<Esc><Esc>",
      "<Alt-W>s1<Enter><Esc>",
      "<Alt-F>n<Esc>",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    ASSERT_TRUE(restart("<Down><Down><Right><Right><Right>" + std::string(script), {"notes"}).idle);
    EXPECT_EQ(shownMenus(), "");
    for (int i = 0; i < SCREEN_CELLS; ++i) {
      // Compares cell by cell and stops at the first difference, because one box left on screen
      // would otherwise report hundreds.
      if (displayedPage()[i] == before[size_t(i)]) continue;
      ADD_FAILURE() << "not restored: " << cellText(i / SCREEN_COLS, i % SCREEN_COLS);
      break;
    }
    int row, col;
    // The starting keys put the cursor away from the top left corner, so a cursor merely reset to
    // the start of the card is noticed.
    getCursor(&row, &col);
    EXPECT_EQ(row, row0);
    EXPECT_EQ(col, col0);
  }
}

// ---------------------------------------------------------------------------
// The configuration file

struct Setting {
  const char* name;
  int value;
};

// Takes a copy of the settings as they are at the moment of the call. The entries come in a fixed
// order, so two copies can be compared by position, and a new setting that is saved should be
// added here to be covered.
std::vector<Setting> savedSettings() {
  std::vector<Setting> s = {
      {"autoSave", autoSave},
      {"autoInsert", autoInsert},
      {"pushright", pushright},
      {"wrapMode", wrapMode},
      {"statusbarRow", statusbarRow},
      {"firstEditRow", firstEditRow},
      {"lastEditRow", lastEditRow},
      {"cursorType", cursorType},
      {"accentsOff", accentsOff},
      {"noBlinkRestore", noBlinkRestore},
      {"includeExtension", includeExtension},
      {"bracketLinkwords", bracketLinkwords},
      {"keepCtrlCodes", keepCtrlCodes},
      {"printLeftMargin", printLeftMargin},
      {"printTopMargin", printTopMargin},
      {"printHeader", printHeader},
      {"printFooter", printFooter},
      {"printLinesPerPage", printLinesPerPage},
      {"printDelaySeconds", printDelaySeconds},
      {"jumpWithoutPrompt", jumpWithoutPrompt},
  };
  for (int i = 0; i < COLOUR_ITEM_COUNT; ++i)
    s.push_back({colourItemNames[i].data(), colourItems[i]});
  return s;
}

TEST_F(Menus, SaveConfigurationFileIsReadBackByTheNextRun) {
  // Removes the file that SetUp wrote, so the run starts from the built-in settings and a file
  // found afterwards must have been written by the menu.
  std::filesystem::remove(dir / CONFIGURATION_FILE_NAME);
  // Gives as many settings as possible a value other than their start value, because an unchanged
  // one would compare equal even if it were not saved. Moving the statusbar closes the menus, so
  // the Options menu is opened anew for the final save.
  const std::string changes =
      "<Alt-O>vowi"          // AutoSave off, Overwrite, Wordwrap off, AutoInsert on
      "ka<Esc>sr<Esc><Esc>"  // Accents off, Restore Blink off
      "<Alt-S>j<Esc>"        // no prompt before a jump
      "<Alt-F>pop50<Enter>t3<Enter>l4<Enter>h5<Enter>f6<Enter>d7<Enter>ber<Esc><Esc><Esc>"
      "<Alt-O>sb"  // the statusbar at the bottom
      "<Alt-O>c";  // Save Configuration File
  ASSERT_TRUE(start(changes).idle);
  EXPECT_EQ(shownMenus(), "[Options] Options:12") << "the box stays open";
  EXPECT_EQ(headlessBeeps(), 0);
  ASSERT_TRUE(std::filesystem::exists(dir / CONFIGURATION_FILE_NAME));
  // Taken before the next run resets the globals; this is the copy the values read from the file
  // are held against.
  const std::vector<Setting> saved = savedSettings();

  std::string file = readFile(CONFIGURATION_FILE_NAME);
  ASSERT_GE(file.size(), 74u);
  EXPECT_EQ(uint8_t(file[0]), 0xEC);
  EXPECT_EQ(file[2], 11);
  // Offset and expected byte, to pin down the file's layout. A write and a read with the same
  // wrong offset would agree with each other and pass the comparison further down. For example,
  // byte 28 holds the 50 typed for lines per page and byte 9 the statusbar's row, 24.
  const std::pair<int, int> bytes[] = {{5, 0},  {6, 1},  {7, 0},   {8, 0},  {9, 24}, {12, 1},
                                       {14, 1}, {20, 0}, {21, 0},  {23, 1}, {24, 4}, {25, 3},
                                       {26, 5}, {27, 6}, {28, 50}, {29, 7}, {34, 1}};
  for (auto [at, value] : bytes) EXPECT_EQ(uint8_t(file[size_t(at)]), value) << "byte " << at;

  // No keys are given, so the settings seen after this run can only come from the file.
  ASSERT_TRUE(restart("").idle);
  const std::vector<Setting> read = savedSettings();
  ASSERT_EQ(read.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i)
    EXPECT_EQ(read[i].value, saved[i].value) << saved[i].name;
  // Shows that the row read from the file is also used for drawing, not merely stored.
  EXPECT_EQ(cells(24, 0, 8), "Esc:Menu");

  // The Print options' Save Configuration writes the same file.
  std::filesystem::remove(dir / CONFIGURATION_FILE_NAME);
  // Switches Include Extension off before saving, so the file must differ from the defaults in
  // byte 20 but not in byte 21.
  ASSERT_TRUE(restart("<Alt-F>poec").idle);
  EXPECT_EQ(shownMenus(), "[File] File Print PrintOptions:10");
  file = readFile(CONFIGURATION_FILE_NAME);
  ASSERT_GE(file.size(), 74u);
  EXPECT_EQ(file[20], 0) << "Include Extension switched off";
  EXPECT_EQ(file[21], 1);
  EXPECT_EQ(file[28], 66);
}

TEST_F(Menus, DamagedConfigurationFileStartsWithSaneSettings) {
  std::string good = configBytes();
  // Puts 0xC8, which is 200, into the same bytes that configBytes fills with settings, and leaves
  // the header and colours intact. The file is thus accepted as a whole and each value has to be
  // judged on its own.
  std::string outOfRange = good;
  for (int at : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 23, 24, 25, 26, 27, 28, 29, 34})
    outOfRange[size_t(at)] = char(0xC8);
  std::string wrongType = good;
  wrongType[2] = 8;
  std::string noMark = good;
  noMark[0] = 'C';
  struct Case {
    const char* what;
    std::string bytes;
    bool defaults;        // the settings of a run without a file
    const char* message;  // shown first, or null
  } cases[] = {
      {"empty", "", true, nullptr},
      {"short", good.substr(0, 40), true, nullptr},
      {"wrong type", wrongType, true, nullptr},
      {"no mark", noMark, true, nullptr},
      {"too long", good + std::string(600, 'x'), true, "File too long"},
      {"every value out of range", outOfRange, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(CONFIGURATION_FILE_NAME, c.bytes);
    headlessReset();
    // Does not use start, because the message about a file that is too long comes before the
    // banner and needs its Enter first.
    RunResult r = run({}, std::string(c.message ? "<Wait 1><Enter>" : "") + "<Wait 20><Alt-O>");
    ASSERT_TRUE(r.idle);
    if (c.message) {
      EXPECT_TRUE(frameShows(c.message));
    } else {
      EXPECT_FALSE(frameShows(CONFIGURATION_FILE_NAME)) << "no message about the file";
    }
    // The limits hold for all cases, whether the file was rejected or accepted. The printed values
    // are the ones the menu fields would take themselves: up to 40 for margins, header and footer,
    // and up to 99 for lines and delay.
    EXPECT_TRUE(wrapMode >= 0 && wrapMode <= 2) << wrapMode;
    EXPECT_TRUE(pushright == 0 || pushright == 1) << pushright;
    EXPECT_TRUE(autoSave == 0 || autoSave == 1) << autoSave;
    EXPECT_TRUE(autoInsert == 0 || autoInsert == 1) << autoInsert;
    EXPECT_TRUE(accentsOff == 0 || accentsOff == 1) << accentsOff;
    EXPECT_TRUE(noBlinkRestore == 0 || noBlinkRestore == 1) << noBlinkRestore;
    EXPECT_TRUE(keepCtrlCodes == 0 || keepCtrlCodes == 1) << keepCtrlCodes;
    EXPECT_TRUE(jumpWithoutPrompt == 0 || jumpWithoutPrompt == 1) << jumpWithoutPrompt;
    for (int v : {printLeftMargin, printTopMargin, printHeader, printFooter})
      EXPECT_TRUE(v >= 0 && v <= 40) << v;
    for (int v : {printLinesPerPage, printDelaySeconds}) EXPECT_TRUE(v >= 0 && v <= 99) << v;
    // Two cursor shapes are packed into one number, one in each byte, and each must be below 5.
    EXPECT_TRUE((cursorType >> 8) < 5 && (cursorType & 0xFF) < 5) << cursorType;
    // The statusbar may be at the top or the bottom and nowhere else, and the edit rows must match
    // it, or text would be drawn over the bar.
    if (statusbarRow == 24) {
      EXPECT_EQ(firstEditRow, 0);
      EXPECT_EQ(lastEditRow, 23);
    } else {
      EXPECT_EQ(statusbarRow, 0);
      EXPECT_EQ(firstEditRow, 1);
      EXPECT_EQ(lastEditRow, 24);
    }
    // A rejected file must not be used in part. The colour is checked too, since the test
    // attributes in the file differ from the built-in colours.
    if (c.defaults) {
      EXPECT_EQ(autoSave, 1);
      EXPECT_EQ(pushright, 1);
      EXPECT_EQ(wrapMode, 1);
      EXPECT_EQ(printLinesPerPage, 66);
      EXPECT_EQ(printHeader, 2);
      EXPECT_EQ(colour(COLOUR_MENU_TEXT) >> 8,
                defaultColours[COLOURS_COLOUR_SCREEN][COLOUR_MENU_TEXT]);
    }
    // The menus work with what was read.
    EXPECT_EQ(boxDifference(MENU_OPTIONS, 0, true), "");
  }
}

// ---------------------------------------------------------------------------
// The keyname box of Alt-K

TEST_F(Menus, KeynameBoxEditsTheCardsKeyname) {
  // The keyname is first set in the Project menu, so that the box has something to show when it
  // opens. It stays open at the end of this run and its drawing is checked.
  ASSERT_TRUE(start("<Alt-P>kzebra<Enter><Esc><Alt-K>").idle);
  // Double frame in Menu border, the title, the field on a copy of the keyname.
  const std::pair<int, int> corners[] = {{9, 20}, {9, 59}, {13, 20}, {13, 59}};
  const uint8_t corner[] = {0xC9, 0xBB, 0xC8, 0xBC};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(charAt(corners[i].first, corners[i].second), corner[i]);
    EXPECT_EQ(attrAt(corners[i].first, corners[i].second), attrOf(COLOUR_MENU_BORDER));
  }
  EXPECT_EQ(charAt(11, 20), 0xBA);
  EXPECT_EQ(charAt(11, 59), 0xBA);
  EXPECT_EQ(cells(9, 23, 9), "\xB5Keyname\xC6");
  EXPECT_EQ(cells(11, 24, 6), "zebra ");
  // The field is 32 cells wide, columns 24 to 55, and has the entry colour along its full width,
  // not just under the five letters.
  for (int c = 24; c < 56; ++c) EXPECT_EQ(attrAt(11, c), attrOf(COLOUR_ENTRY_FIELD)) << c;
  EXPECT_EQ(attrAt(11, 22), attrOf(COLOUR_MENU_TEXT));
  EXPECT_EQ(attrAt(10, 40), attrOf(COLOUR_MENU_TEXT));

  // Accepted: the keyname, the card changed, the box gone.
  ASSERT_TRUE(restart("<Alt-K>lions<Enter>").idle);
  EXPECT_STREQ(windows[0].keyname, "lions");
  EXPECT_EQ(windows[0].modified, 1);
  // The statusbar has a star in this cell once the card has been changed, so the bar must have
  // been redrawn after Enter.
  EXPECT_EQ(cells(0, 66, 1), "*");
  // The card is empty, so its rows must be blank where the box stood, across the whole screen
  // width.
  for (int r = 9; r <= 13; ++r) EXPECT_EQ(cells(r, 0, 80), spaces(80)) << r;
  int row, col;
  getCursor(&row, &col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 0);

  // Esc: nothing changes.
  ASSERT_TRUE(restart("<Alt-K>lions<Esc>").idle);
  // The field works on a copy, so the typed letters never reach the card when Esc ends it, and the
  // card does not count as changed.
  EXPECT_STREQ(windows[0].keyname, "");
  EXPECT_EQ(windows[0].modified, 0);
  for (int r = 9; r <= 13; ++r) EXPECT_EQ(cells(r, 0, 80), spaces(80)) << r;

  ASSERT_TRUE(restart("<Alt-K><F1>").idle);
  // The same topic as the Keyname field of the Project menu, since both edit the same value.
  EXPECT_EQ(helpTopics, std::vector<int>{151});
}

}  // namespace
