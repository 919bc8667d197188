// Compile Project on small projects on disk: the compiled files byte for
// byte (a Homecard alone; Door, Note, More, Graphic, Action and Init links;
// Include Notes off; a project that needs two part files), the listing,
// and the ways a compile stops, each leaving the last compiled project as
// it was.
#include "project/compiler.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "project/project.h"
#include "project/project_list.h"
#include "project/text_coding.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/compiled_reader.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out += char(uint8_t(v));
  return out;
}
Bytes be(int v) { return bytes({v >> 8, v & 255}); }

Bytes link(uint8_t code, const char* word, int target) {
  return Bytes(1, char(code)) + word + char(LINK_END) + ref(target);
}

// The coded text of a card's first 24 lines.
Bytes codedText(const std::vector<Bytes>& text) {
  std::vector<std::vector<uint8_t>> storage(CARD_LINES, std::vector<uint8_t>(LINE_SIZE, 0));
  std::vector<const uint8_t*> lines;
  for (size_t i = 0; i < storage.size(); ++i) {
    if (i < text.size()) std::memcpy(storage[i].data(), text[i].data(), text[i].size());
    lines.push_back(storage[i].data());
  }
  return encodeLines(lines.data(), 24, CARD_TEXT_WIDTH);
}

Bytes linkRecord(int code, int line, int first, int last, int target) {
  return bytes({code, line, first, last}) + be(target);
}

// A compiled text card as the reading program takes it.
Bytes textCard(int kind, int parent, int more, int init, const std::vector<Bytes>& links,
               const std::vector<Bytes>& text) {
  Bytes head = bytes({0xEC, kind, 0, 0, 0, 0}) + be(parent) + Bytes(8, '\0');
  head += more >= 0 ? "\x01" + be(more) : Bytes(1, '\0');
  head += init >= 0 ? "\x01" + be(init) : Bytes(1, '\0');
  if (links.empty()) {
    head += '\0';
  } else {
    head += bytes({1, int(links.size())});
    for (const Bytes& l : links) head += l;
  }
  Bytes coded = codedText(text);
  Bytes sizes = be(int(head.size())) + be(int(coded.size()));
  head.replace(2, 4, sizes);
  return head + coded;
}

const Bytes LISTING_NOTE =
    "The following files of the Corvane Reader must be included when you\r\n"
    "distribute your compiled project:\r\n\r\n"
    "CVREAD.EXE..................the reading program\r\n"
    "CVREAD.HLP..................its help file\r\n\r\n"
    "You may also wish to add README and GO.BAT files as described in Help\r\n"
    "under Making Hypertext --> Making a Project --> Distributing Your Work\r\n";

// "y" to the question, then `n` Enters, each arriving only once the
// program waits for it: the list build and the compile read and pass over
// keys typed ahead.
std::string answers(int n) {
  std::string script = "y";
  for (int i = 0; i < n; ++i) script += "<Wait 100><Enter>";
  return script;
}

