// The menu bar and every menu box as constant data. Each item row reads:
// text, hot letter, hot-letter offset, screen row, selection-bar width,
// help topic, class, submenu opened (or -1), submenu arrow column (or -1),
// then its behaviour (ui/menu_actions.h): the run action, and where it has
// them the value column and value drawer, the check and the finish.
//
// To add a command: write its run action (and a check or finish when it
// needs one) in menu_actions.cpp, declare it in menu_actions.h and put it in
// the item's run field in place of nullptr. An item whose run is nullptr is
// not built yet: choosing it beeps. A run answers ANSWER_DONE, or
// ANSWER_FINISH to close the menus and then run the item's finish. A
// setting shown in the box gets a value column (where its field starts on
// the item's row) and a drawer, which drawMenuValues calls when the box
// opens; a run that changes a shown setting calls drawMenuValues again.
//
// Character 0xB3 in the Window menu is a vertical box line between the
// window fields and the window status digits drawn at columns 42-50.
#include "ui/menu_tables.h"

#include <iterator>

#include "ui/menu_actions.h"

// Text, screen column and width. The width is the text plus a blank on either side: File takes 4 +
// 2 = 6 cells from column 2, so Edit starts at 8. The titles join up this way as far as Options,
// which ends before column 61; Help stands apart at 74 and its 6 cells reach the right edge of an
// 80-column screen. The order must be that of the first nine entries of menus, since both are
// indexed by menu number.
constexpr MenuTitle menuTitles[MAIN_MENU_COUNT] = {
    {"File", 2, 6},     {"Edit", 8, 6},   {"Link", 14, 6},    {"Window", 20, 8}, {"Search", 28, 8},
    {"Project", 36, 9}, {"Tools", 45, 7}, {"Options", 52, 9}, {"Help", 74, 6},
};

// Kept out of menuTitles because the FileView menu is not part of the main bar. The blanks in the
// text count towards it, so its 6 characters and 2 more give the width of 8.
constexpr MenuTitle fileViewTitle = {" Menu ", 1, 8};

