#include "editor/card_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_window.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "platform/screen.h"

uint8_t loadBuffer[LOAD_BUFFER_SIZE];
int loadBufferBytes = 0;
char projectDirName[PROJECT_DIR_SIZE];

std::string cardDirectory(int number) {
  // Spelt for every card a walk visits: one string, made once.
  const std::string digits = std::to_string(number / 100 + 1);
  std::string dir;
  dir.reserve(std::strlen(projectDirName) + 2 + digits.size() + 1 + FILE_NAME_SIZE);
  dir += projectDirName;
  dir += "\\D";
  dir += digits;
  return dir;
}

std::string cardPath(int number, const char* fileName) {
  return cardDirectory(number) + "\\" + fileName;
}

namespace {

// A message whose argument is the path; paths of 20 characters or more
// have a form that puts the path on a line of its own.
void reportPath(int shortMessage, int longMessage, const char* path) {
  bool longPath = longMessage >= 0 && std::strlen(path) >= 20;
  reportMessage(MESSAGE_WAIT, longPath ? longMessage : shortMessage, path);
}

void reportCorrupt(const char* path) { reportPath(MSG_FILE_CORRUPTED, -1, path); }

// A path with a directory part: a card in one of the project's card
// directories (the host takes "/" as a separator too).
bool inDirectory(const char* path) { return std::strpbrk(path, "\\/") != nullptr; }

// A line of text of the program's own ending in the path, shown like a
// message that ends a command.
void reportTextWithPath(const char* text, const char* path) {
  showText(MESSAGE_WAIT, (std::string(text) + path).c_str());
  stopMacroAfterMessage();
}

bool isLineEnd(uint8_t b) { return b == '\n' || b == '\r'; }

// What became of a file's text in the 50 lines of a window.
enum TextFit : int {
  TEXT_FITS,
  TEXT_TOO_MANY_LINES,  // the file has more than 50 lines
  TEXT_LINE_TOO_LONG,   // its lines, split at 120 bytes, make more than 50
};

// Splits the text into the window's lines: each line ends at a line feed
// (a carriage return and line feed in the older format) or after 120
// bytes, the rest of a longer line going on as the next line. Empty lines
// past the fiftieth hold nothing and are dropped; other text past it means
// the file cannot be loaded whole.
TextFit readText(int from, int end, bool older, CardWindow& w) {
  uint8_t terminator = older ? '\r' : '\n';
  int pos = from;
  for (int line = 0; line < CARD_LINES; ++line) {
    if (pos >= end || loadBuffer[pos] == 0) return TEXT_FITS;
    // The line runs to its terminator, a NUL (the end of the data) or 120
    // bytes, whichever comes first.
    int span = std::min(end - pos, MAX_LINE_BYTES);
    const uint8_t* at = loadBuffer + pos;
    int n = 0;
    for (;;) {
      n = firstControlByte(at, n, span);
      if (n >= span || at[n] == terminator || at[n] == 0) break;
      ++n;  // a link code is part of the line
    }
    std::memcpy(w.lines[line], at, size_t(n));
    pos += n;
    if (pos < end && loadBuffer[pos] == terminator) {
      ++pos;
      if (older && pos < end && loadBuffer[pos] == '\n') ++pos;
    }
  }
  if (std::all_of(loadBuffer + pos, loadBuffer + end, isLineEnd)) return TEXT_FITS;
  // The file's own lines, not counting empty ones at its end: more than 50,
  // or few enough that only a split long line made too many.
  int last = end;
  while (last > from && isLineEnd(loadBuffer[last - 1])) --last;
  int lines = 1 + int(std::count(loadBuffer + from, loadBuffer + last, terminator));
  return lines > CARD_LINES ? TEXT_TOO_MANY_LINES : TEXT_LINE_TOO_LONG;
}

void copyName(char* out, int size, const char* name) {
  std::memset(out, 0, size_t(size));
  std::strncpy(out, name, size_t(size - 1));
}

}  // namespace

