// The compact token coding of compiled card text and help topics: text
// laid out on display lines of a fixed width, single spaces folded into
// the token before them, common letter pairs, "the" and runs of equal
// bytes as short tokens, and line ends as tokens that move the output.
#pragma once
#include <cstdint>
#include <string>

constexpr int CARD_TEXT_WIDTH = 80;
constexpr int HELP_TEXT_WIDTH = 64;
constexpr int EXPAND_AREA_SIZE = 6000;  // the output area of the decoder

// Token values.
enum : uint8_t {
  TOKEN_ESCAPE = 1,         // 1, x: x with bit 7 cleared
  TOKEN_RUN = 2,            // 2, n, x: n copies of x with bit 7 cleared
  TOKEN_HIGH = 3,           // 3, x: x unchanged
  TOKEN_HIGH_RUN = 4,       // 4, n, x: n copies of x unchanged
  TOKEN_HIGH_STRING = 5,    // 5, n, x1..xn: the n bytes unchanged
  TOKEN_THE = 8,            // "the"
  TOKEN_SPACES = 9,         // 9, n: n spaces
  TOKEN_NEXT_LINE = 10,     // to the start of the next display line
  TOKEN_SKIP_LINE = 13,     // to the start of the display line after the next
  TOKEN_END = 14,           // end of text
  TOKEN_STOP_SPACES = 124,  // a full stop and two spaces
  TOKEN_SPACE_FOLLOWS = 0x80,
};

// Codes the first `lineCount` of `lines` (each NUL-ended, at most 120
// bytes, link codes and their reference bytes left out of the coding)
// laid out at `width`. The result always ends with TOKEN_END.
std::string encodeLines(const uint8_t* const* lines, int lineCount, int width);

// Codes the card in the current window, its first `cardLength` lines, at
// width 80 into the load buffer from `position`: the position after the
// end token.
int encodeCardText(int position);

enum DecodeResult {
  DECODE_DONE,       // the text ended within the area
  DECODE_AREA_FULL,  // the area filled before the text ended; it holds what fitted
};

// Expands `length` bytes of coded text at `width` into `area` of
// `areaSize` bytes (cells that line ends pass over keep what they held).
// Never reads past the source or writes past the area; a token whose
// operands lie past the end of the source ends the text.
DecodeResult decodeText(const uint8_t* source, int length, int width, uint8_t* area, int areaSize);

// decodeText into an area of EXPAND_AREA_SIZE bytes: 1, or 0 after the
// box "Decompression incomplete (too many bytes)", what fitted staying in
// the area.
int expandText(const uint8_t* source, int length, int width, uint8_t* area);
