// The printer: a print command, $CORVANE_PRINTER when set, else lp, split
// into words at blanks and run directly (never through a shell). One run
// is one job: the job's bytes go to its standard input; what it writes is
// kept off the screen.
#pragma once
#include <string>
#include <vector>

// The words of the print command.
std::vector<std::string> printCommandWords();
// Whether the print command names a program that can be started.
bool printCommandFound();
// Runs the print command with `job` on its standard input: 1 when it ran
// and ended with status 0, 0 when it could not be started or failed.
int runPrintCommand(const std::string& job);