int readWholeFile(uint8_t* into, int maximumSize, int readLimit, int expectedType,
                  int reportMissing, int* bytesRead, const char* path) {
  if (bytesRead) *bytesRead = 0;
  bool exists = false;
  int handle = dosOpenExisting(path, &exists, nullptr, true);
  if (!exists) {
    if (reportMissing) reportPath(MSG_FILE_NOT_FOUND, MSG_FILE_NOT_FOUND_LONG, path);
    return 0;
  }
  if (handle < 0) {
    const DosRefusal& refused = dosLastRefusal();
    if (refused.kind == REFUSED_LINK)
      reportCorrupt(refused.entry.c_str());
    else if (refused.kind == REFUSED_NOT_REGULAR)
      reportPath(MSG_CANNOT_READ, MSG_CANNOT_READ_LONG, path);
    else
      reportPath(MSG_CANNOT_OPEN, MSG_CANNOT_OPEN_LONG, path);
    return -1;
  }
  // The file is read straight into the buffer; only a file that fills it
  // is asked for one more byte, which tells one that is too long.
  const int limit = maximumSize < 65535 ? maximumSize : 65535;
  int got = dosReadOnce(handle, into, limit);
  // Only a read that came back empty, failed or filled the buffer may be
  // of something other than a regular file.
  if ((got <= 0 || got == limit) && !dosCheckRegular(handle, path)) {
    dosClose(handle);
    reportPath(MSG_CANNOT_READ, MSG_CANNOT_READ_LONG, path);
    return -1;
  }
  if (got == limit) {
    uint8_t more = 0;
    int extra = dosReadOnce(handle, &more, 1);
    if (extra > 0) got = limit + 1;
  }
  dosClose(handle);
  if (got < 0) {
    reportPath(MSG_CANNOT_READ, MSG_CANNOT_READ_LONG, path);
    return -1;
  }
  if (got > limit) {
    reportPath(MSG_FILE_TOO_LONG, -1, path);
    return -1;
  }
  if (readLimit > 0 && readLimit < got) got = readLimit;
  if (bytesRead) *bytesRead = got;
  if (expectedType && (got < 3 || into[0] != FILE_MARK || into[2] != expectedType)) {
    if (expectedType == FILE_TYPE_CARD) reportPath(MSG_NOT_HYPERTEXT_FILE, -1, path);
    return -1;
  }
  return 1;
}

int writeFailureMessage(int writeResult) {
  return writeResult == WRITE_OPEN_FAILED || writeResult == WRITE_DIRECTORY_READ_ONLY
             ? MSG_CANNOT_OPEN
         : writeResult == WRITE_REFUSED      ? MSG_FILE_CORRUPTED
         : writeResult == WRITE_WRITE_FAILED ? MSG_CANNOT_WRITE
                                             : MSG_CANNOT_CLOSE;
}

int readCard(int mode, const char* path, int window, CardHeader* header) {
  if (mode != READ_FROM_BUFFER) {
    // Everything below reads no further than the bytes read, so the
    // buffer is not cleared first; a NUL after the data ends it for any
    // reader that takes it as text.
    loadBufferBytes = 0;
    int got = 0;
    int expected = mode == READ_ANY_FILE ? 0 : int(FILE_TYPE_CARD);
    if (readWholeFile(loadBuffer, LOAD_BUFFER_SIZE, 0, expected, 1, &got, path) != 1) return 0;
    if (got == 0) return 0;
    if (got < LOAD_BUFFER_SIZE) loadBuffer[got] = 0;
    loadBufferBytes = got;
  }
  const int end = loadBufferBytes;
  const bool card = mode == READ_FROM_BUFFER || loadBuffer[0] == FILE_MARK;
  const bool older = card && end > 1 && isOlderFormat(loadBuffer[1]);
  const int headerLength = card ? (end > 3 ? loadBuffer[3] : 0) : 0;
  const bool headerFits = !card || (headerLength >= 5 && headerLength <= end);

  // The older format's codes are translated once, where the text begins.
  if (older && mode != READ_FROM_BUFFER && headerFits)
    for (int i = headerLength; i < end && loadBuffer[i]; ++i)
      loadBuffer[i] = translateOlderCode(loadBuffer[i]);
  if (mode == READ_INTO_BUFFER) return 1;

  CardWindow& w = windows[window];
  CardHeader h;
  const bool homecardOnly = mode == READ_HOMECARD;
  // The Homecard lies beside its project directory, never in a card
  // directory: a card there that says it is one is damaged.
  if (card && (!headerFits || !parseCardHeader(loadBuffer, headerLength, older, homecardOnly, h) ||
               (homecardOnly && h.kind != KIND_HOME) || (h.homecard && inDirectory(path)))) {
    reportCorrupt(path);
    clearWindow(window, 0);
    return 0;
  }
  // A card line ends at its first NUL: text after one would be lost, and
  // lost again from the file when the card is written.
  if (headerLength < end && std::memchr(loadBuffer + headerLength, 0, size_t(end - headerLength))) {
    reportTextWithPath("A card line cannot hold a NUL byte: ", path);
    clearWindow(window, 0);
    return 0;
  }
  TextFit fit = readText(headerLength, end, older, w);
  if (fit != TEXT_FITS) {
    if (fit == TEXT_LINE_TOO_LONG)
      reportTextWithPath("A line is longer than a card line: ", path);
    else
      reportPath(MSG_FILE_TOO_LONG, -1, path);
    clearWindow(window, 0);
    return 0;
  }

  w.kind = card ? h.kind : uint8_t(KIND_PLAIN);
  if (card) {
    w.cardNumber = int16_t(!h.sawKind ? NO_CARD : h.homecard ? HOMECARD : cardNumberOfName(path));
    w.parentCard = h.parentCard;
    w.hasMore = h.hasMore;
    w.moreCard = h.moreCard;
    w.hasInit = h.hasInit;
    w.initCard = h.initCard;
    w.locked = h.locked;
    std::memcpy(w.keyname, h.keyname, sizeof w.keyname);
  }
  if (!w.keyname[0]) copyName(w.keyname, KEYNAME_SIZE, "---");
  w.leftMargin = int16_t(defaultLeftMargin);
  w.rightMargin = int16_t(defaultRightMargin);
  if (w.kind == KIND_COMMAND || w.kind == KIND_GRAPHIC || w.kind == KIND_INIT) w.locked = 1;

  w.looseFile = w.kind != KIND_PLAIN && w.kind != KIND_HOME && !inDirectory(path);
  if (w.kind == KIND_PLAIN) {
    copyName(w.fileName, FILE_NAME_SIZE, path);
  } else if (w.kind == KIND_HOME) {
    copyName(w.fileName, FILE_NAME_SIZE, path);
  } else {
    const char* slash = std::strrchr(path, '\\');
    copyName(w.fileName, FILE_NAME_SIZE, slash ? slash + 1 : path);
  }
  w.modified = 0;
  w.inUse = 1;
  if (header) *header = h;
  return 1;
}