class Compiler : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    clearProjectList();
    setHomecard("TOUR");
    std::strcpy(projectDirName, "TOUR_");
    projectLoaded = 1;
    listValid = 0;
    includeNotes = 1;
  }

  void writeHome(CardFixture c, const std::vector<Bytes>& lines) {
    c.kind = KIND_HOME;
    c.projectDir = "TOUR_";
    c.lines = lines;
    writeFile("TOUR", cardFile(c));
  }
  fs::path cardFilePath(int number, const std::string& stem) {
    char ext[4];
    cardExtension(number, ext);
    fs::path d = dir / "TOUR_" / ("D" + std::to_string(number / 100 + 1));
    fs::create_directories(d);
    return d / (stem + "." + ext);
  }
  void writeCard(int number, const std::string& stem, CardFixture c,
                 const std::vector<Bytes>& lines) {
    c.lines = lines;
    fs::path p = cardFilePath(number, stem);
    writeFile(fs::relative(p, dir).string(), cardFile(c));
  }

  // Home -Door-> 0, -Note-> 1, -Graphic-> 2 (its hotspot -> 5), -Action-> 4;
  // More -> 3; Init -> 6.
  void writeExample() {
    writeHome({.more = 3, .init = 6},
              {"See " + link(LINK_DOOR, "Lions", 0) + " and " + link(LINK_NOTE, "mane", 1),
               link(LINK_GRAPHIC, "Photo", 2) + " " + link(LINK_ACTION, "Roar", 4)});
    writeCard(0, "Lions", {}, {"Big cats"});
    writeCard(1, "mane", {}, {"Hair"});
    writeCard(2, "Photo", {.kind = KIND_GRAPHIC},
              {"FILEPATH=C:\\PICS\\lion.pcx", "MODE=123", "RESOLUTION=640x480", "HOTSPOT=!!#\xFE",
               "LINKWORD=" + link(LINK_DOOR, "Cubs", 5)});
    writeCard(3, "_more", {}, {"More text"});
    writeCard(4, "Roar", {.kind = KIND_COMMAND}, {"RANDOM INCLUDE,000,005,", "RUN play.exe"});
    writeCard(5, "Cubs", {.parent = 2}, {"Cubs"});
    writeCard(6, "init_", {.kind = KIND_INIT}, {"RUNBAT echo hi"});
  }

  int compile(const std::string& script) {
    keys(script);
    int result = -1;
    EXPECT_FALSE(runUntilIdle([&] { result = compileProject(); })) << "waited for a key";
    return result;
  }

  // The compiled project's files: everything beside the Homecard but the
  // cards, the map and the list.
  std::map<std::string, Bytes> compiledFiles() {
    std::map<std::string, Bytes> out;
    for (auto& [name, content] : filesOnDisk())
      if (name.find('/') == std::string::npos && name != "TOUR" && name != "TOUR.MAP" &&
          name != "TOUR.LST")
        out[name] = content;
    return out;
  }
};

TEST_F(Compiler, AHomecardAlone) {
  writeHome({}, {"Welcome"});
  // Yes to the question, Enter for the one-line map, the success box and
  // the listing's message.
  EXPECT_EQ(compile(answers(3)), 1);
  EXPECT_TRUE(shown("Compiled successfully!"));
  EXPECT_TRUE(shown("Look in TOUR.DOC for a list of the files"));

  Bytes header = bytes({0xEC, 3, 9, 0, 160, 0, 1, 0, 1}) + Bytes(7, '\0') + bytes({24}) +
                 Bytes(14, '\0') + "TOUR" + Bytes(29, '\0') + Bytes(96, '\0');
  ASSERT_EQ(header.size(), 160u);
  Bytes map = "MPX" + Bytes(14, '\0');
  std::map<std::string, Bytes> expected = {
      {"TOUR.HTX", header + be(0) + bytes({3, 0}) + map},
      {"TOU_.1", bytes({0xEC, 3, 6}) + textCard(KIND_HOME, 0, -1, -1, {}, {"Welcome"})},
      {"TOUR.CMP", Bytes(4000, '\0') + "\xFF\xFF\xFF\xFF"},
      {"TOUR.DOC",
       "The compiled version of \"TOUR\" consists of the following files:\r\n\r\n"
       "TOUR.HTX\r\nTOU_.1\r\n\r\n" +
           LISTING_NOTE},
  };
  EXPECT_EQ(compiledFiles(), expected);
  EXPECT_EQ(textCard(KIND_HOME, 0, -1, -1, {}, {"Welcome"}).substr(19), "Welcome\x0E");
}

