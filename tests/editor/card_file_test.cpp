// Card files on disk: byte-exact round trips of every kind, the older
// format, plain files, and the refusals of damaged or oversized files.
#include "editor/card_file.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/card_window.h"
#include "editor/message_table.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "project/project.h"
#include "project/project_commands.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace {

using Bytes = std::string;

// A line holding a link on `word` of type `code` to `target`.
Bytes link(uint8_t code, const char* word, int target) {
  return Bytes(1, char(code)) + word + char(LINK_END) + ref(target);
}

Bytes fiftyLines(const Bytes& text, int linesInText) {
  return text + Bytes(size_t(50 - linesInText), '\n');
}

class CardFile : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    std::strcpy(projectDirName, "TOUR_");
    std::filesystem::create_directories(dir / "TOUR_" / "D1");
  }

  void setLine(int window, int line, const Bytes& text) {
    std::memset(windows[window].lines[line], 0, LINE_SIZE);
    std::memcpy(windows[window].lines[line], text.data(), text.size());
  }

  // The first line of message `m` with `argument` appeared on screen.
  bool messageShown(int m, const char* argument) {
    nextMessageLine(m, argument);
    std::string first = messageLine;
    while (nextMessageLine(m, argument)) {
    }
    for (const auto& frame : headlessFrames())
      for (int r = 0; r < 25; ++r)
        if (frameRow(frame, r).find(first) != std::string::npos) return true;
    return false;
  }

  // Reads `path` in `mode` into window 1, closing any message with Esc.
  int readWithMessage(int mode, const char* path) {
    keys("<Wait 1><Esc>");
    clearWindow(1, 1);
    int result = -1;
    runUntilIdle([&] { result = readCard(mode, path, 1); });
    return result;
  }
};

TEST_F(CardFile, CardNumberEncoding) {
  struct Case {
    int number;
    uint8_t first, second;
  } cases[] = {{0, 33, 33},       {199, 33, 232},     {200, 34, 33}, {12345, 94, 178},
               {31999, 192, 232}, {HOMECARD, 25, 25}, {-1, 33, 32}};
  for (const Case& c : cases) {
    uint8_t b[2];
    encodeCardRef(c.number, b);
    EXPECT_EQ(b[0], c.first) << c.number;
    EXPECT_EQ(b[1], c.second) << c.number;
    EXPECT_EQ(decodeCardRef(b), c.number) << c.number;
  }
  const uint8_t undecodable[][2] = {{32, 40}, {233, 40}, {40, 233}, {193, 33}};
  for (const auto& b : undecodable) EXPECT_EQ(decodeCardRef(b), -1);

  struct Ext {
    int number;
    const char* digits;
  } exts[] = {{0, "000"}, {35, "00Z"}, {36, "010"}, {31999, "OOV"}};
  for (const Ext& e : exts) {
    char out[4];
    cardExtension(e.number, out);
    EXPECT_STREQ(out, e.digits);
    EXPECT_EQ(extensionValue(e.digits), e.number);
  }
  for (const char* bad : {"OOW", "ZZZ", "00a", "0-1"}) EXPECT_EQ(extensionValue(bad), -1) << bad;
  EXPECT_EQ(cardNumberOfName("LION.00C"), 12);
  EXPECT_EQ(cardNumberOfName("00A_more.00B"), 11);
}

