#include "project/text_coding.h"

#include <cstring>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/messages.h"
#include "editor/settings.h"

namespace {

constexpr int MAX_COUNT = 255;  // the longest run or string one token holds

// The letter pairs and their codes, in the order of their codes.
struct Pair {
  char first, second;
  uint8_t code;
};
constexpr Pair PAIRS[] = {
    {'t', 'h', 15}, {'h', 'e', 16}, {'i', 'n', 17}, {'e', 'r', 18}, {'r', 'e', 20}, {'o', 'n', 21},
    {'t', 'i', 22}, {'e', 's', 23}, {'a', 't', 24}, {'a', 'n', 25}, {'a', 'r', 26}, {'o', 'u', 27},
    {'t', 'e', 28}, {'n', 't', 30}, {'o', 'r', 31}, {'t', 'o', 36}, {'i', 's', 37}, {'s', 't', 64},
    {'e', 'n', 91}, {'l', 'e', 93}, {'r', 'a', 94}, {'n', 'g', 95}, {'a', 'l', 96}, {'i', 'o', 123},
};

// Every card of a compile goes through the coder: the pairs are looked up
// in a table rather than searched for. A zero entry is no pair.
struct PairTable {
  uint8_t codes[128][128] = {};
  bool starts[256] = {};
  constexpr PairTable() {
    for (const Pair& p : PAIRS) {
      codes[uint8_t(p.first)][uint8_t(p.second)] = p.code;
      starts[uint8_t(p.first)] = true;
    }
  }
};
constexpr PairTable pairTable{};

int pairCode(uint8_t a, uint8_t b) {
  if (a >= 128 || b >= 128 || !pairTable.codes[a][b]) return -1;
  return pairTable.codes[a][b];
}

const Pair* pairOfCode(uint8_t code) {
  for (const Pair& p : PAIRS)
    if (p.code == code) return &p;
  return nullptr;
}

bool startsPairs(uint8_t c) { return pairTable.starts[c]; }

// Characters that are codes themselves and so go out escaped.
bool escapedCharacter(uint8_t c) {
  switch (c) {
    case 36:
    case 37:
    case 64:
    case 91:
    case 93:
    case 94:
    case 95:
    case 96:
    case 123:
    case 124:
    case 126:
    case 127: return true;
    default: return false;
  }
}

bool isLinkCode(uint8_t c) { return isLinkStart(c) || c == LINK_END; }

// Bytes of the line that take a cell: everything but link codes and the
// two reference bytes after each LINK_END.
int visibleBytes(const uint8_t* line, int length) {
  int visible = 0;
  for (int j = 0; j < length; ++j) {
    if (line[j] == LINK_END) {
      j += 2;
    } else if (!isLinkStart(line[j])) {
      ++visible;
    }
  }
  return visible;
}

// The length of the run of `c` from `j`, at most MAX_COUNT.
int runLength(const uint8_t* line, int length, int j, uint8_t c) {
  int n = 0;
  while (j + n < length && line[j + n] == c && n < MAX_COUNT) ++n;
  return n;
}

// Where the coder writes: a buffer sized for the worst case beforehand,
// so that each byte is a store and no check.
struct CodedOut {
  char* at;
  void operator+=(char c) { *at++ = c; }
  void append(const char* bytes, size_t n) {
    std::memcpy(at, bytes, n);
    at += n;
  }
  char& back() { return at[-1]; }
};

void encodeLine(const uint8_t* line, int length, CodedOut& out) {
  auto at = [&](int j) -> uint8_t { return j < length ? line[j] : 0; };
  int j = 0;
  while (j < length) {
    const uint8_t c = line[j], next = at(j + 1), after = at(j + 2);
    if (c >= 0x80) {
      if (next < 0x80) {
        out += char(TOKEN_HIGH);
        out += char(c);
        ++j;
      } else if (next == c) {
        int n = runLength(line, length, j, c);
        out += char(TOKEN_HIGH_RUN);
        out += char(n);
        out += char(c);
        j += n;
      } else if (after == next) {
        out += char(TOKEN_HIGH);
        out += char(c);
        ++j;
      } else {
        int n = 1;
        while (j + n < length && line[j + n] >= 0x80 && line[j + n] != c && n < MAX_COUNT) ++n;
        out += char(TOKEN_HIGH_STRING);
        out += char(n);
        out.append(reinterpret_cast<const char*>(line + j), size_t(n));
        j += n;
      }
      continue;  // no space is folded after a high byte
    }
    if (c < 32 && !isLinkCode(c)) {
      // Any other control byte would read back as a token.
      out += char(TOKEN_ESCAPE);
      out += char(c);
      ++j;
      continue;
    }
    if (isLinkStart(c)) {
      ++j;
      continue;
    }
    if (c == LINK_END) {
      j = j + 3 < length ? j + 3 : length;
      continue;
    }
    if (c == ' ') {
      if (next == ' ') {
        int n = runLength(line, length, j, ' ');
        out += char(TOKEN_SPACES);
        out += char(n);
        j += n;
        continue;  // nothing folds after a run of spaces
      }
      out += ' ';
      ++j;
    } else if (escapedCharacter(c)) {
      out += char(TOKEN_ESCAPE);
      out += char(c);
      ++j;
    } else if (c == '.' && next == ' ' && after == ' ') {
      out += char(TOKEN_STOP_SPACES);
      j += 3;
    } else if (startsPairs(c)) {
      int code = pairCode(c, next);
      if (c == 't' && next == 'h' && after == 'e') {
        out += char(TOKEN_THE);
        j += 3;
      } else if (code >= 0) {
        out += char(code);
        j += 2;
      } else {
        out += char(c);
        ++j;
      }
    } else {
      // A run takes a token from four bytes on; three equal bytes are as
      // short written out.
      int n = next == c && after == c ? runLength(line, length, j, c) : 1;
      if (n >= 4) {
        out += char(TOKEN_RUN);
        out += char(n);
        out += char(c);
        j += n;
      } else {
        out += char(c);
        ++j;
      }
    }
    // A single space after the token folds into its last byte.
    uint8_t last = uint8_t(out.back());
    if (at(j) == ' ' && last != ' ' && !(last & 0x80)) {
      out.back() = char(last | TOKEN_SPACE_FOLLOWS);
      ++j;
    }
  }
}

}  // namespace