TEST_F(Compiler, EveryKindOfCardAndLink) {
  writeExample();
  std::strcpy(fullTitle, "Safari");
  frameType = 2;
  EXPECT_EQ(compile(answers(2)), 1);

  // Compiled indexes: the Homecard 0, cards 0-6 as 1-7.
  std::vector<Bytes> cards = {
      textCard(KIND_HOME, 0, 4, 7,
               {linkRecord(LINK_DOOR, 0, 4, 8, 1), linkRecord(LINK_NOTE, 0, 14, 17, 2),
                linkRecord(LINK_GRAPHIC, 1, 0, 4, 3), linkRecord(LINK_ACTION, 1, 6, 9, 5)},
               {"See " + link(LINK_DOOR, "Lions", 0) + " and " + link(LINK_NOTE, "mane", 1),
                link(LINK_GRAPHIC, "Photo", 2) + " " + link(LINK_ACTION, "Roar", 4)}),
      textCard(KIND_CARD, 0, -1, -1, {}, {"Big cats"}),
      textCard(KIND_CARD, 0, -1, -1, {}, {"Hair"}),
      // name, mode 12 of "123", 640 x 480, one hotspot to card 5 (index 6)
      bytes({0xEC, 1, 0, 36, 0, 0}) + Bytes(9, '\0') + Bytes("lion.pcx\0", 9) +
          bytes({12, 2, 128, 1, 224, 1, 0, 6}) + "!!#\xFE",
      textCard(KIND_CARD, 0, -1, -1, {}, {"More text"}),
      bytes({0xEC, 23, 0, 27, 0, 0, 2}) + bytes({1, 0, 7, 0, 1, 0, 6}) +
          Bytes("\x0C\x00\x0B\x01play.exe\0", 13),
      textCard(KIND_CARD, 3, -1, -1, {}, {"Cubs"}),
      bytes({0xEC, 73, 0, 18, 0, 0, 1}) + Bytes("\x0B\x00\x0B"
                                                "echo hi\0",
                                                11),
  };
  Bytes part = bytes({0xEC, 3, 6});
  Bytes offsets;
  for (const Bytes& c : cards) {
    offsets += char(uint8_t(part.size())), offsets += char(uint8_t(part.size() >> 8));
    part += c;
  }
  std::map<std::string, Bytes> files = compiledFiles();
  EXPECT_EQ(files["TOU_.1"], part);

  Bytes index = files["TOUR.HTX"];
  Bytes header = bytes({0xEC, 3, 9, 0, 160, 0, 1, 0, 8}) + Bytes(7, '\0') + bytes({24, 0}) + be(0) +
                 be(2) + bytes({2}) + Bytes(8, '\0') + "Safari" + Bytes(27, '\0') + Bytes(96, '\0');
  ASSERT_GE(index.size(), 160u + 2 + 16 + 4 + 17);
  EXPECT_EQ(index.substr(0, 160), header);
  EXPECT_EQ(index.substr(160, 2 + 16 + 4), be(7) + offsets + bytes({5, 0, 7, 0}));
  EXPECT_EQ(index.substr(182, 5), Bytes("MPX\x00\x04", 5))
      << "the packed map of four lines follows";
  EXPECT_FALSE(fs::exists(dir / "TOUR.MPX"));

  EXPECT_EQ(files["TOUR.DOC"],
            "The compiled version of \"TOUR\" consists of the following files:\r\n\r\n"
            "TOUR.HTX\r\nTOU_.1\r\n\r\n"
            "...along with the following graphics:\r\n\r\n"
            "C:\\PICS\\LION.PCX\r\n\r\n" +
                LISTING_NOTE);

  CompiledProject p = readCompiled(dir, "TOUR.HTX", "TOU_.");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.cards[6].lines, (std::vector<std::string>{"Cubs"}));
  EXPECT_EQ(p.cards[3].hotspots, (std::vector<CompiledHotspot>{{6, "!!#"}}));
}

TEST_F(Compiler, IncludeNotesOffLeavesNotesOut) {
  writeExample();
  includeNotes = 0;
  EXPECT_EQ(compile(answers(2)), 1);
  CompiledProject p = readCompiled(dir, "TOUR.HTX", "TOU_.");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.cardCount, 7) << "the Note card is not compiled";
  const CompiledCard& home = p.cards[0];
  std::vector<int> codes;
  for (const CompiledLink& l : home.links) codes.push_back(l.code);
  EXPECT_EQ(codes, (std::vector<int>{LINK_DOOR, LINK_GRAPHIC, LINK_ACTION}));
  EXPECT_EQ(home.lines[0], "See Lions and mane") << "the linkword stays as text";
  EXPECT_EQ(home.more, 3);
  EXPECT_EQ(p.cards[2].picture, "lion.pcx");
  EXPECT_EQ(p.commandCards, (std::vector<int>{4, 6}));
}

