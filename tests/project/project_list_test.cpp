// The project list: bit positions, compiled indexes, stepping through the
// list, NAME.LST byte for byte; the walk over a project on disk with the
// map it draws, and the ways a walk stops.
#include "project/project_list.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/message_table.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

using Bytes = std::string;

Bytes link(uint8_t code, const char* word, int target) {
  return Bytes(1, char(code)) + word + char(LINK_END) + ref(target);
}

Bytes cp437(const char* utf8) {
  Bytes out;
  for (const char* p = utf8; *p;) {
    if (std::strncmp(p, "┬", 3) == 0)
      out += char(0xC2), p += 3;
    else if (std::strncmp(p, "└", 3) == 0)
      out += char(0xC0), p += 3;
    else if (std::strncmp(p, "│", 3) == 0)
      out += char(0xB3), p += 3;
    else if (std::strncmp(p, "├", 3) == 0)
      out += char(0xC3), p += 3;
    else
      out += *p++;
  }
  return out;
}

class ProjectList : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    clearProjectList();
    std::strcpy(homecardName, "TOUR");
    std::strcpy(projectDirName, "TOUR_");
    projectLoaded = 1;
    listValid = 0;
  }

  void writeHome(CardFixture c, const std::vector<Bytes>& lines) {
    c.kind = KIND_HOME;
    c.projectDir = "TOUR_";
    c.lines = lines;
    writeFile("TOUR", cardFile(c));
  }

  void writeCard(int number, const char* stem, CardFixture c, const std::vector<Bytes>& lines) {
    c.lines = lines;
    char ext[4];
    cardExtension(number, ext);
    auto d = dir / "TOUR_" / ("D" + std::to_string(number / 100 + 1));
    std::filesystem::create_directories(d);
    writeFile(("TOUR_/D" + std::to_string(number / 100 + 1) + "/") + stem + "." + ext, cardFile(c));
  }

  // The project of the map example, with a crosslink out of the tree, an
  // Action link whose card links on, an Init card and a More card in D2:
  //   Home -Door-> 0 (Note -> 1, Door -> 2 -Graphic-> 3), More -> 104 -Note-> 5
  //   0 crosslinks to 9; 1 has an Action link to 6, which has a Door to 7;
  //   the Homecard's Init card is 8.
  void writeExample() {
    writeHome({.more = 104, .init = 8}, {"Welcome to " + link(LINK_DOOR, "Lions", 0)});
    writeCard(0, "Lions", {.keyname = "Lions"},
              {"A " + link(LINK_NOTE, "mane", 1) + " and " + link(LINK_CROSS, "far", 9),
               link(LINK_DOOR, "Cubs", 2)});
    writeCard(1, "mane", {.parent = 0, .keyname = "mane"}, {link(LINK_ACTION, "Roar", 6)});
    writeCard(2, "Cubs", {.parent = 0, .keyname = "Cubs"}, {link(LINK_GRAPHIC, "Photo", 3)});
    writeCard(3, "Photo", {.kind = KIND_GRAPHIC, .parent = 2, .keyname = "Photo"}, {});
    writeCard(104, "_more", {.parent = HOMECARD, .keyname = "More"}, {link(LINK_NOTE, "Zebra", 5)});
    writeCard(5, "Zebra", {.parent = 104, .keyname = "Zebra"}, {});
    writeCard(6, "Roar", {.kind = KIND_COMMAND, .parent = 1}, {link(LINK_DOOR, "Out", 7)});
    writeCard(7, "Out", {.parent = 6}, {});
    writeCard(9, "far", {.parent = HOMECARD}, {});
    writeCard(8, "Init", {.kind = KIND_INIT, .parent = HOMECARD}, {});
  }

  // On a frame presented since frame `firstFrame`.
  bool textShown(const std::string& text) {
    const auto& frames = headlessFrames();
    for (size_t f = firstFrame; f < frames.size(); ++f)
      for (int r = 0; r < 25; ++r)
        if (frameRow(frames[f], r).find(text) != std::string::npos) return true;
    return false;
  }
  size_t firstFrame = 0;

  bool messageShown(int m, const char* argument) {
    nextMessageLine(m, argument);
    std::string first = messageLine;
    while (nextMessageLine(m, argument)) {
    }
    return textShown(first);
  }

  std::vector<int> listed() {
    std::vector<int> cards;
    for (int n = listNext(LIST_UP, HOMECARD); n >= 0; n = listNext(LIST_UP, n)) cards.push_back(n);
    return cards;
  }
};