// Every kind of card written byte for byte as the file format lays it out,
// read back into another window with the same fields and lines, and
// written again to the very same bytes.
TEST_F(CardFile, EveryKindRoundTripsByteForByte) {
  struct Case {
    uint8_t kind;
    bool more, init, locked;
    const char* keyname;
    Bytes header;  // the expected header after its length byte
  } cases[] = {
      {KIND_HOME, false, false, false, "", "\x1E\x19 \x07TOUR_ \x1F"},
      {KIND_HOME, true, true, false, "",
       Bytes("\x1E\x19 \x1A") + ref(3) + " I" + ref(4) + " \x07TOUR_ \x1F"},
      {KIND_CARD, true, false, true, "Lions",
       Bytes("\x1E\x18 \x1A") + ref(3) + " \x17" + ref(HOMECARD) + " L \x01Lions\x01 \x1F"},
      {KIND_CARD, false, false, false, "",
       Bytes("\x1E\x18 \x17") + ref(HOMECARD) + " \x01---\x01 \x1F"},
      {KIND_GRAPHIC, false, false, true, "pic",
       Bytes("\x1E\x01 \x17") + ref(HOMECARD) + " L \x01pic\x01 \x1F"},
      {KIND_COMMAND, false, false, true, "cmd",
       Bytes("\x1E\x17 \x17") + ref(HOMECARD) +
           " L \x01"
           "cmd\x01 \x1F"},
      {KIND_INIT, false, true, true, "init",
       Bytes("\x1E\x49 \x49") + ref(4) + " \x17" + ref(HOMECARD) + " L \x01init\x01 \x1F"},
  };
  const Bytes line0 = "See the " + link(LINK_DOOR, "lions", HOMECARD) + " and " +
                      link(LINK_NOTE, "zebras", 12345) + ".";
  const Bytes line2 = link(LINK_GRAPHIC, "map", 7) + " " + link(LINK_ACTION, "run", 8) + " " +
                      link(LINK_CROSS, "far", 9) + "\r";
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    clearWindow(0, 1);
    CardWindow& w = windows[0];
    w.kind = c.kind;
    w.inUse = 1;
    w.modified = 1;
    w.cardNumber = int16_t(c.kind == KIND_HOME ? HOMECARD : 5);
    w.parentCard = HOMECARD;
    w.hasMore = c.more;
    w.moreCard = 3;
    w.hasInit = c.init;
    w.initCard = 4;
    w.locked = c.locked;
    std::strcpy(w.keyname, c.keyname);
    std::strcpy(w.fileName, c.kind == KIND_HOME ? "TOUR" : "LION.005");
    setLine(0, 0, line0);
    setLine(0, 2, line2);
    setLine(0, 49, "last");
    ASSERT_EQ(writeCard(0), 1);
    EXPECT_EQ(w.modified, 0);

    const char* file = c.kind == KIND_HOME ? "TOUR" : "TOUR_/D1/LION.005";
    Bytes expected =
        rawCardFile(c.header, line0 + "\n\n" + line2 + "\n" + Bytes(46, '\n') + "last\n");
    Bytes written = readFile(file);
    EXPECT_EQ(written, expected);

    clearWindow(1, 1);
    projectLoaded = 0;
    const char* path = c.kind == KIND_HOME ? "TOUR" : "TOUR_\\D1\\LION.005";
    ASSERT_EQ(loadCard(c.kind == KIND_HOME ? READ_HOMECARD : READ_CARD, path, 1), 1);
    const CardWindow& r = windows[1];
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.cardNumber, w.cardNumber);
    EXPECT_EQ(r.parentCard, HOMECARD);
    EXPECT_EQ(r.hasMore, c.more);
    EXPECT_EQ(r.hasInit, c.init);
    if (c.more) {
      EXPECT_EQ(r.moreCard, 3);
    }
    if (c.init) {
      EXPECT_EQ(r.initCard, 4);
    }
    EXPECT_EQ(r.locked, c.locked);
    EXPECT_STREQ(r.keyname, c.keyname[0] ? c.keyname : "---");
    EXPECT_STREQ(r.fileName, w.fileName);
    EXPECT_EQ(r.inUse, 1);
    EXPECT_EQ(r.modified, 0);
    for (int i = 0; i < CARD_LINES; ++i)
      EXPECT_STREQ(reinterpret_cast<char*>(r.lines[i]), reinterpret_cast<char*>(w.lines[i])) << i;
    if (c.kind == KIND_HOME) {
      EXPECT_EQ(projectLoaded, 1);
      EXPECT_STREQ(homecardName, "TOUR");
      EXPECT_EQ(std::string(projectLabel), "\xF0TOUR\xF0");
    }
    ASSERT_EQ(writeCard(1), 1);
    EXPECT_EQ(readFile(file), expected) << "written again, the file must not change";
  }
}