namespace {

// The hot-letter offset counts from 0 in the text: the v of Save All is at 2. The selection bar
// covers the label with a blank on either side and leaves out the key name, so Save has width 6
// for its 4 letters. Rows that stop at the run action leave the later fields to MenuItem's
// defaults. Row 9 has no item because the card name is drawn there. In all these tables the
// ITEM_RULE rows, and no others, carry a check function.
constexpr MenuItem fileItems[] = {
    {"New", 'N', 0, 2, 5, 23, ITEM_CLOSE, -1, -1, runFileNew},
    {"Open...", 'O', 0, 3, 9, 16, ITEM_RULE, -1, -1, runFileOpen, -1, nullptr, checkFileOpen,
     finishFileOpen},
    {"Reread From Disk", 'R', 0, 4, 18, 15, ITEM_RULE, -1, -1, runFileReread, -1, nullptr,
     checkFileReread},
    {"Save               F2", 'S', 0, 5, 6, 11, ITEM_CLOSE, -1, -1, runFileSave},
    {"Save All     Shift-F2", 'v', 2, 6, 10, 12, ITEM_CLOSE, -1, -1, runFileSaveAll},
    {"Save As...", 'A', 5, 8, 12, 106, ITEM_STAY, -1, -1, runFileSaveAs},
    {"Print", 'P', 0, 11, 10, 17, ITEM_SUBMENU, MENU_PRINT, 22, nullptr},
    {"DOS Shell", 'D', 0, 12, 11, 14, ITEM_CLOSE, -1, -1, runDosShell},
    {"Exit           Alt-F4", 'x', 1, 14, 6, 13, ITEM_CLOSE, -1, -1, runFileExit},
};

// With seventeen items many initials are taken, so the hot letters move into the words, as with
// the t of Undelete at offset 6. No letter may occur twice in one menu, or the second item could
// not be reached by it. Move and Delete share one check because both need the same kind of marked
// block.
constexpr MenuItem editItems[] = {
    {"Stream Mark        = F3/F4/F6", 'e', 3, 2, 13, 145, ITEM_CLOSE, -1, -1, runStreamMark},
    {"Line Mark                  F7", 'i', 1, 3, 11, 189, ITEM_CLOSE, -1, -1, runLineMark},
    {"Column Mark           Ctrl-F7", 'o', 1, 4, 13, 192, ITEM_CLOSE, -1, -1, runColumnMark},
    {"Mark All              Ctrl-F5", 'A', 5, 6, 10, 204, ITEM_CLOSE, -1, -1, runMarkAll},
    {"Unmark          Ctrl-U  =  F5", 'U', 0, 7, 8, 28, ITEM_CLOSE, -1, -1, runUnmark},
    {"Change Case     Ctrl-K  =  F8", 'g', 4, 8, 13, 25, ITEM_CLOSE, -1, -1, runEditChangeCase},
    {"Paste           Ctrl-P  =  F3", 'P', 0, 10, 6, 29, ITEM_RULE, -1, -1, runEditPaste, -1,
     nullptr, checkPaste},
    {"Move            Ctrl-M  =  F6", 'M', 0, 11, 6, 31, ITEM_RULE, -1, -1, runEditMove, -1,
     nullptr, checkMoveOrDelete},
    {"Delete          Del     =  F4", 'D', 0, 12, 8, 27, ITEM_RULE, -1, -1, runEditDelete, -1,
     nullptr, checkMoveOrDelete},
    {"Undelete              Ctrl-F4", 't', 6, 13, 10, 30, ITEM_CLOSE, -1, -1, runEditUndelete},
    {"Reformat Para.  Alt-F7  = F11", 'f', 2, 15, 20, 134, ITEM_CLOSE, -1, -1, runReformat},
    {"Center Text                F9", 'C', 0, 16, 13, 136, ITEM_CLOSE, -1, -1, runCenter},
    {"Justify Paragraph      Alt-F9", 'J', 0, 17, 19, 185, ITEM_CLOSE, -1, -1, runJustify},
    {"Unjustify Paragraph", 'n', 1, 18, 21, 185, ITEM_CLOSE, -1, -1, runUnjustify},
    {"Slide Text Left     Shift-Del", 'L', 11, 20, 17, 135, ITEM_CLOSE, -1, -1, runSlideLeft},
    {"Slide Text Right    Shift-Ins", 'R', 11, 21, 18, 135, ITEM_CLOSE, -1, -1, runSlideRight},
    // The stored (and drawn) hot letter is a capital S over the text's "s".
    {"Amount to slide: [  ]", 'S', 10, 22, 18, 135, ITEM_STAY, -1, -1, runSlideAmount, 26,
     drawSlideAmountField},
};

// Every row is ITEM_RULE, since what is allowed depends on the card and on the link at the cursor.
// Door, Graphic and Action share a check, while Note has its own; Unlink and Recover Orphan share
// one too. Split and Crosslink have no run action because they lead to a submenu: they need both
// the submenu number and the arrow column, and their check still comes first.
constexpr MenuItem linkItems[] = {
    {"Door", 'D', 0, 2, 6, 33, ITEM_RULE, -1, -1, runDoorLink, -1, nullptr, checkNewLink},
    {"Note", 'N', 0, 3, 6, 34, ITEM_RULE, -1, -1, runNoteLink, -1, nullptr, checkNoteLink},
    {"Split", 'S', 0, 4, 7, 37, ITEM_RULE, MENU_SPLIT, 30, nullptr, -1, nullptr, checkSplitLink},
    {"Crosslink", 'C', 0, 5, 11, 35, ITEM_RULE, MENU_CROSSLINK, 30, nullptr, -1, nullptr,
     checkCrosslink},
    {"Graphic", 'G', 0, 6, 9, 40, ITEM_RULE, -1, -1, runGraphicLink, -1, nullptr, checkNewLink},
    {"Init", 'I', 0, 8, 6, 110, ITEM_RULE, -1, -1, runInitLink, -1, nullptr, checkInitLink},
    {"Action", 'A', 0, 9, 8, 177, ITEM_RULE, -1, -1, runActionLink, -1, nullptr, checkNewLink},
    {"Resize a Linkword", 'z', 4, 11, 19, 38, ITEM_RULE, -1, -1, runResizeLinkword, -1, nullptr,
     checkResizeLinkword},
    {"Change Link Type", 'y', 13, 12, 18, 39, ITEM_RULE, -1, -1, runChangeLinkType, -1, nullptr,
     checkChangeLinkType},
    {"Unlink", 'U', 0, 14, 8, 41, ITEM_RULE, -1, -1, runUnlink, -1, nullptr, checkUnlink},
    {"Recover Orphan", 'R', 0, 15, 16, 42, ITEM_RULE, -1, -1, runRecoverOrphan, -1, nullptr,
     checkUnlink},
};

// The three window fields share runAskWindow and differ in their finish, which does the copy or
// the switch once the menus are gone. Item text starts two columns inside the box edge at 18, so
// the cell between the brackets of the TO row, offset 18, is at column 38; moving the text means
// changing that number as well. A hex escape takes in all hex digits that follow it, so the blank
// after the box line is needed to end it.
constexpr MenuItem windowItems[] = {
    {"Upper Space          Ctrl-PgUp", 'U', 0, 2, 13, 46, ITEM_CLOSE, -1, -1, runUpperSpace},
    {"Lower Space          Ctrl-PgDn", 'L', 0, 3, 13, 47, ITEM_CLOSE, -1, -1, runLowerSpace},
    {"Exchange Upper/Lower          ", 'E', 0, 4, 22, 48, ITEM_CLOSE, -1, -1, runExchangeWindows},
    {"Copy Window TO   [ ] \xB3 Status:", 'T', 12, 6, 16, 49, ITEM_STAY, -1, -1, runAskWindow, 38,
     nullptr, nullptr, finishCopyWindowTo},
    {"Copy Window FROM [ ] \xB3", 'F', 12, 7, 18, 50, ITEM_STAY, -1, -1, runAskWindow, 38, nullptr,
     nullptr, finishCopyWindowFrom},
    {"Switch to Window [ ]     Alt-#", 'S', 0, 9, 18, 45, ITEM_STAY, -1, -1, runAskWindow, 38,
     nullptr, nullptr, finishSwitchWindow},
    {"Previous Window         Ctrl-V", 'P', 0, 10, 17, 104, ITEM_CLOSE, -1, -1, runPreviousWindow},
    {"FileView...              Alt-V", 'V', 4, 12, 13, 51, ITEM_CLOSE, -1, -1, runFileView},
};

// Find Text and Replace Text have no value column: their contents go on rows 3 and 5, below the
// labels, and are drawn by the menu's own drawer. Those rows must therefore stay free of items.
// The hot letters of the two Replace All items lie inside the parentheses at offset 13, which
// keeps them apart from R and p above.
constexpr MenuItem searchItems[] = {
    {"Find Text:", 'F', 0, 2, 12, 61, ITEM_STAY, -1, -1, runFindText},
    {"Replace Text:", 'R', 0, 4, 15, 52, ITEM_STAY, -1, -1, runReplaceText},
    {"Search Down                          Grey+", 'D', 7, 7, 13, 61, ITEM_CLOSE, -1, -1,
     runSearchDown},
    {"Search Up                            Grey-", 'U', 7, 8, 11, 61, ITEM_CLOSE, -1, -1,
     runSearchUp},
    {"Replace                              Grey*", 'p', 2, 9, 9, 52, ITEM_CLOSE, -1, -1,
     runSearchDown},
    {"Replace All (Auto)", 'A', 13, 10, 20, 53, ITEM_CLOSE, -1, -1, runReplaceAllAuto},
    {"Replace All (Confirm Each)", 'C', 13, 11, 28, 53, ITEM_CLOSE, -1, -1, runReplaceAllConfirm},
    {"[ ] Prompt Before Jump", 'J', 18, 13, 24, 67, ITEM_STAY, -1, -1, runPromptBeforeJump, 29,
     drawPromptBeforeJumpField},
    {"Switch Find/Replace Texts", 'S', 0, 14, 27, 123, ITEM_STAY, -1, -1, runSwitchTexts},
};

// The first four settings show their value on the item's own row at column 53. The title and the
// keyname are too long for that and use rows 7 and 9 under their labels, drawn by the menu's
// drawer, so no item may be placed there. Erase Project is the one row with a check.
constexpr MenuItem projectItems[] = {
    {"Cardlength", 'a', 1, 2, 12, 55, ITEM_STAY, -1, -1, runCardlength, 53, drawCardlengthField},
    {"Include Notes", 'I', 0, 3, 15, 124, ITEM_STAY, -1, -1, runIncludeNotes, 53,
     drawIncludeNotesField},
    {"Frame", 'F', 0, 4, 7, 191, ITEM_STAY, -1, -1, runProjectFrame, 53, drawProjectFrameField},
    {"Designated Home", 'D', 0, 5, 17, 126, ITEM_STAY, -1, -1, runDesignatedHome, 53,
     drawDesignatedHomeField},
    {"Full Title:", 'T', 5, 6, 12, 96, ITEM_STAY, -1, -1, runFullTitle},
    {"Keyname For This Card:       Alt-K", 'K', 0, 8, 9, 151, ITEM_STAY, -1, -1, runKeyname},
    {"Rebuild List", 'R', 0, 11, 14, 56, ITEM_CLOSE, -1, -1, runRebuildList},
    {"Compile Project", 'C', 0, 12, 17, 57, ITEM_CLOSE, -1, -1, runCompileProject},
    {"Erase Project", 'E', 0, 14, 15, 149, ITEM_RULE, -1, -1, runEraseProject, -1, nullptr,
     checkEraseProject},
};

// The window number of List Window is both shown and asked for at column 60: the text starts at 45
// and the cell between the brackets is at offset 15. The other rows close the menus, leaving the
// screen free for the tool they start.
constexpr MenuItem toolsItems[] = {
    {"Ascii Table    Alt-A", 'T', 6, 2, 13, 198, ITEM_CLOSE, -1, -1, runAsciiTable},
    {"Boxdraw        Alt-B", 'B', 0, 3, 9, 129, ITEM_CLOSE, -1, -1, runBoxDraw},
    {"Check Card     Alt-C", 'C', 0, 4, 12, 54, ITEM_CLOSE, -1, -1, runCheckCard},
    {"Ruler          Alt-R", 'R', 0, 5, 7, 141, ITEM_CLOSE, -1, -1, runRuler},
    {"Frame Block  Ctrl-F9", 'F', 0, 6, 13, 193, ITEM_CLOSE, -1, -1, runFrameBlock},
    {"List Window   [ ]", 'L', 0, 8, 13, 176, ITEM_STAY, -1, -1, runListWindow, 60,
     drawListWindowField},
    {"Add to List   Alt-F3", 'A', 0, 9, 13, 176, ITEM_CLOSE, -1, -1, runAddToList},
    {"Macro...       Alt-M", 'M', 0, 11, 10, 190, ITEM_CLOSE, -1, -1, runMacroBox},
};

// The text starts at column 52, so a field after its opening bracket is at 53 in every row that
// has one. Square brackets mark independent switches, while parentheses mark a pair of which one
// is on: Pushright and Overwrite. Such a pair needs both marks redrawn when either changes. The
// last three rows show no value; two of them open boxes and one saves.
constexpr MenuItem optionsItems[] = {
    {"[  ] Tabs", 'a', 6, 2, 11, 59, ITEM_STAY, -1, -1, runTabs, 53, drawTabsField},
    {"[  ] Left Margin", 'L', 5, 3, 18, 60, ITEM_STAY, -1, -1, runLeftMargin, 53,
     drawLeftMarginField},
    {"[  ] Right Margin", 'R', 5, 4, 19, 60, ITEM_STAY, -1, -1, runRightMargin, 53,
     drawRightMarginField},
    {"[ ] Wordwrap      Shft-F7", 'W', 4, 6, 14, 64, ITEM_STAY, -1, -1, runWordwrap, 53,
     drawWordwrapField},
    {"[ ] AutoReformat  Shft-F7", 'f', 10, 7, 18, 64, ITEM_STAY, -1, -1, runAutoReformat, 53,
     drawAutoReformatField},
    {"[ ] This Card Locked", 'T', 4, 8, 22, 197, ITEM_STAY, -1, -1, runCardLocked, 53,
     drawCardLockedField},
    {"( ) Pushright         F10", 'P', 4, 10, 15, 62, ITEM_STAY, -1, -1, runPushright, 53,
     drawPushrightField},
    {"( ) Overwrite         F10", 'O', 4, 11, 15, 62, ITEM_STAY, -1, -1, runOverwrite, 53,
     drawOverwriteField},
    {"[ ] AutoSave", 'v', 10, 12, 14, 65, ITEM_STAY, -1, -1, runAutoSave, 53, drawAutoSaveField},
    {"[ ] AutoInsert", 'I', 8, 13, 16, 63, ITEM_STAY, -1, -1, runAutoInsert, 53,
     drawAutoInsertField},
    {"Screen", 'S', 0, 15, 8, 194, ITEM_SUBMENU, MENU_SCREEN, 76, nullptr},
    {"Keyboard", 'K', 0, 16, 8, 196, ITEM_SUBMENU, MENU_KEYBOARD, 76, nullptr},
    {"Save Configuration File", 'C', 5, 18, 25, 69, ITEM_STAY, -1, -1, runSaveOptions},
};

// All four items leave the menus open, so the writer comes back to this box after reading. Retrace
// Help takes its second word's H at offset 8, as R is not needed by another row here but H is the
// letter stored and shown.
constexpr MenuItem helpItems[] = {
    {"Open Help          F1", 'O', 0, 2, 11, 0, ITEM_STAY, -1, -1, runOpenHelp},
    {"Retrace Help   Alt-F1", 'H', 8, 3, 14, 68, ITEM_STAY, -1, -1, runRetraceHelp},
    {"Version", 'V', 0, 5, 9, 0, ITEM_STAY, -1, -1, runVersion},
    {"About this Program", 'A', 0, 6, 20, 4, ITEM_STAY, -1, -1, runAbout},
};

// Two pairs of radio items: printer or disk file, and one card or all cards. Row 9, under To Disk
// File, has no item because the menu's drawer writes the file name there. Print alone closes the
// menus, so the options can be set one after another before printing starts.
constexpr MenuItem printItems[] = {
    {"( ) To Printer", 'n', 10, 7, 16, 20, ITEM_STAY, -1, -1, runToPrinter, 28, drawToPrinterField},
    {"( ) To Disk File", 'F', 12, 8, 18, 19, ITEM_STAY, -1, -1, runToDiskFile, 28,
     drawToDiskFileField},
    {"Set Print Options", 'O', 10, 11, 19, 18, ITEM_SUBMENU, MENU_PRINT_OPTIONS, 48, nullptr},
    {"( ) 1 Card      Alt-F2", 'C', 6, 13, 12, 22, ITEM_STAY, -1, -1, runOneCard, 28,
     drawOneCardField},
    {"( ) All Cards", 'A', 4, 14, 15, 21, ITEM_STAY, -1, -1, runAllCards, 28, drawAllCardsField},
    {"Print", 'P', 0, 16, 7, 117, ITEM_CLOSE, -1, -1, runPrint},
};

// The six number fields stand on rows 11 to 16 without a gap, in the same order as their items, so
// item 2 is on row 13. Keep them together and first in the table: code that works out a row as 11
// plus the item number depends on it. The three switches follow below the dividing line on row 17.
constexpr MenuItem printOptionsItems[] = {
    {"[  ] Lines per Page", 'P', 15, 11, 21, 18, ITEM_STAY, -1, -1, runLinesPerPage, 54,
     drawLinesPerPageField},
    {"[  ] Top Margin", 'T', 5, 12, 17, 18, ITEM_STAY, -1, -1, runPrintTopMargin, 54,
     drawPrintTopMarginField},
    {"[  ] Left Margin", 'L', 5, 13, 18, 18, ITEM_STAY, -1, -1, runPrintLeftMargin, 54,
     drawPrintLeftMarginField},
    {"[  ] Header", 'H', 5, 14, 13, 18, ITEM_STAY, -1, -1, runPrintHeader, 54,
     drawPrintHeaderField},
    {"[  ] Footer", 'F', 5, 15, 13, 18, ITEM_STAY, -1, -1, runPrintFooter, 54,
     drawPrintFooterField},
    {"[  ] Seconds to Delay", 'D', 16, 16, 23, 18, ITEM_STAY, -1, -1, runPrintDelay, 54,
     drawPrintDelayField},
    {"[ ] Bracket Linkwords", 'B', 4, 18, 23, 18, ITEM_STAY, -1, -1, runBracketLinkwords, 54,
     drawBracketLinkwordsField},
    {"[ ] Include Extension", 'E', 12, 19, 23, 18, ITEM_STAY, -1, -1, runIncludeExtension, 54,
     drawIncludeExtensionField},
    {"[ ] Remove Ctrl Codes", 'R', 4, 20, 23, 203, ITEM_STAY, -1, -1, runRemoveCtrlCodes, 54,
     drawRemoveCtrlCodesField},
    {"Setup String...", 'S', 0, 21, 17, 199, ITEM_STAY, -1, -1, runSetupString},
    {"Save Configuration", 'C', 5, 22, 20, 69, ITEM_STAY, -1, -1, runSavePrintOptions},
};

// Tab Expansion stays open for its digit at column 17, which is the text start at 2 plus offset
// 15. Apart from it and the About item, the rows close the menu and hand control back to the
// viewer.
constexpr MenuItem fileViewItems[] = {
    {"Open...", 'O', 0, 2, 9, 80, ITEM_CLOSE, -1, -1, runFileViewOpen},
    {"Search", 'S', 0, 3, 8, 86, ITEM_CLOSE, -1, -1, runFileViewSearch},
    {"Mark a Block", 'M', 0, 4, 14, 81, ITEM_CLOSE, -1, -1, runFileViewMarkBlock},
    {"Tab Expansion [ ]", 'T', 0, 5, 15, 85, ITEM_STAY, -1, -1, runTabExpansion, 17,
     drawTabExpansionField},
    {"About FileView  F1", 'A', 0, 7, 6, 79, ITEM_STAY, -1, -1, runFileViewAbout},
    {"Close Viewer", 'C', 0, 8, 14, 82, ITEM_CLOSE, -1, -1, runFileViewClose},
    {"Return           R", 'R', 0, 10, 8, 84, ITEM_CLOSE, -1, -1, runFileViewReturn},
};

// Opened from the Link menu, whose check has already been passed by then, so these rows carry none
// of their own.
constexpr MenuItem crosslinkItems[] = {
    {"One-Way Crosslink", 'O', 0, 5, 19, 35, ITEM_CLOSE, -1, -1, runOneWayCrosslink},
    {"Two-Way Crosslink", 'T', 0, 6, 19, 35, ITEM_CLOSE, -1, -1, runTwoWayCrosslink},
};

// Like the Crosslink box, this one relies on the check made by its parent item in the Link menu.
constexpr MenuItem splitItems[] = {
    {"Above This Card", 'A', 0, 4, 17, 37, ITEM_CLOSE, -1, -1, runSplitAbove},
    {"Below This Card", 'B', 0, 5, 17, 37, ITEM_CLOSE, -1, -1, runSplitBelow},
    {"Split at Cursor", 'C', 9, 6, 17, 37, ITEM_CLOSE, -1, -1, runSplitAtCursor},
};

// The two statusbar items have checks because the answer depends on where the bar is now: the item
// that would move it must close the menus, while the one already in force can leave them open. The
// value column of 24 is the text start at 23 plus the opening parenthesis or bracket.
constexpr MenuItem screenItems[] = {
    {"Colors...", 'C', 0, 15, 11, 66, ITEM_CLOSE, -1, -1, runColours},
    {"Cursor Type...", 'y', 8, 16, 16, 188, ITEM_STAY, -1, -1, runCursorType},
    {"( ) Topline Statusbar", 'T', 4, 18, 23, 70, ITEM_RULE, -1, -1, runToplineStatusbar, 24,
     drawToplineStatusbarField, checkToplineStatusbar},
    {"( ) Bottomline Statusbar", 'B', 4, 19, 26, 70, ITEM_RULE, -1, -1, runBottomlineStatusbar, 24,
     drawBottomlineStatusbarField, checkBottomlineStatusbar},
    {"[ ] Restore Blink on Exit", 'R', 4, 20, 27, 90, ITEM_STAY, -1, -1, runRestoreBlink, 24,
     drawRestoreBlinkField},
};

// A single-item table, kept as an array so that std::size and the loops over items work as for the
// other menus.
constexpr MenuItem keyboardItems[] = {
    {"[ ] Accents", 'A', 4, 15, 23, 195, ITEM_STAY, -1, -1, runAccents, 24, drawAccentsField},
};

}  // namespace

