#include "editor/card_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "blocks/block_mark.h"
#include "editor/card_window.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "platform/screen.h"
#include "project/project.h"

uint8_t loadBuffer[LOAD_BUFFER_SIZE];
int loadBufferBytes = 0;

namespace {

constexpr uint8_t TAG_KEYNAME = 1;
constexpr uint8_t TAG_PROJECT_DIR = 7;
constexpr uint8_t TAG_PARENT = 23;
constexpr uint8_t TAG_MORE = 26;
constexpr uint8_t TAG_KIND = 30;
constexpr uint8_t TAG_END = 31;
constexpr uint8_t TAG_INIT = 73;
constexpr uint8_t TAG_LOCKED = 76;
constexpr uint8_t TAG_SKIPPED = 109;

constexpr int MAX_KEYNAME = 32;
constexpr int MAX_LINE_BYTES = LINE_SIZE - 1;

// A running keystroke macro ends with any file message; the statusbar's
// indicator follows.
void afterFileMessage() {
  if (stopMacro()) updateStatusbar(STATUS_MACRO);
}

// A message whose argument is the path; paths of 20 characters or more
// have a form that puts the path on a line of its own.
void reportPath(int shortMessage, int longMessage, const char* path) {
  bool longPath = longMessage >= 0 && std::strlen(path) >= 20;
  showMessage(MESSAGE_WAIT, longPath ? longMessage : shortMessage, path);
  afterFileMessage();
}

void reportCorrupt(const char* path) { reportPath(56, -1, path); }

bool isOlderFormat(uint8_t version) { return version < 3 || version == 16; }

// Codes of the older format in card text, by their value today.
uint8_t translateOlderCode(uint8_t c) {
  switch (c) {
    case 2: return LINK_GRAPHIC;
    case 3: return LINK_ACTION;
    case 11: return LINK_DOOR;
    case 14: return LINK_END;
    case 30: return 24;
    case 31: return 25;
    default: return c;
  }
}

uint8_t translateOlderKind(uint8_t kind) {
  switch (kind) {
    case 2: return KIND_GRAPHIC;
    case 3: return KIND_COMMAND;
    case 18:
    case 19:
    case 21: return KIND_CARD;
    default: return kind;
  }
}

// Index of the first `byte` in [from, end), or -1.
int findByte(int from, int end, uint8_t byte) {
  for (int i = from; i < end; ++i)
    if (loadBuffer[i] == byte) return i;
  return -1;
}

// What a card's header says, gathered before anything is given to the
// window so that a corrupt header changes nothing outside it.
struct Header {
  uint8_t kind = KIND_PLAIN;
  bool sawKind = false;
  int16_t cardNumber = NO_CARD, parentCard = NO_CARD, moreCard = NO_CARD, initCard = NO_CARD;
  bool hasMore = false, hasInit = false, locked = false;
  char keyname[KEYNAME_SIZE] = {};
  bool hasProjectDir = false;
  char projectDir[9] = {};
};

// Reads the header fields between offset 4 and the header length. Every
// scan stops at the header's end: a field whose data would run past it,
// or a header without its end tag, is corrupt.
bool parseHeader(int headerLength, bool older, int mode, const char* path, Header& h) {
  int pos = 4;
  while (pos < headerLength) {
    uint8_t tag = loadBuffer[pos++];
    switch (tag) {
      case TAG_END: return true;
      case TAG_KEYNAME: {
        int end = findByte(pos, headerLength, TAG_KEYNAME);
        if (end < 0) return false;
        int n = end - pos < MAX_KEYNAME ? end - pos : MAX_KEYNAME;
        std::memset(h.keyname, 0, sizeof h.keyname);
        std::memcpy(h.keyname, loadBuffer + pos, size_t(n));
        pos = end + 1;
        break;
      }
      case TAG_PROJECT_DIR: {
        int end = findByte(pos, headerLength, ' ');
        if (end < 0) return false;
        const char* name = reinterpret_cast<const char*>(loadBuffer + pos);
        if (!legalProjectDirName(name, end - pos)) return false;
        std::memset(h.projectDir, 0, sizeof h.projectDir);
        std::memcpy(h.projectDir, name, size_t(end - pos));
        h.hasProjectDir = true;
        pos = end;  // the separating space is passed over as an unknown byte
        break;
      }
      case TAG_PARENT:
      case TAG_MORE:
      case TAG_INIT: {
        if (pos + 2 > headerLength) return false;
        int16_t number = int16_t(decodeCardRef(loadBuffer + pos));
        pos += 2;
        if (tag == TAG_PARENT) {
          h.parentCard = number;
        } else if (tag == TAG_MORE) {
          h.hasMore = true;
          h.moreCard = number;
        } else {
          h.hasInit = true;
          h.initCard = number;
        }
        break;
      }
      case TAG_KIND: {
        if (pos >= headerLength) return false;
        uint8_t kind = loadBuffer[pos++];
        if (kind == KIND_HOME) {
          h.cardNumber = h.parentCard = HOMECARD;
        } else if (mode == READ_HOMECARD) {
          return false;
        } else {
          h.cardNumber = int16_t(cardNumberOfName(path));
        }
        h.kind = older ? translateOlderKind(kind) : kind;
        h.sawKind = true;
        break;
      }
      case TAG_LOCKED: h.locked = true; break;
      case TAG_SKIPPED:
        if (pos + 3 > headerLength) return false;
        pos += 3;
        break;
      default: break;  // spaces between fields, and tags this program does not know
    }
  }
  return false;
}

// Splits the text into the window's lines: each line ends at a line feed
// (a carriage return and line feed in the older format) or after 120
// bytes, the rest of a longer line going on as the next line. False when
// the text holds more than 50 lines: such a file cannot be loaded whole.
bool readText(int from, int end, bool older, CardWindow& w) {
  uint8_t terminator = older ? '\r' : '\n';
  int pos = from;
  for (int line = 0; line < CARD_LINES; ++line) {
    if (pos >= end || loadBuffer[pos] == 0) return true;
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
  return pos >= end || loadBuffer[pos] == 0;
}

void copyName(char* out, int size, const char* name) {
  std::memset(out, 0, size_t(size));
  std::strncpy(out, name, size_t(size - 1));
}

}  // namespace

int readWholeFile(uint8_t* buffer, uint8_t* farBuffer, int maximumSize, int readLimit,
                  int expectedType, int reportMissing, int* bytesRead, const char* path) {
  if (bytesRead) *bytesRead = 0;
  uint8_t* into = buffer ? buffer : farBuffer;
  bool exists = false;
  int handle = dosOpenExisting(path, &exists);
  if (!exists) {
    if (reportMissing) reportPath(54, 79, path);
    return 0;
  }
  if (handle < 0) {
    reportPath(12, 80, path);
    return -1;
  }
  // The file is read straight into the buffer; only a file that fills it
  // is asked for one more byte, which tells one that is too long.
  const int limit = maximumSize < 65535 ? maximumSize : 65535;
  int got = dosReadOnce(handle, into, limit);
  int readError = got < 0 ? errno : 0;
  if (got == limit) {
    uint8_t more = 0;
    int extra = dosReadOnce(handle, &more, 1);
    if (extra > 0) got = limit + 1;
  }
  dosClose(handle);
  if (got < 0) {
    if (readError == EISDIR) {
      if (reportMissing) reportPath(54, 79, path);
      return 0;
    }
    reportPath(13, 81, path);
    return -1;
  }
  if (got > limit) {
    reportPath(16, -1, path);
    return -1;
  }
  if (readLimit > 0 && readLimit < got) got = readLimit;
  if (bytesRead) *bytesRead = got;
  if (expectedType && (got < 3 || into[0] != FILE_MARK || into[2] != expectedType)) {
    if (expectedType == FILE_TYPE_CARD) reportPath(55, -1, path);
    return -1;
  }
  return 1;
}

int readCard(int mode, const char* path, int window) {
  if (mode != READ_FROM_BUFFER) {
    // Everything below reads no further than the bytes read, so the
    // buffer is not cleared first; a NUL after the data ends it for any
    // reader that takes it as text.
    loadBufferBytes = 0;
    int got = 0;
    int expected = mode == READ_ANY_FILE ? 0 : int(FILE_TYPE_CARD);
    if (readWholeFile(loadBuffer, nullptr, LOAD_BUFFER_SIZE, 0, expected, 1, &got, path) != 1)
      return 0;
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
  Header h;
  if (card && (!headerFits || !parseHeader(headerLength, older, mode, path, h) ||
               (mode == READ_HOMECARD && h.kind != KIND_HOME))) {
    reportCorrupt(path);
    clearWindow(window, 0);
    return 0;
  }
  if (!readText(headerLength, end, older, w)) {
    reportPath(16, -1, path);
    clearWindow(window, 0);
    return 0;
  }

  w.kind = card ? h.kind : uint8_t(KIND_PLAIN);
  if (card) {
    w.cardNumber = h.cardNumber;
    w.parentCard = h.parentCard;
    w.hasMore = h.hasMore;
    w.moreCard = h.moreCard;
    w.hasInit = h.hasInit;
    w.initCard = h.initCard;
    w.locked = h.locked;
    std::memcpy(w.keyname, h.keyname, sizeof w.keyname);
    if (h.hasProjectDir) std::memcpy(projectDirName, h.projectDir, sizeof projectDirName);
  }
  if (!w.keyname[0]) copyName(w.keyname, KEYNAME_SIZE, "---");
  w.leftMargin = int16_t(defaultLeftMargin);
  w.rightMargin = int16_t(defaultRightMargin);
  if (w.kind == KIND_COMMAND || w.kind == KIND_GRAPHIC || w.kind == KIND_INIT) w.locked = 1;

  if (w.kind == KIND_PLAIN) {
    copyName(w.fileName, FILE_NAME_SIZE, path);
  } else if (w.kind == KIND_HOME) {
    copyName(w.fileName, FILE_NAME_SIZE, path);
    if (!projectLoaded) {
      setHomecard(path);
      projectLoaded = 1;
    }
  } else {
    const char* slash = std::strrchr(path, '\\');
    copyName(w.fileName, FILE_NAME_SIZE, slash ? slash + 1 : path);
  }
  w.modified = 0;
  w.inUse = 1;
  return 1;
}

std::string cardFilePath(int window) {
  const CardWindow& w = windows[window];
  if (w.kind == KIND_PLAIN || w.kind == KIND_HOME) return w.fileName;
  return cardPath(w.cardNumber, w.fileName);
}

int writeCard(int window) {
  CardWindow& w = windows[window];
  if (!w.fileName[0]) {
    showMessage(MESSAGE_WAIT, 73, "");
    afterFileMessage();
    return 0;
  }
  std::string path = cardFilePath(window);

  std::memset(loadBuffer, 0, sizeof loadBuffer);
  int n = 0;
  auto put = [&](uint8_t b) { loadBuffer[n++] = b; };
  auto putRef = [&](int number) {
    uint8_t ref[2];
    encodeCardRef(number, ref);
    put(ref[0]);
    put(ref[1]);
  };
  if (w.kind != KIND_PLAIN) {
    put(FILE_MARK);
    put(FILE_VERSION);
    put(FILE_TYPE_CARD);
    put(0);  // the header length, once it is known
    put(TAG_KIND);
    put(w.kind);
    put(' ');
    if (w.hasMore == 1) {
      put(TAG_MORE);
      putRef(w.moreCard);
      put(' ');
    }
    if (w.hasInit == 1) {
      put(TAG_INIT);
      putRef(w.initCard);
      put(' ');
    }
    if (w.kind == KIND_HOME) {
      put(TAG_PROJECT_DIR);
      for (int i = 0; i < 8 && projectDirName[i]; ++i) put(uint8_t(projectDirName[i]));
      put(' ');
    } else {
      put(TAG_PARENT);
      putRef(w.parentCard);
      put(' ');
    }
    if (w.locked) {
      put(TAG_LOCKED);
      put(' ');
    }
    if (w.kind != KIND_HOME) {
      put(TAG_KEYNAME);
      const char* keyname = w.keyname[0] ? w.keyname : "---";
      for (int i = 0; i < MAX_KEYNAME && keyname[i]; ++i) put(uint8_t(keyname[i]));
      put(TAG_KEYNAME);
      put(' ');
    }
    put(TAG_END);
    loadBuffer[3] = uint8_t(n);
  }
  for (const uint8_t* line : w.lines) {
    for (int i = 0; i < MAX_LINE_BYTES && line[i]; ++i) put(line[i]);
    put('\n');
  }

  int result = dosWriteWholeFile(path.c_str(), loadBuffer, n);
  if (result != WRITE_DONE) {
    int message = result == WRITE_OPEN_FAILED ? 12 : result == WRITE_WRITE_FAILED ? 14 : 15;
    reportPath(message, -1, path.c_str());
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

void rereadCard() {
  CardWindow& w = windows[currentWindow];
  if (w.kind == KIND_PLAIN && !w.fileName[0]) {
    showMessage(MESSAGE_BRIEF, 0, "");
    return;
  }
  std::string path = cardFilePath(currentWindow);
  int16_t bookmark = w.bookmark;
  backupWindow(currentWindow, BACKUP_SAVE);
  bool plain = w.kind == KIND_PLAIN;
  clearWindow(currentWindow, 0);
  w.bookmark = bookmark;
  if (!readCard(plain ? READ_ANY_FILE : READ_CARD, path.c_str(), currentWindow)) {
    clearWindow(currentWindow, 0);
    backupWindow(currentWindow, BACKUP_RESTORE);
  }
  if (blockMark.state > 0 && blockMark.window == currentWindow) blockMark.state = 0;
  drawCard();
  w.cursorRow = int16_t(firstEditRow);
  w.cursorCol = 0;
  syncCursorIndex(currentWindow);
  setCursor(w.cursorRow, w.cursorCol);
  updateStatusbar(STATUS_ALL);
}

void saveAllCards() {
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    const CardWindow& w = windows[i];
    if (!w.inUse || !w.modified) continue;
    if (!w.fileName[0]) {
      showMessage(MESSAGE_WAIT, 73, "");
      afterFileMessage();
      if (i != currentWindow) switchWindow(i);
      break;
    }
    if (!writeCard(i)) break;
  }
  updateStatusbar(STATUS_CHANGED);
}
