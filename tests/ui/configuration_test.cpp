// The configuration file: the byte layout both ways, the defaults without
// a usable file (and the colour question), damaged files, and where the
// file is looked for and written.
#include "ui/configuration.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/colours.h"
#include "editor/message_table.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/scenario.h"
#include "tools/print_settings.h"
#include "tools/search_settings.h"

namespace {

using Bytes = std::string;
namespace fs = std::filesystem;

// A configuration file built from the layout: the fixed spaces, the mark,
// zero in every setting and reserved byte, spaces as colours; then the
// given bytes and `texts` (the reserved text and the printer set-up string).
Bytes layoutFile(std::initializer_list<std::pair<int, int>> bytes, const Bytes& texts = "  ") {
  Bytes f(72, ' ');
  f[0] = char(0xEC);
  f[1] = 3;
  f[2] = 11;
  for (int at : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 23, 24, 25, 26, 27, 28, 29, 34})
    f[size_t(at)] = 0;
  for (auto [at, value] : bytes) f[size_t(at)] = char(value);
  return f + texts;
}

// A valid file whose settings all differ from the defaults, so that any
// part of it taken shows.
Bytes unusualFile() {
  return layoutFile({{5, 0}, {6, 1}, {7, 0}, {8, 2}, {28, 10}, {38, 0x44}, {39, 0x44}}, " 9 ");
}

// Sets an environment variable for the life of a test.
struct ScopedEnv {
  const char* name;
  std::optional<std::string> old;
  ScopedEnv(const char* n, const char* value) : name(n) {
    if (const char* v = std::getenv(n)) old = v;
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  ~ScopedEnv() {
    if (old)
      setenv(name, old->c_str(), 1);
    else
      unsetenv(name);
  }
};

class Configuration : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fresh("");
  }

  // A new run up to the point where start-up reads the file.
  void fresh(std::string_view script) {
    startPlatform(script);
    resetConfigurationState();
  }

  // Reads the file; true when it stopped waiting for a key it did not get.
  bool readStoppedForKey() {
    return runUntilIdle([] { readConfiguration(); });
  }

  // Every line of message `m` with `argument` appeared on one screen.
  bool messageShown(int m, const char* argument) {
    std::vector<std::string> lines;
    int more = 1;
    while (more) {
      more = nextMessageLine(m, argument);
      lines.push_back(messageLine);
    }
    for (const auto& frame : headlessFrames()) {
      size_t found = 0;
      for (int r = 0; r < SCREEN_ROWS && found < lines.size(); ++r)
        if (frameRow(frame, r).find(lines[found]) != std::string::npos) ++found;
      if (found == lines.size()) return true;
    }
    return false;
  }

  void expectDefaults() {
    EXPECT_EQ(autoSave, 1);
    EXPECT_EQ(pushright, 1);
    EXPECT_EQ(wrapMode, 1);
    EXPECT_EQ(autoInsert, 0);
    EXPECT_EQ(printLinesPerPage, 66);
    EXPECT_EQ(colourItems[COLOUR_NORMAL_TEXT], 0x1700);
    EXPECT_EQ(colourItems[COLOUR_ACTION_LINK], 0x7500);
    EXPECT_STREQ(printerSetup, "");
  }
};

TEST_F(Configuration, DefaultsWriteTheExactFile) {
  setConfigurationDefaults(false);
  ASSERT_EQ(writeConfiguration(), 1);
  Bytes expected =
      layoutFile({{4, 0},  {5, 1},  {6, 0},  {7, 1},   {8, 1},  {9, 0},  {10, 0},   {11, 0},
                  {12, 0}, {13, 1}, {14, 0}, {15, 0},  {20, 1}, {21, 1}, {23, 0},   {24, 0},
                  {25, 0}, {26, 2}, {27, 2}, {28, 66}, {29, 0}, {34, 0}, {38, 0x75}});
  const uint8_t colourScreen[25] = {0x17, 0x57, 0x5F, 0x75, 0x7F, 0x7F, 0x7B, 0x71, 0x7A,
                                    0x73, 0x7F, 0x9F, 0x71, 0x71, 0x7A, 0x17, 0x1C, 0x0F,
                                    0x67, 0x6F, 0x6E, 0x30, 0x3F, 0x3B, 0x5F};
  for (int i = 0; i < 25; ++i) expected[size_t(39 + i)] = char(colourScreen[i]);
  Bytes file = readFile("CV.CFG");
  EXPECT_EQ(file, expected);
  // The fixed spaces, and an empty reserved text and set-up string.
  EXPECT_EQ(file.substr(16, 4) + file[22] + file.substr(30, 4) + file.substr(35, 3),
            Bytes(12, ' '));
  EXPECT_EQ(file.substr(64), Bytes(10, ' '));
  // Written through a temporary file that was renamed: nothing else is left.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() != "CV.HLP";
  EXPECT_EQ(entries, 1);
}