TEST_F(ProjectList, BitPositionsAndRange) {
  listAdd(0);
  EXPECT_EQ(projectListBits[0], 1);
  listAdd(15);
  EXPECT_EQ(projectListBits[1], 128);
  listAdd(HOMECARD);
  listAdd(32000);
  EXPECT_EQ(listLow, 0);
  EXPECT_EQ(listHigh, 15);
  EXPECT_EQ(listContains(7), 1);
  EXPECT_EQ(listContains(16), 0);

  clearProjectList();
  listAdd(31999);
  EXPECT_EQ(projectListBits[3999], 128);
  EXPECT_EQ(listLow, 31999) << "the first card added is both ends of the range";
  EXPECT_EQ(listHigh, 31999);
}

TEST_F(ProjectList, CompiledIndexesAndStepping) {
  for (int n : {0, 5, 7}) listAdd(n);
  struct Index {
    int card, index;
  } indexes[] = {{HOMECARD, 0}, {0, 1}, {5, 2}, {7, 3}, {6, 3}, {8, 4}};
  for (const Index& c : indexes) EXPECT_EQ(compiledIndex(c.card), c.index) << c.card;
  int low, high, count;
  listRange(&low, &high, &count);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 7);
  EXPECT_EQ(count, 4);

  struct Step {
    int direction, from, next;
  } steps[] = {{LIST_UP, HOMECARD, 0}, {LIST_UP, 0, 5},       {LIST_UP, 5, 7},
               {LIST_UP, 7, -1},       {LIST_DOWN, 7, 5},     {LIST_DOWN, 5, 0},
               {LIST_DOWN, 0, -1},     {LIST_DOWN, 31999, 7}, {LIST_UP, 31999, -1}};
  for (const Step& s : steps)
    EXPECT_EQ(listNext(s.direction, s.from), s.next) << s.direction << " from " << s.from;

  clearProjectList();
  listRange(&low, &high, &count);
  EXPECT_EQ(count, 1) << "an empty list is the Homecard alone";
  EXPECT_EQ(listNext(LIST_UP, HOMECARD), -1);
}

TEST_F(ProjectList, ListFileRoundTripsByteForByte) {
  for (int n : {3, 300, 31999}) listAdd(n);
  ASSERT_EQ(writeListFile(LIST_FILE_PROJECT), 1);
  Bytes file = readFile("TOUR.LST");
  ASSERT_EQ(file.size(), 4004u);
  EXPECT_EQ(uint8_t(file[0]), 8);
  EXPECT_EQ(uint8_t(file[37]), 16);
  EXPECT_EQ(uint8_t(file[3999]), 128);
  EXPECT_EQ(file.substr(4000), Bytes("\x00\x03\x7C\xFF", 4));
  EXPECT_EQ(listFileName(LIST_FILE_COMPILATION), "TOUR.CMP");

  clearProjectList();
  ASSERT_EQ(readListFile("TOUR.LST"), 1);
  EXPECT_EQ(listLow, 3);
  EXPECT_EQ(listHigh, 31999);
  EXPECT_EQ(listed(), (std::vector<int>{3, 300, 31999}));
  EXPECT_EQ(encodeListFile(), file);
  EXPECT_EQ(readListFile("NONE.LST"), 0);
}