TEST_F(CardFile, EmptyCardIsHeaderAndFiftyLineFeeds) {
  CardWindow& w = windows[0];
  w.kind = KIND_CARD;
  w.cardNumber = 0;
  w.parentCard = HOMECARD;
  std::strcpy(w.fileName, "EMPTY.000");
  ASSERT_EQ(writeCard(0), 1);
  Bytes bytes = readFile("TOUR_/D1/EMPTY.000");
  ASSERT_GT(bytes.size(), 50u);
  EXPECT_EQ(bytes.substr(bytes.size() - 50), Bytes(50, '\n'));
  EXPECT_EQ(uint8_t(bytes[3]), bytes.size() - 50);
}

TEST_F(CardFile, PlainFilesKeepEveryByte) {
  // Fifty lines with carriage returns and a tab: byte for byte.
  Bytes full;
  for (int i = 0; i < 50; ++i) full += "line " + std::to_string(i) + "\t\r\n";
  writeFile("notes", full);
  ASSERT_EQ(readCard(READ_ANY_FILE, "notes", 0), 1);
  EXPECT_EQ(windows[0].kind, KIND_PLAIN);
  EXPECT_STREQ(windows[0].fileName, "notes");
  EXPECT_STREQ(reinterpret_cast<char*>(windows[0].lines[3]), "line 3\t\r");
  ASSERT_EQ(writeCard(0), 1);
  EXPECT_EQ(readFile("notes"), full);

  // A shorter file is written back as its lines and empty ones to fifty;
  // a last line without a line feed gains one.
  writeFile("short", "one\r\ntwo");
  clearWindow(0, 1);
  ASSERT_EQ(readCard(READ_ANY_FILE, "short", 0), 1);
  ASSERT_EQ(writeCard(0), 1);
  EXPECT_EQ(readFile("short"), fiftyLines("one\r\ntwo\n", 2));
}

TEST_F(CardFile, PlainLineLongerThanALineGoesOnAsTheNext) {
  writeFile("wide", Bytes(130, 'x') + "\nend\n");
  ASSERT_EQ(readCard(READ_ANY_FILE, "wide", 0), 1);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(windows[0].lines[0])), 120u);
  EXPECT_STREQ(reinterpret_cast<char*>(windows[0].lines[1]), "xxxxxxxxxx");
  EXPECT_STREQ(reinterpret_cast<char*>(windows[0].lines[2]), "end");
}

// The older format: carriage return and line feed line ends, other codes
// for links and kinds; it is read translated and written as today's.
TEST_F(CardFile, OlderFormatIsConvertedAndWrittenAsCurrent) {
  Bytes fields = Bytes("\x1E\x13 \x17") + ref(HOMECARD) + " \x01old\x01 \x1F";
  Bytes header = Bytes("\xEC\x02\x08", 3) + char(4 + fields.size()) + fields;
  // The text begins with an old Door code: the first byte must be translated too.
  Bytes text = Bytes("\x0BGo\x0E") + ref(40) + " on\r\n" + "\x02pic\x0E" +
               Bytes{char(31), char(31)} + " \x03run\x0E" + ref(41) + "\r\n";
  writeFile("TOUR_/D1/OLD.00A", header + text);
  ASSERT_EQ(readCard(READ_CARD, "TOUR_\\D1\\OLD.00A", 0), 1);
  const CardWindow& w = windows[0];
  EXPECT_EQ(w.kind, KIND_CARD) << "the old kind 19 is an ordinary card";
  EXPECT_EQ(w.cardNumber, 10);
  EXPECT_EQ(w.parentCard, HOMECARD);
  EXPECT_STREQ(w.keyname, "old");
  Bytes line0 = link(LINK_DOOR, "Go", 40) + " on";
  Bytes line1 = link(LINK_GRAPHIC, "pic", HOMECARD) + " " + link(LINK_ACTION, "run", 41);
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(w.lines[0])), line0);
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(w.lines[1])), line1);
  EXPECT_EQ(w.lines[2][0], 0);

  ASSERT_EQ(writeCard(0), 1);
  EXPECT_EQ(readFile("TOUR_/D1/OLD.00A"), cardFile({.keyname = "old", .lines = {line0, line1}}));
}