// Every setting goes to its own byte and comes back from it alone.
TEST_F(Configuration, EverySettingRoundTripsThroughItsOwnByte) {
  struct Field {
    const char* name;
    int offset;
    int* setting;
    int value;
  };
  const Field fields[] = {
      {"autoSave", 5, &autoSave, 1},
      {"autoInsert", 6, &autoInsert, 1},
      {"pushright", 7, &pushright, 1},
      {"wrapMode", 8, &wrapMode, 2},
      {"statusbarRow", 9, &statusbarRow, 24},
      {"accentsOff", 12, &accentsOff, 1},
      {"colour screen", 13, &colourDisplay, 1},
      {"noBlinkRestore", 14, &noBlinkRestore, 1},
      {"includeExtension", 20, &includeExtension, 1},
      {"bracketLinkwords", 21, &bracketLinkwords, 1},
      {"keepCtrlCodes", 23, &keepCtrlCodes, 1},
      {"printLeftMargin", 24, &printLeftMargin, 40},
      {"printTopMargin", 25, &printTopMargin, 39},
      {"printHeader", 26, &printHeader, 38},
      {"printFooter", 27, &printFooter, 37},
      {"printLinesPerPage", 28, &printLinesPerPage, 99},
      {"printDelaySeconds", 29, &printDelaySeconds, 98},
      {"jumpWithoutPrompt", 34, &jumpWithoutPrompt, 1},
  };
  auto zeroAll = [&] {
    for (const Field& g : fields) *g.setting = 0;
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    zeroAll();
    *f.setting = f.value;
    ASSERT_EQ(writeConfiguration(), 1);
    Bytes file = readFile("CV.CFG");
    for (const Field& g : fields)
      EXPECT_EQ(uint8_t(file[size_t(g.offset)]), &g == &f ? f.value : 0) << "byte " << g.offset;
    zeroAll();
    readConfiguration();
    for (const Field& g : fields) EXPECT_EQ(*g.setting, &g == &f ? f.value : 0) << g.name;
  }

  // The cursor types, Pushright in the high byte; the colour items with
  // Action link first.
  cursorType = 4 << 8 | 3;
  for (int i = 0; i < COLOUR_ITEM_COUNT; ++i) colourItems[i] = uint16_t((0xA0 + i) << 8);
  ASSERT_EQ(writeConfiguration(), 1);
  Bytes file = readFile("CV.CFG");
  EXPECT_EQ(file[10], 4);
  EXPECT_EQ(file[11], 3);
  EXPECT_EQ(uint8_t(file[38]), 0xA0 + 25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(uint8_t(file[size_t(39 + i)]), 0xA0 + i) << "item " << i;
  cursorType = 0;
  setDefaultColours(COLOURS_MONO);
  readConfiguration();
  EXPECT_EQ(cursorType, 4 << 8 | 3);
  for (int i = 0; i < COLOUR_ITEM_COUNT; ++i)
    EXPECT_EQ(colourItems[i], (0xA0 + i) << 8) << "item " << i;
}

TEST_F(Configuration, ReservedBytesAndTextsComeBackAsRead) {
  Bytes file = layoutFile({{4, 0xA4}, {15, 0xB5}, {9, 24}, {38, 0x12}}, "SPARE 27,48,112 ");
  writeFile("CV.CFG", file);
  readConfiguration();
  EXPECT_STREQ(printerSetup, "27,48,112");
  EXPECT_EQ(statusbarRow, 24);
  EXPECT_EQ(firstEditRow, 0);
  EXPECT_EQ(lastEditRow, 23);
  fs::remove(dir / "CV.CFG");
  ASSERT_EQ(writeConfiguration(), 1);
  EXPECT_EQ(readFile("CV.CFG"), file);
}

TEST_F(Configuration, LongTextsAreCutOnReading) {
  Bytes setup(130, '1');
  writeFile("CV.CFG", layoutFile({}, Bytes(25, 'R') + " " + setup + " "));
  readConfiguration();
  EXPECT_EQ(Bytes(printerSetup), setup.substr(0, 120));
  ASSERT_EQ(writeConfiguration(), 1);
  EXPECT_EQ(readFile("CV.CFG").substr(72), Bytes(18, 'R') + " " + setup.substr(0, 120) + " ");
}

// A byte above its setting's range reads as the value without a
// configuration file, with no message.
TEST_F(Configuration, ValuesOutOfRangeAreKeptInRange) {
  Bytes file = layoutFile({});
  for (int at = 4; at < 72; ++at) file[size_t(at)] = char(0xFF);
  writeFile("CV.CFG", file);
  readConfiguration();
  struct Expect {
    const char* name;
    int value, expected;
  } expects[] = {
      {"autoSave", autoSave, 1},
      {"autoInsert", autoInsert, 0},
      {"pushright", pushright, 1},
      {"wrapMode", wrapMode, 1},
      {"statusbarRow", statusbarRow, 0},
      {"firstEditRow", firstEditRow, 1},
      {"lastEditRow", lastEditRow, 24},
      {"cursorType", cursorType, 0},
      {"accentsOff", accentsOff, 0},
      {"colour screen", colourDisplay, 1},
      {"noBlinkRestore", noBlinkRestore, 0},
      {"includeExtension", includeExtension, 1},
      {"bracketLinkwords", bracketLinkwords, 1},
      {"keepCtrlCodes", keepCtrlCodes, 0},
      {"printLeftMargin", printLeftMargin, 0},
      {"printTopMargin", printTopMargin, 0},
      {"printHeader", printHeader, 2},
      {"printFooter", printFooter, 2},
      {"printLinesPerPage", printLinesPerPage, 66},
      {"printDelaySeconds", printDelaySeconds, 0},
      {"jumpWithoutPrompt", jumpWithoutPrompt, 0},
      {"a colour item", colourItems[COLOUR_HELP_TEXT], 0xFF00},
  };
  for (const Expect& e : expects) EXPECT_EQ(e.value, e.expected) << e.name;

  // Just past the top: a cursor index of 5 reads as 0, a flag of 2 as 0.
  writeFile("CV.CFG", layoutFile({{10, 5}, {11, 4}, {12, 2}, {23, 2}}));
  readConfiguration();
  EXPECT_EQ(cursorType, 0 << 8 | 4);
  EXPECT_EQ(accentsOff, 0);
  EXPECT_EQ(keepCtrlCodes, 0);
}

// A file that is not a configuration file, or of the wrong size, changes
// nothing: the defaults hold, with a message only where it says why.
TEST_F(Configuration, DamagedFilesGiveTheDefaults) {
  Bytes good = unusualFile();
  Bytes wrongType = good;
  wrongType[2] = 8;
  Bytes wrongMark = good;
  wrongMark[0] = 'C';
  struct Case {
    const char* name;
    Bytes file;
    int message;  // -1: none
  } cases[] = {
      {"wrong type", wrongType, -1},
      {"wrong mark", wrongMark, -1},
      {"short of the texts", good.substr(0, 72), -1},
      {"empty", "", -1},
      {"513 bytes", good + Bytes(513 - good.size(), '7'), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    fresh(c.message < 0 ? "" : "<Wait 1><Esc>");
    writeFile("CV.CFG", c.file);
    EXPECT_FALSE(readStoppedForKey());
    expectDefaults();
    if (c.message >= 0) {
      EXPECT_TRUE(messageShown(c.message, "CV.CFG"));
    }
    EXPECT_EQ(headlessPendingEvents(), 0u);
  }
}

TEST_F(Configuration, SizesAtTheLimitsAreRead) {
  Bytes good = unusualFile();
  for (Bytes file : {good.substr(0, 73), good + Bytes(512 - good.size(), '7')}) {
    SCOPED_TRACE(file.size());
    fresh("");
    writeFile("CV.CFG", file);
    EXPECT_FALSE(readStoppedForKey());
    EXPECT_EQ(autoInsert, 1);
    EXPECT_EQ(printLinesPerPage, 10);
  }
  // Every shorter prefix of a file is refused whole, and nothing reads
  // past the bytes given.
  for (size_t n = 0; n <= good.size(); ++n) {
    Bytes prefix = good.substr(0, n);
    EXPECT_EQ(decodeConfiguration(reinterpret_cast<const uint8_t*>(prefix.data()), int(n)), n >= 73)
        << n;
  }
}

// Without a usable file the colours follow the screen; a screen that
// cannot tell asks, taking only y or n.
TEST_F(Configuration, DefaultsFollowTheScreen) {
  struct Case {
    const char* name;
    bool colourTerminal, undetectable;
    const char* keys;
    int flag, set;
  } cases[] = {
      {"colour terminal", true, false, "", 1, COLOURS_COLOUR_SCREEN},
      {"monochrome terminal", false, false, "", 0, COLOURS_MONO},
      {"undetectable, yes", true, true, "x<Enter>Y", 1, COLOURS_COLOUR_SCREEN},
      {"undetectable, no", true, true, "qn", 0, COLOURS_ADAPTER_NOT_COLOUR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    headlessSetDisplay(c.colourTerminal, false);
    fresh(c.keys);
    if (c.undetectable) {
      adapterType = 1;
      colourDisplay = 0;
    }
    writeFile("CV.CFG", [] {
      Bytes f = unusualFile();
      f[2] = 8;
      return f;
    }());
    EXPECT_FALSE(runUntilIdle([] { readConfiguration(); }));
    EXPECT_EQ(colourDisplay, c.flag);
    for (int i = 0; i < COLOUR_ITEM_COUNT; ++i)
      EXPECT_EQ(colourItems[i], defaultColours[c.set][i] << 8) << "item " << i;
    bool asked = screenRow(12).substr(24, 30) == "Is this a colour screen? (y/n)";
    EXPECT_EQ(asked, c.undetectable);
    if (asked) {
      EXPECT_EQ(attrAt(12, 24), 0x70);
      EXPECT_EQ(attrAt(0, 0), 0x07);
    }
    EXPECT_EQ(headlessPendingEvents(), 0u);
    EXPECT_EQ(autoSave, 1);
    EXPECT_EQ(cursorType, 0);
  }
}

TEST_F(Configuration, UserDirectoryFromTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/cfg", "/home/a", "/cfg/corvane/CV.CFG"},
      {"", "/home/a", "/home/a/.config/corvane/CV.CFG"},
      {nullptr, "/home/a", "/home/a/.config/corvane/CV.CFG"},
      {"relative/cfg", "/home/a", "/home/a/.config/corvane/CV.CFG"},
      {nullptr, nullptr, ""},
      {"/tmp/z\xC3\xBCrich", nullptr, "/tmp/z\x81rich/corvane/CV.CFG"},  // code page 437 u-umlaut
      {"/tmp/\xE2\x82\xAC", nullptr, ""},                                // no euro sign in 437
      {"/tmp/\xE2\x98\xBA", nullptr, ""},  // the smiley is byte 1, which the host spells raw
      {"/tmp/\xFF", nullptr, ""},          // not UTF-8
      {"/tmp/a\\b", nullptr, ""},          // a backslash would become a separator
  };
  for (const Case& c : cases)
    EXPECT_EQ(userConfigurationPath(c.xdg, c.home), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST_F(Configuration, UserDirectoryIsTheFallbackAndIsWrittenBack) {
  fs::path user = dir / "z\xC3\xBCrich";
  ScopedEnv xdg("XDG_CONFIG_HOME", user.c_str());
  fs::create_directories(user / "corvane");
  fs::path userFile = user / "corvane" / "CV.CFG";
  std::ofstream(userFile, std::ios::binary) << unusualFile();

  readConfiguration();
  EXPECT_EQ(autoInsert, 1);
  autoInsert = 0;
  ASSERT_EQ(writeConfiguration(), 1);
  EXPECT_FALSE(fs::exists(dir / "CV.CFG"));
  std::ifstream in(userFile, std::ios::binary);
  Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(written.size(), 6u);
  EXPECT_EQ(written[6], 0);

  // One in the current directory comes first and is the one written.
  writeFile("CV.CFG", layoutFile({{28, 44}}));
  readConfiguration();
  EXPECT_EQ(printLinesPerPage, 44);
  EXPECT_STREQ(configurationWritePath(), "CV.CFG");

  // With neither, the defaults, and saving makes one in the current directory.
  fs::remove(dir / "CV.CFG");
  fs::remove(userFile);
  fresh("");
  readConfiguration();
  expectDefaults();
  EXPECT_STREQ(configurationWritePath(), "CV.CFG");
}

TEST_F(Configuration, FailedWriteShowsItsMessageAndKeepsTheSettings) {
  fs::path user = dir / "user";
  ScopedEnv xdg("XDG_CONFIG_HOME", user.c_str());
  fs::create_directories(user / "corvane");
  std::ofstream(user / "corvane" / "CV.CFG", std::ios::binary) << unusualFile();
  readConfiguration();
  fs::remove_all(user);  // the directory it came from is gone
  keys("<Wait 1><Esc>");
  int result = -1;
  EXPECT_FALSE(runUntilIdle([&] { result = writeConfiguration(); }));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(messageShown(80, configurationWritePath()));
  EXPECT_EQ(autoInsert, 1);
  EXPECT_FALSE(fs::exists(user));
}

}  // namespace
