// Printing cards: the current card or every card of the project, on the
// printer (the print command of platform/printer.h) or at the end of a
// disk file. Each card prints as a heading naming it and its parent, its
// text (linkwords between braces when wanted) and a list of its links.
#pragma once
#include <string>

// Alt-F2: the current card, to the printer or the disk file.
void printCurrentCard();
// The Print menu's Print: one card or all of them, as printAllCards says.
void printFromMenu();
void printToDisk(int oneCard);
void printToPrinterPort(int oneCard);

// The printed form of window `window`'s card, lines ended by CR LF; with
// `printer` the margins and the page filling of the printer.
void formatCard(int printer, int window, std::string& out);
// A card number as printed: the number / 100, a backslash, the rest.
std::string printedCardReference(int number);

// The bytes of a set-up string: each group of up to three digits before
// the next comma is one byte (its low byte); empty groups give none.
std::string setupStringBytes(const char* setup);
// Before printing: 1 when printing may go on, 0 after "Printer not ready".
int sendSetupString();
// Whether the printer can take a job now.
int printerReady();
// Sends one job (the set-up bytes are put before it): 0, or the printer's
// error bits (PRINTER_TIMEOUT, PRINTER_IO_ERROR, PRINTER_OUT_OF_PAPER).
int sendText(const std::string& text);
enum : int { PRINTER_TIMEOUT = 0x01, PRINTER_IO_ERROR = 0x08, PRINTER_OUT_OF_PAPER = 0x20 };
// The message a printer error asks: Timeout, Out of paper, or the
// undetermined error.
int printerErrorMessage(int bits);

// Print options, Setup String...: the set-up string edited in two fields.
void editSetupString();

// The run's printing state back to its start (the question before the
// first Alt-F2 is asked again).
void resetPrintingState();