TEST_F(Compiler, ACardThatDoesNotFitOpensTheNextPart) {
  // A chain of 40 cards of 23 full lines of digits each: about 76,000 bytes.
  const int count = 40;
  std::vector<Bytes> digits;
  for (int i = 0; i < 23; ++i) {
    Bytes l;
    for (int c = 0; c < 80; ++c) l += char('0' + (c + i) % 10);
    digits.push_back(l);
  }
  writeHome({}, {link(LINK_DOOR, "first", 0)});
  for (int n = 0; n < count; ++n) {
    std::vector<Bytes> lines = {n + 1 < count ? link(LINK_DOOR, "next", n + 1) : "end"};
    lines.insert(lines.end(), digits.begin(), digits.end());
    writeCard(n, "chain", {.parent = n == 0 ? HOMECARD : n - 1}, lines);
  }
  EXPECT_EQ(compile(answers(3)), 1);
  CompiledProject p = readCompiled(dir, "TOUR.HTX", "TOU_.");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.parts, 2);
  size_t first2 = 0;
  while (p.cards[first2].part == 1) ++first2;
  EXPECT_EQ(p.cards[first2].offset, 3);
  const CompiledCard& last1 = p.cards[first2 - 1];
  EXPECT_GT(last1.offset + last1.size + p.cards[first2].size, 65000);
  EXPECT_EQ(p.partEnds, (std::vector<int>{int(first2) - 2, count}));
  for (int part = 1; part <= 2; ++part)
    EXPECT_LE(fs::file_size(dir / ("TOU_." + std::to_string(part))), 65000u);
  for (int i = 1; i <= count; ++i) {
    std::vector<std::string> expected = {i < count ? "next" : "end"};
    expected.insert(expected.end(), digits.begin(), digits.end());
    ASSERT_EQ(p.cards[size_t(i)].lines, expected) << "card " << i;
  }
  EXPECT_NE(readFile("TOUR.DOC").find("TOUR.HTX\r\nTOU_.1\r\nTOU_.2\r\n\r\n"), std::string::npos);
}

// The Init and Command table holds the cards compiled as such, even when a
// link's type no longer matches its card's kind.
TEST_F(Compiler, InitAndCommandTableCountsTheCardsCompiled) {
  // A Door link now leads to a Command card: the list build counts no
  // Init or Action link, the compile one Command card.
  writeHome({}, {link(LINK_DOOR, "Go", 0) + link(LINK_DOOR, "Run", 1)});
  writeCard(0, "Go", {}, {"x"});
  writeCard(1, "Run", {.kind = KIND_COMMAND}, {"RUNBAT a"});
  EXPECT_EQ(compile(answers(2)), 1);
  CompiledProject p = readCompiled(dir, "TOUR.HTX", "TOU_.");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.commandCards, (std::vector<int>{2}));
  EXPECT_EQ(readFile("TOUR.HTX").substr(20, 2), be(1));
}

class CompileStops : public Compiler {
 protected:
  // A good compile first, whose files every stopped compile must leave.
  void compileOnce() {
    writeExample();
    ASSERT_EQ(compile(answers(2)), 1);
    before = compiledFiles();
    firstFrame = headlessFrames().size();
  }
  // On a frame presented since the second compile began.
  bool shownSince(const std::string& text) {
    const auto& frames = headlessFrames();
    for (size_t f = firstFrame; f < frames.size(); ++f)
      for (int r = 0; r < 25; ++r)
        if (frameRow(frames[f], r).find(text) != std::string::npos) return true;
    return false;
  }
  std::map<std::string, Bytes> before;
  size_t firstFrame = 0;
};