// The largest file the load buffer holds: a card whose header is padded
// and whose fifty lines are full.
TEST_F(CardFile, SizeLimit) {
  Bytes text;
  for (int i = 0; i < 50; ++i) text += Bytes(119, char('a' + i % 26)) + "\n";
  Bytes fields = Bytes("\x1E\x18 \x17") + ref(HOMECARD) + " ";
  fields += Bytes(6180 - text.size() - 4 - fields.size() - 1, ' ') + "\x1F";
  Bytes exact = rawCardFile(fields, text);
  ASSERT_EQ(exact.size(), 6180u);
  writeFile("TOUR_/D1/FULL.001", exact);
  EXPECT_EQ(readWithMessage(READ_CARD, "TOUR_\\D1\\FULL.001"), 1);
  EXPECT_EQ(windows[1].lines[49][118], 'a' + 49 % 26);
  writeFile("TOUR_/D1/OVER.002", exact + "a");
  EXPECT_EQ(readWithMessage(READ_CARD, "TOUR_\\D1\\OVER.002"), 0);
  EXPECT_TRUE(messageShown(16, "TOUR_\\D1\\OVER.002"));
}

// Files the reader refuses, with the message each gives; the window is
// left empty.
TEST_F(CardFile, DamagedAndUnsuitableFilesAreRefused) {
  const Bytes card = "\xEC\x03\x08";
  auto withHeader = [&](const Bytes& fields, int length) { return card + char(length) + fields; };
  struct Case {
    const char* what;
    Bytes bytes;
    int mode;
    int message;
  } cases[] = {
      {"truncated header", withHeader("\x1E\x18 \x17!!", 20), READ_CARD, 56},
      {"keyname runs past the header", withHeader("\x1E\x18 \x01long keyname\x01 \x1F", 10),
       READ_CARD, 56},
      {"no end tag", withHeader("\x1E\x18 \x17!! ", 9) + "text\n", READ_CARD, 56},
      {"header length below the first field", withHeader("\x1F", 3) + "text\n", READ_CARD, 56},
      {"number runs past the header", withHeader("\x1E\x18 \x17!", 9), READ_CARD, 56},
      {"project directory ..", withHeader("\x1E\x19 \x07.. \x1F", 11), READ_ANY_FILE, 56},
      {"project directory with a slash",
       withHeader("\x1E\x19 \x07"
                  "A/B \x1F",
                  12),
       READ_ANY_FILE, 56},
      {"project directory with a backslash",
       withHeader("\x1E\x19 \x07"
                  "A\\B \x1F",
                  12),
       READ_ANY_FILE, 56},
      {"project directory of nine", withHeader("\x1E\x19 \x07NINECHARS \x1F", 18), READ_ANY_FILE,
       56},
      {"empty project directory", withHeader("\x1E\x19 \x07 \x1F", 9), READ_ANY_FILE, 56},
      {"not the Homecard", withHeader("\x1E\x18 \x1F", 8), READ_HOMECARD, 56},
      {"a plain file as a card", "just text\n", READ_CARD, 55},
      {"another file type", "\xEC\x03\x1D rest", READ_CARD, 55},
      {"fifty-one lines", Bytes(51, '\n') + "x", READ_ANY_FILE, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    writeFile("CARD.001", c.bytes);
    EXPECT_EQ(readWithMessage(c.mode, "CARD.001"), 0);
    EXPECT_TRUE(messageShown(c.message, "CARD.001"));
    EXPECT_EQ(windows[1].inUse, 0);
    EXPECT_EQ(windows[1].lines[0][0], 0);
  }
  EXPECT_STREQ(projectDirName, "TOUR_") << "a refused header must not change the project";
}

// Text the card lines cannot hold is refused with the reason, naming the
// file; empty lines past the fiftieth hold nothing and are dropped.
TEST_F(CardFile, TextThatCardLinesCannotHold) {
  Bytes fifty;
  for (int i = 0; i < 50; ++i) fifty += "line " + std::to_string(i) + "\n";
  Bytes fiftyCrLf;
  for (int i = 0; i < 50; ++i) fiftyCrLf += "line " + std::to_string(i) + "\r\n";
  Bytes longLines;
  for (int i = 0; i < 20; ++i) longLines += Bytes(250, 'w') + "\n";
  const Bytes cardHeader = "\x1E\x18 \x17" + ref(HOMECARD) + " \x1F";
  struct Case {
    const char* what;
    Bytes bytes;
    int mode;
    const char* refusal;  // nullptr: the file loads
  } cases[] = {
      {"an empty line after fifty", fifty + "\n", READ_ANY_FILE, nullptr},
      {"empty lines after fifty, CR LF", fiftyCrLf + "\r\n\n\r\n", READ_ANY_FILE, nullptr},
      {"a card with empty lines after fifty", rawCardFile(cardHeader, fifty + "\n\n"), READ_CARD,
       nullptr},
      {"a NUL in a plain file", Bytes("before\0after\n", 13), READ_ANY_FILE,
       "A card line cannot hold a NUL byte: CARD.001"},
      {"a NUL at the end of a plain file", Bytes("text\n\0", 6), READ_ANY_FILE,
       "A card line cannot hold a NUL byte: CARD.001"},
      {"a NUL in a card's text", rawCardFile(cardHeader, Bytes("a\0b\n", 4)), READ_CARD,
       "A card line cannot hold a NUL byte: CARD.001"},
      {"long lines making more than fifty", longLines, READ_ANY_FILE,
       "A line is longer than a card line: CARD.001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    writeFile("CARD.001", c.bytes);
    int result = readWithMessage(c.mode, "CARD.001");
    bool refusalShown = false;
    for (const auto& frame : headlessFrames())
      for (int r = 0; r < 25 && c.refusal; ++r)
        refusalShown |= frameRow(frame, r).find(c.refusal) != std::string::npos;
    if (!c.refusal) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(Bytes(reinterpret_cast<char*>(windows[1].lines[49])).substr(0, 7), "line 49");
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(refusalShown);
    EXPECT_EQ(windows[1].inUse, 0);
    EXPECT_EQ(windows[1].lines[0][0], 0);
  }
}

// A card whose header says Homecard cannot lie in a card directory: it is
// corrupt, not a Homecard to be saved under its path.
TEST_F(CardFile, HomecardHeaderInACardDirectoryIsCorrupt) {
  writeFile("TOUR_/D1/Door.000", cardFile({.kind = KIND_HOME, .projectDir = "TOUR_"}));
  EXPECT_EQ(readWithMessage(READ_CARD, "TOUR_\\D1\\Door.000"), 0);
  EXPECT_TRUE(messageShown(MSG_FILE_CORRUPTED, "TOUR_\\D1\\Door.000"));
  EXPECT_EQ(windows[1].inUse, 0);
}

// A card read from a file of the current directory, outside the project's
// card directories, is written back to that file.
TEST_F(CardFile, CardOutsideTheCardDirectoriesIsWrittenBackToItsFile) {
  writeFile("Door.000", cardFile({.keyname = "Door", .lines = {"knock"}}));
  ASSERT_EQ(readCard(READ_ANY_FILE, "Door.000", 0), 1);
  setLine(0, 0, "Hi knock");
  ASSERT_EQ(writeCard(0), 1);
  EXPECT_EQ(readFile("Door.000"), cardFile({.keyname = "Door", .lines = {"Hi knock"}}));
  EXPECT_FALSE(std::filesystem::exists(dir / "TOUR_" / "D1" / "Door.000"));
}

TEST_F(CardFile, MissingFilesAndEmptyFiles) {
  EXPECT_EQ(readWithMessage(READ_CARD, "NOPE.001"), 0);
  EXPECT_TRUE(messageShown(54, "NOPE.001"));
  headlessReset();
  const char* longPath = "TOUR_\\D1\\ABSENTCARD.001";
  EXPECT_EQ(readWithMessage(READ_CARD, longPath), 0);
  EXPECT_TRUE(messageShown(79, longPath));

  headlessReset();
  writeFile("EMPTY", "");
  EXPECT_EQ(readWithMessage(READ_ANY_FILE, "EMPTY"), 0);
  EXPECT_TRUE(headlessFrames().empty() || !messageShown(54, "EMPTY")) << "no message";
}

TEST_F(CardFile, NamesAreFoundWhateverTheirCase) {
  Bytes card = rawCardFile("\x1E\x18 \x17" + ref(HOMECARD) + " \x01---\x01 \x1F", "roar\n");
  std::filesystem::create_directories(dir / "SAFARI_" / "D1");
  writeFile("SAFARI_/D1/LION.00C", card);  // copied from a DOS disk in capitals
  ASSERT_EQ(readCard(READ_CARD, "Safari_\\D1\\Lion.00C", 0), 1);
  EXPECT_EQ(windows[0].cardNumber, 12);
  EXPECT_STREQ(reinterpret_cast<char*>(windows[0].lines[0]), "roar");
  // Written back through the entry found, not as a second name.
  std::strcpy(projectDirName, "Safari_");
  ASSERT_EQ(writeCard(0), 1);
  EXPECT_EQ(readFile("SAFARI_/D1/LION.00C"), card + Bytes(49, '\n'));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "SAFARI_" / "D1"),
                          std::filesystem::directory_iterator()),
            1);
}