// Only a file of exactly 4,004 bytes whose lowest and highest cards make
// sense is a list; anything else leaves the list not valid.
TEST_F(ProjectList, ListFilesThatAreNoListAreRefused) {
  const Bytes bitmap(4000, '\0');
  struct Case {
    const char* what;
    Bytes file;
    int valid;
  } cases[] = {
      {"empty list", bitmap + "\xFF\xFF\xFF\xFF", 1},
      {"cards 0 to 0", bitmap + Bytes(4, '\0'), 1},
      {"cards 3 to 31999", bitmap + Bytes("\x00\x03\x7C\xFF", 4), 1},
      {"a byte short", bitmap + Bytes(3, '\0'), 0},
      {"a byte over", bitmap + Bytes(5, '\0'), 0},
      {"far too long", Bytes(9000, '\0'), 0},
      {"lowest above highest", bitmap + Bytes("\x00\x09\x00\x03", 4), 0},
      {"highest past the last card", bitmap + Bytes("\x00\x00\x7D\x00", 4), 0},
      {"lowest negative", bitmap + Bytes("\xFF\xF0\x00\x03", 4), 0},
      {"only one end empty", bitmap + Bytes("\xFF\xFF\x00\x03", 4), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("TOUR.LST", c.file);
    keys("<Wait 1><Esc>");
    int got = -1;
    runUntilIdle([&] { got = readListFile("TOUR.LST"); });
    EXPECT_EQ(got, c.valid);
  }
}

// The bitmap is the list: a range stored after it that disagrees with
// the cards it holds is taken from the cards instead.
TEST_F(ProjectList, ARangeThatDisagreesWithTheBitmapIsTakenFromIt) {
  struct Case {
    const char* what;
    Bytes file;
    int low, high;
  } cases[] = {
      {"cards 0 to 8 listed, the range from 63",
       Bytes("\xFF\x01", 2) + Bytes(3998, '\0') + Bytes("\x00\x3F\x00\x40", 4), 0, 8},
      {"a card listed in an empty list", Bytes(1, '\x08') + Bytes(3999, '\0') + "\xFF\xFF\xFF\xFF",
       3, 3},
      {"nothing listed in a range", Bytes(4000, '\0') + Bytes("\x00\x03\x00\x09", 4), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("TOUR.LST", c.file);
    ASSERT_EQ(readListFile("TOUR.LST"), 1);
    EXPECT_EQ(listLow, c.low);
    EXPECT_EQ(listHigh, c.high);
    EXPECT_EQ(listNext(LIST_UP, HOMECARD), c.low);
  }
}

TEST_F(ProjectList, MapRecordsAndText) {
  struct Case {
    Bytes letters, record;
  } cases[] = {
      {"DN", Bytes("\xFF\x00"
                   "DN",
                   4)},
      {" DG", Bytes("\xFF\x01"
                    "DG",
                    4)},
      {Bytes(300, ' ') + "D", Bytes("\xFF\xFE\x2E"
                                    "D",
                                    4)},
      {Bytes(254, ' ') + "M", Bytes("\xFF\xFE\x00"
                                    "M",
                                    4)},
  };
  Bytes file;
  for (const Case& c : cases) {
    EXPECT_EQ(encodeMapRecord(c.letters), c.record);
    file += c.record;
  }
  auto records = decodeMapRecords(file);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2].indent, 300);
  EXPECT_EQ(records[2].letters, "D");
  EXPECT_EQ(records[3].indent, 254);

  // Siblings under one card share a vertical line; a deeper branch hangs
  // off it; links of the Homecard itself get no connector.
  std::vector<MapRecord> tree = {{0, "DN"}, {1, "DG"}, {2, "N"}, {1, "DN"}, {0, "MN"}};
  EXPECT_EQ(drawMapText(tree), cp437("HOME\r\n"
                                     " D┬N\r\n"
                                     "  ├D┬G\r\n"
                                     "  │ └N\r\n"
                                     "  └D-N\r\n"
                                     " M-N\r\n"));
  EXPECT_EQ(packMapLine(cp437(" D┬N")), Bytes("\x68\x39\x00", 3));
  EXPECT_EQ(packMapLine(cp437("  └D-G")), Bytes("\x66\x58\x2B\x00", 4));
}

