/*
 * Holds the print settings as globals and gives them their start values in one call.
 */
#include "tools/print_settings.h"

#include <cstring>

int printToPrinter, printAllCards, printLinesPerPage, printTopMargin, printLeftMargin;
int printHeader, printFooter, printDelaySeconds, bracketLinkwords, includeExtension;
int keepCtrlCodes;
char printFileName[13];
char printerSetup[PRINTER_SETUP_MAX + 1];

void resetPrintSettings() {
  printAllCards = printLinesPerPage = printTopMargin = printLeftMargin = 0;
  printHeader = printFooter = printDelaySeconds = bracketLinkwords = includeExtension = 0;
  keepCtrlCodes = 0;
  std::memset(printFileName, 0, sizeof printFileName);
  std::memset(printerSetup, 0, sizeof printerSetup);
  // The one setting that doesn't start at zero; until the first reset it is 0 like the rest.
  printToPrinter = 1;
}
