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

// Names that the program keeps its own structure under, as `confined`
// answers for a relative name: such a name is reached from the current
// directory one component at a time without following any symbolic link
// (nor ".."), and refused when one is met, so that the structure never
// reaches outside itself. Every other name follows links as the host does.
void dosSetConfinedNames(bool (*confined)(const char* dosName));

// Why the last operation refused a name it found (kind REFUSED_NONE when
// it did not); `entry` is the DOS name of the entry refused.
enum : int {
  REFUSED_NONE = 0,
  REFUSED_LINK = 1,         // a confined name met a symbolic link or ".."
  REFUSED_NOT_REGULAR = 2,  // a directory, FIFO or device where a file was wanted
};
struct DosRefusal {
  int kind = REFUSED_NONE;
  std::string entry;
};
const DosRefusal& dosLastRefusal();

// 1 when `name` is a DOS 8.3 name: one to eight characters (the first not
// a "."), then optionally "." and one to three characters.
int dosShortName(const std::string& name);

// The host path a DOS name resolves to. Components that exist are found
// case-insensitively; the rest are spelt as given. `found` tells whether
// the whole path exists.
std::string hostPath(const char* dosName, bool* found = nullptr);

// 1 when a regular file of that name exists; 0, with REFUSED_NOT_REGULAR,
// when something else (a directory, a FIFO, a device) has the name.
int dosFileExists(const char* dosName);

// File handles: >= 0, or -1 on failure. Files are opened without waiting
// (a FIFO or a device never blocks) and only a regular file is handed
// out; anything else is refused (REFUSED_NOT_REGULAR).
int dosOpenRead(const char* dosName);
// Opens a relative name as a confined one, whatever `confined` answers for
// it: reached from the current directory without a symbolic link or ".."
// on the way (REFUSED_LINK, as is an absolute name), for a file named
// inside a project that must not lead out of its tree.
int dosOpenConfinedRead(const char* dosName);
// Opens a file that exists, resolving its name once: the handle, or -1
// with `*exists` telling whether there was a file of that name at all (a
// refused name, see dosLastRefusal, counts as one).
// `*length` (when given) gets the file's length. With `checkLater` a
// project file reached in one step is handed out before it is known to be
// a regular file: the caller, having read it, asks dosCheckRegular unless
// the read came back short of its buffer, which only a regular file's
// does (a directory fails, a FIFO gives nothing, a device fills the
// buffer), and saves a system call a card.
int dosOpenExisting(const char* dosName, bool* exists, long* length = nullptr,
                    bool checkLater = false);
// 1 when `handle` is a regular file; 0 after noting the refusal of
// `dosName` (REFUSED_NOT_REGULAR).
int dosCheckRegular(int handle, const char* dosName);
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

// Reads many small files of confined directories at once, a few threads
// sharing the work, for a command that is about to read them all one by
// one. `dosNames` come grouped by directory (each "DIR\\NAME"). Each
// directory is reached as every confined name is, without a link on the
// way; each file is opened from that directory's handle by its single name
// without following it, and only a regular file shorter than `limit`
// bytes read whole is handed to `take(context, file, bytes, count)`.
// `take` runs on the reading threads, at most once a file, never twice at
// once for one thread's files: it may write only what belongs to `file`
// and to its `thread` (0 to `threads` - 1). A file not handed over is
// left for the caller to read the usual way, which says what is wrong
// with it.
void dosReadFilesTogether(const std::vector<std::string>& dosNames, int limit, int threads,
                          void (*take)(void* context, int thread, int file, const uint8_t* bytes,
                                       int count),
                          void* context);

// A file the program ships (help file): looked for in the current
// directory, then beside the executable, then in the installed data
// directory. Empty when none of them has it.
std::string findDataFile(const char* name);
// Where findDataFile looks besides the current directory (tests narrow it).
void setDataFileSearch(bool besideExecutable, const char* installedDir);

// Writes a whole file through a temporary file in the same directory,
// flushed and renamed over the old one. On failure the old file is whole
// and the answer says which step failed. A name that is not confined and
// is a symbolic link is written where the link leads (the temporary file
// in that directory), and a file with more than one hard link is
// overwritten in place once the whole new content is at hand, so that
// every name of it sees the new text.
enum : int {
  WRITE_DONE = 1,
  WRITE_OPEN_FAILED = -1,          // the temporary file could not be created
  WRITE_WRITE_FAILED = -2,         // a write failed or fell short
  WRITE_CLOSE_FAILED = -3,         // flushing, closing or the rename failed
  WRITE_DIRECTORY_READ_ONLY = -4,  // the directory takes no new file (permissions, read-only)
  WRITE_REFUSED = -5,              // the name is refused: see dosLastRefusal
};
int dosWriteWholeFile(const char* dosName, const uint8_t* data, int count);
// Several whole files written as dosWriteWholeFile writes each, with the
// flushes made together, one wait for the disk rather than one a file:
// every new content is written and flushed before the first old file is
// replaced. WRITE_DONE, or the failure of file `*failed`; a failure before
// the replacing began leaves every old file as it was.
struct DosWholeFile {
  const char* dosName;
  const uint8_t* data;
  int count;
};
int dosWriteWholeFiles(const DosWholeFile* files, int count, int* failed);
// Removes the temporary files of dosWriteWholeFile that a program ended
// during a save left in a directory (those older than a minute, so that
// a save going on in another program is left alone).
void dosRemoveStaleTemporaries(const char* dosDir);

// Directory entries of a DOS directory as DOS names (code page 437),
// sorted so that every run sees the same order; names that code page 437
// cannot spell are left out. `files` and `directories` choose the kinds.
// In a confined directory a symbolic link is neither: dosListLinks names
// those.
std::vector<std::string> dosListDirectory(const char* dosDir, bool files, bool directories);
std::vector<std::string> dosListLinks(const char* dosDir);
// The first file of a directory (in sorted order) with a DOS 8.3 name
// whose extension is the three characters `extension`, case ignored;
// empty when none.
std::string dosFindFileWithExtension(const char* dosDir, const char* extension);
// During a walk over many cards: directory listings seen unchanged a
// moment ago are used without looking at the directory again, and a file
// of the directory listed last opens from that directory's handle.
void dosTrustRecentListings(bool trust);
// The current directory as a DOS path on the one drive: "C:\" and the
// host path's components. Empty when code page 437 cannot spell it.
std::string dosCurrentDirectory();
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
