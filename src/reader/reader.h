// The reading program: a compiled project on the screen, card by card, as
// Check Card previews it, moved through with the editor's keys.
#pragma once
#include <string>

#include "reader/compiled_project.h"

// The index file a command-line name stands for: NAME.HTX for NAME alone.
std::string indexFileName(const std::string& name);

// Sets up the platform and the configuration, shows the project from its
// Homecard until the reader leaves, and puts the terminal back: the exit
// status. `trust` runs RUN and RUNBAT commands without asking.
int readerMain(const ReaderProject& project, bool trust);

// Fixes the choices of the RANDOM commands, for tests.
void seedReader(unsigned seed);
