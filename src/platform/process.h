// The process: its ends and its recovery copies.
#pragma once
#include <string>

// The program's end when the system asks for it (SIGTERM, SIGHUP): the
// editor registers what must be saved first; the terminal backend calls it
// before it gives the terminal back.
void setStopHandler(void (*handler)());
void runStopHandler();

// The orderly end: shows the last screen, gives the terminal back and ends
// the process with `code`.
[[noreturn]] void platformExit(int code);
// The end when start-up cannot go on: gives the terminal back, writes
// `text` to the console and ends the process with `code`.
[[noreturn]] void platformFail(const char* text, int code);

// A new file name in the recovery directory ($XDG_STATE_HOME/corvane/recovery,
// by default ~/.local/state/corvane/recovery), created if need be, for a
// copy of `baseName`; it never names an existing file. Empty when the
// directory cannot be made.
std::string recoveryFileName(const char* baseName);

// Writes a whole host file (a recovery copy): 1 on success.
int writeHostFile(const std::string& path, const std::string& bytes);
