// Check Project: a report in plain text of what is wrong with a project's
// links and files, read whole without the editor's screen, and `corvane
// --check NAME`, which prints it.
#pragma once
#include <string>
#include <vector>

#include "tools/project_scan.h"

// One finding of a report: its text and the card it is about (the card to
// jump to), or NO_CARD; `file`, the index in the scan's cards of the very
// file meant where that is not the file the card's links lead to (an
// orphan, a second file with a card's extension), else -1.
struct CheckLine {
  std::string text;
  int card = NO_CARD;
  int file = -1;
  int line = -1;   // the line of the card it is about, from 0, or -1
  int column = 0;  // and the screen column there (a linkword's first)
};

// A section of a report: a heading and its findings; `problem` sections
// make the check fail, the others only tell.
struct CheckSection {
  std::string heading;
  bool problem = true;
  std::vector<CheckLine> lines;
};

struct CheckReport {
  std::vector<CheckSection> sections;  // only those with findings
  int problems = 0;                    // findings of problem sections
  std::string summary;                 // the first line
};

// The report of a project read by scanProject.
CheckReport checkProject(const ScannedProject& p);

// The report as text: the summary, then each section, its findings
// indented.
std::string checkReportText(const CheckReport& r);

// The report's text as --check prints it, each byte its glyph in UTF-8.
std::string checkReportUtf8(const CheckReport& r);

// corvane --check NAME: prints the report on standard output. 0 when the
// project has no problem, 1 when it has, 2 when it cannot be read.
int checkCommand(const char* name);