TEST_F(CompileStops, ALaterFailureLeavesTheLastCompiledProject) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& dir);
    std::string script;
    std::string shown;
  } cases[] = {
      {"a crosslink to an orphan",
       [](const fs::path& d) {
         std::ofstream(d / "TOUR_/D1/Stray.009", std::ios::binary)
             << cardFile({.lines = {"alone"}});
         std::ofstream(d / "TOUR_/D1/Lions.000", std::ios::binary)
             << cardFile({.lines = {link(LINK_CROSS, "far", 9)}});
       },
       answers(1), "Lions.000 refers to card 009,"},
      {"a RANDOM member not listed",
       [](const fs::path& d) {
         std::ofstream(d / "TOUR_/D1/Roar.004", std::ios::binary)
             << cardFile({.kind = KIND_COMMAND, .lines = {"RANDOM INCLUDE,001,"}});
         // The Note card leaves the list: card 1 lies in the range but is
         // not listed.
         std::ofstream(d / "TOUR", std::ios::binary) << cardFile(
             {.kind = KIND_HOME,
              .more = 3,
              .init = 6,
              .projectDir = "TOUR_",
              .lines = {"See " + link(LINK_DOOR, "Lions", 0),
                        link(LINK_GRAPHIC, "Photo", 2) + " " + link(LINK_ACTION, "Roar", 4)}});
       },
       answers(1), "Roar.004 refers to card 001,"},
      {"a card file missing", [](const fs::path& d) { fs::remove(d / "TOUR_/D1/Cubs.005"); },
       answers(1), "Unable to find file with this extension: 005"},
      {"the packed map cannot be written",
       [](const fs::path& d) { fs::create_directory(d / "TOUR.MPX"); }, answers(2),
       "Unable to open file: TOUR.MPX"},
      {"Esc between cards", [](const fs::path&) {}, "y<Wait 5><Esc>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    compileOnce();
    c.change(dir);
    EXPECT_EQ(compile(c.script), 0);
    if (!c.shown.empty()) {
      EXPECT_TRUE(shownSince(c.shown));
    }
    EXPECT_FALSE(shownSince("Compiled successfully!"));
    EXPECT_EQ(compiledFiles(), before);
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "TOUR_" && e.path().filename() != "TOUR.MPX") {
        EXPECT_TRUE(e.is_regular_file()) << e.path();
      }
    fs::remove_all(dir / "TOUR.MPX");
    fs::remove_all(dir / "TOUR_");
  }
}

TEST_F(Compiler, ACardWithMoreLinksThanItsCountHoldsIsRefused) {
  std::vector<Bytes> lines;
  for (int l = 0; l < 11; ++l) lines.push_back(repeat(link(LINK_CROSS, "h", HOMECARD), 24));
  writeHome({}, {link(LINK_DOOR, "Busy", 0), link(LINK_DOOR, "Calm", 1)});
  writeCard(0, "Busy", {}, lines);
  writeCard(1, "Calm", {}, {"x"});
  EXPECT_EQ(compile(answers(1)), 0);
  EXPECT_TRUE(shown("Busy.000 has more than 255 links:"));
  EXPECT_FALSE(fs::exists(dir / "TOUR.HTX"));
}

// The packed map keeps the size of NAME.MPL in two bytes. The Homecard
// links to card A `visits` times and A to card B `leaves` times, so that
// the walk writes visits x leaves map lines (A and B, then B alone) from
// three cards: NAME.MPL is visits x (4 x leaves + 2) bytes. A map that
// fits goes into the index file whole; one that does not is left out,
// and the compile still succeeds with an empty map, which the listing
// tells.
TEST_F(Compiler, TheMapGoesInWholeOrNotAtAll) {
  const Bytes noMapNote =
      "The project has no map: its map is too large for the compiled project.\r\n\r\n";
  struct Case {
    int visits, leaves;
    bool fits;
  } cases[] = {
      {100, 100, true},   // 40,200 bytes
      {140, 120, false},  // 67,480 bytes
  };
  auto linesOf = [](int links, int target) {
    std::vector<Bytes> lines;
    for (; links > 0; links -= 24)
      lines.push_back(repeat(link(LINK_DOOR, "x", target), std::min(links, 24)));
    return lines;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visits);
    writeHome({}, linesOf(c.visits, 0));
    writeCard(0, "A", {.keyname = "A"}, linesOf(c.leaves, 1));
    writeCard(1, "B", {.parent = 0, .keyname = "B"}, {"leaf"});
    // Enters for "File too long: TOUR.MPL" when it comes, the success box
    // and the listing's message.
    EXPECT_EQ(compile(answers(c.fits ? 2 : 3)), 1);
    EXPECT_EQ(shown("File too long: TOUR.MPL"), !c.fits);
    EXPECT_FALSE(fs::exists(dir / "TOUR.MPX"));

    const Bytes index = readFile("TOUR.HTX");
    const size_t map = 160 + 2 + 2 * 3;  // the header, one part, three cards
    ASSERT_GE(index.size(), map + 17);
    if (c.fits) {
      Bytes mpl;
      for (int v = 0; v < c.visits; ++v) {
        mpl += bytes({2, 0, 1, 0, 2, 0});
        for (int l = 1; l < c.leaves; ++l) mpl += bytes({1, 0, 2, 0});
      }
      ASSERT_EQ(mpl.size(), size_t(c.visits * (4 * c.leaves + 2)));
      EXPECT_EQ(index.substr(map, 11),
                "MPX" + be(c.visits * c.leaves) + be(2) + be(5) + be(int(mpl.size())));
      EXPECT_EQ(index.substr(map + 17, mpl.size()), mpl);
    } else {
      EXPECT_EQ(index.substr(map), "MPX" + Bytes(14, '\0'));
    }
    EXPECT_EQ(readFile("TOUR.DOC").find(noMapNote) != Bytes::npos, !c.fits);
  }
}

