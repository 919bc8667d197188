/*
 * Loads a compiled project's index and part files and turns them into cards. readCompiledProject
 * fetches the files and hands their bytes to parseCompiledProject, which checks the index header,
 * then its tables, then reads each card from the part that holds it with the reader for its kind.
 * The card readers work through Bytes windows, which answer -1 at their end, and report through
 * Check, which puts the file name before the message. Functions that return int give 1 or 0, apart
 * from the number readers and the part count; after a 0 the project may be half filled.
 */
#include "reader/compiled_project.h"

#include <cstring>

#include "cards/card_format.h"
#include "platform/dos_fs.h"
#include "project/commands.h"
#include "project/text_coding.h"

namespace {

// The third byte of a file, after the mark and the version, tells a part file from an index.
constexpr int TYPE_PART = 6;
constexpr int TYPE_INDEX = 9;
constexpr int INDEX_HEADER = 160;
// Mark, version and type; no card can start before this offset.
constexpr int PART_HEADER = 3;
constexpr int MOST_CARDS = 32001;  // every card number and the Homecard
// Card offsets are 16-bit numbers, so no card could start beyond this.
constexpr int PART_MOST_BYTES = 65535;
// Header, both tables at their largest and a packed map: anything longer
// is not an index file.
constexpr long INDEX_MOST_BYTES = 4L << 20;
constexpr int TEXT_CARD_FIXED = 16;  // to the hasMore byte
constexpr int GRAPHIC_NAME_AT = 15;
// Mark, kind, two bytes of size, two of parent and the record count come before the records.
constexpr int COMMAND_RECORDS_AT = 7;
// The code byte and the two-byte length.
constexpr int RECORD_HEAD = 3;
constexpr int TITLE_AT = 31, TITLE_BYTES = 33;

// A window on bytes that answers -1 past its end instead of reading on.
struct Bytes {
  // Held by reference, so the string must outlive the window. Reads are checked against `to`
  // alone: whoever makes a window must keep `to` within the string.
  const std::string& b;
  size_t from, to;  // the window: [from, to)
  size_t at;
  // Stays set once a read has failed, so a caller may read several fields and test once
  // afterwards.
  bool past = false;
  Bytes(const std::string& bytes, size_t start, size_t end)
      : b(bytes), from(start), to(end), at(start) {}
  int byte() {
    if (at >= to) return past = true, -1;
    return uint8_t(b[at++]);
  }
  // The two declarations run in order, so the first byte read is the high one.
  int big() {
    int hi = byte(), lo = byte();
    return past ? -1 : hi << 8 | lo;
  }
  int little() {
    int lo = byte(), hi = byte();
    return past ? -1 : hi << 8 | lo;
  }
  // `at` may be set by hand beyond a short window; the test keeps the difference from wrapping.
  size_t left() const { return at < to ? to - at : 0; }
};

// Ties the place for the message to the file it speaks of, so index and part files name
// themselves.
struct Check {
  std::string* error;
  std::string file;
  int fail(const std::string& what) {
    *error = file + ": " + what;
    return 0;
  }
};

std::string cardName(int index) { return "card " + std::to_string(index); }

bool isLinkCode(int c) {
  return c == LINK_DOOR || c == LINK_NOTE || c == LINK_GRAPHIC || c == LINK_ACTION ||
         c == LINK_CROSS;
}

// A target of -1 comes from a window that ran out and gets its own message. With 10 cards, 0 to 9
// pass.
int targetIn(Check& k, int target, int count, const std::string& what) {
  if (target < 0) return k.fail(what + " runs past the end of the card");
  if (target >= count)
    return k.fail(what + " leads to card " + std::to_string(target) + ", beyond the last card " +
                  std::to_string(count - 1));
  return 1;
}

int readTextCard(Check& k, Bytes& r, int index, int count, int cardLength, ReaderCard* c) {
  std::string name = cardName(index);
  size_t start = r.at;
  r.byte();
  c->kind = r.byte();
  // `h` is the length of the header, counted from the card's mark; the packed text follows it
  // directly.
  int h = r.big(), textLength = r.big();
  c->parent = r.big();
  // The text is measured against what remains after the header, and only once the header is known
  // to fit, so neither subtraction wraps.
  if (r.past || size_t(h) > r.to - start || size_t(textLength) > r.to - start - size_t(h))
    return k.fail(name + " runs past the end of the file");
  // Three one-byte flags follow the fixed fields even when nothing else does.
  if (h < TEXT_CARD_FIXED + 3) return k.fail(name + " has a header too short for its fields");
  if (!targetIn(k, c->parent, count, name + "'s parent")) return 0;
  Bytes head(r.b, start, start + size_t(h));
  head.at = start + TEXT_CARD_FIXED;
  // A flag of 1 is followed by a two-byte card index, a 0 by nothing, so the later fields have no
  // fixed place and must be read in this order.
  int hasMore = head.byte();
  if (hasMore == 1 && !targetIn(k, c->more = head.big(), count, name + "'s More link")) return 0;
  int hasInit = head.byte();
  if (hasInit == 1 && !targetIn(k, c->init = head.big(), count, name + "'s Init link")) return 0;
  int flag = head.byte();
  // Flags read past the end are -1 and slip through the tests above; they are caught here.
  if (head.past) return k.fail(name + "'s header ends inside its fields");
  if (hasMore > 1 || hasInit > 1 || flag > 1)
    return k.fail(name + " has a flag that is neither 0 nor 1");
  if (flag == 1) {
    // Each link takes six bytes: code, line, first and last column, and a two-byte target. Three
    // links need 18, and once they are known to be there the reads below cannot run out.
    int n = head.byte();
    if (n < 0 || head.left() < size_t(n) * 6)
      return k.fail(name + "'s link table runs past its header");
    for (int i = 0; i < n; ++i) {
      ReaderLink l;
      l.code = head.byte();
      l.line = head.byte();
      l.first = head.byte();
      l.last = head.byte();
      l.target = head.big();
      std::string what = name + "'s link " + std::to_string(i + 1);
      if (!isLinkCode(l.code))
        return k.fail(what + " has the unknown code " + std::to_string(l.code));
      if (l.line >= cardLength) return k.fail(what + " stands below the last card line");
      // Both columns are inclusive, so one-character links have first equal to last.
      if (l.first > l.last || l.last >= CARD_TEXT_WIDTH)
        return k.fail(what + " has columns outside the card");
      if (!targetIn(k, l.target, count, what)) return 0;
      c->links.push_back(l);
    }
  }
  // Exact use of the header shows that its length and its flags tell the same story.
  if (head.at != head.to) return k.fail(name + "'s header length does not match its fields");
  // Filled with zeros so that cells the text never writes can be told apart and become spaces
  // below.
  std::vector<uint8_t> area(EXPAND_AREA_SIZE, 0);
  decodeText(reinterpret_cast<const uint8_t*>(r.b.data()) + start + size_t(h), textLength,
             CARD_TEXT_WIDTH, area.data(), int(area.size()));
  // Row l starts at l times CARD_TEXT_WIDTH, so the area must hold cardLength full rows: 2000
  // bytes for 25 lines of 80.
  for (int l = 0; l < cardLength; ++l) {
    std::string line(reinterpret_cast<const char*>(area.data()) + l * CARD_TEXT_WIDTH,
                     CARD_TEXT_WIDTH);
    for (char& ch : line)
      if (ch == 0) ch = ' ';
    c->lines.push_back(line);
  }
  r.at = start + size_t(h) + size_t(textLength);
  return 1;
}

int readGraphicCard(Check& k, Bytes& r, int index, int count, ReaderCard* c) {
  std::string name = cardName(index);
  size_t start = r.at;
  r.byte();
  c->kind = r.byte();
  int size = r.big();
  c->parent = r.big();
  if (r.past || size_t(size) > r.to - start) return k.fail(name + " runs past the end of the file");
  if (!targetIn(k, c->parent, count, name + "'s parent")) return 0;
  // From here on reads are bounded by the card's own size, not the file's. A size too small for
  // the fixed fields leaves `at` beyond the window, and the first read answers -1.
  Bytes g(r.b, start, start + size_t(size));
  g.at = start + GRAPHIC_NAME_AT;
  // Stops at the NUL or at the window's end; the test of `past` after the fixed fields tells the
  // two apart.
  for (int ch; (ch = g.byte()) > 0;) c->picture += char(ch);
  c->mode = g.byte();
  c->width = g.big();
  c->height = g.big();
  int spots = g.byte();
  if (g.past) return k.fail(name + "'s picture description runs past the card");
  for (int i = 0; i < spots; ++i) {
    ReaderHotspot h;
    h.target = g.big();
    std::string what = name + "'s hotspot " + std::to_string(i + 1);
    if (!targetIn(k, h.target, count, what)) return 0;
    // The definition is taken byte by byte up to its FE hex end mark, without looking into its
    // runs.
    for (int ch; (ch = g.byte()) != 0xFE;) {
      if (ch < 0) return k.fail(what + " runs past the card");
      h.definition += char(ch);
    }
    c->hotspots.push_back(h);
  }
  // The last hotspot must end exactly where the card's size says.
  if (g.at != g.to) return k.fail(name + "'s size does not match its hotspots");
  r.at = g.to;
  return 1;
}

// The NUL-ended text at the reader's place.
int readText(Bytes& r, std::string* out) {
  // Text is added to `*out`, so callers pass an empty string. A NUL at once gives an empty text
  // and counts as success.
  for (int ch; (ch = r.byte()) != 0;) {
    if (ch < 0) return 0;
    *out += char(ch);
  }
  return 1;
}

int readCommand(Check& k, Bytes& g, const std::string& what, int count, ReaderCommand* cmd) {
  size_t start = g.at;
  cmd->code = g.byte();
  int length = g.big();
  if (g.past) return k.fail(what + " runs past the card");
  if (cmd->code == COMMAND_RUN) {
    // Its length counts the characters alone: the structure says where it ends.
    int args = g.byte();
    // A missing count is -1, which skips the loop and is caught by the test after it.
    for (int a = 0; a < args; ++a) {
      std::string word;
      if (!readText(g, &word)) return k.fail(what + " runs past the card");
      cmd->words.push_back(word);
    }
    if (g.past) return k.fail(what + " runs past the card");
    return 1;
  }
  // For the other commands the length runs from the code byte and includes the head. A card list
  // of length 7 leaves 4 bytes, two cards.
  if (length < RECORD_HEAD || size_t(length) > g.to - start)
    return k.fail(what + " has a length outside the card");
  Bytes p(g.b, start + RECORD_HEAD, start + size_t(length));
  switch (cmd->code) {
    case COMMAND_RANDOM_INCLUDE:
    case COMMAND_RANDOM_EXCLUDE:
      // Cards are two bytes each, and an empty list is refused as well.
      if (p.left() % 2 || p.left() == 0) return k.fail(what + " has a card list of odd length");
      while (p.left()) {
        int target = p.big();
        if (!targetIn(k, target, count, what)) return 0;
        cmd->cards.push_back(target);
      }
      break;
    // These two are complete with their code; bytes their length may cover beyond the head are
    // passed over.
    case COMMAND_RANDOM_ALL:
    case COMMAND_RANDOM_JUMP: break;
    case COMMAND_RUNBAT: {
      std::string text;
      if (!readText(p, &text)) return k.fail(what + " has a command line without its end");
      cmd->words.push_back(text);
      break;
    }
    // This text has no NUL to end it: it fills the rest of the record.
    case COMMAND_PLAY: cmd->words.push_back(g.b.substr(p.from, p.to - p.from)); break;
    default: return k.fail(what + " has the unknown code " + std::to_string(cmd->code));
  }
  // The next record is found by the declared length, not by how far the contents were read.
  g.at = start + size_t(length);
  return 1;
}

int readCommandCard(Check& k, Bytes& r, int index, int count, ReaderCard* c) {
  std::string name = cardName(index);
  size_t start = r.at;
  r.byte();
  c->kind = r.byte();
  int size = r.big();
  c->parent = r.big();
  int records = r.byte();
  // A size under 7 would put the window's end before its start, so it is refused before the window
  // is made.
  if (r.past || size_t(size) > r.to - start || size < COMMAND_RECORDS_AT)
    return k.fail(name + " runs past the end of the file");
  if (!targetIn(k, c->parent, count, name + "'s parent")) return 0;
  Bytes g(r.b, start + COMMAND_RECORDS_AT, start + size_t(size));
  for (int i = 0; i < records; ++i) {
    ReaderCommand cmd;
    if (!readCommand(k, g, name + "'s command " + std::to_string(i + 1), count, &cmd)) return 0;
    c->commands.push_back(cmd);
  }
  // The record count and the card's size must agree: bytes after the last record are refused.
  if (g.at != g.to) return k.fail(name + "'s size does not match its commands");
  r.at = g.to;
  return 1;
}

// An empty file and a failure both give an empty string. Callers tell them apart by `*error`,
// which must therefore be empty beforehand.
std::string readWhole(const std::string& name, std::string* error, long most) {
  int h = dosOpenRead(name.c_str());
  if (h < 0) {
    *error = name + ": cannot be opened";
    return {};
  }
  long length = dosFileLength(h);
  // Tested before the buffer is made; a negative length means it could not be had.
  if (length < 0 || length > most) {
    dosClose(h);
    *error = name + ": too long for a compiled file";
    return {};
  }
  std::string bytes(size_t(length), '\0');
  int got = length ? dosRead(h, reinterpret_cast<uint8_t*>(bytes.data()), int(length)) : 0;
  dosClose(h);
  if (got != int(length)) {
    *error = name + ": cannot be read";
    return {};
  }
  return bytes;
}

}  // namespace

