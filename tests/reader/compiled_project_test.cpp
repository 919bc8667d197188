// The reader's checked reading of compiled projects: the tour compiled by
// the compiler reads back with every card's text and links equal to its
// card file; damaged files are refused with the file and the fault named.
#include "reader/compiled_project.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cards/card_format.h"
#include "cards/card_names.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "project/compiler.h"
#include "project/project.h"
#include "project/project_list.h"
#include "reader/compiled_map.h"
#include "reader/dump.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;
// Taken from the source directory, which the build has to define as a string, so the tests do not
// depend on where they are run.
const fs::path kTour = fs::path(CORVANE_SOURCE_DIR) / ".." / "examples" / "tour";

// What a compiled card is expected to hold, worked out from the card file without the compiler.
struct SourceCard {
  int kind;
  std::vector<std::string> text;  // visible text, trailing blanks cut
  std::vector<ReaderLink> links;
};

// A card file's text and links as the compiled card should hold them.
SourceCard sourceOf(const CardWindow& w, int lines) {
  // Walks the bytes of each line and keeps the visible ones. Link codes take no column, so the
  // length of text so far is the column of the next character: a link on "in" after "Go " has
  // first 3 and last 4.
  SourceCard s{w.kind, {}, {}};
  for (int l = 0; l < lines; ++l) {
    std::string text;
    ReaderLink open{};
    for (int i = 0; i < MAX_LINE_BYTES && w.lines[l][i]; ++i) {
      uint8_t c = w.lines[l][i];
      if (isLinkStart(c)) {
        open = {c, l, int(text.size()), 0, 0};
      } else if (c == LINK_END) {
        open.last = int(text.size()) - 1;
        // The two bytes after LINK_END hold the card's number, while a compiled link holds the
        // card's place in compiled order, so the number is converted.
        open.target = compiledIndex(decodeCardRef(&w.lines[l][i + 1]));
        // Without includeNotes a Note link is expected to be dropped, though its words stay in the
        // text.
        if (open.code != LINK_NOTE || includeNotes) s.links.push_back(open);
        // Steps over the two bytes of the card's number, which would otherwise be taken for text
        // or link codes.
        i += 2;
      } else {
        text += char(c);
      }
    }
    // On a line of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole line
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    s.text.push_back(text);
  }
  return s;
}

class CompiledProjectRead : public ScenarioTest {
 protected:
  // The tour copied here and compiled: 1 when it compiled.
  int compileTour() {
    // Works on a copy, so compiling and damaging files leaves the example itself as it was.
    fs::copy(kTour, dir, fs::copy_options::recursive);
    startPlatform("");
    if (!loadCard(READ_HOMECARD, "TOUR", 0)) return 0;
    // The answers are queued before the compile starts, because the call below does not return to
    // the test while compileProject is asking.
    keys("y<Wait 100><Enter><Wait 100><Enter><Wait 100><Enter>");
    int result = 0;
    runUntilIdle([&] { result = compileProject(); });
    return result;
  }
  // Returns the error text, which is empty when the project was read.
  std::string read(ReaderProject* p) {
    std::string error;
    readCompiledProject("TOUR.HTX", p, &error);
    return error;
  }
  // Replaces bytes of a compiled file.
  void patch(const std::string& name, size_t at, const std::string& bytes) {
    // Replaces as many bytes as it is given, so the file keeps its length and later offsets still
    // hold. The bytes must lie within the file: a position past its end makes replace throw.
    std::string b = readFile(name);
    b.replace(at, bytes.size(), bytes);
    writeFile(name, b);
  }
};

