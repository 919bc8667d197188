// The token coding of compiled cards and help topics: coded bytes of
// known texts, line ends at both widths, and the decoder's limits.
#include "project/text_coding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "support/card_text.h"

namespace {

using Bytes = std::string;

// A linkword on `word` to `target`, with its codes and reference.
Bytes link(uint8_t code, const Bytes& word, int target) {
  // The linkword's layout is the code byte, the word, LINK_END, then the reference to the target
  // card. Only the word is visible text; the encoder is expected to drop the rest.
  return Bytes(1, char(code)) + word + char(LINK_END) + ref(target);
}

// Codes `text` as card lines (split at '\n') at `width`.
Bytes encodeText(const std::vector<Bytes>& text, int width = CARD_TEXT_WIDTH, int lineCount = -1) {
  // Each row is 121 zeroed bytes and takes at most 120 from the text, so a zero always ends it,
  // even when the line is cut.
  std::vector<std::vector<uint8_t>> storage;
  for (const Bytes& line : text) {
    std::vector<uint8_t> l(121, 0);
    std::memcpy(l.data(), line.data(), std::min<size_t>(line.size(), 120));
    storage.push_back(l);
  }
  // These pointers lead into the rows of `storage`, which must stay alive and unresized until
  // encodeLines returns.
  std::vector<const uint8_t*> lines;
  for (const auto& l : storage) lines.push_back(l.data());
  // A negative lineCount means every line; a smaller count than the text has lets a case check
  // that later lines are ignored.
  return encodeLines(lines.data(), lineCount < 0 ? int(lines.size()) : lineCount, width);
}

// Taking ints lets a case mix characters, token numbers and values above 127 in one list; each is
// cut to a byte, and a zero would be kept too.
Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out += char(uint8_t(v));
  return out;
}

constexpr int SP = 0x80;  // bit 7: a space follows