// The walk over the example project: the cards reached, what is listed
// without being followed, the map text, and the work window given back.
TEST_F(ProjectList, BuildListsTheTreeAndDrawsTheMap) {
  writeExample();
  writeFile("TOUR.MAP", "old map");
  windows[1].inUse = 1;
  std::strcpy(windows[1].fileName, "NOTES");
  std::strcpy(reinterpret_cast<char*>(windows[1].lines[0]), "kept");
  keys("<Wait 1><Esc>");
  int built = -1;
  runUntilIdle([&] { built = buildList(0, LIST_MODE_PROJECT); });
  ASSERT_EQ(built, 1);
  EXPECT_EQ(listed(), (std::vector<int>{0, 1, 2, 3, 5, 6, 8, 104}))
      << "9 (crosslink) and 7 (behind an Action link) are not in the project";
  EXPECT_EQ(listLow, 0);
  EXPECT_EQ(listHigh, 104);
  EXPECT_EQ(listInitActionCount, 2);
  EXPECT_EQ(readFile("TOUR.MAP"), cp437("HOME\r\n"
                                        " D┬N\r\n"
                                        "  └D-G\r\n"
                                        " M-N\r\n"));
  EXPECT_STREQ(windows[1].fileName, "NOTES");
  EXPECT_STREQ(reinterpret_cast<char*>(windows[1].lines[0]), "kept");
  EXPECT_EQ(listValid, 0) << "the caller decides about the list";
  EXPECT_FALSE(std::filesystem::exists(dir / "TOUR.LST"));
}

// Compilation mode with Include Notes off: the subtrees behind Note links
// are neither listed nor mapped, links in a card's lower space are not
// followed, and NAME.MPX carries the map for the reading program with
// compiled indexes.
TEST_F(ProjectList, CompilationListAndPackedMap) {
  writeExample();
  std::vector<Bytes> cubs(31);
  cubs[0] = link(LINK_GRAPHIC, "Photo", 3);
  cubs[30] = link(LINK_DOOR, "Below", 10);
  writeCard(2, "Cubs", {.parent = 0, .keyname = "Cubs"}, cubs);
  writeCard(10, "Below", {.parent = 2}, {});
  cardLength = 24;
  keys("<Wait 1><Esc>");
  int built = -1;
  runUntilIdle([&] { built = buildList(1, LIST_MODE_COMPILE); });
  ASSERT_EQ(built, 1);
  EXPECT_EQ(listed(), (std::vector<int>{0, 2, 3, 8, 104}));
  EXPECT_EQ(listInitActionCount, 1);
  EXPECT_EQ(readFile("TOUR.MAP"), "HOME\r\n D-D-G\r\n M\r\n");
  Bytes mpl("\x03\x00\x01\x00\x02\x00\x03\x00\x01\x00\x05\x00", 12);
  Bytes mpc("\x68\x28\x2B\x00\x6A\x00", 6);
  Bytes mps("Lions\nCubs\nPhoto\n\0More\n\0", 24);
  Bytes header("MPX\x00\x02\x00\x03\x00\x12\x00\x0C\x00\x06\x00\x00\x00\x18", 17);
  EXPECT_EQ(readFile("TOUR.MPX"), header + mpl + mpc + mps);

  ASSERT_EQ(writeListFile(LIST_FILE_COMPILATION), 1);
  EXPECT_EQ(readFile("TOUR.CMP").substr(4000), Bytes("\x00\x00\x00\x68", 4));
}

TEST_F(ProjectList, HomecardWithoutLinksGivesNoMap) {
  writeHome({}, {"Nothing here"});
  keys("<Wait 20><Esc>");  // after the 9 ticks of "Mapping..."
  int built = -1;
  runUntilIdle([&] { built = rebuildProjectList(); });
  EXPECT_EQ(built, 1);
  EXPECT_EQ(listValid, 1);
  EXPECT_TRUE(textShown("No point making a 1-line map"));
  EXPECT_EQ(listNext(LIST_UP, HOMECARD), -1);
  Bytes file = readFile("TOUR.LST");
  ASSERT_EQ(file.size(), 4004u);
  EXPECT_EQ(file, Bytes(4000, '\0') + "\xFF\xFF\xFF\xFF");
}