std::string encodeLines(const uint8_t* const* lines, int lineCount, int width) {
  if (lineCount <= 0) return std::string(1, char(TOKEN_END));
  std::vector<int> lengths(static_cast<size_t>(lineCount));
  size_t bytes = 0;
  for (int i = 0; i < lineCount; ++i) {
    lengths[size_t(i)] = cardLineLength(lines[i]);
    bytes += size_t(lengths[size_t(i)]);
  }
  // No byte takes more than two, and each line ends with at most one token.
  std::string coded(2 * bytes + size_t(lineCount) + 1, '\0');
  CodedOut out{coded.data()};
  auto emptyLine = [&](int i) { return lengths[size_t(i)] == 0; };
  int i = 0;
  for (;;) {
    encodeLine(lines[i], lengths[size_t(i)], out);
    if (i + 1 == lineCount) break;
    bool fullLine = visibleBytes(lines[i], lengths[size_t(i)]) >= width;
    if (!emptyLine(i + 1)) {
      // A line that fills the width wraps to the next by itself.
      if (!fullLine) out += char(TOKEN_NEXT_LINE);
      ++i;
      continue;
    }
    bool restEmpty = true;
    for (int k = i + 1; k < lineCount && restEmpty; ++k) restEmpty = emptyLine(k);
    if (restEmpty) break;
    out += char(fullLine ? TOKEN_NEXT_LINE : TOKEN_SKIP_LINE);
    i += 2;
  }
  out += char(TOKEN_END);
  coded.resize(size_t(out.at - coded.data()));
  return coded;
}

