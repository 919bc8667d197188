// The project list: a bitmap of the card numbers reachable from the
// Homecard, kept in memory and in NAME.LST (NAME.CMP for a compilation),
// and the walk that builds it. The same walk draws the map of the link
// tree (NAME.MAP) and, for a compilation, the packed map for the reading
// program (NAME.MPX).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int LIST_BITMAP_BYTES = 4000;
constexpr int LIST_FILE_BYTES = 4004;
// Resume positions of the walk: one per level of descent.
constexpr int MAX_DESCENT = 500;

// Card n is listed when bit n mod 8 (value 1 << (n mod 8)) of byte n / 8 is
// set. The Homecard is never in the bitmap. listLow and listHigh bound the
// listed cards (the range may be wider while cards are being added); both
// are -1 while nothing is listed.
extern uint8_t projectListBits[LIST_BITMAP_BYTES];
extern int listLow;
extern int listHigh;
// Whether the list in memory (and NAME.LST) is known to hold every card
// reachable from the Homecard.
extern int listValid;
// Init and Action links the last build passed (the compiler's count of Init
// and Command cards).
extern int listInitActionCount;
// The last compilation list build made no NAME.MPX on purpose: the map
// is too large for the packed map's two-byte sizes ("File too long: " was
// shown). The compile then goes on with an empty map.
extern int listMapTooLong;

enum : int { LIST_MODE_COMPILE = 0, LIST_MODE_PROJECT = 1 };
enum : int { LIST_FILE_PROJECT = 0, LIST_FILE_COMPILATION = 1 };
enum : int { LIST_DOWN = 0, LIST_UP = 1 };

// Empties the list: no card listed, range -1 to -1.
void clearProjectList();
// Lists card n (0-31999; anything else is ignored) and widens the range.
void listAdd(int card);
// 1 when card n's bit is set.
int listHas(int card);
// The next listed card above (LIST_UP) or below (LIST_DOWN) `card`; from
// -10 going up the search starts at card 0. -1 once the search passes
// listHigh going up or listLow going down, or leaves 0-31999.
int listNext(int direction, int card);
// 0 for the Homecard, else 1 + the number of listed cards below `card`.
int compiledIndex(int card);
// listLow, listHigh and the card count (compiled index of listHigh + 1).
void listRange(int* low, int* high, int* count);
// 1 when `card` lies between listLow and listHigh.
int listContains(int card);

// NAME.LST or NAME.CMP beside the Homecard (NAME: the Homecard's name up
// to its first ".").
std::string listFileName(int which);
// The 4004 bytes of a list file: the bitmap, then listLow and listHigh
// big-endian.
std::string encodeListFile();
// Takes up to 4004 bytes of a list file into the list; bytes past `count`
// keep what the list held. listLow and listHigh come from the last four.
void decodeListFile(const uint8_t* bytes, int count);
// Reads a list file (any content, at most 4004 bytes; message 16 for a
// longer one): 1 read, 0 not (a missing file silently).
int readListFile(const char* path);
// Writes NAME.LST or NAME.CMP: 1, or 0 after message 12, 14 or 15.
int writeListFile(int which);

// Walks every link from the Homecard down in the work window, listing the
// cards it reaches and drawing the map. mode 1: the project list; mode 0:
// the compilation list (the compiler's scan limits, Note links skipped
// with skipNotes, NAME.MPX packed). 1 built, 0 stopped (Esc, a card
// missing or unreadable, too deep). The caller sets listValid and writes
// the list file.
int buildList(int skipNotes, int mode);
// Rebuild List and the "Project list missing.  Build now?" answers: builds
// the project list, sets listValid from the result and, when it was
// built, writes NAME.LST. Answers listValid.
int rebuildProjectList();

// The map, as pure pieces.
struct MapRecord {
  int indent;           // leading blanks
  std::string letters;  // D, N, G and M, one for each link on the path
};
// One record of the record file: 0xFF, the indent (a byte 254 for each full
// 254, then the rest as one byte), the letters. `letters` is the walk's
// letters string; its leading blanks are the indent.
std::string encodeMapRecord(const std::string& letters);
// The records of a record file; bytes that do not start a record are
// passed over.
std::vector<MapRecord> decodeMapRecords(const std::string& bytes);
// The fixed-width rows (code page 437 connectors, zeros past each row's
// end), the connectors set from the last row up to the first.
std::vector<std::string> drawMapRows(const std::vector<MapRecord>& records);
// The map text: "HOME", then one line per row, each ended by CR LF.
std::string drawMapText(const std::vector<MapRecord>& records);
// The lines of the map text (without "HOME" and without CR LF).
std::vector<std::string> mapTextLines(const std::vector<std::string>& rows);
// A map text line packed at 4 bits a character (the first in the high
// half), up to and including the first zero byte.
std::string packMapLine(const std::string& line);
// The packed map NAME.MPX from its parts.
std::string packMapFile(int lineCount, int largestCount, int largestBlock, const std::string& mpl,
                        const std::string& mpc, const std::string& mps);

// A file's failure shown with its name (message 12, 13, 14 ...), and a
// whole file written through a temporary file, its failure reported: 1
// written.
void reportFile(int message, const std::string& name);
int writeReported(const std::string& name, const std::string& bytes);