// Each case is a single line. In "a   b" the first space folds into the 'a' as bit 7 (0x61 becomes
// 0xE1) and the other two become 9, 2. Five hyphens become 2, 5, '-', while "aaa" stays literal,
// as a run would also take three bytes. High bytes need a lead: 3 for one, 4 with a count for a
// run, 5 with a count for a mixed string.
TEST(TextCoding, TokensOfKnownText) {
  struct Case {
    const char* what;
    Bytes text;
    Bytes coded;  // before the line end
  } cases[] = {
      {"other", "other", bytes({'o', 8, 'r'})},
      {"then", "then", bytes({8, 'n'})},
      {"stone", "stone", bytes({64, 21, 'e'})},
      {"a b", "a b", bytes({'a' | SP, 'b'})},
      {"a  b", "a  b", bytes({'a' | SP, ' ', 'b'})},
      {"a   b", "a   b", bytes({'a' | SP, 9, 2, 'b'})},
      {"five hyphens", "-----", bytes({2, 5, '-'})},
      {"three a", "aaa", "aaa"},
      {"three full stops", "...", "..."},
      {"full stop, two spaces", "x.  y", bytes({'x', 124, 'y'})},
      {"escaped characters", "{$~", bytes({1, 123, 1, 36, 1, 126})},
      {"escaped character folds a space", "$ x", bytes({1, 36 | SP, 'x'})},
      {"typed control character", "\x05", bytes({1, 5})},
      {"tab from a plain file", "a\tb", bytes({'a', 1, 9, 'b'})},
      {"every low code escaped", "\x07\x08\x1C\x1E\x1F", bytes({1, 7, 1, 8, 1, 28, 1, 30, 1, 31})},
      {"pair folds a space", "in it", bytes({17 | SP, 'i', 't'})},
      {"high byte alone", "\xB0x", bytes({3, 0xB0, 'x'})},
      {"high run", "\xC4\xC4\xC4\xC4", bytes({4, 4, 0xC4})},
      {"high string", "\xC9\xCD\xBB", bytes({5, 3, 0xC9, 0xCD, 0xBB})},
      {"high byte before a high run", "\xC9\xCD\xCD", bytes({3, 0xC9, 4, 2, 0xCD})},
      {"no space folds after a high byte", "\xB0 x", bytes({3, 0xB0, ' ', 'x'})},
      {"link codes left out", link(LINK_DOOR, "Lions", 12) + " go",
       bytes({'L', 123, 'n', 's', ' ', 'g', 'o'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encodeText({c.text}, CARD_TEXT_WIDTH, 1), c.coded + char(TOKEN_END));
  }
}

// Token 10 ends a line, 13 ends it and passes one empty line as well, and 14 ends the text. So
// "ab", two empty lines and "cd" give 13 for the end of "ab" and the first empty line, then 10 for
// the second. A full line needs no token, because its last character already brings the position
// to the next line.
TEST(TextCoding, LineEnds) {
  const Bytes full(80, 'x'), shortLine = "ab";
  Bytes fullCoded = bytes({2, 80, 'x'});
  struct Case {
    const char* what;
    std::vector<Bytes> lines;
    int lineCount;
    Bytes coded;
  } cases[] = {
      {"all empty", {"", "", ""}, 3, bytes({14})},
      {"last line ends the text", {"ab", "cd"}, 2, bytes({'a', 'b', 10, 'c', 'd', 14})},
      {"text after the card's length is left out", {"ab", "cd"}, 1, bytes({'a', 'b', 14})},
      {"empty lines at the end", {"ab", "", ""}, 3, bytes({'a', 'b', 14})},
      {"short line, empty line, text", {"ab", "", "cd"}, 3, bytes({'a', 'b', 13, 'c', 'd', 14})},
      {"full line wraps by itself", {full, "cd"}, 2, fullCoded + bytes({'c', 'd', 14})},
      {"full line, empty line, text", {full, "", "cd"}, 3, fullCoded + bytes({10, 'c', 'd', 14})},
      {"empty first line", {"", "cd"}, 2, bytes({10, 'c', 'd', 14})},
      {"two empty lines between", {"ab", "", "", "cd"}, 4, bytes({'a', 'b', 13, 10, 'c', 'd', 14})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encodeText(c.lines, CARD_TEXT_WIDTH, c.lineCount), c.coded);
  }
  // At width 64 a line of 64 is full.
  EXPECT_EQ(encodeText({Bytes(64, 'x'), "cd"}, HELP_TEXT_WIDTH), bytes({2, 64, 'x', 'c', 'd', 14}));
  EXPECT_EQ(encodeText({"ab", "cd"}, HELP_TEXT_WIDTH), bytes({'a', 'b', 10, 'c', 'd', 14}));
}

// The decoder: line ends only move (the cells passed keep what they held),
// and it never reads or writes past its bounds.
TEST(TextCoding, DecoderMovesAndLimits) {
  // The '#' fill tells cells the decoder skipped from cells it wrote.
  std::vector<uint8_t> area(6000, '#');
  // At width 64, 'a' lands at 0, 13 moves to 128 for 'b', the two 10s move to 192 and then 256 for
  // 'c', and 14 stops before 'z'.
  Bytes coded = bytes({'a', 13, 'b', 10, 10, 'c', 14, 'z'});
  ASSERT_EQ(decodeText(reinterpret_cast<const uint8_t*>(coded.data()), int(coded.size()), 64,
                       area.data(), 6000),
            DECODE_DONE);
  EXPECT_EQ(area[0], 'a');
  EXPECT_EQ(area[1], '#') << "13 passes over the rest of the line untouched";
  EXPECT_EQ(area[128], 'b');
  EXPECT_EQ(area[192], '#') << "10 at a line start leaves a whole line";
  EXPECT_EQ(area[256], 'c');
  EXPECT_EQ(area[257], '#') << "nothing after the end token";

  // Too much text: the area keeps what fitted.
  Bytes longText;
  // Thirty runs of 255 make 7650 characters for 6000 cells. 23 runs fill 5865, so the 24th must be
  // cut after 135 for the last cell to hold 'x'.
  for (int i = 0; i < 30; ++i) longText += bytes({2, 255, 'x'});
  longText += char(14);
  std::vector<uint8_t> page(6000, 0);
  EXPECT_EQ(decodeText(reinterpret_cast<const uint8_t*>(longText.data()), int(longText.size()), 64,
                       page.data(), 6000),
            DECODE_AREA_FULL);
  EXPECT_EQ(page[5999], 'x');

  // Operands past the source's end end the text without reading on.
  for (Bytes cut : {bytes({1}), bytes({2, 5}), bytes({4, 3}), bytes({5, 9, 'a'}), bytes({9})}) {
    std::vector<uint8_t> heap(cut.begin(), cut.end());  // exactly sized for the sanitizer
    std::vector<uint8_t> out(6000, 0);
    // A source that runs out counts as finished even without an end token, so the result is
    // DECODE_DONE.
    EXPECT_EQ(decodeText(heap.data(), int(heap.size()), 64, out.data(), 6000), DECODE_DONE);
  }
}

// Random card text, with links, high bytes, runs and spaces, reads back as
// its visible text laid out at the width.
TEST(TextCoding, RoundTripsRandomCards) {
  // The fixed seed gives the same cards on every run, so a reported round can be repeated.
  std::mt19937 rng(7);
  const char* pieces[] = {"the ",         "other",    " ",    "  ", ".  ", "stone", "-----",
                          "\xC4\xC4\xC4", "\xC9\xCD", "{x}",  "$",  "~",   "\x7F",  "aaa",
                          "io",           "in it",    "\x05", "\t", "Q",   "..."};
  for (int round = 0; round < 300; ++round) {
    int lineCount = 1 + int(rng() % 50);
    // `lines` holds what is encoded, link codes included; `visible` holds the same text without
    // them, which is what decoding must give back.
    std::vector<Bytes> lines(static_cast<size_t>(lineCount));
    std::vector<Bytes> visible(static_cast<size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i) {
      if (rng() % 3 == 0) continue;  // empty lines, often
      Bytes& line = lines[size_t(i)];
      Bytes& seen = visible[size_t(i)];
      while (true) {
        Bytes piece = pieces[rng() % std::size(pieces)];
        bool linked = rng() % 8 == 0;
        // The visible text must fit the 80 columns and the stored line the 120 bytes encodeText
        // copies; the 4 leaves room for what link() adds.
        if (seen.size() + piece.size() > 80 || line.size() + piece.size() + 4 > 120) break;
        line += linked ? link(LINK_NOTE, piece, 5) : piece;
        seen += piece;
      }
    }
    Bytes coded = encodeText(lines);
    // At most 50 lines of 80 make 4000 cells, so the area cannot fill up. It starts zeroed because
    // the decoder leaves the cells it passes untouched.
    std::vector<uint8_t> area(6000, 0);
    ASSERT_EQ(decodeText(reinterpret_cast<const uint8_t*>(coded.data()), int(coded.size()), 80,
                         area.data(), 6000),
              DECODE_DONE);
    // Ends as the index of the last line with visible text, or -1 when there is none.
    int last = lineCount - 1;
    while (last >= 0 && visible[size_t(last)].empty()) --last;
    for (int i = 0; i < lineCount; ++i) {
      Bytes got(reinterpret_cast<const char*>(area.data()) + i * 80, 80);
      Bytes want = i <= last ? visible[size_t(i)] : "";
      // Padding with zeros compares all 80 cells, so a stray byte after the text fails too.
      want.resize(80, '\0');
      ASSERT_EQ(got, want) << "round " << round << " line " << i;
    }
  }
}

}  // namespace