// A write that falls short (here the file size limit stops it) is a
// failed write: the message says so and the old file is whole.
TEST_F(CardFile, FailedWriteLeavesTheOldFileWhole) {
  writeFile("TOUR_/D1/KEEP.001", "old bytes");
  CardWindow& w = windows[0];
  w.kind = KIND_CARD;
  w.cardNumber = 1;
  w.inUse = w.modified = 1;
  std::strcpy(w.fileName, "KEEP.001");
  for (int i = 0; i < 10; ++i) setLine(0, i, Bytes(100, 'n'));
  keys("<Wait 1><Esc>");
  FileSizeLimit limit(200);
  int result = -1;
  runUntilIdle([&] { result = writeCard(0); });
  limit.lift();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(w.modified, 1);
  EXPECT_EQ(readFile("TOUR_/D1/KEEP.001"), "old bytes");
  EXPECT_TRUE(messageShown(14, "TOUR_\\D1\\KEEP.001"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "TOUR_" / "D1"),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left behind";

  // A card directory that does not exist: the file cannot be opened.
  headlessReset();
  w.cardNumber = 150;
  keys("<Wait 1><Esc>");
  runUntilIdle([&] { result = writeCard(0); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(messageShown(12, "TOUR_\\D2\\KEEP.001"));
}

TEST_F(CardFile, WritingWithoutANameIsRefused) {
  windows[0].modified = 1;
  keys("<Wait 1><Esc>");
  int result = -1;
  runUntilIdle([&] { result = writeCard(0); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(windows[0].modified, 1);
  EXPECT_TRUE(messageShown(73, ""));
}

// A save refreshes the other windows that show the same project card;
// plain files in two windows never affect each other.
TEST_F(CardFile, SavingUpdatesOtherWindowsOfTheSameCard) {
  for (int i : {0, 2}) {
    CardWindow& w = windows[i];
    w.kind = KIND_CARD;
    w.cardNumber = 7;
    w.inUse = 1;
    std::strcpy(w.fileName, "SAME.007");
  }
  setLine(0, 0, "edited");
  windows[0].cursorCol = 4;
  windows[2].cursorCol = 9;
  for (int i : {1, 3}) {
    windows[i].kind = KIND_PLAIN;
    windows[i].inUse = 1;
    std::strcpy(windows[i].fileName, i == 1 ? "one" : "two");
    setLine(i, 0, i == 1 ? "first" : "second");
  }
  ASSERT_EQ(writeCard(0), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(windows[2].lines[0]), "edited");
  EXPECT_EQ(windows[2].cursorCol, 4) << "the other window becomes an exact copy";
  EXPECT_NE(windows[2].lines[0], windows[0].lines[0]) << "lines are copied, not shared";
  ASSERT_EQ(writeCard(1), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(windows[3].lines[0]), "second");
}

TEST_F(CardFile, RereadFromDisk) {
  // An unnamed new card: nothing to read, nothing changes.
  setLine(0, 0, "unsaved");
  windows[0].modified = 1;
  runUntilIdle([] { rereadCard(); });
  EXPECT_STREQ(reinterpret_cast<char*>(windows[0].lines[0]), "unsaved");

  // A plain file is read again; the bookmark stays.
  writeFile("notes", "from disk\n");
  std::strcpy(windows[0].fileName, "notes");
  windows[0].bookmark = 12;
  windows[0].cursorRow = 5;
  rereadCard();
  EXPECT_STREQ(reinterpret_cast<char*>(windows[0].lines[0]), "from disk");
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(windows[0].bookmark, 12);
  EXPECT_EQ(windows[0].cursorRow, firstEditRow);

  // When the file has gone, the card in the window is kept.
  setLine(0, 0, "kept");
  windows[0].modified = 1;
  std::filesystem::remove(dir / "notes");
  keys("<Wait 1><Esc>");
  runUntilIdle([] { rereadCard(); });
  EXPECT_STREQ(reinterpret_cast<char*>(windows[0].lines[0]), "kept");
  EXPECT_EQ(windows[0].modified, 1);
  EXPECT_STREQ(windows[0].fileName, "notes");
}

// The word-at-a-time scan for a byte below 32 agrees with a byte loop at
// every offset, with high bytes (code page 437 graphics) and space beside
// the control byte, where a borrow could mislead it.
TEST(FirstControlByte, AgreesWithAByteLoop) {
  const uint8_t fills[] = {' ', 'a', 0x7F, 0x80, 0xDB, 0xFF};
  const uint8_t controls[] = {0, 1, LINK_END, LINK_CROSS, '\n', 31};
  for (uint8_t fill : fills)
    for (uint8_t control : controls)
      for (int at = 0; at <= 24; ++at)
        for (int from : {0, 3}) {
          uint8_t bytes[24];
          std::memset(bytes, fill, sizeof bytes);
          // A byte just past 32 before the control byte, another after.
          if (at > 0) bytes[at - 1] = 32;
          if (at < 24) bytes[at] = control;
          if (at + 1 < 24) bytes[at + 1] = 0x20 + 1;
          int expected = from;
          while (expected < 24 && bytes[expected] >= 32) ++expected;
          EXPECT_EQ(firstControlByte(bytes, from, 24), expected)
              << "fill " << int(fill) << " control " << int(control) << " at " << at;
        }
}

}  // namespace
