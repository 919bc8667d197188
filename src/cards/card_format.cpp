/*
 * Reads and writes the tagged header at the start of a card's bytes, and maps older kinds and
 * single-byte codes to the current ones. The parser walks tag by tag, filling the caller's
 * CardHeader as it goes. The encoder writes its fields in a fixed order with a space after each,
 * which the parser passes over as an unknown byte. Parsing translates the kind alone; other codes
 * change only through translateOlderCode.
 */
#include "cards/card_format.h"

#include <cstring>

namespace {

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

// Index of the first `byte` in [from, end) of `bytes`, or -1.
int findByte(const uint8_t* bytes, int from, int end, uint8_t byte) {
  for (int i = from; i < end; ++i)
    if (bytes[i] == byte) return i;
  return -1;
}

}  // namespace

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

// True only when TAG_END is met before headerLength. Running out of bytes or a cut-off field gives
// false, with the fields read so far already stored in h.
bool parseCardHeader(const uint8_t* bytes, int headerLength, bool older, bool homecardOnly,
                     CardHeader& h) {
  int pos = HEADER_FIELDS_START;
  while (pos < headerLength) {
    uint8_t tag = bytes[pos++];
    switch (tag) {
      case TAG_END: return true;
      case TAG_KEYNAME: {
        int end = findByte(bytes, pos, headerLength, TAG_KEYNAME);
        if (end < 0) return false;
        // A longer keyname is cut to MAX_KEYNAME, yet pos still moves past the closing tag, so the
        // remainder isn't read as tags.
        int n = end - pos < MAX_KEYNAME ? end - pos : MAX_KEYNAME;
        std::memset(h.keyname, 0, sizeof h.keyname);
        std::memcpy(h.keyname, bytes + pos, size_t(n));
        pos = end + 1;
        break;
      }
      case TAG_PROJECT_DIR: {
        int end = findByte(bytes, pos, headerLength, ' ');
        if (end < 0) return false;
        const char* name = reinterpret_cast<const char*>(bytes + pos);
        // The copy below has no bound of its own and relies on this check of name and length.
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
        int16_t number = int16_t(decodeCardRef(bytes + pos));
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
        uint8_t kind = bytes[pos++];
        // The raw byte decides this, before an older kind is translated.
        h.homecard = kind == KIND_HOME;
        if (h.homecard)
          h.parentCard = HOMECARD;
        else if (homecardOnly)
          return false;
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

// Returns the byte count, which also goes into byte 3 and includes the four leading bytes. An
// unlocked card, not a homecard, with no keyname and neither optional reference takes 4 + 3 (kind)
// + 4 (parent) + 6 (the "---" keyname) + 1 (end) = 18 bytes.
int encodeCardHeader(const CardHeader& h, uint8_t* out) {
  int n = 0;
  auto put = [&](uint8_t b) { out[n++] = b; };
  auto putRef = [&](int number) {
    uint8_t ref[2];
    encodeCardRef(number, ref);
    put(ref[0]);
    put(ref[1]);
  };
  put(FILE_MARK);
  put(FILE_VERSION);
  put(FILE_TYPE_CARD);
  put(0);  // the header length, once it is known
  // With the kind first, a parse with homecardOnly refuses another card before it reads any other
  // field.
  put(TAG_KIND);
  put(h.kind);
  put(' ');
  if (h.hasMore) {
    put(TAG_MORE);
    putRef(h.moreCard);
    put(' ');
  }
  if (h.hasInit) {
    put(TAG_INIT);
    putRef(h.initCard);
    put(' ');
  }
  if (h.kind == KIND_HOME) {
    put(TAG_PROJECT_DIR);
    for (int i = 0; i < PROJECT_DIR_SIZE - 1 && h.projectDir[i]; ++i) put(uint8_t(h.projectDir[i]));
    put(' ');
  } else {
    put(TAG_PARENT);
    putRef(h.parentCard);
    put(' ');
  }
  if (h.locked) {
    put(TAG_LOCKED);
    put(' ');
  }
  if (h.kind != KIND_HOME) {
    put(TAG_KEYNAME);
    const char* keyname = h.keyname[0] ? h.keyname : "---";
    for (int i = 0; i < MAX_KEYNAME && keyname[i]; ++i) put(uint8_t(keyname[i]));
    put(TAG_KEYNAME);
    put(' ');
  }
  put(TAG_END);
  out[3] = uint8_t(n);
  return n;
}