TEST_F(CompiledProjectRead, TheTourReadsBackAsItsCardFiles) {
  ASSERT_EQ(compileTour(), 1);
  ReaderProject p;
  ASSERT_EQ(read(&p), "");
  ASSERT_EQ(readListFile("TOUR.CMP"), 1);
  // Compiled order is the Homecard, then the listed cards upwards, so numbers[i] is the card
  // number of p.cards[i]. The list's end gives a negative number.
  std::vector<int> numbers = {HOMECARD};
  for (int n = listNext(LIST_UP, HOMECARD); n >= 0; n = listNext(LIST_UP, n)) numbers.push_back(n);
  ASSERT_EQ(p.cards.size(), numbers.size());
  int texts = 0, graphics = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    std::string file = i == 0 ? "TOUR" : findCardFile(numbers[i]);
    // Card files are read into window 1, emptied each time so that nothing of the card before is
    // compared.
    clearWindow(1, 1);
    ASSERT_EQ(loadCard(i == 0 ? READ_HOMECARD : READ_CARD, file.c_str(), 1), 1) << file;
    const CardWindow& w = windows[1];
    const ReaderCard& c = p.cards[i];
    EXPECT_EQ(c.kind, w.kind) << file;
    // An index of -1 stands for no such card.
    EXPECT_EQ(c.more, w.hasMore ? compiledIndex(w.moreCard) : -1) << file;
    EXPECT_EQ(c.init, w.hasInit ? compiledIndex(w.initCard) : -1) << file;
    // Graphic, init and command cards are checked by what they hold, as the comparison of text
    // lines and links below does not apply to them.
    if (c.kind == KIND_GRAPHIC) {
      EXPECT_EQ(c.picture, "SCENE.PCX");
      EXPECT_EQ(c.hotspots.size(), 2u);
      ++graphics;
      continue;
    }
    if (c.kind == KIND_INIT || c.kind == KIND_COMMAND) {
      EXPECT_FALSE(c.commands.empty()) << file;
      continue;
    }
    ++texts;
    SourceCard s = sourceOf(w, p.cardLength);
    ASSERT_EQ(c.lines.size(), size_t(p.cardLength));
    for (int l = 0; l < p.cardLength; ++l)
      EXPECT_EQ(lineAsUtf8(c.lines[size_t(l)]), lineAsUtf8(s.text[size_t(l)]))
          << file << " line " << l;
    ASSERT_EQ(c.links.size(), s.links.size()) << file;
    for (size_t k = 0; k < s.links.size(); ++k) {
      const ReaderLink &a = c.links[k], &b = s.links[k];
      EXPECT_TRUE(a.code == b.code && a.line == b.line && a.first == b.first && a.last == b.last &&
                  a.target == b.target)
          << file << " link " << k;
    }
  }
  // Guards against a loop that passes because it compared too little.
  EXPECT_GT(texts, 5);
  EXPECT_EQ(graphics, 1);
  // The dump shows every card.
  std::string dump = dumpProject(p);
  EXPECT_NE(dump.find("card " + std::to_string(p.cards.size() - 1) + " "), std::string::npos);
  EXPECT_NE(dump.find("|                           A tour of Corvane\n"), std::string::npos);
}