std::string cardFilePath(int window) {
  const CardWindow& w = windows[window];
  if (w.kind == KIND_PLAIN || w.kind == KIND_HOME || w.looseFile) return w.fileName;
  return cardPath(w.cardNumber, w.fileName);
}

int encodeCardFile(int window, uint8_t* out) {
  const CardWindow& w = windows[window];
  int n = 0;
  if (w.kind != KIND_PLAIN) {
    CardHeader h;
    h.kind = w.kind;
    h.hasMore = w.hasMore == 1;
    h.moreCard = w.moreCard;
    h.hasInit = w.hasInit == 1;
    h.initCard = w.initCard;
    h.parentCard = w.parentCard;
    h.locked = w.locked != 0;
    std::memcpy(h.keyname, w.keyname, sizeof h.keyname);
    std::memcpy(h.projectDir, projectDirName, sizeof h.projectDir);
    n = encodeCardHeader(h, out);
  }
  for (const uint8_t* line : w.lines) {
    for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i) out[n++] = line[i];
    out[n++] = '\n';
  }
  return n;
}

int writeCard(int window) {
  CardWindow& w = windows[window];
  if (!w.fileName[0]) {
    reportMessage(MESSAGE_WAIT, MSG_NO_FILE_NAME_YET, "");
    return 0;
  }
  std::string path = cardFilePath(window);

  std::memset(loadBuffer, 0, sizeof loadBuffer);
  int n = encodeCardFile(window, loadBuffer);

  int result = dosWriteWholeFile(path.c_str(), loadBuffer, n);
  if (result != WRITE_DONE) {
    // The file can be written, but no new file beside it, which the save
    // needs: a text of its own says so, since no numbered message does.
    if (result == WRITE_DIRECTORY_READ_ONLY) {
      showText(MESSAGE_WAIT, ("Directory not writable for file: " + path).c_str());
      stopMacroAfterMessage();
    } else if (result == WRITE_REFUSED) {
      reportCorrupt(dosLastRefusal().entry.c_str());
    } else {
      reportPath(writeFailureMessage(result), -1, path.c_str());
    }
    return 0;
  }
  w.modified = 0;
  for (int other = 0; other < WINDOW_COUNT; ++other) {
    const CardWindow& o = windows[other];
    if (other != window && o.inUse && o.cardNumber == w.cardNumber && o.kind != KIND_PLAIN &&
        w.kind != KIND_PLAIN)
      copyWindow(other, window);
  }
  return 1;
}

void saveAllCards() {
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    const CardWindow& w = windows[i];
    if (!w.inUse || !w.modified) continue;
    if (!w.fileName[0]) {
      reportMessage(MESSAGE_WAIT, MSG_NO_FILE_NAME_YET, "");
      if (i != currentWindow) switchWindow(i);
      break;
    }
    if (!writeCard(i)) break;
  }
  updateStatusbar(STATUS_CHANGED);
}
