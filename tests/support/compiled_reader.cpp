/*
 * Parses a compiled index and its part files into plain structs that a test can compare.
 * readCompiled takes the counts from the index header, then the tables they size, and then visits
 * the cards in index order, loading a part file whenever a card opens one. For each card it hands
 * readCard a Reader placed at the card's offset. Reads past the end do not throw: they set a flag,
 * which is looked at once a table or card is done. The first card with an error ends the reading,
 * and the text is left in the project's error field.
 */
#include "support/compiled_reader.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "project/text_coding.h"

namespace {

std::string slurp(const std::filesystem::path& p, bool* ok) {
  std::ifstream f(p, std::ios::binary);
  *ok = bool(f);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A cursor over bytes it does not own, so the string must outlive it. Past the end, byte() gives 0
// and sets `bad`, which stays set; callers can read a whole structure and check once.
struct Reader {
  const std::string& b;
  size_t at = 0;
  bool bad = false;
  int byte() {
    if (at >= b.size()) return bad = true, 0;
    return uint8_t(b[at++]);
  }
  // The high byte is read in a statement of its own because C++ leaves the order of the operands
  // of | open. Bytes 1, 44 give 1 * 256 + 44 = 300.
  int big() {
    int hi = byte();
    return hi << 8 | byte();
  }
  int little() {
    int lo = byte();
    return lo | byte() << 8;
  }
};

// The text is expanded into a zeroed grid of CARD_TEXT_WIDTH columns a line, and the lines are cut
// from it. Cells left at zero count as blanks, and empty lines at the end are dropped, so the
// result may be shorter than cardLength.
std::vector<std::string> decodeLines(const std::string& text, int cardLength) {
  std::vector<uint8_t> area(EXPAND_AREA_SIZE, 0);
  decodeText(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), CARD_TEXT_WIDTH,
             area.data(), int(area.size()));
  std::vector<std::string> lines;
  for (int l = 0; l < cardLength; ++l) {
    std::string line(reinterpret_cast<const char*>(area.data()) + l * CARD_TEXT_WIDTH,
                     CARD_TEXT_WIDTH);
    for (char& c : line)
      if (c == 0) c = ' ';
    // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// One card at the reader's place.
CompiledCard readCard(Reader& r, int cardLength, std::string* error) {
  CompiledCard c;
  size_t start = r.at;
  // An error does not stop the reading here; a later check may replace the message.
  if (r.byte() != 0xEC) *error = "no card mark at " + std::to_string(start);
  c.kind = r.byte();
  if (c.kind == 1) {
    c.size = r.big();
    c.parent = r.big();
    // Mark, kind, size and parent take six bytes; the picture name is read from byte 15, whatever
    // stands between. It ends at a NUL, which the next read steps over.
    r.at = start + 15;
    while (r.at < r.b.size() && r.b[r.at]) c.picture += r.b[r.at++];
    r.byte();
    c.mode = r.byte();
    c.width = r.big();
    c.height = r.big();
    int k = r.byte();
    for (int i = 0; i < k; ++i) {
      CompiledHotspot h{r.big(), ""};
      while (r.at < r.b.size() && uint8_t(r.b[r.at]) != 0xFE) h.definition += r.b[r.at++];
      r.byte();
      c.hotspots.push_back(h);
    }
  } else if (c.kind == 73 || c.kind == 23) {
    c.size = r.big();
    c.parent = r.big();
    int count = r.byte();
    for (int i = 0; i < count; ++i) {
      // Records are kept as raw bytes, from the code byte up to where the next record begins.
      size_t recordStart = r.at;
      int code = r.byte();
      int length = r.big();
      if (code == 12) {  // RUN: the stored length counts its characters only
        // The end of a RUN record is found by stepping over its NUL-terminated arguments. The test
        // of `bad` ends the loop when the bytes run out, though byte() then keeps giving 0.
        int args = r.byte();
        for (int a = 0; a < args; ++a)
          while (r.byte() != 0 && !r.bad) {
          }
        (void)length;
      } else {
        // For other records the length counts from the code byte, so it includes the code and the
        // length field itself.
        r.at = recordStart + size_t(length);
      }
      c.commands.push_back(r.b.substr(recordStart, r.at - recordStart));
    }
  } else {
    int h = r.big();
    int textLength = r.big();
    c.parent = r.big();
    r.at = start + 16;
    // More, Init and the link table are optional: a flag byte stands before each, and a zero flag
    // means that nothing of that field follows.
    if (r.byte()) c.more = r.big();
    if (r.byte()) c.init = r.big();
    if (r.byte()) {
      int n = r.byte();
      for (int i = 0; i < n; ++i) {
        CompiledLink l{};
        l.code = r.byte();
        l.line = r.byte();
        l.first = r.byte();
        l.last = r.byte();
        l.target = r.big();
        c.links.push_back(l);
      }
    }
    // The header's fields must end exactly where its stored length says the text begins; a field
    // misread above shows up here.
    if (r.at != start + size_t(h)) *error = "text card header length does not match";
    c.lines = decodeLines(r.b.substr(start + size_t(h), size_t(textLength)), cardLength);
    c.size = h + textLength;
    r.at = start + size_t(c.size);
  }
  if (r.at != start + size_t(c.size)) *error = "card size does not match its bytes";
  // Checked last, so that running out of bytes is reported rather than the mismatches it causes.
  if (r.bad) *error = "card runs past its part";
  return c;
}

}  // namespace

CompiledProject readCompiled(const std::filesystem::path& dir, const std::string& index,
                             const std::string& partBase) {
  CompiledProject p;
  bool ok = false;
  std::string bytes = slurp(dir / index, &ok);
  if (!ok) return p.error = "no index file", p;
  Reader r{bytes};
  if (r.byte() != 0xEC || r.byte() != 3 || r.byte() != 9 || r.big() != 160)
    return p.error = "not an index file", p;
  p.parts = r.big();
  p.cardCount = r.big();
  p.cardLength = uint8_t(bytes[16]);
  r.at = 18;
  p.designatedHome = r.big();
  int commandCount = r.big();
  p.frame = uint8_t(bytes[22]);
  p.title = bytes.substr(31, 33);
  p.title.resize(p.title.find('\0') == std::string::npos ? p.title.size() : p.title.find('\0'));
  r.at = 160;
  for (int i = 0; i < p.parts; ++i) p.partEnds.push_back(r.big());
  // The card offsets and command cards are stored low byte first, unlike the header fields and the
  // part ends.
  for (int i = 0; i < p.cardCount; ++i) p.offsets.push_back(r.little());
  for (int i = 0; i < commandCount; ++i) p.commandCards.push_back(r.little());
  if (r.bad) return p.error = "index file too short", p;
  p.map = bytes.substr(r.at);

  // Cards follow one another; a card at offset 3 after the first opens
  // the next part.
  int part = 0;
  std::string partBytes;
  for (int i = 0; i < p.cardCount; ++i) {
    if (i == 0 || p.offsets[size_t(i)] == 3) {
      ++part;
      partBytes = slurp(dir / (partBase + std::to_string(part)), &ok);
      if (!ok) return p.error = "no part " + std::to_string(part), p;
      if (partBytes.substr(0, 3) != "\xEC\x03\x06") return p.error = "not a part file", p;
    }
    // A new Reader for each card, as partBytes is replaced when a part opens. Starting at the
    // stored offset tests the offset table too: a wrong entry most likely misses the card mark.
    Reader cr{partBytes, size_t(p.offsets[size_t(i)])};
    CompiledCard c = readCard(cr, p.cardLength, &p.error);
    c.part = part;
    c.offset = p.offsets[size_t(i)];
    p.cards.push_back(c);
    if (!p.error.empty()) return p;
  }
  if (part != p.parts) p.error = "part count does not match";
  return p;
}