// Top, left, bottom and right edge of the box, the rows of its dividing lines, the item count, the
// items and, where needed, a drawer for text outside the item rows. Unused line rows are 0, which
// lies above every box. Position is the menu number, so the order must match the MENU_ constants.
// An arrow column in the item tables is the right edge less 2, such as 22 for File. A submenu
// starts one column past its parent, 25 after 24, but Screen and Keyboard end at 49, just left of
// Options. A new item row means moving the bottom edge too.
constexpr Menu menus[MENU_COUNT] = {
    // 0 File
    {1, 0, 15, 24, {7, 10, 13}, int8_t(std::size(fileItems)), fileItems, drawCardName},
    // 1 Edit
    {1, 6, 23, 38, {5, 9, 14, 19}, int8_t(std::size(editItems)), editItems},
    // 2 Link
    {1, 12, 16, 32, {7, 10, 13}, int8_t(std::size(linkItems)), linkItems},
    // 3 Window
    {1, 18, 13, 51, {5, 8, 11}, int8_t(std::size(windowItems)), windowItems, drawWindowStatus},
    // 4 Search
    {1, 26, 15, 71, {6, 12}, int8_t(std::size(searchItems)), searchItems, drawSearchTexts},
    // 5 Project
    {1, 34, 15, 71, {10, 13}, int8_t(std::size(projectItems)), projectItems, drawProjectTexts},
    // 6 Tools
    {1, 43, 12, 66, {7, 10}, int8_t(std::size(toolsItems)), toolsItems},
    // 7 Options
    {1, 50, 19, 78, {5, 9, 14, 17}, int8_t(std::size(optionsItems)), optionsItems},
    // 8 Help
    {1, 55, 7, 79, {4}, int8_t(std::size(helpItems)), helpItems},
    // 9 Print
    {6, 25, 17, 50, {10, 12, 15}, int8_t(std::size(printItems)), printItems, drawPrintFileName},
    // 10 Print options
    {10, 51, 23, 75, {17}, int8_t(std::size(printOptionsItems)), printOptionsItems},
    // 11 FileView menu
    {1, 0, 11, 21, {6, 9}, int8_t(std::size(fileViewItems)), fileViewItems},
    // 12 Crosslink
    {4, 33, 7, 53, {0}, int8_t(std::size(crosslinkItems)), crosslinkItems},
    // 13 Split
    {3, 33, 7, 51, {0}, int8_t(std::size(splitItems)), splitItems},
    // 14 Screen
    {14, 21, 21, 49, {17}, int8_t(std::size(screenItems)), screenItems},
    // 15 Keyboard
    {14, 21, 16, 49, {0}, int8_t(std::size(keyboardItems)), keyboardItems},
};