// A card whose parent field names another card than the one it was
// reached from: climbing back takes the card the field names and scans it
// on from where the card above had reached. Here Cubs names mane, so the
// walk goes on in mane's second line (to Owls), and the Homecard's level
// then takes Lions again, past the Homecard's link, reaching Seals.
TEST_F(ProjectList, ParentFieldsAreFollowedAsTheySay) {
  writeHome({}, {"Welcome to the " + link(LINK_DOOR, "Lions", 0)});
  writeCard(0, "Lions", {.parent = HOMECARD},
            {link(LINK_DOOR, "Cubs", 2), "and then the " + link(LINK_DOOR, "Seals", 11)});
  writeCard(2, "Cubs", {.parent = 1}, {});
  writeCard(1, "mane", {.parent = 0}, {"x", "and a long way on " + link(LINK_DOOR, "Owls", 12)});
  writeCard(11, "Seals", {.parent = 0}, {});
  writeCard(12, "Owls", {.parent = 1}, {});
  keys("<Wait 20><Esc>");
  int built = -1;
  runUntilIdle([&] { built = buildList(0, LIST_MODE_PROJECT); });
  ASSERT_EQ(built, 1);
  EXPECT_EQ(listed(), (std::vector<int>{0, 2, 11, 12}));
}

// A stopped walk: nothing listed for good, the old NAME.LST and NAME.MAP
// untouched. A link whose reference names no card is told by the name of
// the card that holds it (Lions, which the walk left for mane and came
// back to without reading it again).
TEST_F(ProjectList, StoppedWalks) {
  enum { SPOIL_NONE, SPOIL_MISSING_CHILD, SPOIL_BAD_REFERENCE };
  struct Case {
    const char* what;
    int spoil;
    const char* script;
    int message;
    const char* argument;
  } cases[] = {
      {"Esc", SPOIL_NONE, "<Esc>", -1, ""},
      {"missing child", SPOIL_MISSING_CHILD, "<Wait 1><Esc>", MSG_NO_FILE_WITH_EXTENSION, "002"},
      {"corrupt link reference", SPOIL_BAD_REFERENCE, "<Wait 1><Esc>", MSG_FILE_CORRUPTED,
       "Lions.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    firstFrame = headlessFrames().size();
    writeExample();
    if (c.spoil == SPOIL_MISSING_CHILD) std::filesystem::remove(dir / "TOUR_" / "D1" / "Cubs.002");
    if (c.spoil == SPOIL_BAD_REFERENCE)
      writeCard(0, "Lions", {.keyname = "Lions"},
                {"A " + link(LINK_NOTE, "mane", 1) + " and " + link(LINK_CROSS, "far", 9),
                 Bytes(1, char(LINK_DOOR)) + "Cubs" + char(LINK_END) + "\xF0\xF0"});
    writeFile("TOUR.LST", "old list");
    writeFile("TOUR.MAP", "old map");
    listValid = 1;
    keys(c.script);
    int built = -1;
    runUntilIdle([&] { built = buildList(0, LIST_MODE_PROJECT); });
    EXPECT_EQ(built, 0);
    EXPECT_EQ(listValid, 1) << "buildList leaves listValid to its caller";
    for (int m : {MSG_NO_FILE_WITH_EXTENSION, MSG_FILE_CORRUPTED})
      EXPECT_EQ(messageShown(m, m == c.message ? c.argument : ""), m == c.message)
          << "message " << m;
    keys(c.script);
    runUntilIdle([&] { built = rebuildProjectList(); });
    EXPECT_EQ(built, 0);
    EXPECT_EQ(listValid, 0);
    EXPECT_EQ(readFile("TOUR.LST"), "old list");
    EXPECT_EQ(readFile("TOUR.MAP"), "old map");
    EXPECT_EQ(windows[1].inUse, 0);
  }
}

TEST_F(ProjectList, TooDeepATreeStopsTheWalk) {
  // Card 0 links to itself through a Door: every descent goes one deeper.
  writeHome({}, {link(LINK_DOOR, "Loop", 0)});
  writeCard(0, "Loop", {}, {link(LINK_DOOR, "Loop", 0)});
  keys("<Wait 1><Esc>");
  int built = -1;
  runUntilIdle([&] { built = buildList(0, LIST_MODE_PROJECT); });
  EXPECT_EQ(built, 0);
  EXPECT_TRUE(textShown("Too many levels of descent to map"));
}

}  // namespace
