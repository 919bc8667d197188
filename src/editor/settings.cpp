#include "editor/settings.h"

#include <cstring>

int firstEditRow, lastEditRow, statusbarRow;
int tabWidth, wrapMode, autoSave, autoInsert, pushright, defaultLeftMargin, defaultRightMargin;
int accentsOff, noBlinkRestore, keepCtrlCodes;
int lastCardNumber, designatedHome, includeNotes, cardLength, frameType, projectLoaded, listValid;
char fullTitle[81];
char projectLabel[16];
int printToPrinter, includeExtension, bracketLinkwords, printLeftMargin, printTopMargin;
int printHeader, printFooter, printLinesPerPage, printDelaySeconds, jumpWithoutPrompt;
int fileViewHandle, helpHandle;
Rect helpWindow;
int criticalErrorFlag;
int slideAmount, listWindow, printAllCards, fileViewCommand, fileViewTabExpansion;
char findText[41], replaceText[41], printFileName[13];
int anyDirectoryMode;

void setStartupDefaults() {
  // Everything not named below starts at zero.
  wrapMode = autoSave = autoInsert = pushright = accentsOff = noBlinkRestore = keepCtrlCodes = 0;
  frameType = listValid = 0;
  std::memset(fullTitle, 0, sizeof fullTitle);
  std::memset(projectLabel, 0, sizeof projectLabel);
  includeExtension = bracketLinkwords = printLeftMargin = printTopMargin = 0;
  printHeader = printFooter = printLinesPerPage = printDelaySeconds = jumpWithoutPrompt = 0;
  criticalErrorFlag = anyDirectoryMode = 0;
  slideAmount = listWindow = printAllCards = fileViewTabExpansion = 0;
  fileViewCommand = -1;
  std::memset(findText, 0, sizeof findText);
  std::memset(replaceText, 0, sizeof replaceText);
  std::memset(printFileName, 0, sizeof printFileName);

  lastCardNumber = -1;
  tabWidth = 5;
  firstEditRow = 1;
  lastEditRow = 24;
  statusbarRow = 0;
  fileViewHandle = -1;
  helpHandle = -1;
  helpWindow = {4, 5, 23, 74};
  designatedHome = -10;
  includeNotes = 1;
  defaultLeftMargin = 0;
  defaultRightMargin = 79;
  printToPrinter = 1;
  cardLength = 24;
  projectLoaded = 0;
}
