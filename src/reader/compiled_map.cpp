/*
 * Unpacks the project map into lines of cards, keynames and drawing. After the header come three
 * pieces, and parseCompiledMap keeps one cursor in each: every map line takes its next stretch
 * from the card lists, the keynames and, if there is one, the drawing. The three stretches must
 * agree on the number of cards, and all cursors must end exactly at their piece's end. On a
 * refusal the map may already hold the lines before the bad one, so the return value has to be
 * tested first.
 */
#include "reader/compiled_map.h"

#include <cstdint>

namespace {

// Three letters, five 16-bit numbers and one 32-bit number: 3 + 10 + 4.
constexpr size_t MAP_HEADER = 17;

// The characters of the 4-bit codes; 0 ends a line, '\0' marks a code no
// map line uses.
constexpr char MAP_CHARACTERS[16] = {'\0', char(0xB3), '-',  char(0xC2), char(0xC3), char(0xC0),
                                     ' ',  '\0',       'D',  'N',        'M',        'G',
                                     '\0', '\0',       '\0', '\0'};

// Each of these letters in a drawing stands for one card of the line.
bool isMapLetter(char c) { return c == 'D' || c == 'N' || c == 'G' || c == 'M'; }

// The casts keep bytes from 80 hex up from turning negative. The header is stored high byte first,
// the card lists low byte first; callers check that both bytes exist.
int big16(const std::string& b, size_t at) { return uint8_t(b[at]) << 8 | uint8_t(b[at + 1]); }
int little16(const std::string& b, size_t at) { return uint8_t(b[at + 1]) << 8 | uint8_t(b[at]); }

// Returns 0 so that a caller can report and leave in one statement.
int fail(std::string* error, const std::string& what) {
  *error = "the map " + what;
  return 0;
}

std::string lineName(size_t n) { return "line " + std::to_string(n + 1); }

}  // namespace

int parseCompiledMap(const std::string& bytes, int cardCount, ReaderMap* map, std::string* error) {
  *map = ReaderMap{};
  if (bytes.empty()) return 1;  // an index written before maps were kept
  if (bytes.size() < MAP_HEADER || bytes.compare(0, 3, "MPX") != 0)
    return fail(error, "does not start with its header");
  size_t lineCount = size_t(big16(bytes, 3));
  size_t largestCount = size_t(big16(bytes, 5));
  size_t largestBlock = size_t(big16(bytes, 7));
  size_t mplSize = size_t(big16(bytes, 9)), mpcSize = size_t(big16(bytes, 11));
  // Widened before shifting, since a high byte moved 24 places can overflow an int.
  size_t mpsSize = size_t(uint8_t(bytes[13])) << 24 | size_t(uint8_t(bytes[14])) << 16 |
                   size_t(uint8_t(bytes[15])) << 8 | size_t(uint8_t(bytes[16]));
  // The first test keeps the sum from wrapping where size_t has 32 bits.
  if (mpsSize > bytes.size() || MAP_HEADER + mplSize + mpcSize + mpsSize != bytes.size())
    return fail(error, "sizes do not add up to its length");
  // Every line takes at least its count and its NUL: a count beyond what
  // the pieces could hold is refused before anything is made for it.
  if (lineCount > mplSize / 2 || lineCount > mpsSize)
    return fail(error, "claims more lines than its pieces hold");
  size_t mpl = MAP_HEADER, mplEnd = mpl + mplSize;
  size_t mpc = mplEnd, mpcEnd = mpc + mpcSize;
  size_t mps = mpcEnd, mpsEnd = bytes.size();
  for (size_t n = 0; n < lineCount; ++n) {
    ReaderMapLine line;
    // No cursor ever passes its end, so this subtraction cannot wrap.
    if (mplEnd - mpl < 2) return fail(error, lineName(n) + "'s cards run past their piece");
    size_t count = size_t(little16(bytes, mpl));
    mpl += 2;
    if (count == 0 || count > largestCount)
      return fail(error, lineName(n) + " has " + std::to_string(count) + " cards");
    // `count` is held against the bytes left before any card is read; two bytes make one card.
    if ((mplEnd - mpl) / 2 < count)
      return fail(error, lineName(n) + "'s cards run past their piece");
    for (size_t c = 0; c < count; ++c, mpl += 2) {
      // Built from two unsigned bytes, the index cannot be negative and needs only the upper test.
      int card = little16(bytes, mpl);
      if (card >= cardCount)
        return fail(error, lineName(n) + " leads to card " + std::to_string(card) +
                               ", outside the project");
      line.cards.push_back(card);
    }
    // Each keyname ends in a line feed and the block in a NUL: A, LF, B, C, LF, NUL gives "A" and
    // "BC" and is 6 bytes long, the NUL included.
    size_t blockStart = mps;
    std::string keyname;
    for (;;) {
      if (mps >= mpsEnd) return fail(error, lineName(n) + "'s keynames run past their piece");
      char ch = bytes[mps++];
      if (ch == '\0') break;
      if (ch == '\n') {
        line.keynames.push_back(keyname);
        keyname.clear();
      } else {
        keyname += ch;
      }
    }
    if (mps - blockStart > largestBlock)
      return fail(error, lineName(n) + "'s keynames are longer than its header allows");
    // Characters left in `keyname` mean that the last name lacked its line feed.
    if (!keyname.empty() || line.keynames.size() != count)
      return fail(error, lineName(n) + " has " + std::to_string(line.keynames.size()) +
                             " keynames for " + std::to_string(count) + " cards");
    // Without a drawing piece the line keeps an empty drawing and no letter columns.
    if (mpcSize) {
      // A line ends at its first zero byte; a zero half before it pads a
      // line of odd length.
      for (;;) {
        if (mpc >= mpcEnd) return fail(error, lineName(n) + "'s drawing runs past its piece");
        uint8_t b = uint8_t(bytes[mpc++]);
        if (b == 0) break;
        // The high half comes first: 82 hex gives "D-". A zero half in a nonzero byte adds
        // nothing, so 80 hex gives "D" alone.
        for (int code : {b >> 4, b & 15}) {
          if (code == 0) continue;
          char ch = MAP_CHARACTERS[code];
          if (ch == '\0')
            return fail(error,
                        lineName(n) + "'s drawing holds the unknown code " + std::to_string(code));
          // Noted before the character is added, so the length is the letter's own 0-based column.
          if (isMapLetter(ch)) line.letterColumns.push_back(int(line.drawing.size()));
          line.drawing += ch;
        }
      }
      if (line.letterColumns.size() != count)
        return fail(error, lineName(n) + " draws " + std::to_string(line.letterColumns.size()) +
                               " links for " + std::to_string(count) + " cards");
    }
    map->lines.push_back(std::move(line));
  }
  // Bytes left in a piece mean that its size and its lines disagree.
  if (mpl != mplEnd || mpc != mpcEnd || mps != mpsEnd)
    return fail(error, "holds bytes after its last line");
  return 1;
}
