// Making links from the Link menu: the first link of a plain card makes
// the project, each kind of link its child card, and a failed save leaves
// nothing half made.
#include "links/creating.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

std::string line(int window, int n) {
  return reinterpret_cast<const char*>(windows[window].lines[n]);
}

// The Homecard ZOO with `line0` on its first line.
std::string zooHomecard(const std::string& line0) {
  return cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = {line0}});
}

class Creating : public ScenarioTest {};

// A sentence typed into an unnamed card; a Door link on "lions" names the
// Homecard ZOO, makes ZOO_\D1, card 0 lions.000 and the list; Esc at the
// jump prompt stays.
TEST_F(Creating, FirstLinkMakesTheProject) {
  RunResult r = run({},
                    "<Wait 20>The lions sleep.<Home><Right><Right><Right><Right><Right>"
                    "<Alt-L>dZOO<Enter><Wait 1><Enter><Wait 1><Esc>");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(windows[0].kind, KIND_HOME);
  EXPECT_EQ(projectLoaded, 1);
  EXPECT_EQ(line(0, 0), "The \x16lions\x12" + ref(0) + " sleep.");
  std::string home = readFile("ZOO");
  EXPECT_EQ(home.substr(0, 4), std::string("\xEC\x03\x08\x0E", 4));
  EXPECT_NE(home.find("\x07ZOO_ "), std::string::npos);
  EXPECT_NE(home.find("The \x16lions\x12" + ref(0) + " sleep.\n"), std::string::npos);
  std::string child = readFile("ZOO_/D1/lions.000");
  EXPECT_EQ(child, cardFile({.keyname = "lions"}));
  std::string list = readFile("ZOO.LST");
  ASSERT_EQ(list.size(), 4004u);
  EXPECT_EQ(uint8_t(list[0]), 1) << "card 0 listed";
  EXPECT_EQ(windows[0].modified, 0);
}

// The first link of each kind from a fresh plain card makes the project.
TEST_F(Creating, FirstLinkOfEachKind) {
  const struct {
    const char* key;
    uint8_t code, kind;
  } kinds[] = {{"n", 19, KIND_CARD}, {"g", 1, KIND_GRAPHIC}, {"a", 23, KIND_COMMAND}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.key);
    std::filesystem::remove_all(dir / "ZOO_");
    std::filesystem::remove(dir / "ZOO");
    std::filesystem::remove(dir / "ZOO.LST");
    std::filesystem::remove(dir / "ZOO.LST");
    headlessReset();
    RunResult r = run({}, std::string("<Wait 20>Lions<Left><Alt-L>") + k.key +
                              "ZOO<Enter><Wait 1><Enter><Wait 1><Esc>");
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(windows[0].kind, KIND_HOME);
    EXPECT_EQ(line(0, 0), std::string(1, char(k.code)) + "Lions\x12" + ref(0));
    std::string child = readFile("ZOO_/D1/Lions.000");
    ASSERT_GT(child.size(), 6u);
    EXPECT_EQ(uint8_t(child[5]), k.kind);
  }
}

// The word for a link never takes in a control code: the walk stops at
// it, and a cursor on one is refused with message 40.
TEST_F(Creating, LinkwordsStopAtControlCodes) {
  std::filesystem::create_directories(dir / "ZOO_" / "D1");
  writeFile("ZOO", zooHomecard("ab\x03"
                               "cd ef"));
  ASSERT_TRUE(
      run({"ZOO"}, "<Wait 20><Esc><Right><Right><Right><Alt-L>d<Wait 1><Enter><Wait 1><Esc>").idle);
  EXPECT_EQ(line(0, 0),
            "ab\x03\x16"
            "cd\x12" +
                ref(0) + " ef");
  headlessReset();
  writeFile("ZOO", zooHomecard("ab\x03"
                               "cd ef"));
  ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><Right><Right><Alt-L>d<Wait 1><Esc>").idle);
  EXPECT_EQ(line(0, 0),
            "ab\x03"
            "cd ef")
      << "no link on a control code";
}

// A first link cancelled in the resize box: the card has become the
// Homecard of the new project and is marked changed, so it is not left
// unsaved without a word.
TEST_F(Creating, CancelledFirstLinkMarksTheHomecardChanged) {
  writeFile("notes", "Lions sleep\n");
  ASSERT_TRUE(run({"notes"}, "<Wait 20><Alt-L>d<Wait 1><Esc>").idle);
  EXPECT_EQ(windows[0].kind, KIND_HOME);
  EXPECT_EQ(windows[0].modified, 1);
  EXPECT_EQ(line(0, 0), "Lions sleep");
  EXPECT_TRUE(std::filesystem::exists(dir / "notes_" / "D1"));
}