// Each menu's item enum must end where its table does.
static_assert(std::size(fileItems) == FILE_EXIT + 1);
// These compare numbers of rows, so they catch an item added to or dropped from one side only. Two
// rows swapped within a table still compile, yet each index then leads to the other item; keep the
// order of the enum by hand.
static_assert(std::size(editItems) == EDIT_SLIDE_AMOUNT + 1);
static_assert(std::size(linkItems) == LINKMENU_RECOVER_ORPHAN + 1);
static_assert(std::size(windowItems) == WINDOW_FILEVIEW + 1);
static_assert(std::size(searchItems) == SEARCH_SWITCH_TEXTS + 1);
static_assert(std::size(projectItems) == PROJECT_ERASE + 1);
static_assert(std::size(toolsItems) == TOOLS_MACRO + 1);
static_assert(std::size(optionsItems) == OPTIONS_SAVE_CONFIG + 1);
static_assert(std::size(helpItems) == HELP_ABOUT + 1);
static_assert(std::size(printItems) == PRINT_PRINT + 1);
static_assert(std::size(printOptionsItems) == PRINTOPT_SAVE_CONFIG + 1);
static_assert(std::size(fileViewItems) == FILEVIEW_RETURN + 1);
static_assert(std::size(crosslinkItems) == CROSSLINK_TWO_WAY + 1);
static_assert(std::size(splitItems) == SPLIT_AT_CURSOR + 1);
// Submenus need the same check as the menus on the bar, because their items are looked up by
// number in the same way.
static_assert(std::size(screenItems) == SCREEN_RESTORE_BLINK + 1);
static_assert(std::size(keyboardItems) == KEYBOARD_ACCENTS + 1);
