// The command lines of Init and Command cards: the record each keyword
// encodes to, the forms that are no command, card lists and tunes that go
// on over lines, and where the next command is looked for.
#include "project/commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "project/project_list.h"
#include "support/scenario.h"

namespace {

using Bytes = std::string;

Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out += char(uint8_t(v));
  return out;
}

class Commands : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    clearProjectList();
    // Listed cards 000, 005, 007 and 014 (40): compiled indexes 1 to 4.
    for (int n : {0, 5, 7, 40}) listAdd(n);
    std::memset(loadBuffer, 0, sizeof loadBuffer);
  }
  void TearDown() override {
    commandCardIndex = compiledIndex;
    ScenarioTest::TearDown();
  }

  // Fills the current card from line 0; the bytes after each line's NUL
  // are left holding `stale`, as an edited line's buffer may.
  void card(const std::vector<Bytes>& lines, char stale = 0) {
    CardWindow& w = current();
    for (int i = 0; i < CARD_LINES; ++i) {
      std::memset(w.lines[i], stale, LINE_SIZE);
      Bytes l = i < int(lines.size()) ? lines[size_t(i)] : "";
      std::memcpy(w.lines[i], l.data(), l.size());
      w.lines[i][l.size()] = 0;
    }
  }

  struct Encoded {
    int found;
    int line, column, output;
    Bytes record;
  };
  Encoded encode(int line = 0, int column = 0, int output = 0) {
    Encoded e{0, line, column, output, ""};
    e.found = encodeCommand(&e.line, &e.column, &e.output);
    e.record.assign(reinterpret_cast<const char*>(loadBuffer) + output, size_t(e.output - output));
    return e;
  }
};

TEST_F(Commands, EachKeywordsRecord) {
  struct Case {
    std::vector<Bytes> lines;
    Bytes record;
    int line, column;  // where the command ended
  } cases[] = {
      {{"RANDOM INCLUDE,005,014,"}, bytes({1, 0, 7, 0, 2, 0, 4}), 0, 23},
      {{"RANDOM ALL"}, bytes({2, 0, 3}), 0, 11},
      {{"RANDOM-EXCLUDE,000"}, bytes({3, 0, 5, 0, 1}), 0, 19},
      {{"RANDOM JUMP"}, bytes({4, 0, 3}), 0, 11},
      {{"RUNBAT dir /w"},
       Bytes("\x0B\x00\x0A"
             "dir /w\0",
             10),
       0,
       13},
      // RUN's length counts the argument characters alone.
      {{"RUN  edit  a.txt "},
       Bytes("\x0C\x00\x0C\x02"
             "edit\0a.txt\0",
             15),
       0,
       17},
      {{"RUNX go"},
       Bytes("\x0C\x00\x05\x01"
             "go\0",
             7),
       0,
       7},
      {{"PLAY(T120 O3 C D)"}, Bytes("\x15\x00\x0D(T120O3CD$", 13), 0, 17},
      // Comments and empty lines before a command are passed over.
      {{";  <F1> Help on Inits", "", ";", "RANDOM ALL"}, bytes({2, 0, 3}), 3, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    card(c.lines);
    Encoded e = encode(0, 0, 7);
    EXPECT_EQ(e.found, 1);
    EXPECT_EQ(e.record, c.record);
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.column, c.column);
  }
}

TEST_F(Commands, FormsThatAreNoCommand) {
  const std::vector<Bytes> cases[] = {
      {"RANDOM"},
      {"RANDOM SOME"},
      {"RANDOM INCLUDE,"},
      {"RANDOM INCLUDE,XYZ,"},
      {"RANDOM INCLUDE,015,"},  // beyond the highest listed card: the list ends at once
      {"RUNBAT "},
      {"RUNBAT"},
      {"RUN"},
      {"RUN    "},
      {"PLAY"},
      {"PLAY C D"},
      {"PLAY(C D"},
      {"PLAY(C,"},
      {"random all"},
      {"  RUN x"},
      {"; RUN x"},
      {""},
  };
  for (const auto& lines : cases) {
    SCOPED_TRACE(lines[0]);
    card(lines);
    Encoded e = encode(0, 0, 3);
    EXPECT_EQ(e.found, 0);
    EXPECT_EQ(e.line, 0);
    EXPECT_EQ(e.column, 0);
    EXPECT_EQ(e.output, 3);
  }
}

