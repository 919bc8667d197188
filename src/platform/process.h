// The program's end when the system asks for it (SIGTERM, SIGHUP): the
// editor registers what must be saved first; the terminal backend calls it
// before it gives the terminal back.
#pragma once
#include <string>

void setStopHandler(void (*handler)());
void runStopHandler();

// A new file name in the recovery directory ($XDG_STATE_HOME/corvane/recovery,
// by default ~/.local/state/corvane/recovery), created if need be, for a
// copy of `baseName`; it never names an existing file. Empty when the
// directory cannot be made.
std::string recoveryFileName(const char* baseName);

// Writes a whole host file (a recovery copy): 1 on success.
int writeHostFile(const std::string& path, const std::string& bytes);
