// The statusbar: its layout, the narrow field updates, clicks on it, the
// block-mark chooser, and the file-name field.
#include "editor/statusbar.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/file_name_field.h"
#include "editor/hooks.h"
#include "editor/settings.h"
#include "macros/macros.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/scenario.h"

namespace {

// A colour keeps its attribute in the high byte, so 0x0700 gives 0x07, the form that attrAt
// returns.
uint8_t attrOf(int item) { return uint8_t(colour(item) >> 8); }

// The statusbar row: its characters and, separately, its attributes.
std::string barCells() { return rowCells(statusbarRow); }
// One character per column, like barCells, so two states of the whole bar can be compared with a
// plain ==.
std::string barAttrs() {
  std::string out;
  for (int c = 0; c < SCREEN_COLS; ++c) out += char(attrAt(statusbarRow, c));
  return out;
}

void setLine(int line) { windows[currentWindow].cursorRow = int16_t(firstEditRow + line - 1); }
// State 0 is no mark, 1 is marking in progress and 2 is a finished mark. The window counts from 0,
// and -1 stands for lines taken from FileView.
void setMark(int state, int window, int lineMode = 0, int columnMode = 0) {
  blockMark.state = int16_t(state);
  blockMark.window = int16_t(window);
  blockMark.lineMode = int16_t(lineMode);
  blockMark.columnMode = int16_t(columnMode);
}
// Names the current window, so a test that switches windows has to do so first.
void nameCard(uint8_t kind, const char* name) {
  windows[currentWindow].kind = kind;
  std::strcpy(windows[currentWindow].fileName, name);
}

// Most tests here call startBar, set the globals by hand and then call the statusbar functions
// directly. Those that call run instead go through the whole editor, with its start-up and its
// input loop.
class StatusbarTest : public ScenarioTest {
 protected:
  // The platform alone, window 1 current, every setting at its start value.
  void startBar(std::string_view script = "") {
    startPlatform(script);
    currentWindow = previousWindow = 0;
    // The field on its own: a test that wants a picker gives it one.
    editorHooks.pickFile = nullptr;
  }
};

// ---------------------------------------------------------------------------
// Layout

struct Shown {
  const char* what;
  // Runs after startBar and before the redraw, so it states just what differs from the start
  // values.
  void (*set)();
  int col;
  // The length of this text decides how many columns are checked, so trailing blanks count: they
  // prove that the field is empty there.
  std::string_view cells;
  // One colour for all the cells of the case.
  int item;
};

// Each case starts from a fresh bar, so their order is free. In the mark field, capitals mean a
// line block, a final C means a column block, and "Import" replaces "Marked" when the mark lies
// outside the current window. FileView marks are shown as line blocks.
const Shown shownCases[] = {
    {"menu", [] {}, 0, "Esc:Menu", COLOUR_STATUSBAR_TEXT},
    {"separator 9", [] {}, 9, "\xB3", COLOUR_STATUSBAR_TEXT},
    {"separator 19", [] {}, 19, "\xB3", COLOUR_STATUSBAR_TEXT},
    {"separator 68", [] {}, 68, "\xB3", COLOUR_STATUSBAR_TEXT},
    {"separator 72", [] {}, 72, "\xB3", COLOUR_STATUSBAR_TEXT},
    {"separator 76", [] {}, 76, "\xB3", COLOUR_STATUSBAR_TEXT},
    {"home button", [] {}, 70, "\x11", COLOUR_STATUSBAR_TEXT},
    {"back button", [] {}, 74, "\xEF", COLOUR_STATUSBAR_TEXT},
    {"parent button", [] {}, 78, "\x10", COLOUR_STATUSBAR_TEXT},
    {"current window", [] {}, 10, "1", COLOUR_STATUSBAR_HILITE},
    {"empty window", [] {}, 12, "2", COLOUR_STATUSBAR_DIMMED},
    {"window in use", [] { windows[2].inUse = 1; }, 14, "3", COLOUR_STATUSBAR_TEXT},
    {"window 4 current", [] { currentWindow = 3; }, 16, "4", COLOUR_STATUSBAR_HILITE},
    {"window 1 left empty", [] { currentWindow = 3; }, 10, "1", COLOUR_STATUSBAR_DIMMED},
    {"current and in use", [] { windows[0].inUse = 1; }, 10, "1", COLOUR_STATUSBAR_HILITE},
    {"no FileView", [] {}, 18, "V", COLOUR_STATUSBAR_DIMMED},
    {"FileView open", [] { fileViewHandle = 5; }, 18, "V", COLOUR_STATUSBAR_TEXT},
    {"overwrite", [] { pushright = 0; }, 21, "Over", COLOUR_STATUSBAR_TEXT},
    {"pushright", [] { pushright = 1; }, 21, "Push", COLOUR_STATUSBAR_TEXT},
    {"no mark", [] {}, 26, "        ", COLOUR_STATUSBAR_TEXT},
    {"marking", [] { setMark(1, 0); }, 26, "Marking", COLOUR_STATUSBAR_MESSAGE},
    {"marking a column block", [] { setMark(1, 0, 0, 1); }, 26, "MarkingC",
     COLOUR_STATUSBAR_MESSAGE},
    {"marking lines", [] { setMark(1, 0, 1); }, 26, "MARKING", COLOUR_STATUSBAR_MESSAGE},
    {"marked here", [] { setMark(2, 0); }, 26, "Marked", COLOUR_STATUSBAR_MESSAGE},
    {"marked in window 2", [] { setMark(2, 1); }, 26, "Import", COLOUR_STATUSBAR_MESSAGE},
    {"marked in window 2, seen from it",
     [] {
       // The same mark as in the case before, but now its window is the current one, so the field
       // says "Marked" and not "Import".
       setMark(2, 1);
       currentWindow = 1;
     },
     26, "Marked", COLOUR_STATUSBAR_MESSAGE},
    {"lines from FileView", [] { setMark(2, -1); }, 26, "IMPORT", COLOUR_STATUSBAR_MESSAGE},
    {"line block here", [] { setMark(2, 0, 1); }, 26, "MARKED", COLOUR_STATUSBAR_MESSAGE},
    {"line block elsewhere", [] { setMark(2, 2, 1); }, 26, "IMPORT", COLOUR_STATUSBAR_MESSAGE},
    {"column block elsewhere", [] { setMark(2, 3, 0, 1); }, 26, "ImportC",
     COLOUR_STATUSBAR_MESSAGE},
    {"plain file in small letters", [] { nameCard(KIND_PLAIN, "notes"); }, 35, "\"NOTES\"",
     COLOUR_STATUSBAR_TEXT},
    {"Homecard", [] { nameCard(KIND_HOME, "Lion"); }, 35, "\"LION\"", COLOUR_STATUSBAR_TEXT},
    {"8.3 name without Init", [] { nameCard(KIND_PLAIN, "abcdefgh.txt"); }, 35, "\"ABCDEFGH.TXT\"",
     COLOUR_STATUSBAR_TEXT},
    {"project card",
     [] {
       // Kinds KIND_CARD and KIND_INIT show the project label, without quotes, in place of the
       // file name. The blank at the end of the expected text checks that nothing of the name
       // "lion.00a" shows behind the label.
       nameCard(KIND_CARD, "lion.00a");
       std::strcpy(projectLabel, "\xF0ZOO\xF0");
     },
     35, "\xF0ZOO\xF0 ", COLOUR_STATUSBAR_TEXT},
    {"init card",
     [] {
       nameCard(KIND_INIT, "x");
       std::strcpy(projectLabel, "\xF0Z\xF0");
     },
     35, "\xF0Z\xF0", COLOUR_STATUSBAR_TEXT},
    {"Init", [] { windows[0].hasInit = 1; }, 47, "Init", COLOUR_MORE_FLAG},
    {"Init over a long name",
     [] {
       // Twelve letters and two quotes fill columns 35 to 48. Init starts at column 47, so it
       // covers the last letter and the closing quote.
       nameCard(KIND_PLAIN, "abcdefgh.txt");
       windows[0].hasInit = 1;
     },
     47, "Init", COLOUR_MORE_FLAG},
    {"no Init", [] {}, 47, "    ", COLOUR_STATUSBAR_TEXT},
    {"More", [] { windows[0].hasMore = 1; }, 52, "More", COLOUR_MORE_FLAG},
    {"no More", [] {}, 52, "    ", COLOUR_STATUSBAR_TEXT},
    {"AutoInsert on", [] { autoInsert = 1; }, 57, "I", COLOUR_STATUSBAR_TEXT},
    {"AutoInsert off", [] {}, 57, "i", COLOUR_STATUSBAR_DIMMED},
    {"no wrap", [] {}, 58, "w", COLOUR_STATUSBAR_DIMMED},
    {"Wordwrap", [] { wrapMode = 1; }, 58, "W", COLOUR_STATUSBAR_TEXT},
    {"AutoReformat", [] { wrapMode = 2; }, 58, "R", COLOUR_STATUSBAR_TEXT},
    {"locked",
     [] {
       // The lock takes precedence: the cell shows L although AutoReformat would put an R there.
       wrapMode = 2;
       windows[0].locked = 1;
     },
     58, "L", COLOUR_STATUSBAR_HILITE},
    {"AutoSave on", [] { autoSave = 1; }, 59, "S", COLOUR_STATUSBAR_TEXT},
    {"AutoSave off", [] {}, 59, "s", COLOUR_STATUSBAR_DIMMED},
    {"recording",
     [] {
       // All three switches are on, yet REC takes their cells, columns 57 to 59, for as long as
       // recording lasts.
       macroRecording = 1;
       autoInsert = autoSave = wrapMode = 1;
     },
     57, "REC", COLOUR_STATUSBAR_HILITE},
    {"default margins", [] {}, 61, " ", COLOUR_STATUSBAR_TEXT},
    {"default right margin", [] { windows[0].leftMargin = 5; }, 64, " ", COLOUR_STATUSBAR_TEXT},
    {"left margin", [] { windows[0].leftMargin = 5; }, 61, "[", COLOUR_STATUSBAR_TEXT},
    {"right margin", [] { windows[0].rightMargin = 70; }, 64, "]", COLOUR_STATUSBAR_TEXT},
    {"both margins",
     [] {
       // The two brackets stand on either side of the line number: "[" in column 61, the number
       // right-aligned in 62 and 63, "]" in 64.
       windows[0].leftMargin = 5;
       windows[0].rightMargin = 70;
       setLine(7);
     },
     61, "[ 7]", COLOUR_STATUSBAR_TEXT},
    {"line 1", [] {}, 62, " 1", COLOUR_STATUSBAR_TEXT},
    {"line 5", [] { setLine(5); }, 62, " 5", COLOUR_STATUSBAR_TEXT},
    {"line 50 scrolled",
     [] {
       windows[0].topLine = 40;
       setLine(10);
     },
     62, "50", COLOUR_STATUSBAR_TEXT},
    {"line of window 2",
     [] {
       // The window is switched first because setLine writes to whichever window is current.
       currentWindow = 1;
       setLine(12);
     },
     62, "12", COLOUR_STATUSBAR_TEXT},
    {"changed", [] { windows[0].modified = 1; }, 66, "*", COLOUR_STATUSBAR_HILITE},
    {"unchanged", [] {}, 66, " ", COLOUR_STATUSBAR_TEXT},
    {"bar on row 24",
     [] {
       statusbarRow = 24;
       firstEditRow = 0;
       lastEditRow = 23;
       windows[0].cursorRow = 2;
     },
     62, " 3", COLOUR_STATUSBAR_TEXT},
};

TEST_F(StatusbarTest, FullRedrawShowsEveryField) {
  for (const Shown& s : shownCases) {
    SCOPED_TRACE(s.what);
    startBar();
    s.set();
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(barCells().substr(size_t(s.col), s.cells.size()), s.cells);
    // The attribute is checked in each cell of the expected text, blanks included, so a field that
    // is empty but wrongly coloured also fails.
    for (size_t i = 0; i < s.cells.size(); ++i)
      EXPECT_EQ(attrAt(statusbarRow, s.col + int(i)), attrOf(s.item)) << "column " << s.col + i;
  }
}

TEST_F(StatusbarTest, BarOnRow24LeavesRow0Alone) {
  startBar();
  statusbarRow = 24;
  updateStatusbar(STATUS_ALL);
  EXPECT_EQ(rowCells(24).substr(0, 8), "Esc:Menu");
  EXPECT_EQ(rowCells(0).find("Esc:Menu"), std::string::npos);
}

TEST_F(StatusbarTest, PreviewOfTheReadingProgramsBar) {
  struct Case {
    const char* title;
    int titleCol;
    const char* shown;
  };
  // The title is centred in the 47 columns between the separators at 14 and 62, rounding down.
  // "Zoo" starts at 15 + (47 - 3) / 2 = 37, "Lions" at 15 + 21 = 36, and the 20 letters shown for
  // an empty title at 15 + 13 = 28.
  const Case cases[] = {
      {"", 28, "Full Title Goes Here"}, {"Zoo", 37, "Zoo"}, {"Lions", 36, "Lions"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    startBar();
    // The editor's bar is moved away from row 0 so that the test can tell the two apart: the
    // preview has to go to row 0 whatever statusbarRow says.
    statusbarRow = 24;
    std::strcpy(fullTitle, c.title);
    // Both flags would put something on the editor's own bar, a star in column 66 and "More" from
    // column 52. Their absence below shows that the preview draws neither.
    windows[0].modified = windows[0].hasMore = 1;
    // Marker text on the editor's bar row; it is still there at the end if the preview kept off
    // that row.
    putText(24, 0, 0x0700, "row 24");
    updateStatusbar(STATUS_PREVIEW);
    std::string row = rowCells(0);
    EXPECT_EQ(row.substr(0, 8), "Esc:Menu");
    for (int col : {10, 14, 62, 68, 74}) EXPECT_EQ(charAt(0, col), 179) << col;
    EXPECT_EQ(charAt(0, 65), 17);
    EXPECT_EQ(charAt(0, 71), 239);
    EXPECT_EQ(charAt(0, 77), 16);
    EXPECT_EQ(charAt(0, 12), 'X');
    EXPECT_EQ(row.substr(size_t(c.titleCol), std::strlen(c.shown)), c.shown);
    // Nothing of the editor's own bar.
    for (int col : {9, 19, 66, 70, 76}) EXPECT_EQ(charAt(0, col), ' ') << col;
    EXPECT_EQ(row.find("More"), std::string::npos);
    for (int col = 0; col < SCREEN_COLS; ++col)
      EXPECT_EQ(attrAt(0, col), attrOf(COLOUR_STATUSBAR_TEXT)) << col;
    EXPECT_EQ(rowCells(24).substr(0, 7), "row 24 ") << "the editor's bar row is left alone";
  }
}

// ---------------------------------------------------------------------------
// A narrow update draws what a full redraw would.

struct FieldChange {
  int field;
  // Sets the state for the first full redraw; after then makes the change that the narrow update
  // has to show.
  void (*before)();
  void (*after)();
  // False where REC covers the letter that changes: the setting is different but the bar must look
  // the same.
  bool visible = true;  // the change shows on the bar
};

// Many fields appear in both directions, switched on and switched off. Going off, or from a long
// text to a short one, checks that the narrow update also clears the cells it no longer needs.
const FieldChange fieldChanges[] = {
    {STATUS_WINDOWS, [] {},
     [] {
       // One field covers the four window digits and the V of FileView, so all of these changes
       // must show after a single STATUS_WINDOWS update.
       currentWindow = 2;
       windows[1].inUse = 1;
       fileViewHandle = 3;
     }},
    {STATUS_MODE, [] { pushright = 1; }, [] { pushright = 0; }},
    {STATUS_MARK, [] { setMark(1, 0, 0, 1); }, [] { setMark(2, 0); }},
    {STATUS_MARK, [] { setMark(2, 0); }, [] { setMark(0, 0); }},
    {STATUS_MARK, [] {}, [] { setMark(2, -1); }},
    {STATUS_LEFT_MARGIN, [] { windows[0].leftMargin = 5; }, [] { windows[0].leftMargin = 0; }},
    {STATUS_LEFT_MARGIN, [] {}, [] { windows[0].leftMargin = 5; }},
    {STATUS_LINE, [] { setLine(12); }, [] { setLine(5); }},
    {STATUS_RIGHT_MARGIN, [] { windows[0].rightMargin = 70; }, [] { windows[0].rightMargin = 79; }},
    {STATUS_CHANGED, [] { windows[0].modified = 1; }, [] { windows[0].modified = 0; }},
    {STATUS_CHANGED, [] {}, [] { windows[0].modified = 1; }},
    {STATUS_NAME, [] { nameCard(KIND_PLAIN, "abcdefgh.txt"); }, [] { nameCard(KIND_PLAIN, "ab"); }},
    {STATUS_NAME,
     [] {
       // From a label of twelve cells to the three cells of "Z" in quotes: the nine cells left
       // over have to be blanked.
       nameCard(KIND_CARD, "x");
       std::strcpy(projectLabel, "\xF0LONG LABEL\xF0");
     },
     [] { nameCard(KIND_HOME, "z"); }},
    {STATUS_NAME,
     [] {
       // The long name reaches under Init. Redrawing the shorter name must clear its own leftovers
       // and still leave Init standing from column 47.
       nameCard(KIND_PLAIN, "abcdefgh.txt");
       windows[0].hasInit = 1;
     },
     [] { nameCard(KIND_PLAIN, "ab"); }},
    {STATUS_INIT,
     [] {
       // Init hides the end of the long name. When it goes, the update of this field has to bring
       // back the last letter and the closing quote in columns 47 and 48, not just blank its
       // cells.
       nameCard(KIND_PLAIN, "abcdefgh.txt");
       windows[0].hasInit = 1;
     },
     [] { windows[0].hasInit = 0; }},
    {STATUS_INIT, [] {}, [] { windows[0].hasInit = 1; }},
    {STATUS_MACRO, [] {}, [] { macroRecording = 1; }},
    {STATUS_MACRO, [] { macroRecording = 1; },
     [] {
       // AutoSave changes together with the end of recording, so the letters that come back must
       // be drawn from the present settings and not from those before REC.
       macroRecording = 0;
       autoSave = 1;
     }},
    {STATUS_WRAP, [] { wrapMode = 1; }, [] { wrapMode = 0; }},
    {STATUS_WRAP,
     [] {
       // Unlocking turns the L back into the R of the wrap mode that was set underneath it.
       wrapMode = 2;
       windows[0].locked = 1;
     },
     [] { windows[0].locked = 0; }},
    {STATUS_WRAP, [] { macroRecording = 1; }, [] { wrapMode = 2; }, false},
    {STATUS_AUTO_INSERT, [] { autoInsert = 1; }, [] { autoInsert = 0; }},
    {STATUS_AUTO_INSERT, [] { macroRecording = 1; }, [] { autoInsert = 1; }, false},
    {STATUS_AUTO_SAVE, [] { autoSave = 1; }, [] { autoSave = 0; }},
    {STATUS_AUTO_SAVE, [] { macroRecording = 1; }, [] { autoSave = 1; }, false},
    {STATUS_MORE, [] { windows[0].hasMore = 1; }, [] { windows[0].hasMore = 0; }},
    {STATUS_MORE, [] {}, [] { windows[0].hasMore = 1; }},
};

TEST_F(StatusbarTest, NarrowUpdateDrawsAsAFullRedraw) {
  int i = 0;
  for (const FieldChange& f : fieldChanges) {
    SCOPED_TRACE("case " + std::to_string(i++) + ", field " + std::to_string(f.field));
    startBar();
    // STATUS_CHANGED sets this flag by itself, as the next test shows. With the flag set from the
    // outset it stays the same through the whole case.
    windows[0].inUse = 1;
    f.before();
    updateStatusbar(STATUS_ALL);
    std::string oldCells = barCells(), oldAttrs = barAttrs();
    f.after();
    updateStatusbar(f.field);
    std::string cells = barCells(), attrs = barAttrs();
    // Guards the table itself: a change that did not show on the bar would make the comparison
    // below pass without proving anything.
    EXPECT_EQ(f.visible, cells != oldCells || attrs != oldAttrs);
    // A full redraw of the same state serves as the reference. Any cell or colour that the narrow
    // update missed, or drew where it should not, differs here.
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(cells, barCells());
    EXPECT_EQ(attrs, barAttrs());
  }
}

TEST_F(StatusbarTest, ChangedFieldCountsAnEmptyWindowAsInUse) {
  startBar();
  currentWindow = 1;
  updateStatusbar(STATUS_ALL);
  // Besides drawing, this update marks the current window as in use, even though its modified flag
  // was not set. Callers have to reckon with that side effect.
  updateStatusbar(STATUS_CHANGED);
  EXPECT_EQ(windows[1].inUse, 1);
  EXPECT_EQ(windows[2].inUse, 0);
  // The digit of the current window is highlighted whether or not the window is in use, so the
  // flag of window 2 shows on the bar only after switching away from it.
  currentWindow = 0;
  updateStatusbar(STATUS_ALL);
  EXPECT_EQ(attrAt(0, 12), attrOf(COLOUR_STATUSBAR_TEXT)) << "window 2 digit lit";
}

// ---------------------------------------------------------------------------
// Clicks

struct ClickRange {
  // Both ends are included.
  int first, last;
  bool hasMore, hasInit;
  int markState;
  int answer;
};

// The digits of windows 1 to 4 answer 2 to 5, so column 14, the digit 3, gives 4. The flags are
// often set crosswise: the Init columns are tried with just More set, for example, to show that a
// button looks at its own flag. The ranges cover the whole bar except columns 21 to 24 and 57 to
// 59, where a click toggles a setting; those have tests of their own.
const ClickRange clickRanges[] = {
    {0, 7, false, false, 0, CLICK_MENU},
    {10, 10, false, false, 0, 2},
    {12, 12, false, false, 0, 3},
    {14, 14, false, false, 0, 4},
    {16, 16, false, false, 0, 5},
    {18, 18, false, false, 0, CLICK_FILEVIEW},
    {52, 55, true, false, 0, CLICK_MORE},
    {52, 55, false, true, 1, CLICK_NOTHING},
    {69, 71, false, false, 0, CLICK_HOME},
    {73, 75, false, false, 0, CLICK_BACK},
    {77, 79, false, false, 0, CLICK_PARENT},
    {47, 50, false, true, 0, CLICK_INIT},
    {47, 50, true, false, 1, CLICK_NOTHING},
    {26, 33, false, false, 1, CLICK_UNMARK},
    {26, 33, false, false, 2, CLICK_UNMARK},
    {26, 33, true, true, 0, CLICK_NOTHING},
    {25, 25, false, false, 2, CLICK_NOTHING},
    {34, 46, false, false, 2, CLICK_NOTHING},
    {51, 51, true, true, 2, CLICK_NOTHING},
    {65, 67, false, false, 0, CLICK_NOTHING},  // unchanged card
    {8, 9, true, true, 2, CLICK_NOTHING},
    {11, 11, true, true, 2, CLICK_NOTHING},
    {13, 13, true, true, 2, CLICK_NOTHING},
    {15, 15, true, true, 2, CLICK_NOTHING},
    {17, 17, true, true, 2, CLICK_NOTHING},
    {19, 20, true, true, 2, CLICK_NOTHING},
    {56, 56, true, true, 2, CLICK_NOTHING},
    {60, 64, true, true, 2, CLICK_NOTHING},
    {68, 68, true, true, 2, CLICK_NOTHING},
    {72, 72, true, true, 2, CLICK_NOTHING},
    {76, 76, true, true, 2, CLICK_NOTHING},
};

TEST_F(StatusbarTest, ClickAnswers) {
  for (const ClickRange& r : clickRanges) {
    for (int col = r.first; col <= r.last; ++col) {
      SCOPED_TRACE("column " + std::to_string(col) + " more " + std::to_string(r.hasMore) +
                   " init " + std::to_string(r.hasInit) + " mark " + std::to_string(r.markState));
      startBar();
      windows[0].inUse = 1;
      windows[0].hasMore = r.hasMore;
      windows[0].hasInit = r.hasInit;
      blockMark.state = int16_t(r.markState);
      updateStatusbar(STATUS_ALL);
      std::string cells = barCells();
      EXPECT_EQ(statusbarClick(col), r.answer);
      EXPECT_EQ(barCells(), cells) << "nothing toggled";
      // None of these settings goes below 0, so a sum of 0 means that all four are off.
      EXPECT_EQ(pushright + autoInsert + wrapMode + autoSave, 0);
    }
  }
}

TEST_F(StatusbarTest, ClickOnModeTogglesItAndTheCursorShape) {
  // The first and the last cell of the mode field.
  for (int col : {21, 24}) {
    SCOPED_TRACE(col);
    startBar();
    cursorType = 0x0300;  // block while pushright, underline while overwriting
    setCursorShape(0, pushright);
    updateStatusbar(STATUS_ALL);
    int row, c;
    bool block;
    // The first click turns pushright on and the second turns it off again, so both directions are
    // checked for the setting, the text and the cursor.
    for (int expected : {1, 0}) {
      EXPECT_EQ(statusbarClick(col), CLICK_NOTHING);
      EXPECT_EQ(pushright, expected);
      EXPECT_EQ(barCells().substr(21, 4), expected ? "Push" : "Over");
      cursorState(&row, &c, &block);
      EXPECT_EQ(block, expected == 1);
    }
  }
}

struct SwitchClick {
  int col;
  int autoInsert, wrapMode, autoSave;  // before
  const char* letters;                 // after, columns 57-59
  int afterInsert, afterWrap, afterSave;
};

// Column 58 steps wrapMode from 0 to 1 to 2 and back to 0. AutoInsert and AutoReformat put each
// other out when one of them is clicked on, but the last case shows that a click on AutoSave
// leaves both alone, even when they start out on together.
const SwitchClick switchClicks[] = {
    {57, 0, 0, 0, "Iws", 1, 0, 0}, {57, 1, 1, 1, "iWS", 0, 1, 1},
    {57, 0, 2, 0, "IWs", 1, 1, 0},  // AutoInsert on turns AutoReformat back to Wordwrap
    {58, 0, 0, 0, "iWs", 0, 1, 0}, {58, 0, 1, 0, "iRs", 0, 2, 0},
    {58, 0, 2, 0, "iws", 0, 0, 0}, {58, 1, 0, 0, "IWs", 1, 1, 0},
    {58, 1, 1, 1, "iRS", 0, 2, 1},  // AutoReformat on turns AutoInsert off
    {59, 0, 0, 0, "iwS", 0, 0, 1}, {59, 1, 2, 1, "IRs", 1, 2, 0},
};

TEST_F(StatusbarTest, ClickOnSwitchLetters) {
  for (const SwitchClick& s : switchClicks) {
    SCOPED_TRACE("column " + std::to_string(s.col) + " to " + s.letters);
    startBar();
    autoInsert = s.autoInsert;
    wrapMode = s.wrapMode;
    autoSave = s.autoSave;
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(statusbarClick(s.col), CLICK_NOTHING);
    EXPECT_EQ(autoInsert, s.afterInsert);
    EXPECT_EQ(wrapMode, s.afterWrap);
    EXPECT_EQ(autoSave, s.afterSave);
    std::string cells = barCells(), attrs = barAttrs();
    EXPECT_EQ(cells.substr(57, 3), s.letters);
    // One click can change two letters: column 57 with wrapMode 2 turns "iRs" into "IWs".
    // Comparing with a full redraw checks that the neighbour was redrawn as well.
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(cells, barCells());
    EXPECT_EQ(attrs, barAttrs());
  }
}

TEST_F(StatusbarTest, ClicksOnRecToggleWithoutShowing) {
  startBar();
  macroRecording = 1;
  // Starting from AutoReformat gives the click on column 57 a second effect, turning it back to
  // Wordwrap, which the click on 58 then undoes.
  wrapMode = 2;
  updateStatusbar(STATUS_ALL);
  for (int col : {57, 58, 59}) {
    statusbarClick(col);
    EXPECT_EQ(barCells().substr(57, 3), "REC") << col;
    EXPECT_EQ(attrAt(0, 57), attrOf(COLOUR_STATUSBAR_HILITE));
  }
  // 57: AutoInsert on, AutoReformat to Wordwrap; 58: AutoReformat, AutoInsert off; 59: AutoSave.
  EXPECT_EQ(autoInsert, 0);
  EXPECT_EQ(wrapMode, 2);
  EXPECT_EQ(autoSave, 1);
  macroRecording = 0;
  // The switches worked all along beneath REC; now that recording is over, the letters show what
  // the three clicks added up to.
  updateStatusbar(STATUS_MACRO);
  EXPECT_EQ(barCells().substr(57, 3), "iRS");
}

TEST_F(StatusbarTest, ClickOnChangedMarkOfUnnamedCardReports73) {
  // The keys are queued before the click because statusbarClick does not return until the message
  // box has been closed.
  startBar("<Wait 1><Enter>");
  windows[0].inUse = windows[0].modified = 1;
  updateStatusbar(STATUS_ALL);
  // A value that is no expected answer, so a click that never returned would be noticed.
  int answer = -1;
  // runUntilIdle gives false when the function returns and true when it is left waiting for input.
  // False is wanted here: the script closes the message and the click comes to an end.
  EXPECT_FALSE(runUntilIdle([&] { answer = statusbarClick(66); }));
  EXPECT_EQ(answer, CLICK_NOTHING);
  bool seen = false;
  for (const auto& f : headlessFrames())
    seen |= frameRow(f, 9).find("This file hasn't been named yet") != std::string::npos;
  EXPECT_TRUE(seen);
  // The refused save must leave the card marked as changed, both in the flag and on the bar.
  EXPECT_EQ(windows[0].modified, 1);
  EXPECT_EQ(charAt(0, 66), '*');
  EXPECT_EQ(attrAt(0, 66), attrOf(COLOUR_STATUSBAR_HILITE));
}

TEST_F(StatusbarTest, ClickOnChangedMarkSaves) {
  // The star stands in column 66, but the cells on either side of it take the click too.
  for (int col : {65, 66, 67}) {
    SCOPED_TRACE(col);
    startBar();
    nameCard(KIND_PLAIN, "saved.txt");
    windows[0].inUse = windows[0].modified = 1;
    std::strcpy(reinterpret_cast<char*>(windows[0].lines[0]), "hello");
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(statusbarClick(col), CLICK_NOTHING);
    // Only the first line is compared; the file goes on after it.
    EXPECT_EQ(readFile("saved.txt").substr(0, 6), "hello\n");
    EXPECT_EQ(windows[0].modified, 0);
    EXPECT_EQ(charAt(0, 66), ' ');
    EXPECT_EQ(attrAt(0, 66), attrOf(COLOUR_STATUSBAR_TEXT));
    // Removed so that the next column cannot pass by reading the file saved in this round.
    std::filesystem::remove(dir / "saved.txt");
  }
}

// ---------------------------------------------------------------------------
// Through the editor

TEST_F(StatusbarTest, DigitsAndAltKeysSwitchWindows) {
  struct Case {
    const char* script;
    int window;
  };
  // Window 1 is current at the start, so the cases that end there first go to window 4 and come
  // back. Column 11 lies between two digits and must change nothing.
  const Case cases[] = {{"<Click 12,0>", 1}, {"<Click 14,0>", 2},
                        {"<Click 16,0>", 3}, {"<Click 16,0><Click 10,0>", 0},
                        {"<Alt-2>", 1},      {"<Alt-3>", 2},
                        {"<Alt-4>", 3},      {"<Alt-4><Alt-1>", 0},
                        {"<Click 11,0>", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    ASSERT_TRUE(run({}, c.script).idle);
    EXPECT_EQ(currentWindow, c.window);
    // No file was loaded, so each window other than the current one is empty and its digit dimmed.
    for (int w = 0; w < WINDOW_COUNT; ++w)
      EXPECT_EQ(attrAt(0, 10 + 2 * w),
                attrOf(w == c.window ? COLOUR_STATUSBAR_HILITE : COLOUR_STATUSBAR_DIMMED))
          << "digit " << w + 1;
  }
}

TEST_F(StatusbarTest, EachWindowKeepsItsCursor) {
  writeFile("notes", "one\ntwo\nthree\n");
  // Clicks are written column first: the first puts the cursor on row 3, column 5 of window 1, and
  // the third on row 6, column 7 of window 2. Going back to window 1 has to bring back the first
  // position.
  ASSERT_TRUE(run({"notes"}, "<Click 5,3><Click 12,0><Click 7,6><Click 10,0>").idle);
  int row, col;
  getCursor(&row, &col);
  EXPECT_EQ(currentWindow, 0);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(rowCells(0).substr(62, 2), " 3");
  EXPECT_EQ(rowCells(0).substr(35, 7), "\"NOTES\"");
  // Visiting window 2 and clicking in it does not count as using it.
  EXPECT_EQ(attrAt(0, 12), attrOf(COLOUR_STATUSBAR_DIMMED));
  // Window 2 holds no card: its row goes back to the first edit row, its column stays.
  headlessReset();
  ASSERT_TRUE(run({"notes"}, "<Click 5,3><Click 12,0><Click 7,6><Click 10,0><Alt-2>").idle);
  getCursor(&row, &col);
  EXPECT_EQ(row, firstEditRow);
  EXPECT_EQ(col, 7);
}

// ---------------------------------------------------------------------------
// The block-mark chooser

// Start-up shows its banner for 18 ticks; pointer moves after it reach an
// editor that waits for input, so the pointer comes to rest.
constexpr const char* afterStartup = "<Wait 20>";

struct ChooserCase {
  const char* script;  // after the pointer came to rest on column 26
  const char* shown;   // columns 23-35
  // Mark types are 0 for Strm, 3 for Line and 4 for Clmn; actions are 0 for Move, 1 for Copy and 2
  // for Fram.
  int markType, action;
};

// Clicks in columns 24 to 28 step the kind and those in 30 to 34 step the action, each list
// starting over after its third entry: clicks on 24, 25 and 27 go to Line, to Clmn and back to
// Strm. The brackets in 23 and 35 and the dash in 29 do nothing.
const ChooserCase chooserCases[] = {
    {"", "(Strm - Move)", 0, 0},
    {"<Click 24,0>", "(Line - Move)", 3, 0},
    {"<Click 28,0><Click 26,0>", "(Clmn - Move)", 4, 0},
    {"<Click 24,0><Click 25,0><Click 27,0>", "(Strm - Move)", 0, 0},
    {"<Click 30,0>", "(Strm - Copy)", 0, 1},
    {"<Click 34,0><Click 31,0>", "(Strm - Fram)", 0, 2},
    {"<Click 32,0><Click 33,0><Click 30,0>", "(Strm - Move)", 0, 0},
    {"<Click 26,0><Click 33,0>", "(Line - Copy)", 3, 1},
    {"<Click 29,0>", "(Strm - Move)", 0, 0},
    {"<Click 23,0><Click 35,0>", "(Strm - Move)", 0, 0},
    {"<Move 23,0><Move 35,0>", "(Strm - Move)", 0, 0},
    {"x<F5><Enter>", "(Strm - Move)", 0, 0},
};

TEST_F(StatusbarTest, ChooserPicksKindAndAction) {
  for (const ChooserCase& c : chooserCases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    ASSERT_TRUE(run({}, std::string(afterStartup) + "<Move 26,0><Wait 1>" + c.script).idle);
    EXPECT_EQ(rowCells(0).substr(23, 13), c.shown);
    for (int col = 23; col <= 35; ++col)
      EXPECT_EQ(attrAt(0, col), attrOf(COLOUR_STATUSBAR_HILITE)) << col;
    EXPECT_EQ(chosenMarkType(), c.markType);
    EXPECT_EQ(chosenBlockAction(), c.action);
    // The chooser lies over columns 23 and 24 of the mode field, where a click would otherwise
    // toggle pushright.
    EXPECT_EQ(pushright, 1) << "clicks in the chooser leave the mode alone";
    // Moving off puts the cells back; the choice stays.
    headlessReset();
    // The same script is played again from the start, this time ending with the pointer well away
    // from the chooser.
    ASSERT_TRUE(
        run({}, std::string(afterStartup) + "<Move 26,0><Wait 1>" + c.script + "<Move 40,0>").idle);
    std::string cells = barCells(), attrs = barAttrs();
    EXPECT_EQ(cells.substr(21, 4), "Push");
    // The cells put back are compared with a full redraw, so anything left of the chooser, in text
    // or in colour, shows up.
    updateStatusbar(STATUS_ALL);
    EXPECT_EQ(cells, barCells());
    EXPECT_EQ(attrs, barAttrs());
    EXPECT_EQ(chosenMarkType(), c.markType);
  }
}

TEST_F(StatusbarTest, ChooserOpensOnlyOverColumns24To34) {
  struct Case {
    const char* script;
    bool opened;  // seen open at some time
    bool open;    // open at the end
  };
  // Opening and staying open have different limits. The pointer opens the chooser in columns 24 to
  // 34, but once open it also stays up over its right bracket in column 35; columns 22 and 36 or
  // another row close it.
  const Case cases[] = {{"<Move 24,0>", true, true},
                        {"<Move 34,0>", true, true},
                        {"<Move 23,0>", false, false},
                        {"<Move 35,0>", false, false},
                        {"<Move 26,1>", false, false},
                        {"<Move 26,0><Wait 1><Move 26,1>", true, false},
                        {"<Move 26,0><Wait 1><Move 22,0>", true, false},
                        {"<Move 26,0><Wait 1><Move 36,0>", true, false},
                        {"<Move 26,0><Wait 1><Move 35,0>", true, true},
                        // Esc closes it; it opens again only once the pointer moves.
                        {"<Move 26,0><Wait 1><Esc>", true, false},
                        {"<Move 26,0><Wait 1><Esc><Wait 1>x", true, false},
                        {"<Move 26,0><Wait 1><Esc><Wait 1><Move 27,0>", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    ASSERT_TRUE(run({}, std::string(afterStartup) + c.script).idle);
    bool opened = false;
    // Column 23 of row 0 shows the opening bracket while the chooser is up. All the frames are
    // searched because it may have closed again before the end.
    for (const auto& f : headlessFrames()) opened |= (f[23] & 0xFF) == '(';
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(charAt(0, 23) == '(', c.open);
    // The chooser starts at column 23, so the first two letters of "Push" stay visible to its
    // left.
    EXPECT_EQ(rowCells(0).substr(21, 4), c.open ? "Pu(S" : "Push");
  }
}

// ---------------------------------------------------------------------------
// The file-name field

struct NameCase {
  const char* what;
  // With noPicker at 0 the field starts with *.* and may call a picker. The width also matters for
  // the rules: a field of 8 cells refuses dots and backslashes, while one of 12 takes them.
  int noPicker, width;
  const char* start;
  const char* script;
  int answer;
  const char* name;
  // The exact number, so an extra beep fails as well.
  int beeps;
  std::vector<std::string> messages;  // first lines of the refusals, in order
};

// First lines of the three refusals, used both to find a message on the screen and to name it in
// the table.
const char* const msg17 = "You must name a file in the current directory";
const char* const msg24 = "Not a legal filename";
const char* const msg92 = "To avoid confusion with file extensions reserved for use";

// A box's buttons on row 18: Help, a middle one, Cancel.
const ButtonRange nameButtons[3] = {{18, 20, 27}, {18, 30, 37}, {18, 40, 47}};

// In the first case Enter on *.* asks for a picker; as there is none, the field beeps and is
// emptied, and the second Enter on the empty field answers 0. A refusal empties the field as well,
// which is why the refused cases end with one more Enter. Cases that type over *.* delete its
// three characters first.
const NameCase nameCases[] = {
    {"Enter on *.* without a picker", 0, 8, "", "<Enter><Enter>", 0, "", 1, {}},
    {"typing after the empty picker", 0, 8, "", "<Enter>NOTES<Enter>", 1, "NOTES", 1, {}},
    {"F8 without a picker keeps the text",
     0,
     8,
     "",
     "<Del><Del><Del>ab<F8><Enter>",
     1,
     "ab",
     1,
     {}},
    {"middle button is the exit key", 0, 8, "", "<Click 33,18><Esc>", 0, "*.*", 1, {}},
    {"picker field over a typed name", 0, 12, "", "<Del><Del><Del>a.txt<Enter>", 1, "a.txt", 0, {}},
    {"dot in 8 cells", 1, 8, "", "a.b<Enter><Wait 1><Enter><Enter>", 0, "", 0, {msg92}},
    {"backslash in 8 cells", 1, 8, "", "a\\b<Enter><Wait 1><Enter><Enter>", 0, "", 0, {msg17}},
    {"both in 8 cells",
     1,
     8,
     "",
     "a\\b.c<Enter><Wait 1><Enter><Wait 1><Enter><Enter>",
     0,
     "",
     0,
     {msg17, msg92}},
    {"space", 1, 8, "", "a b<Enter><Wait 1><Enter><Enter>", 0, "", 0, {msg24}},
    {"space in a wide field", 1, 12, "", "a b.c<Enter><Wait 1><Enter><Enter>", 0, "", 0, {msg24}},
    {"refused, then NOTES",
     1,
     8,
     "",
     "a.b<Enter><Wait 1><Enter>NOTES<Enter>",
     1,
     "NOTES",
     0,
     {msg92}},
    {"NOTES", 1, 8, "", "NOTES<Enter>", 1, "NOTES", 0, {}},
    {"dot in a wide field", 1, 12, "", "A.TXT<Enter>", 1, "A.TXT", 0, {}},
    {"backslash in a wide field", 1, 12, "", "d\\a.txt<Enter>", 1, "d\\a.txt", 0, {}},
    {"Esc", 1, 8, "lion", "<Esc>", 0, "lion", 0, {}},
    {"Cancel button", 1, 8, "lion", "<Click 44,18>", 0, "lion", 0, {}},
    {"Enter on an empty field", 1, 8, "", "<Enter>", 0, "", 0, {}},
    {"start text kept", 1, 8, "lion", "<Enter>", 1, "lion", 0, {}},
    {"exit button without a picker", 1, 8, "lion", "<Click 33,18>", 1, "lion", 0, {}},
};

TEST_F(StatusbarTest, FileNameField) {
  for (const NameCase& c : nameCases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    startBar(c.script);
    // Room for 80 characters and the closing NUL.
    char buffer[81] = {};
    std::strcpy(buffer, c.start);
    int answer = -9;
    // False means that askFileName returned by itself; a script that left the field waiting for
    // more keys would fail here.
    EXPECT_FALSE(runUntilIdle(
        [&] { answer = askFileName(c.noPicker, 15, 30, c.width, buffer, 3, nameButtons); }));
    EXPECT_EQ(answer, c.answer);
    EXPECT_STREQ(buffer, c.name);
    EXPECT_EQ(headlessBeeps(), c.beeps);
    if (answer == 1) {
      // An answer of 1 promises the caller a name that is not empty.
      EXPECT_NE(buffer[0], 0);
    }
    // The refusals, each once and in order.
    std::vector<std::string> seen;
    for (const auto& f : headlessFrames()) {
      std::string row = frameRow(f, 9);
      for (const char* m : {msg17, msg24, msg92})
        if (row.find(m) != std::string::npos && (seen.empty() || seen.back() != m))
          seen.push_back(m);
    }
    EXPECT_EQ(seen, c.messages);
  }
}

TEST_F(StatusbarTest, FileNameRefusesEveryIllegalCharacter) {
  // "<<" is how a script writes a single "<", since that sign otherwise opens a key name. The dot
  // and the backslash are not in the list because a field of 12 cells accepts them.
  for (const char* ch :
       {"\"", "*", "+", ",", "/", ":", ";", "<<", "=", ">", "?", "[", "]", "|", "<0x007F>"}) {
    SCOPED_TRACE(ch);
    headlessReset();
    startBar(std::string("a") + ch + "b<Enter><Wait 1><Enter><Enter>");
    char buffer[81] = {};
    int answer = -9;
    EXPECT_FALSE(
        runUntilIdle([&] { answer = askFileName(1, 15, 30, 12, buffer, 3, nameButtons); }));
    EXPECT_EQ(answer, 0);
    EXPECT_STREQ(buffer, "");
    bool seen = false;
    for (const auto& f : headlessFrames()) seen |= frameRow(f, 9).find(msg24) != std::string::npos;
    EXPECT_TRUE(seen) << "message 24";
  }
}

TEST_F(StatusbarTest, FileNameFieldShowsStarDotStar) {
  startBar("");
  // The text passed in is not shown: with a picker allowed the field starts with *.* instead.
  char buffer[81] = "old";
  // The script is empty, so the field is left open and waiting, and its cells can be read from the
  // screen.
  ASSERT_TRUE(runUntilIdle([&] { askFileName(0, 15, 30, 8, buffer, 3, nameButtons); }));
  EXPECT_EQ(rowCells(15).substr(30, 8), "*.*     ");
  EXPECT_EQ(attrAt(15, 30), uint8_t(colour(COLOUR_ENTRY_FIELD) >> 8));
}

TEST_F(StatusbarTest, FileNameFieldEmptiedAfterPickerBeep) {
  startBar("<Enter>");
  char buffer[81] = {};
  ASSERT_TRUE(runUntilIdle([&] { askFileName(0, 15, 30, 8, buffer, 3, nameButtons); }));
  EXPECT_EQ(headlessBeeps(), 1);
  // All 8 cells must be blank, so nothing of the *.* is left behind after the beep.
  EXPECT_EQ(rowCells(15).substr(30, 8), std::string(8, ' '));
}

TEST_F(StatusbarTest, FileNameAnyDirectoryModeTakesThePath) {
  startBar("a\\b.c<Enter>");
  // Set after startBar, which puts the settings back to their start values. The mode lifts both
  // refusals: the same text in a field of 8 cells is otherwise turned down for its backslash and
  // for its dot.
  anyDirectoryMode = 1;
  char buffer[81] = {};
  int answer = -9;
  EXPECT_FALSE(runUntilIdle([&] { answer = askFileName(1, 15, 30, 8, buffer, 3, nameButtons); }));
  EXPECT_EQ(answer, 1);
  EXPECT_STREQ(buffer, "a\\b.c");
}

// A picker that records what it was given and answers with `pickAnswer`.
std::string pickGiven;
// Null means that the user picked nothing.
const char* pickAnswer = nullptr;
// Keeps the text it was given before the answer overwrites it in the same buffer. When nothing is
// picked it returns 0 and leaves the buffer as it was.
int fakePicker(char* buffer, int) {
  pickGiven = buffer;
  if (!pickAnswer) return 0;
  std::strcpy(buffer, pickAnswer);
  return 1;
}

TEST_F(StatusbarTest, FileNamePicker) {
  struct Case {
    const char* script;
    const char* picked;
    const char* given;
    int answer;
    const char* name;
  };
  // What the picker is given depends on how it was opened. Enter on the untouched *.* passes an
  // empty text, the middle button passes the *.* itself, and F8 adds a star to what was typed,
  // turning "ab" into "ab*". That star stays in the buffer when nothing is picked, even after Esc.
  const Case cases[] = {
      {"<Enter>", "LION", "", 1, "LION"},             // Enter on the untouched *.*
      {"ab<F8>", "LION", "ab*", 1, "LION"},           // F8 over what was typed
      {"ab<F8><Esc>", nullptr, "ab*", 0, "ab*"},      // nothing picked: the text stays
      {"<Click 33,18>", "TIGER", "*.*", 1, "TIGER"},  // the middle button opens it too
      {"<Enter>", "a.b", "", 1, "a.b"},               // 12-cell field: a dot is fine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headlessReset();
    startBar(c.script);
    // This has to follow startBar, which clears the hook.
    editorHooks.pickFile = fakePicker;
    pickAnswer = c.picked;
    // Differs from each expected text, so a picker that was never called is not mistaken for one
    // that was given an empty text.
    pickGiven = "unset";
    char buffer[81] = {};
    int answer = -9;
    EXPECT_FALSE(
        runUntilIdle([&] { answer = askFileName(0, 15, 30, 12, buffer, 3, nameButtons); }));
    EXPECT_EQ(pickGiven, c.given);
    EXPECT_EQ(answer, c.answer);
    EXPECT_STREQ(buffer, c.name);
    EXPECT_EQ(headlessBeeps(), 0);
  }
  editorHooks.pickFile = nullptr;
}

}  // namespace