// Each kind of link from a card of the project: the child's kind, lock,
// template lines and name, the parent's line.
TEST_F(Creating, EachKindOfLink) {
  struct Case {
    const char* key;
    uint8_t code;
    uint8_t kind;
    bool locked;
    const char* firstLine;
  } cases[] = {
      {"d", 22, KIND_CARD, false, ""},
      {"n", 19, KIND_CARD, false, ""},
      {"g", 1, KIND_GRAPHIC, true, ";  <F1> Help on graphics"},
      {"a", 23, KIND_COMMAND, true, ";  <F1> Help on commands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::filesystem::remove_all(dir / "ZOO_");
    std::filesystem::remove(dir / "ZOO");
    std::filesystem::remove(dir / "ZOO.LST");
    std::filesystem::create_directories(dir / "ZOO_" / "D1");
    writeFile("ZOO", zooHomecard("Zebras run"));
    headlessReset();
    RunResult r = run(
        {"ZOO"}, std::string("<Wait 20><Esc><Alt-L>") + c.key + "<Wait 1><Enter><Wait 1><Enter>");
    ASSERT_TRUE(r.idle);
    std::string expectedLine = std::string(1, char(c.code)) + "Zebras\x12" + ref(0) + " run";
    EXPECT_EQ(line(0, 0), expectedLine);
    EXPECT_EQ(currentWindow, 1) << "the jump opened the child in window 2";
    EXPECT_EQ(windows[1].kind, c.kind);
    EXPECT_EQ(windows[1].locked, c.locked);
    EXPECT_STREQ(windows[1].fileName, "Zebras.000");
    EXPECT_EQ(line(1, 0), c.firstLine);
    EXPECT_TRUE(std::filesystem::exists(dir / "ZOO_" / "D1" / "Zebras.000"));
  }
}

// Room for a link: a line of 116 bytes takes one, a line of 117 is refused.
TEST_F(Creating, RoomInTheLine) {
  for (int length : {116, 117}) {
    SCOPED_TRACE(length);
    std::filesystem::remove_all(dir / "ZOO_");
    std::filesystem::create_directories(dir / "ZOO_" / "D1");
    writeFile("ZOO", zooHomecard(std::string(size_t(length - 4), 'x') + " abc"));
    headlessReset();
    RunResult r =
        run({"ZOO"}, "<Wait 20><Esc><End><Left><Alt-L>d<Wait 1><Enter><Wait 1><Esc><Wait 1><Esc>");
    ASSERT_TRUE(r.idle);
    EXPECT_EQ(line(0, 0).size(), size_t(length == 116 ? 120 : 117));
  }
}

// The parent cannot be written: the child's file goes again and the line
// is as it was.
TEST_F(Creating, FailedParentSaveUndoesTheLink) {
  std::filesystem::create_directories(dir / "ZOO_" / "D1");
  writeFile("ZOO", zooHomecard("Zebras run"));
  // The Homecard's directory is made unwritable by making ZOO a directory
  // entry the writer cannot replace: a file of that name is turned into a
  // directory after loading.
  startPlatform("<Wait 1><Enter><Wait 1><Esc><Wait 1><Esc>");
  ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
  std::filesystem::remove(dir / "ZOO");
  std::filesystem::create_directories(dir / "ZOO" / "inside");
  int result = -1;
  runUntilIdle([&] { result = createLink(22); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(line(0, 0), "Zebras run");
  EXPECT_FALSE(std::filesystem::exists(dir / "ZOO_" / "D1" / "Zebras.000"))
      << "no child left behind without its link";
}

// Change Link Type from Door to More and back: the line loses and gets
// back its four link bytes, the header its More link, and the child's file
// its name after each pattern.
TEST_F(Creating, ChangeLinkTypeRoundTrip) {
  std::filesystem::create_directories(dir / "ZOO_" / "D1");
  writeFile("ZOO", zooHomecard("Zebras run"));
  const std::string make = "<Wait 20><Esc><Alt-L>d<Wait 1><Enter><Wait 1><Esc>";
  const std::string toMore = "<Alt-L>y<Wait 1>l<Wait 1>m";
  ASSERT_TRUE(run({"ZOO"}, make + toMore).idle);
  EXPECT_EQ(line(0, 0), "Zebras run");
  EXPECT_EQ(windows[0].hasMore, 1);
  EXPECT_EQ(windows[0].moreCard, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "ZOO_" / "D1" / "_more.000"));
  EXPECT_FALSE(std::filesystem::exists(dir / "ZOO_" / "D1" / "Zebras.000"));

  headlessReset();
  const std::string toDoor = "<Alt-L>y<Wait 1>m<Wait 1>d<Wait 1><Enter><Wait 1><Enter>";
  // The list was never built, so the question comes again.
  ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc>" + toDoor).idle);
  EXPECT_EQ(line(0, 0), "\x16Zebras\x12" + ref(0) + " run");
  EXPECT_EQ(windows[0].hasMore, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "ZOO_" / "D1" / "Zebras.000"));
  EXPECT_FALSE(std::filesystem::exists(dir / "ZOO_" / "D1" / "_more.000"));
  std::string home = readFile("ZOO");
  EXPECT_EQ(home.find("\x1A"), std::string::npos) << "no More field in the header";
}

// Resize a Linkword: Expanding right takes in the next word, Shrinking
// gives a character back; the card is only marked changed.
TEST_F(Creating, ResizeBothWays) {
  std::filesystem::create_directories(dir / "ZOO_" / "D1");
  writeFile("ZOO", zooHomecard("\x16Zebras\x12" + ref(0) + " run far"));
  ASSERT_TRUE(
      run({"ZOO"}, "<Wait 20><Esc><Alt-L>z<Wait 1>e<Right><Right><Right><Right><Enter>").idle);
  EXPECT_EQ(line(0, 0), "\x16Zebras run\x12" + ref(0) + " far");
  EXPECT_EQ(windows[0].modified, 1);
  headlessReset();
  ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><Alt-L>z<Wait 1>s<Left><Right><Enter>").idle);
  EXPECT_EQ(line(0, 0),
            "Z\x16"
            "ebra\x12" +
                ref(0) + "s run far");
}

}  // namespace
