// What the menu items do, for the tables in menu_tables.cpp to point at.
// Per item: a check (may it run now, a MenuAnswer), a run (what choosing
// it does; ANSWER_DONE, or ANSWER_FINISH to close the menus and run its
// finish), a finish (the step after the menus have closed) and a value
// drawer (its setting at its row and value column). Per box: a drawer for
// what no one item's field holds.
#pragma once
#include "ui/menu_tables.h"

// File.
int checkFileOpen(const MenuItem&);
int checkFileReread(const MenuItem&);
int runFileNew(const MenuItem&);
int runFileOpen(const MenuItem&);
int runFileReread(const MenuItem&);
int runFileSave(const MenuItem&);
int runFileSaveAll(const MenuItem&);
int runFileSaveAs(const MenuItem&);
int runDosShell(const MenuItem&);
int runFileExit(const MenuItem&);
void finishFileOpen();
void drawCardName();

// Edit.
int runStreamMark(const MenuItem&);
int runLineMark(const MenuItem&);
int runColumnMark(const MenuItem&);
int runMarkAll(const MenuItem&);
int runUnmark(const MenuItem&);
int checkPaste(const MenuItem&);
int checkMoveOrDelete(const MenuItem&);
// The block commands (blocks/block_operations.h), with the menus closed.
int runEditChangeCase(const MenuItem&);
int runEditPaste(const MenuItem&);
int runEditMove(const MenuItem&);
int runEditDelete(const MenuItem&);
int runEditUndelete(const MenuItem&);
int runSlideAmount(const MenuItem&);
void drawSlideAmountField(int row, int col);

// Paragraph formatting.
int runReformat(const MenuItem&);
int runCenter(const MenuItem&);
int runSlideLeft(const MenuItem&);
int runSlideRight(const MenuItem&);
int runJustify(const MenuItem&);
int runUnjustify(const MenuItem&);

// Tools.
int runAsciiTable(const MenuItem&);
int runMacroBox(const MenuItem&);

// Link.
int checkNewLink(const MenuItem&);  // Door, Graphic and Action
int checkNoteLink(const MenuItem&);
int checkSplitLink(const MenuItem&);
int checkCrosslink(const MenuItem&);
int checkInitLink(const MenuItem&);
int runInitLink(const MenuItem&);
int checkResizeLinkword(const MenuItem&);
int checkChangeLinkType(const MenuItem&);
int checkUnlink(const MenuItem&);  // Unlink and Recover Orphan
int runDoorLink(const MenuItem&);
int runNoteLink(const MenuItem&);
int runGraphicLink(const MenuItem&);
int runActionLink(const MenuItem&);
int runResizeLinkword(const MenuItem&);
int runChangeLinkType(const MenuItem&);

// Crosslink submenu.
int runOneWayCrosslink(const MenuItem&);
int runTwoWayCrosslink(const MenuItem&);
// Unlink and Recover Orphan.
int runUnlink(const MenuItem&);
int runRecoverOrphan(const MenuItem&);
// Split submenu.
int runSplitAbove(const MenuItem&);
int runSplitBelow(const MenuItem&);
int runSplitAtCursor(const MenuItem&);

// Window.
int runUpperSpace(const MenuItem&);
int runLowerSpace(const MenuItem&);
int runExchangeWindows(const MenuItem&);
int runPreviousWindow(const MenuItem&);
int runFileView(const MenuItem&);
int runAskWindow(const MenuItem&);  // the window fields of Copy TO, Copy FROM and Switch
void finishCopyWindowTo();
void finishCopyWindowFrom();
void finishSwitchWindow();
void drawWindowStatus();

// Search.
int runFindText(const MenuItem&);
int runReplaceText(const MenuItem&);
int runPromptBeforeJump(const MenuItem&);
int runSwitchTexts(const MenuItem&);
int runSearchDown(const MenuItem&);  // Search Down and Replace
int runSearchUp(const MenuItem&);
int runReplaceAllAuto(const MenuItem&);
int runReplaceAllConfirm(const MenuItem&);
void drawPromptBeforeJumpField(int row, int col);
void drawSearchTexts();

