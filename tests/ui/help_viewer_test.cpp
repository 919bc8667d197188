// The help viewer on a small help file: the box, references followed by
// keys and mouse, paging, the history with Back and retrace, and the
// refusal of damaged topics.
#include "ui/help_viewer.h"

#include <cstring>
#include <string>
#include <vector>

#include "editor/colours.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "project/text_coding.h"
#include "support/scenario.h"

namespace {

struct Topic {
  std::vector<std::string> lines;
  std::vector<HelpReference> references;
};

// A topic record: number, text length, references, coded text.
std::string record(int number, const Topic& t) {
  std::vector<std::vector<uint8_t>> storage;
  for (const std::string& l : t.lines) {
    std::vector<uint8_t> line(121, 0);
    std::memcpy(line.data(), l.data(), l.size());
    storage.push_back(line);
  }
  std::vector<const uint8_t*> lines;
  for (const auto& l : storage) lines.push_back(l.data());
  std::string text = encodeLines(lines.data(), int(lines.size()), HELP_TEXT_WIDTH);
  std::string r;
  r += char(number >> 8);
  r += char(number);
  r += char(text.size() >> 8);
  r += char(text.size());
  r += char(t.references.empty() ? 0 : 1);
  if (!t.references.empty()) {
    r += char(t.references.size());
    for (const HelpReference& ref : t.references) {
      r += char(ref.line);
      r += char(ref.firstCol);
      r += char(ref.lastCol);
      r += char(ref.target);
    }
  }
  return r + text;
}

// A help file of `topics`; `lineCounts` overrides an index entry's count.
std::string helpFile(const std::vector<Topic>& topics, int damagedTopic = -1,
                     int damagedCount = 0) {
  std::string out = std::string("\xEC\x03\x0F", 3) + char(topics.size());
  std::string records;
  size_t base = 4 + 4 * topics.size();
  for (size_t i = 0; i < topics.size(); ++i) {
    size_t offset = base + records.size();
    int count = int(i) == damagedTopic ? damagedCount : int(topics[i].lines.size());
    out += char(count);
    out += char(offset >> 12);
    out += char((offset >> 8) & 0x0F);
    out += char(offset & 0xFF);
    records += record(int(i), topics[i]);
  }
  return out + records;
}

std::vector<std::string> numbered(const std::string& name, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(name + " line " + std::to_string(i));
  return lines;
}

// Topic 0 refers to 1 (line 2) and 2 (line 3, same column); topic 1 has
// 40 lines with references to 2 and 3 on lines 1 and 20; topic 2 has
// exactly 16 lines; the others are short.
std::vector<Topic> fixture() {
  std::vector<Topic> t(10);
  t[0].lines = {"Contents", "", "  Long topic", "  Sixteen lines", "the end"};
  t[0].references = {{2, 2, 11, 1}, {3, 2, 14, 2}};
  t[1].lines = numbered("long", 40);
  t[1].references = {{1, 0, 3, 2}, {20, 0, 3, 3}};
  t[2].lines = numbered("sixteen", 16);
  for (int i = 3; i < 10; ++i) t[size_t(i)].lines = {"Topic " + std::to_string(i), "text"};
  return t;
}

class HelpViewer : public ScenarioTest {
 protected:
  void open(const std::string& script, const std::string& file = helpFile(fixture())) {
    writeFile("CV.HLP", file);
    writeFile("notes", "some notes\n");
    run({"notes"}, "<Wait 20>" + script);
  }
  // The text row of the box (rows 6 to 21), from column 9.
  std::string textRow(int row) { return rowCells(row).substr(9, 64); }
  bool boxOpen() { return screenRow(4).find("HELP") != std::string::npos; }
  bool endMark() { return rowCells(22).substr(38, 3) == "-\x04-"; }
};

TEST_F(HelpViewer, BoxAndReferences) {
  open("<F1>");
  ASSERT_TRUE(boxOpen());
  EXPECT_EQ(rowCells(4).substr(36, 8), "\xB5 HELP \xC6");
  EXPECT_EQ(rowCells(23).substr(52, 20), "\xB5 Help  Exit  Back \xC6");
  EXPECT_EQ(textRow(6).substr(0, 8), "Contents");
  EXPECT_TRUE(endMark()) << "a five-line topic ends on screen";
  // The first reference is selected: barred with a cell on each side.
  EXPECT_EQ(attrAt(8, 10), colour(COLOUR_HELP_SELECTION_BAR) >> 8);
  EXPECT_EQ(attrAt(8, 11), colour(COLOUR_HELP_SELECTION_BAR) >> 8);
  EXPECT_EQ(attrAt(8, 21), colour(COLOUR_HELP_SELECTION_BAR) >> 8);
  EXPECT_EQ(attrAt(9, 11), colour(COLOUR_HELP_HILITE) >> 8);
  EXPECT_EQ(attrAt(9, 10), colour(COLOUR_HELP_TEXT) >> 8);
}

// Each script ends in the viewer; the topic shown and its first row.
TEST_F(HelpViewer, KeysMoveBetweenTopics) {
  struct Case {
    const char* what;
    const char* keys;
    std::string firstRow;
  } cases[] = {
      {"Enter follows the selected reference", "<F1><Enter>", "long line 0"},
      {"Down selects the next line's reference", "<F1><Down><Enter>", "sixteen line 0"},
      {"Back returns", "<F1><Enter>b", "Contents"},
      {"H from topic 0 shows topic 8", "<F1>h", "Topic 8"},
      {"F1 elsewhere shows topic 0", "<F1><Enter><F1>", "Contents"},
      {"Grey+ and Grey-", "<F1><KP+><KP+><KP->", "long line 0"},
      {"Alt-F1 in the viewer goes back", "<F1>h<Alt-F1>", "Contents"},
      {"PgDn shows the next 16 lines", "<F1><Enter><PgDn>", "long line 16"},
      {"PgDn with one line left scrolls by one", "<F1><Enter><PgDn><PgDn>", "long line 32"},
      {"End shows the last 16", "<F1><Enter><End>", "long line 24"},
      {"PgUp goes back 16, not past 0", "<F1><Enter><End><PgUp><PgUp>", "long line 0"},
      {"Right scrolls when no reference is further on screen", "<F1><Enter><Right><Right>",
       "long line 2"},
      {"keypad digits count as the plain keys", "<F1><Enter><KP3>", "long line 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.keys);
    ASSERT_TRUE(boxOpen());
    EXPECT_EQ(textRow(6).substr(0, c.firstRow.size()), c.firstRow);
  }
}

TEST_F(HelpViewer, SixteenLinesShowTheEndMarkAndDoNotPage) {
  open("<F1><Down><Enter><PgDn>");
  EXPECT_EQ(textRow(6).substr(0, 14), "sixteen line 0");
  EXPECT_TRUE(endMark());
  open("<F1><Enter>");
  EXPECT_FALSE(endMark());
}

TEST_F(HelpViewer, EndsBeepAndTheLastTopicStays) {
  open("<F1><KP->");
  EXPECT_EQ(headlessBeeps(), 1);
  std::string keys = "<F1>";
  for (int i = 0; i < 9; ++i) keys += "<KP+>";
  int before = headlessBeeps();
  open(keys + "<KP+>");
  EXPECT_EQ(textRow(6).substr(0, 7), "Topic 9");
  EXPECT_EQ(headlessBeeps() - before, 1);
}

// Leaving remembers the place: Alt-F1 in the editor reopens the last
// topic there.
TEST_F(HelpViewer, RetraceReopensWhereItWasLeft) {
  open("<F1><Enter><PgDn><Esc><Wait 1><Alt-F1>");
  ASSERT_TRUE(boxOpen());
  EXPECT_EQ(textRow(6).substr(0, 12), "long line 16");
}

// The history keeps the last 39 entries: after 45 topics (0, 1, ..., 9,
// 8, ... by Grey+ and Grey-), Back stops at the 7th topic shown, 6.
TEST_F(HelpViewer, HistoryDropsTheOldest) {
  std::string keys = "<F1>";
  int topic = 0, step = 1;
  for (int i = 0; i < 44; ++i) {
    if (topic + step < 0 || topic + step > 9) step = -step;
    keys += step > 0 ? "<KP+>" : "<KP->";
    topic += step;
  }
  open(keys + std::string(50, 'b'));
  ASSERT_TRUE(boxOpen());
  EXPECT_EQ(textRow(6).substr(0, 7), "Topic 6");
  open("<F1><KP+>bbbb");
  EXPECT_EQ(textRow(6).substr(0, 8), "Contents") << "Back stops at the first entry";
}

TEST_F(HelpViewer, Mouse) {
  struct Case {
    const char* what;
    const char* script;
    bool open;
    std::string firstRow;
  } cases[] = {
      {"a click on a reference follows it", "<F1><Click 15,9>", true, "sixteen line 0"},
      {"the cell before a reference counts", "<F1><Click 10,8>", true, "long line 0"},
      {"Back label", "<F1><Click 15,9><Click 67,23>", true, "Contents"},
      {"Help label", "<F1><Click 55,23>", true, "Topic 8"},
      {"Exit label", "<F1><Click 61,23>", false, ""},
      {"right click leaves", "<F1><RClick 30,10>", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.script);
    EXPECT_EQ(boxOpen(), c.open);
    if (c.open) {
      EXPECT_EQ(textRow(6).substr(0, c.firstRow.size()), c.firstRow);
    }
  }
}

// A damaged topic is refused with message 56; a topic number past the
// file's gives "Help call out of range".
TEST_F(HelpViewer, DamagedTopicsAreRefused) {
  std::vector<Topic> t = fixture();
  t[1].references = {{45, 0, 3, 2}};  // past the topic's 40 lines
  open("<F1><Enter>", helpFile(t));
  EXPECT_NE(screenText().find("File has been corrupted"), std::string::npos);
  open("<F1><Enter><Wait 1><Esc>", helpFile(t));
  EXPECT_FALSE(boxOpen()) << "the fault ends the viewer";

  t = fixture();
  t[1].references = {{1, 10, 70, 2}};  // columns past the line
  open("<F1><Enter>", helpFile(t));
  EXPECT_NE(screenText().find("File has been corrupted"), std::string::npos);

  open("<F1><Enter>", helpFile(fixture(), 1, 200));  // a line count past the page
  EXPECT_NE(screenText().find("File has been corrupted"), std::string::npos);

  std::string cut = helpFile(fixture());
  cut.resize(cut.size() - 3);  // the last topic's text runs past the file
  open("<F1><End><KP+><KP+><KP+><KP+><KP+><KP+><KP+><KP+><KP+>", cut);
  EXPECT_NE(screenText().find("File has been corrupted"), std::string::npos);

  t = fixture();
  t[0].references = {{2, 2, 11, 30}};
  open("<F1><Enter>", helpFile(t));
  EXPECT_NE(screenText().find("Help call out of range"), std::string::npos);
}

TEST_F(HelpViewer, TooMuchTextIsShownAsFarAsItGoes) {
  std::vector<Topic> t = fixture();
  t[3].lines.assign(95, std::string(64, 'x'));
  t[3].lines[0] = "first";
  open("<F1><KP+><KP+><KP+><Wait 1><Esc>", helpFile(t, 3, 90));
  ASSERT_TRUE(boxOpen());
  EXPECT_EQ(textRow(6).substr(0, 5), "first");
}

TEST_F(HelpViewer, BadHelpFileIsRefusedAndTriedAgain) {
  writeFile("CV.HLP", std::string("\xEC\x03\x08\x00", 4));
  writeFile("notes", "x\n");
  run({"notes"}, "<Wait 20><Esc><F1>");
  EXPECT_NE(screenText().find("File has been corrupted: CV.HLP"), std::string::npos)
      << "F1 opens the file again and refuses it again";
}

}  // namespace
