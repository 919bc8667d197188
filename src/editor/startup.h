// Start-up and the single orderly exit.
#pragma once

// The program: sets up, opens the file named on the command line, draws
// the first screen and enters the main loop, which never returns.
int corvaneMain(int argc, char** argv);

// Leaves the program; returns only when the writer decides not to leave.
void exitProgram();

// Gives every room's state its start value (the first step of start-up).
void resetProgramState();

// The program as start-up leaves it without a configuration file or a
// card opened: the state reset, screen, keyboard and mouse set up, the
// colour screen's colours, the card storage and four cleared windows. For
// the programs, benchmarks and tests that drive the editor headless.
void setUpWithoutConfiguration();

// Whether a mouse was found at start-up.
extern int mousePresent;

// The text printed when the fixed buffers cannot be had.
extern const char notEnoughMemoryText[];
