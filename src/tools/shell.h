// The DOS shell service: the interactive command interpreter of the File
// menu, one command line handed to it (RUNBAT) and a program run directly
// (RUN), each with the editor's screen, directory and cards as they were
// afterwards.
#pragma once
#include <string>
#include <vector>

enum : int {
  SHELL_INTERACTIVE = 0,    // no arguments
  SHELL_COMMAND_LINE = 11,  // arguments[0]: one command line
  SHELL_PROGRAM = 12,       // arguments[0]: the program; the rest its arguments
};

// The farewell written before the interactive shell.
extern const char shellFarewell[];

void dosShell(int type, const std::vector<std::string>& arguments);