int encodeCardText(int position) {
  const CardWindow& w = windows[currentWindow];
  int count = cardLength < 1 ? 1 : cardLength > CARD_LINES ? CARD_LINES : cardLength;
  std::string coded = encodeLines(w.lines, count, CARD_TEXT_WIDTH);
  int room = LOAD_BUFFER_SIZE - position;
  int n = int(coded.size()) < room ? int(coded.size()) : room;
  if (n > 0) std::memcpy(loadBuffer + position, coded.data(), size_t(n));
  return position + n;
}

DecodeResult decodeText(const uint8_t* source, int length, int width, uint8_t* area, int areaSize) {
  int pos = 0, s = 0;
  bool overflow = false;
  auto put = [&](uint8_t c) {
    if (pos < areaSize)
      area[pos++] = c;
    else
      overflow = true;
  };
  auto putText = [&](const char* text) {
    for (; *text; ++text) put(uint8_t(*text));
  };
  auto move = [&](int by) {
    if (pos + by > areaSize) {
      pos = areaSize;
      overflow = true;
    } else {
      pos += by;
    }
  };
  while (pos < areaSize && s < length && !overflow) {
    uint8_t first = source[s++];
    bool space = first & TOKEN_SPACE_FOLLOWS;
    uint8_t token = first & 0x7F;
    // A token whose operands lie past the end of the source ends the text.
    auto operands = [&](int n) { return s + n <= length; };
    switch (token) {
      case TOKEN_ESCAPE: {
        if (!operands(1)) return DECODE_DONE;
        uint8_t x = source[s++];
        space = space || (x & 0x80);
        put(x & 0x7F);
        break;
      }
      case TOKEN_RUN: {
        if (!operands(2)) return DECODE_DONE;
        int n = source[s];
        uint8_t x = source[s + 1];
        s += 2;
        space = space || (x & 0x80);
        for (int k = 0; k < n; ++k) put(x & 0x7F);
        break;
      }
      case TOKEN_HIGH:
        if (!operands(1)) return DECODE_DONE;
        put(source[s++]);
        break;
      case TOKEN_HIGH_RUN: {
        if (!operands(2)) return DECODE_DONE;
        int n = source[s];
        uint8_t x = source[s + 1];
        s += 2;
        for (int k = 0; k < n; ++k) put(x);
        break;
      }
      case TOKEN_HIGH_STRING: {
        if (!operands(1)) return DECODE_DONE;
        int n = source[s];
        if (!operands(1 + n)) return DECODE_DONE;
        for (int k = 0; k < n; ++k) put(source[s + 1 + k]);
        s += 1 + n;
        break;
      }
      case TOKEN_THE: putText("the"); break;
      case TOKEN_SPACES: {
        if (!operands(1)) return DECODE_DONE;
        int n = source[s++];
        for (int k = 0; k < n; ++k) put(' ');
        break;
      }
      case TOKEN_NEXT_LINE: move(width - pos % width); break;
      case TOKEN_SKIP_LINE: move(2 * width - pos % width); break;
      case TOKEN_END: return overflow ? DECODE_AREA_FULL : DECODE_DONE;
      case TOKEN_STOP_SPACES: putText(".  "); break;
      default:
        if (const Pair* p = pairOfCode(token)) {
          put(uint8_t(p->first));
          put(uint8_t(p->second));
        } else {
          put(token);
        }
        break;
    }
    if (space) put(' ');
  }
  if (overflow) return DECODE_AREA_FULL;
  // The area is full: the text is whole only when nothing but its end is left.
  if (pos >= areaSize && s < length && (source[s] & 0x7F) != TOKEN_END) return DECODE_AREA_FULL;
  return DECODE_DONE;
}

int expandText(const uint8_t* source, int length, int width, uint8_t* area) {
  if (decodeText(source, length, width, area, EXPAND_AREA_SIZE) == DECODE_DONE) return 1;
  showText(MESSAGE_WAIT, "Decompression incomplete (too many bytes)");
  return 0;
}
