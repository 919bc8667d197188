// Child programs run with the terminal handed to them, and the process's
// current directory, which they share with the editor.
#pragma once
#include <string>
#include <vector>

// The error of a child that could not be started for lack of memory; any
// other reason (not found, not executable) is CHILD_NOT_FOUND.
enum : int { CHILD_NOT_FOUND = 2, CHILD_NO_MEMORY = 12 };

// Hands the terminal back in its normal modes, writes `farewell` on it
// (when not null), runs `program` with `args` (args[0] is the name the
// program is told it has) and waits for its end, then takes the terminal
// again. With `searchPath` a name without a "/" is looked for along PATH.
// 0 after the program ran, whatever it answered; -1 when it could not be
// started, with the reason in `*error`.
int runChild(const std::string& program, const std::vector<std::string>& args, bool searchPath,
             const char* farewell, int* error);

// The command interpreter: $COMSPEC, else $SHELL, else /bin/sh; its form
// for one command line is "-c".
std::string commandInterpreter();
constexpr const char* INTERPRETER_COMMAND_FLAG = "-c";

// The process's current directory ("" when it cannot be read), and a
// change back to one: 1 done, 0 not.
std::string currentDirectory();
int changeDirectory(const std::string& directory);
