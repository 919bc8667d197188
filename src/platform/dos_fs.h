// DOS names on the host file system. Names inside the program are DOS
// names (backslash separators, any case); this layer finds the host entry
// they stand for: backslash becomes slash, and a component missing under
// its exact name is matched case-insensitively in its directory (the first
// match in sorted order, so the choice is the same on every run). Bytes of
// 80h and above are code page 437 and meet the host as UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The host path a DOS name resolves to. Components that exist are found
// case-insensitively; the rest are spelt as given. `found` tells whether
// the whole path exists.
std::string hostPath(const char* dosName, bool* found = nullptr);

// 1 when a file (not a directory) of that name exists.
int dosFileExists(const char* dosName);

// File handles: >= 0, or -1 on failure.
int dosOpenRead(const char* dosName);
// Opens a file that exists, resolving its name once: the handle, or -1
// with `*exists` telling whether there was a file of that name at all.
// `*length` (when given) gets the file's length.
int dosOpenExisting(const char* dosName, bool* exists, long* length = nullptr);
int dosOpenHostRead(const std::string& hostName);
// Bytes read, or -1 on an error.
int dosRead(int handle, uint8_t* buffer, int count);
// One read: bytes read (a regular file gives all it has), or -1.
int dosReadOnce(int handle, uint8_t* buffer, int count);
// 1 on success.
int dosSeek(int handle, long offset);
long dosFileLength(int handle);
// 1 on success.
int dosClose(int handle);

// A file the program ships (help file): looked for in the current
// directory, then beside the executable, then in the installed data
// directory. Empty when none of them has it.
std::string findDataFile(const char* name);
// Where findDataFile looks besides the current directory (tests narrow it).
void setDataFileSearch(bool besideExecutable, const char* installedDir);

// Writes a whole file through a temporary file in the same directory,
// flushed and renamed over the old one. On failure the old file is whole
// and the answer says which step failed.
enum : int {
  WRITE_DONE = 1,
  WRITE_OPEN_FAILED = -1,   // the temporary file could not be created
  WRITE_WRITE_FAILED = -2,  // a write failed or fell short
  WRITE_CLOSE_FAILED = -3,  // flushing, closing or the rename failed
};
int dosWriteWholeFile(const char* dosName, const uint8_t* data, int count);

// Directory entries of a DOS directory as DOS names (code page 437),
// sorted so that every run sees the same order; names that code page 437
// cannot spell are left out. `files` and `directories` choose the kinds.
std::vector<std::string> dosListDirectory(const char* dosDir, bool files, bool directories);
// The first file of a directory (in sorted order) whose DOS name
// `matches`; empty when none does.
std::string dosFindFile(const char* dosDir, bool (*matches)(const std::string&, const void*),
                        const void* context);
// The first file of a directory (in sorted order) whose name ends in "."
// and the three characters `extension`, case ignored; empty when none.
std::string dosFindFileWithExtension(const char* dosDir, const char* extension);
// During a walk over many cards: directory listings seen unchanged a
// moment ago are used without looking at the directory again.
void dosTrustRecentListings(bool trust);
// 1 when a directory of that name exists.
int dosDirectoryExists(const char* dosName);
// 1 when anything (file or directory) of that name exists.
int dosExists(const char* dosName);
// 1 on success.
int dosMakeDirectory(const char* dosName);
int dosRemoveDirectory(const char* dosName);
int dosDeleteFile(const char* dosName);
// Set by a failed file operation; read and cleared by the file picker.
extern int criticalErrorFlag;

// Renames `from` to `to`; never replaces an existing entry. 1 on success.
int dosRename(const char* from, const char* to);
