// The card file format: card kinds, the in-line link codes of card lines,
// the file mark and types of the program's own files, and the header
// record of a card file. Pure: no state, no files.
#pragma once
#include <cstdint>
#include <cstring>

#include "cards/card_names.h"

enum CardKind : uint8_t {
  KIND_GRAPHIC = 1,
  KIND_PLAIN = 22,
  KIND_COMMAND = 23,
  KIND_CARD = 24,
  KIND_HOME = 25,
  KIND_INIT = 73,
};

enum LinkCode : uint8_t {
  LINK_GRAPHIC = 1,
  LINK_END = 18,
  LINK_NOTE = 19,
  LINK_DOOR = 22,
  LINK_ACTION = 23,
  LINK_CROSS = 29,
};

// The only codes below 32 that may stand in card text; the others end
// lines or are link codes.
inline bool cardHoldsControl(uint8_t c) {
  return (c >= 2 && c <= 6) || (c >= 11 && c <= 17) || c == 20 || c == 21 || (c >= 24 && c <= 27);
}

inline bool isLinkStart(uint8_t c) {
  return c == LINK_DOOR || c == LINK_NOTE || c == LINK_GRAPHIC || c == LINK_ACTION ||
         c == LINK_CROSS;
}

// A card: at most 50 lines, each at most 120 bytes and a NUL.
constexpr int CARD_LINES = 50;
constexpr int LINE_SIZE = 121;
constexpr int MAX_LINE_BYTES = LINE_SIZE - 1;
constexpr int FILE_NAME_SIZE = 13;
constexpr int KEYNAME_SIZE = 33;
constexpr int MAX_KEYNAME = KEYNAME_SIZE - 1;
constexpr int PROJECT_DIR_SIZE = 9;  // up to 8 characters and a NUL

// The bytes of a card line before its NUL (at most 120).
inline int cardLineLength(const uint8_t* line) {
  int n = 0;
  while (n < MAX_LINE_BYTES && line[n]) ++n;
  return n;
}

// The index of the first byte below 32 (a link code, a line end or the
// NUL that ends a line) in bytes [from, end) of `p`, or `end`. Text runs
// are passed eight bytes at a time: in a word, a byte below 32 is one
// whose value minus 32 borrows and whose own top bit is clear; the lowest
// byte so marked is exact.
inline int firstControlByte(const uint8_t* p, int from, int end) {
  constexpr uint64_t SPACES = 0x2020202020202020ull, TOPS = 0x8080808080808080ull;
  int i = from;
  for (; i + 8 <= end; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    uint64_t marked = (word - SPACES) & ~word & TOPS;
    if (marked) {
      // Bytes are in memory order from the low end on little-endian hosts.
      if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
        return i + __builtin_ctzll(marked) / 8;
      break;
    }
  }
  while (i < end && p[i] >= 32) ++i;
  return i;
}

// The mark and the current version of every file of the program's own
// formats, and their file types.
constexpr uint8_t FILE_MARK = 0xEC;
constexpr uint8_t FILE_VERSION = 3;
enum : int {
  FILE_TYPE_CARD = 8,
  FILE_TYPE_CONFIGURATION = 11,
  FILE_TYPE_HELP = 15,
  FILE_TYPE_PROJECT = 29,
};

// The fields of a card file's header: a tag byte, then the field's data.
// The header's length is byte 3 of the file; the fields start at byte 4.
enum : uint8_t {
  TAG_KEYNAME = 1,      // the keyname, ended by a second TAG_KEYNAME
  TAG_PROJECT_DIR = 7,  // the Homecard's project directory, ended by a space
  TAG_PARENT = 23,      // a card reference
  TAG_MORE = 26,        // a card reference
  TAG_KIND = 30,        // one CardKind byte
  TAG_END = 31,         // the end of the fields
  TAG_INIT = 73,        // a card reference
  TAG_LOCKED = 76,      // no data
  TAG_SKIPPED = 109,    // three bytes this program passes over
};
constexpr int HEADER_FIELDS_START = 4;

// What a card's header says.
struct CardHeader {
  uint8_t kind = KIND_PLAIN;
  bool sawKind = false;
  bool homecard = false;  // the kind field said KIND_HOME
  int16_t parentCard = NO_CARD, moreCard = NO_CARD, initCard = NO_CARD;
  bool hasMore = false, hasInit = false, locked = false;
  char keyname[KEYNAME_SIZE] = {};
  bool hasProjectDir = false;
  char projectDir[PROJECT_DIR_SIZE] = {};
};

// Whether a card file's version byte is that of the older format, whose
// text uses other link codes and line ends.
inline bool isOlderFormat(uint8_t version) { return version < 3 || version == 16; }
// A code of the older format's card text, by its value today.
uint8_t translateOlderCode(uint8_t c);

// Reads the header fields of `bytes` from HEADER_FIELDS_START up to
// `headerLength` into `h`. Every scan stops at the header's end: a field
// whose data would run past it, or a header without its end tag, is
// corrupt (false). With `homecardOnly` a kind other than the Homecard's is
// corrupt too. Kinds of the older format are translated.
bool parseCardHeader(const uint8_t* bytes, int headerLength, bool older, bool homecardOnly,
                     CardHeader& h);

// Writes the file's first bytes and the header of a card of kind `h.kind`
// into `out` (at least 64 bytes): the mark, version, type, length and the
// fields; the length of what was written, which is also its byte 3.
int encodeCardHeader(const CardHeader& h, uint8_t* out);