// Each damage is refused by its file and what is wrong; nothing is read
// past a file's end.
TEST_F(CompiledProjectRead, DamagedFilesAreRefusedByNameAndFault) {
  ASSERT_EQ(compileTour(), 1);
  // Unharmed copies, from which both files are restored before each damage, so that faults do not
  // add up.
  const std::string index = readFile("TOUR.HTX"), part = readFile("TOU_.1");
  ReaderProject p;
  ASSERT_EQ(read(&p), "");
  int count = int(p.cards.size());
  // The part table starts at byte 160 with two bytes a part, followed by two bytes for each card's
  // offset. Card 1's offset is therefore at offsets + 2, low byte first: F0 FF is 65520.
  size_t offsets = 160 + 2;  // one part
  // The Homecard's first link record: after its 16 fixed bytes, hasMore
  // with its index, hasInit, the flag and the count.
  size_t homeLink = 3 + 16 + 3 + 1 + 2;
  // The number of cards is one past the last index, the smallest that must be refused. It is
  // written high byte first: 300 cards would give 01 2C.
  std::string beyond = {char(count >> 8), char(count & 255)};
  struct Case {
    const char* file;
    size_t at;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"TOUR.HTX", 2, "\x05", "TOUR.HTX: not the index file of a compiled project"},
      {"TOUR.HTX", 16, "\x17", "TOUR.HTX: its card length is 23, not 24 or 25"},
      {"TOUR.HTX", 7, std::string("\x7F\x00", 2), "TOUR.HTX: it holds 32512 cards"},
      {"TOUR.HTX", 5, std::string("\x00\x02", 2), "TOU_.2: cannot be opened"},
      {"TOUR.HTX", 160, std::string("\x00\x03", 2),
       "TOUR.HTX: its part table does not end at the last card"},
      {"TOUR.HTX", 18, beyond,
       ("TOUR.HTX: the Designated Home leads to card " + std::to_string(count) +
        ", beyond the last card " + std::to_string(count - 1))},
      {"TOUR.HTX", offsets + 2, "\xF0\xFF", "TOU_.1: card 1 starts at 65520, outside the file"},
      {"TOU_.1", homeLink + 4, beyond,
       ("TOU_.1: card 0's link 1 leads to card " + std::to_string(count) +
        ", beyond the last card " + std::to_string(count - 1))},
      {"TOU_.1", homeLink + 1, "\x30", "TOU_.1: card 0's link 1 stands below the last card line"},
      {"TOU_.1", 0, std::string(1, '\0'), "TOU_.1: not a part file of a compiled project"},
      {"TOU_.1", 3 + 2, std::string("\xFF\x00", 2), "TOU_.1: card 0 runs past the end of the file"},
  };
  for (const Case& c : cases) {
    writeFile("TOUR.HTX", index);
    writeFile("TOU_.1", part);
    patch(c.file, c.at, c.bytes);
    EXPECT_EQ(read(&p), c.error) << c.file << " at " << c.at;
  }
  // Cut short anywhere, the part file is refused.
  writeFile("TOUR.HTX", index);
  // The cuts run from an empty file to one that lacks just its last byte. The size_t casts give
  // the list a single type.
  for (size_t cut : {size_t(0), size_t(2), size_t(10), part.size() / 2, part.size() - 1}) {
    writeFile("TOU_.1", part.substr(0, cut));
    EXPECT_NE(read(&p), "") << "cut at " << cut;
  }
  writeFile("TOU_.1", part);
  // Byte 170 lies among the card offsets, which start at 162: only four of them are left.
  writeFile("TOUR.HTX", index.substr(0, 170));
  EXPECT_EQ(read(&p), "TOUR.HTX: it ends inside its tables");
  fs::remove(dir / "TOU_.1");
  writeFile("TOUR.HTX", index);
  EXPECT_EQ(read(&p), "TOU_.1: cannot be opened");
}

// The packed map at the index file's end reads back as the map text the
// same compile wrote, each letter standing for a card with its keyname.
TEST_F(CompiledProjectRead, TheTourMapReadsBackAsItsMapText) {
  ASSERT_EQ(compileTour(), 1);
  ReaderProject p;
  ASSERT_EQ(read(&p), "");
  ReaderMap map;
  std::string error;
  ASSERT_EQ(parseCompiledMap(p.map, int(p.cards.size()), &map, &error), 1) << error;
  std::string text = readFile("TOUR.MAP");
  std::vector<std::string> lines;
  // Each line ends with a carriage return and a line feed; text after the last such pair would not
  // be taken.
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  // The map text opens with a HOME line that the packed map does not have, so packed line n
  // belongs to text line n + 1.
  ASSERT_EQ(lines.size(), map.lines.size() + 1);
  EXPECT_EQ(lines[0], "HOME");
  ASSERT_EQ(readListFile("TOUR.CMP"), 1);
  std::vector<int> numbers = {HOMECARD};
  for (int n = listNext(LIST_UP, HOMECARD); n >= 0; n = listNext(LIST_UP, n)) numbers.push_back(n);
  for (size_t n = 0; n < map.lines.size(); ++n) {
    const ReaderMapLine& line = map.lines[n];
    EXPECT_EQ(lineAsUtf8(line.drawing), lineAsUtf8(lines[n + 1])) << "line " << n;
    ASSERT_EQ(line.letterColumns.size(), line.cards.size());
    for (size_t c = 0; c < line.cards.size(); ++c) {
      // The map names cards by compiled index; numbers turns that into the card number by which
      // the file is found.
      std::string file = findCardFile(numbers[size_t(line.cards[c])]);
      clearWindow(1, 1);
      ASSERT_EQ(loadCard(READ_CARD, file.c_str(), 1), 1) << file;
      EXPECT_EQ(line.keynames[c], windows[1].keyname) << file;
    }
  }
}