// Project.
int runCardlength(const MenuItem&);
int runIncludeNotes(const MenuItem&);
int runDesignatedHome(const MenuItem&);
int runFullTitle(const MenuItem&);
int runKeyname(const MenuItem&);
int runRebuildList(const MenuItem&);
int runProjectFrame(const MenuItem&);
void drawCardlengthField(int row, int col);
void drawIncludeNotesField(int row, int col);
void drawProjectFrameField(int row, int col);
void drawDesignatedHomeField(int row, int col);
void drawProjectTexts();

// Compile Project.
int runCompileProject(const MenuItem&);

// Erase Project.
int checkEraseProject(const MenuItem&);
int runEraseProject(const MenuItem&);

// Tools.
int runBoxDraw(const MenuItem&);
int runCheckCard(const MenuItem&);
int runRuler(const MenuItem&);
int runFrameBlock(const MenuItem&);
int runListWindow(const MenuItem&);
int runAddToList(const MenuItem&);
void drawListWindowField(int row, int col);

// Options.
int runTabs(const MenuItem&);
int runLeftMargin(const MenuItem&);
int runRightMargin(const MenuItem&);
int runWordwrap(const MenuItem&);
int runAutoReformat(const MenuItem&);
int runCardLocked(const MenuItem&);
int runPushright(const MenuItem&);
int runOverwrite(const MenuItem&);
int runAutoSave(const MenuItem&);
int runAutoInsert(const MenuItem&);
int runSaveOptions(const MenuItem&);
void drawTabsField(int row, int col);
void drawLeftMarginField(int row, int col);
void drawRightMarginField(int row, int col);
void drawWordwrapField(int row, int col);
void drawAutoReformatField(int row, int col);
void drawCardLockedField(int row, int col);
void drawPushrightField(int row, int col);
void drawOverwriteField(int row, int col);
void drawAutoSaveField(int row, int col);
void drawAutoInsertField(int row, int col);

// Help.
int runOpenHelp(const MenuItem&);
int runRetraceHelp(const MenuItem&);
int runVersion(const MenuItem&);
int runAbout(const MenuItem&);

// Print.
int runToPrinter(const MenuItem&);
int runToDiskFile(const MenuItem&);
int runOneCard(const MenuItem&);
int runAllCards(const MenuItem&);
int runPrint(const MenuItem&);
void drawToPrinterField(int row, int col);
void drawToDiskFileField(int row, int col);
void drawOneCardField(int row, int col);
void drawAllCardsField(int row, int col);
void drawPrintFileName();

// Print options.
int runLinesPerPage(const MenuItem&);
int runPrintTopMargin(const MenuItem&);
int runPrintLeftMargin(const MenuItem&);
int runPrintHeader(const MenuItem&);
int runPrintFooter(const MenuItem&);
int runPrintDelay(const MenuItem&);
int runBracketLinkwords(const MenuItem&);
int runIncludeExtension(const MenuItem&);
int runRemoveCtrlCodes(const MenuItem&);
int runSavePrintOptions(const MenuItem&);
int runSetupString(const MenuItem&);
void drawLinesPerPageField(int row, int col);
void drawPrintTopMarginField(int row, int col);
void drawPrintLeftMarginField(int row, int col);
void drawPrintHeaderField(int row, int col);
void drawPrintFooterField(int row, int col);
void drawPrintDelayField(int row, int col);
void drawBracketLinkwordsField(int row, int col);
void drawIncludeExtensionField(int row, int col);
void drawRemoveCtrlCodesField(int row, int col);

// FileView's menu.
int runFileViewOpen(const MenuItem&);
int runFileViewSearch(const MenuItem&);
int runFileViewMarkBlock(const MenuItem&);
int runTabExpansion(const MenuItem&);
int runFileViewAbout(const MenuItem&);
int runFileViewClose(const MenuItem&);
int runFileViewReturn(const MenuItem&);
void drawTabExpansionField(int row, int col);

// Screen.
int checkToplineStatusbar(const MenuItem&);
int checkBottomlineStatusbar(const MenuItem&);
int runToplineStatusbar(const MenuItem&);
int runBottomlineStatusbar(const MenuItem&);
int runRestoreBlink(const MenuItem&);
int runColours(const MenuItem&);
int runCursorType(const MenuItem&);
void drawToplineStatusbarField(int row, int col);
void drawBottomlineStatusbarField(int row, int col);
void drawRestoreBlinkField(int row, int col);

// Keyboard.
int runAccents(const MenuItem&);
void drawAccentsField(int row, int col);
