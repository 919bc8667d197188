// The print options: where cards are printed, which of them, and how a page
// is laid out. The Print menus change them; the configuration file keeps
// most of them.
#pragma once

extern int printToPrinter;  // 1 the printer, 0 the disk file printFileName
extern char printFileName[13];
extern int printAllCards;  // 1 all cards, 0 the current one
extern int printLinesPerPage;
extern int printTopMargin;
extern int printLeftMargin;
extern int printHeader;
extern int printFooter;
extern int printDelaySeconds;
extern int bracketLinkwords;
extern int includeExtension;
extern int keepCtrlCodes;  // 0: control codes are removed from the output
// The printer set-up string: decimal byte values separated by commas.
constexpr int PRINTER_SETUP_MAX = 120;
extern char printerSetup[PRINTER_SETUP_MAX + 1];

// Every print option at its start value.
void resetPrintSettings();