std::string partBaseOf(const std::string& indexName) {
  size_t slash = indexName.find_last_of("\\/");
  size_t dot = indexName.rfind('.');
  // A dot in a directory name is no extension: in A.B\TOUR the last dot stands before the slash,
  // so the whole name is the base and gives A.B\TOU_.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    dot = indexName.size();
  size_t stem = slash == std::string::npos ? 0 : slash + 1;
  std::string base = indexName.substr(0, dot);
  // With nothing before the dot, as in DIR\.HTX, the last character of the base would be the
  // slash, which must stay.
  if (dot > stem) base.back() = '_';
  return base + ".";
}

int compiledPartCount(const std::string& index) {
  // The size test also covers the direct reads of header bytes in parseCompiledProject, which
  // calls this first.
  if (index.size() < INDEX_HEADER || uint8_t(index[0]) != FILE_MARK ||
      uint8_t(index[1]) != FILE_VERSION || uint8_t(index[2]) != TYPE_INDEX)
    return -1;
  return uint8_t(index[5]) << 8 | uint8_t(index[6]);
}

int parseCompiledProject(const std::string& indexName, const std::string& index,
                         const std::vector<std::string>& parts, ReaderProject* p,
                         std::string* error) {
  *p = ReaderProject{};
  p->indexName = indexName;
  Check k{error, indexName};
  if (compiledPartCount(index) < 0) return k.fail("not the index file of a compiled project");
  Bytes r(index, 0, index.size());
  r.at = 3;
  // The stored header length must be the one the fixed offsets here are made for.
  if (r.big() != INDEX_HEADER) return k.fail("its header is not 160 bytes long");
  int partCount = r.big(), count = r.big();
  p->cardLength = uint8_t(index[16]);
  r.at = 18;
  p->designatedHome = r.big();
  int commandCount = r.big();
  p->frame = uint8_t(index[22]);
  // The title ends at its NUL, or after 33 bytes if no NUL comes sooner.
  size_t titleEnd = index.find('\0', TITLE_AT);
  if (titleEnd == std::string::npos || titleEnd > TITLE_AT + TITLE_BYTES)
    titleEnd = TITLE_AT + TITLE_BYTES;
  p->title = index.substr(TITLE_AT, titleEnd - TITLE_AT);

  if (p->cardLength != 24 && p->cardLength != 25)
    return k.fail("its card length is " + std::to_string(p->cardLength) + ", not 24 or 25");
  if (p->frame > 6) return k.fail("its frame style " + std::to_string(p->frame) + " is unknown");
  if (count < 1 || count > MOST_CARDS)
    return k.fail("it holds " + std::to_string(count) + " cards");
  // Each part holds at least one card, so there cannot be more parts than cards.
  if (partCount < 1 || partCount > MAX_PART_FILES || partCount > count)
    return k.fail("it names " + std::to_string(partCount) + " part files");
  if (!targetIn(k, p->designatedHome, count, "the Designated Home")) return 0;
  // Every entry takes two bytes: 2 parts, 10 cards and 1 command card end the tables at 160 + 4 +
  // 20 + 2 = 186. With that many bytes present, the table reads below cannot run out.
  size_t tables =
      INDEX_HEADER + 2 * size_t(partCount) + 2 * size_t(count) + 2 * size_t(commandCount);
  if (index.size() < tables) return k.fail("it ends inside its tables");

  r.at = INDEX_HEADER;
  std::vector<int> lastOfPart;
  for (int n = 0; n < partCount; ++n) {
    // A part closed before the next card ends one before its last card;
    // the last part ends at its own last card.
    int entry = int16_t(uint16_t(r.big()));
    // Entries are signed because a first part that holds card 0 alone is stored as FFFF hex, -1,
    // and becomes 0 here.
    lastOfPart.push_back(n + 1 < partCount ? entry + 1 : entry);
  }
  for (int n = 0; n < partCount; ++n) {
    int previous = n ? lastOfPart[size_t(n - 1)] : -1;
    // Parts before the last must leave at least one card for those after them; with 10 cards they
    // end at card 8 or sooner.
    int limit = n + 1 < partCount ? count - 1 : count;
    if (lastOfPart[size_t(n)] <= previous || lastOfPart[size_t(n)] >= limit)
      return k.fail("its part table is out of order at part " + std::to_string(n + 1));
  }
  // With the last entry at the last card, the search for a card's part below cannot run off the
  // table.
  if (lastOfPart.back() != count - 1) return k.fail("its part table does not end at the last card");
  std::vector<int> offsets;
  // Offsets and command cards are stored low byte first, unlike the part table and the header.
  for (int i = 0; i < count; ++i) offsets.push_back(r.little());
  for (int i = 0; i < commandCount; ++i) {
    int c = r.little();
    if (!targetIn(k, c, count, "the Init and Command table's entry " + std::to_string(i + 1)))
      return 0;
    p->commandCards.push_back(c);
  }
  // Whatever follows the tables is kept packed and unchecked; parseCompiledMap takes such bytes.
  p->map = index.substr(r.at);
  if (int(parts.size()) < partCount) return k.fail("part files are missing");

  const std::string base = partBaseOf(indexName);
  int part = 0;
  for (int i = 0; i < count; ++i) {
    while (i > lastOfPart[size_t(part)]) ++part;
    // Cards stand in part order, so `part` only moves forward. With parts ending at cards 3 and 9,
    // card 4 is the first taken from the second.
    const std::string& bytes = parts[size_t(part)];
    Check pk{error, base + std::to_string(part + 1)};
    if (bytes.size() < PART_HEADER || uint8_t(bytes[0]) != FILE_MARK ||
        uint8_t(bytes[1]) != FILE_VERSION || uint8_t(bytes[2]) != TYPE_PART)
      return pk.fail("not a part file of a compiled project");
    size_t at = size_t(offsets[size_t(i)]);
    // Only the start is checked here; each card reader checks the card's length against the rest
    // of the file.
    if (at < PART_HEADER || at >= bytes.size())
      return pk.fail(cardName(i) + " starts at " + std::to_string(at) + ", outside the file");
    Bytes cr(bytes, at, bytes.size());
    if (cr.b[at] != char(FILE_MARK)) return pk.fail(cardName(i) + " does not start with its mark");
    ReaderCard c;
    // The kind is looked at without moving the window, as the readers start from the mark. When
    // the mark is the file's last byte it counts as 0, and the chosen reader then refuses the card
    // for running past the end.
    int kind = uint8_t(bytes.size() > at + 1 ? bytes[at + 1] : 0);
    // A kind that is neither graphic, Init nor Command is read as a text card.
    int ok = kind == KIND_GRAPHIC ? readGraphicCard(pk, cr, i, count, &c)
             : kind == KIND_INIT || kind == KIND_COMMAND
                 ? readCommandCard(pk, cr, i, count, &c)
                 : readTextCard(pk, cr, i, count, p->cardLength, &c);
    if (!ok) return 0;
    if (i == 0 && c.kind != KIND_HOME) return pk.fail("its first card is not a Homecard");
    p->cards.push_back(std::move(c));
  }
  return 1;
}

int readCompiledProject(const std::string& indexName, ReaderProject* project, std::string* error) {
  // readWhole reports failure only through this string, so an old message would look like a new
  // one.
  error->clear();
  std::string index = readWhole(indexName, error, INDEX_MOST_BYTES);
  if (!error->empty()) return 0;
  int partCount = compiledPartCount(index);
  if (partCount < 0) return *error = indexName + ": not the index file of a compiled project", 0;
  // With no parts loaded the parse still refuses the index for its count, before it looks at the
  // parts.
  if (partCount > MAX_PART_FILES) partCount = 0;  // the parse says why
  std::vector<std::string> parts;
  const std::string base = partBaseOf(indexName);
  for (int n = 1; n <= partCount; ++n) {
    // Part files are numbered from 1, while their place in `parts` counts from 0.
    parts.push_back(readWhole(base + std::to_string(n), error, PART_MOST_BYTES));
    if (!error->empty()) return 0;
  }
  return parseCompiledProject(indexName, index, parts, project, error);
}