// The list build reads the card before the window's changes are saved;
// the compile takes the card as saved.
TEST_F(Compiler, AWindowsChangesSavedForTheCompileAreCompiled) {
  writeExample();
  ASSERT_EQ(loadCard(READ_CARD, "TOUR_\\D1\\Lions.000", currentWindow), 1);
  std::strcpy(reinterpret_cast<char*>(windows[currentWindow].lines[0]), "Tame cats");
  windows[currentWindow].modified = 1;
  EXPECT_EQ(compile(answers(2)), 1);
  CompiledProject p = readCompiled(dir, "TOUR.HTX", "TOU_.");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.cards[1].lines, (std::vector<std::string>{"Tame cats"}));
}

// A failed save stops the compile before any card is loaded: the window
// keeps its own card, not whatever the backup last held.
TEST_F(Compiler, AFailedSaveKeepsTheWindowsCard) {
  writeExample();
  CardWindow& other = windows[1];
  std::strcpy(reinterpret_cast<char*>(other.lines[0]), "stale");
  other.inUse = 1;
  backupWindow(1, BACKUP_SAVE);
  CardWindow& mine = windows[currentWindow];
  mine.inUse = 1;
  mine.modified = 1;
  mine.kind = KIND_PLAIN;
  mine.fileName[0] = 0;  // a card never named cannot be saved
  std::strcpy(reinterpret_cast<char*>(mine.lines[0]), "mine");
  EXPECT_EQ(compile(answers(2)), 0);
  EXPECT_TRUE(shown("Compile aborted"));
  EXPECT_STREQ(reinterpret_cast<char*>(mine.lines[0]), "mine");
  EXPECT_EQ(mine.modified, 1);
  EXPECT_FALSE(fs::exists(dir / "TOUR.HTX"));
}

// However the compile ends, the project list in memory is NAME.LST again.
TEST_F(Compiler, TheProjectListComesBackFromItsFile) {
  writeExample();
  listAdd(0);
  listAdd(2);
  writeListFile(LIST_FILE_PROJECT);
  listValid = 1;
  const Bytes list = readFile("TOUR.LST");
  for (const std::string& script : {std::string("y<Esc>"), answers(2)}) {
    SCOPED_TRACE(script);
    compile(script);
    EXPECT_EQ(encodeListFile(), list);
    EXPECT_EQ(listValid, 1);
  }
}

TEST_F(Compiler, NoAnswerWritesNothing) {
  writeExample();
  auto files = filesOnDisk();
  EXPECT_EQ(compile("n"), 0);
  EXPECT_EQ(filesOnDisk(), files);
}

}  // namespace

namespace {

class CompileFromTheMenu : public Compiler {
 protected:
  // The whole program starts on its own.
  void SetUp() override { ScenarioTest::SetUp(); }
};

TEST_F(CompileFromTheMenu, AreYouSureThenTheOptionsThenTheCompile) {
  writeExample();
  writeFile("TOUR.PRJ", Bytes("\xEC\x03\x1D \x07TOUR_ \x08\x01 \x09\x01\x19 ", 17));
  writeFile("TOUR.LST", Bytes(4004, '\0'));
  RunResult r = run({"TOUR"}, "<Wait 20><Alt-P>c<Wait 1>y<Wait 1>" + answers(2));
  EXPECT_TRUE(r.idle);
  EXPECT_TRUE(shown("Are you sure?"));
  EXPECT_TRUE(shown("Have you verified your Project Options?"));
  EXPECT_TRUE(shown("Compiled successfully!"));
  CompiledProject p = readCompiled(dir, "TOUR.HTX", "TOU_.");
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.cardCount, 8);
}

}  // namespace