// A damaged map is refused with what is wrong; cut short anywhere, it is
// refused and nothing is read past its end.
TEST_F(CompiledProjectRead, ADamagedMapIsRefusedByItsFault) {
  ASSERT_EQ(compileTour(), 1);
  ReaderProject p;
  ASSERT_EQ(read(&p), "");
  const int count = int(p.cards.size());
  ReaderMap map;
  std::string error;
  struct Case {
    // The header takes 17 bytes, and the first line's record follows: its count of cards at 17 and
    // its first card at 19, both low byte first, so FF 7F is 32767.
    size_t at;
    std::string bytes;
    std::string error;
  } cases[] = {
      {0, "MPY", "the map does not start with its header"},
      {3, "\x7F", "the map claims more lines than its pieces hold"},
      {9, "\x7F", "the map sizes do not add up to its length"},
      {17, std::string("\x00\x00", 2), "the map line 1 has 0 cards"},
      {19, std::string("\xFF\x7F", 2), "the map line 1 leads to card 32767, outside the project"},
  };
  for (const Case& c : cases) {
    std::string bytes = p.map;
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_EQ(parseCompiledMap(bytes, count, &map, &error), 0) << c.at;
    EXPECT_EQ(error, c.error) << c.at;
  }
  for (size_t cut = 1; cut < p.map.size(); cut += 7) {
    // Emptied first, so that a message found afterwards comes from this call.
    error.clear();
    EXPECT_EQ(parseCompiledMap(p.map.substr(0, cut), count, &map, &error), 0) << cut;
    EXPECT_FALSE(error.empty()) << cut;
  }
  // A header of zeros is a valid map without lines, not damage.
  std::string empty = "MPX" + std::string(14, '\0');
  ASSERT_EQ(parseCompiledMap(empty, count, &map, &error), 1);
  EXPECT_TRUE(map.lines.empty());
  // A map of one line: its cards and keynames, no drawing.
  std::string one = std::string("MPX\0\1\0\1\0\7\0\4\0\0\0\0\0\7", 17) +
                    std::string("\1\0\3\0", 4) + std::string("Lions\n\0", 7);
  // The four bytes after the header say one card, index 3; the last seven are its keyname with a
  // line feed and a zero. The lengths are spelled out because the literals contain zeros.
  ASSERT_EQ(parseCompiledMap(one, count, &map, &error), 1) << error;
  ASSERT_EQ(map.lines.size(), 1u);
  EXPECT_EQ(map.lines[0].cards, std::vector<int>{3});
  EXPECT_EQ(map.lines[0].keynames, std::vector<std::string>{"Lions"});
  EXPECT_EQ(map.lines[0].drawing, "");
}

// The last letter of the base gives way to an underscore, so a one-letter name leaves only that,
// and a directory in front is kept. A part's number follows the dot, as in TOU_.1.
TEST(PartBase, ThePartFilesNameTheIndexFilesBase) {
  EXPECT_EQ(partBaseOf("TOUR.HTX"), "TOU_.");
  EXPECT_EQ(partBaseOf("A.HTX"), "_.");
  EXPECT_EQ(partBaseOf("sub/TOUR.HTX"), "sub/TOU_.");
}

}  // namespace