// A short line's buffer may still hold an older, longer line past its NUL:
// none of it is read.
TEST_F(Commands, NothingPastALinesEndIsRead) {
  const std::vector<Bytes> cases[] = {{"RUN"}, {"RUNBAT"}, {"RANDOM"}, {"RANDOM INCLUDE,"}};
  for (const auto& lines : cases) {
    SCOPED_TRACE(lines[0]);
    card(lines, '0');
    EXPECT_EQ(encode().found, 0);
  }
  card({"RUN a"}, 'x');
  EXPECT_EQ(encode().record, Bytes("\x0C\x00\x04\x01"
                                   "a\0",
                                   6));
}

TEST_F(Commands, ListsAndTunesGoOnOverLines) {
  struct Case {
    std::vector<Bytes> lines;
    Bytes record;
    int line, column;
  } cases[] = {
      {{"RANDOM INCLUDE,000,005,", "007,014,"}, bytes({1, 0, 11, 0, 1, 0, 2, 0, 3, 0, 4}), 1, 8},
      // Without the closing "," the list ends with its line.
      {{"RANDOM INCLUDE,000,005", "007,014,"}, bytes({1, 0, 7, 0, 1, 0, 2}), 0, 23},
      // A comment or an empty line does not carry the list on.
      {{"RANDOM EXCLUDE,000,", "; 005,"}, bytes({3, 0, 5, 0, 1}), 0, 19},
      {{"RANDOM EXCLUDE,000,", ""}, bytes({3, 0, 5, 0, 1}), 0, 19},
      // A card beyond the range ends the list where it stands.
      {{"RANDOM INCLUDE,005,016,007,"}, bytes({1, 0, 5, 0, 2}), 0, 23},
      // After the "," the rest of the tune's first line is passed over.
      {{"PLAY(C D, ignored", " E F)"}, Bytes("\x15\x00\x09(CDEF$", 9), 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    card(c.lines);
    Encoded e = encode();
    EXPECT_EQ(e.found, 1);
    EXPECT_EQ(e.record, c.record);
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.column, c.column);
  }
  card({"PLAY(C,"});  // a tune that runs off the card's last line is no command
  for (int i = 1; i < CARD_LINES; ++i)
    std::strcpy(reinterpret_cast<char*>(current().lines[i]), "D,");
  EXPECT_EQ(encode().found, 0);
}

TEST_F(Commands, RecordsFollowOneAnotherUntilAnInvalidLine) {
  card({"RUNBAT a", "RANDOM ALL", "", "PLAY(C)", "RUN", "RANDOM JUMP"});
  int line = 0, column = 0, output = 7;
  std::vector<int> lines;
  while (encodeCommand(&line, &column, &output)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(loadBuffer) + 7, size_t(output - 7)),
            Bytes("\x0B\x00\x05"
                  "a\0"
                  "\x02\x00\x03"
                  "\x15\x00\x06(C$",
                  14));

  // A command that ended on the last line leaves nothing after it.
  card({});
  std::strcpy(reinterpret_cast<char*>(current().lines[CARD_LINES - 1]), "RANDOM ALL");
  line = 0, column = 0, output = 0;
  EXPECT_EQ(encodeCommand(&line, &column, &output), 1);
  EXPECT_EQ(line, CARD_LINES - 1);
  EXPECT_EQ(encodeCommand(&line, &column, &output), 0);
}

TEST_F(Commands, ListedCardsGoThroughTheMapping) {
  commandCardIndex = [](int card) { return 1000 + card; };
  card({"RANDOM INCLUDE,007,014,"});
  EXPECT_EQ(encode().record, bytes({1, 0, 7, 0x03, 0xEF, 0x04, 0x10}));
}

}  // namespace
