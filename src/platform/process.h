// The process: its ends and its recovery copies.
#pragma once
#include <string>

// The program's end when the system asks for it (SIGTERM, SIGHUP): the
// editor registers what must be saved first; the terminal backend calls it
// before it gives the terminal back.
void setStopHandler(void (*handler)());
void runStopHandler();

// A write past the file size limit (RLIMIT_FSIZE) fails as any failed
// write does, with its message, instead of ending the program with the
// temporary file of a save half written.
void ignoreFileSizeSignal();

// The orderly end: shows the last screen, gives the terminal back and ends
// the process with `code`.
[[noreturn]] void platformExit(int code);
// The end when start-up cannot go on: gives the terminal back, writes
// `text` to the console and ends the process with `code`.
[[noreturn]] void platformFail(const char* text, int code);

// Hands the memory freed since back to the system, where the allocator
// would keep it: after a command whose working memory was large (the
// compile's reaches tens of megabytes, partly in its threads' own heaps).
void releaseFreeMemory();

// The recovery directory: $XDG_STATE_HOME/corvane/recovery, by default
// ~/.local/state/corvane/recovery; empty when neither variable gives one.
std::string recoveryDirectory();

// The name of a recovery copy of `baseName` made at `stamp` (local time,
// YYYYMMDD-HHMMSS) from the current directory: `n` above 0 tells apart
// copies of one name made in the same second, and the name ends in a tag
// of the directory (16 hexadecimal digits of a hash of its path), by which
// a later start there finds the copies made from it.
std::string recoveryFileName(const char* baseName, const char* stamp, int n);

// Writes `bytes` as a new recovery copy of `baseName`, making the
// directory if need be. The file is created only where none is, so no
// copy is ever written over another, even by a second editor stopping at
// the same moment. When the recovery directory cannot take it, the copy
// goes to a directory of this process's own under $TMPDIR (else /tmp).
// Answers the copy's path, or empty when none was made.
std::string writeRecoveryCopy(const char* baseName, const std::string& bytes);
// That directory of this process's own: empty while no copy went there.
std::string recoveryFallbackDirectory();
// Once the terminal is given back: says on the console where the copies
// went when they could not go to the recovery directory.
void tellWhereRecoveryWent();

// How many recovery copies made from the current directory are in the
// recovery directory.
int countRecoveryCopies();
