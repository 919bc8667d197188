// Init cards from the Link menu, and Add to List into the Init card of
// the List Window.
#include "links/init_cards.h"

#include <filesystem>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/settings.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace {

CardFixture initCard(int parent, std::vector<std::string> more = {}) {
  std::vector<std::string> lines = {";  <F1> Help on Inits", ";"};
  lines.insert(lines.end(), more.begin(), more.end());
  return {.kind = KIND_INIT, .parent = parent, .locked = true, .keyname = "---", .lines = lines};
}

class InitCards : public ScenarioTest {
 protected:
  // The Homecard ZOO leading to card 0, Lions.000.
  void zoo(const std::string& homeLine = "\x16Lions\x12" + ref(0), int homeInit = NO_CARD) {
    std::filesystem::create_directories(dir / "ZOO_" / "D1");
    writeFile(
        "ZOO",
        cardFile({.kind = KIND_HOME, .init = homeInit, .projectDir = "ZOO_", .lines = {homeLine}}));
    writeFile("ZOO_/D1/Lions.000", cardFile({.keyname = "Lions", .lines = {"Lions sleep"}}));
  }
};

// The first Init card of a plain card makes the project: the Init card
// init_.000 with its header and template, the Homecard's Init field, the
// list; the Init card opens in window 2.
TEST_F(InitCards, InitCardOfAPlainCardMakesTheProject) {
  writeFile("notes", "Lions sleep\n");
  ASSERT_TRUE(run({"notes"}, "<Wait 20><Alt-L>i<Wait 1>").idle);
  EXPECT_EQ(readFile("notes_/D1/init_.000"), cardFile(initCard(HOMECARD)));
  EXPECT_EQ(
      readFile("notes"),
      cardFile({.kind = KIND_HOME, .init = 0, .projectDir = "notes_", .lines = {"Lions sleep"}}));
  std::string list = readFile("notes.LST");
  ASSERT_EQ(list.size(), 4004u);
  EXPECT_EQ(uint8_t(list[0]), 1) << "card 0 listed";
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(windows[1].kind, KIND_INIT);
  EXPECT_EQ(windows[1].locked, 1);
  EXPECT_STREQ(windows[1].fileName, "init_.000");
  EXPECT_EQ(screenRow(1).substr(0, 22), ";  <F1> Help on Inits ");
  EXPECT_EQ(windows[0].hasInit, 1);
  EXPECT_EQ(windows[0].modified, 0);
}

// The Init card of an ordinary card is named after the card's extension.
TEST_F(InitCards, InitCardOfACardCarriesItsExtension) {
  zoo();
  ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><KP3><Wait 1><Alt-L>i<Wait 1>").idle);
  EXPECT_EQ(readFile("ZOO_/D1/init_000.001"), cardFile(initCard(0)));
  EXPECT_EQ(readFile("ZOO_/D1/Lions.000"),
            cardFile({.init = 1, .keyname = "Lions", .lines = {"Lions sleep"}}));
  EXPECT_EQ(currentWindow, 1);
  EXPECT_STREQ(windows[1].fileName, "init_000.001");
}

// A card that has its Init card already is refused: a second one would
// leave the first out of reach.
TEST_F(InitCards, SecondInitLinkIsRefused) {
  zoo("\x16Lions\x12" + ref(0), 0);
  auto before = filesOnDisk();
  ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><Alt-L>i<Wait 1>").idle);
  EXPECT_TRUE(shown(INIT_LINK_EXISTS));
  EXPECT_EQ(filesOnDisk(), before);
}

// A plain card while a project is loaded is refused with message 58, as
// the other link commands refuse it.
TEST_F(InitCards, PlainCardWithAProjectLoadedIsRefused) {
  zoo();
  auto before = filesOnDisk();
  ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><Alt-2>Tigers<Alt-L>i<Wait 1>").idle);
  EXPECT_TRUE(shown("Only one project at a time can be loaded"));
  EXPECT_EQ(windows[1].kind, KIND_PLAIN);
  EXPECT_EQ(filesOnDisk(), before);
}

// When the parent cannot be written, the Init card written before it goes
// again and the parent keeps no Init link.
TEST_F(InitCards, FailedParentSaveRemovesTheInitCard) {
  zoo("\x16Lions\x12" + ref(0) + std::string(70, 'x'));
  auto before = filesOnDisk();
  {
    FileSizeLimit limit(120);
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><Alt-L>i<Wait 1><Enter><Wait 1>").idle);
  }
  EXPECT_EQ(filesOnDisk(), before);
  EXPECT_EQ(windows[0].hasInit, 0);
  EXPECT_EQ(currentWindow, 0);
}

}  // namespace

namespace {

std::vector<int> helpOpened;

// ZOO with card 0 Lions.000 in window 1 and its Init card init_000.001
// in window 2, whose line 2 is `listLine`; the List Window is window 2.
class AddToList : public InitCards {
 protected:
  void SetUp() override {
    InitCards::SetUp();
    helpOpened.clear();
    editorHooks.showHelp = [](int topic) { helpOpened.push_back(topic); };
  }
  void lionsAndInit(const std::vector<std::string>& initLines) {
    zoo();
    writeFile("ZOO_/D1/Lions.000",
              cardFile({.init = 1, .keyname = "Lions", .lines = {"Lions sleep"}}));
    writeFile("ZOO_/D1/init_000.001", cardFile(initCard(0, initLines)));
    writeFile("ZOO.PRJ", std::string("\xEC\x03\x1D \x07ZOO_ \x08\x01 "
                                     "\x09\x01ZOO_\\D1\\Lions.000 "
                                     "\x09\x02ZOO_\\D1\\init_000.001 "));
  }
  // Window 2's cursor to the end of its line 2, the List Window set to it,
  // back to window 1, and `then`.
  RunResult addFromLions(const std::string& then, bool atEnd = true) {
    return run({"ZOO"}, std::string("<Wait 20><Esc><Alt-2><Down><Down>") + (atEnd ? "<End>" : "") +
                            "<Alt-T>l2<Enter><Esc><Alt-1>" + then);
  }
};

// The card's extension goes to the end of the List Window's line, with a
// comma before it unless one is there and one after it; a line past 74
// characters gives a new line below for it. The card is saved to check.
TEST_F(AddToList, AppendsTheExtension) {
  const std::string long74(74, 'a'), long75(75, 'a');
  const struct {
    std::string listLine;
    std::vector<std::string> after;
    int cursorCol;
  } cases[] = {
      {"RANDOM INCLUDE,", {"RANDOM INCLUDE,000,", "; below"}, 19},
      {"RANDOM INCLUDE,00A", {"RANDOM INCLUDE,00A,000,", "; below"}, 23},
      {"", {"000,", "; below"}, 4},
      {long74, {long74 + ",000,", "; below"}, 79},
      {long75, {long75, "000,", "; below"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listLine);
    headlessReset();
    lionsAndInit({c.listLine, "; below"});
    ASSERT_TRUE(addFromLions("<Alt-F3><Wait 30><Alt-2><F2>", !c.listLine.empty()).idle);
    EXPECT_EQ(readFile("ZOO_/D1/init_000.001"), cardFile(initCard(0, c.after)));
    EXPECT_EQ(windows[1].cursorCol, c.cursorCol);
    EXPECT_TRUE(shown("Added to list"));
  }
}

// What Add to List refuses, leaving every file as it was.
TEST_F(AddToList, Refusals) {
  std::vector<std::string> full(48, "; filler");
  full[0] = std::string(75, 'a');
  const struct {
    const char* name;
    std::vector<std::string> initLines;
    std::string script;
    bool help;
    const char* text;
  } cases[] = {
      {"no List Window", {"RANDOM ALL"}, "<Wait 20><Esc><Alt-F3>", true, nullptr},
      {"List Window without an Init card",
       {"x"},
       "<Wait 20><Esc><Alt-T>l4<Enter><Esc><Alt-F3>",
       true,
       nullptr},
      {"from an Init card",
       {"RANDOM INCLUDE,"},
       "<Wait 20><Esc><Alt-T>l2<Enter><Esc><Alt-2><Alt-F3>",
       false,
       "Inits & Commands must NOT be listed"},
      {"cursor not at the end",
       {"RANDOM INCLUDE,"},
       "<Wait 20><Esc><Alt-2><Down><Down><Alt-T>l2<Enter><Esc><Alt-1><Alt-F3>",
       false,
       "Init card: Cursor must be at end of line"},
      {"no more room", full,
       "<Wait 20><Esc><Alt-2><Down><Down><End><Alt-T>l2<Enter><Esc><Alt-1><Alt-F3>", false,
       "Init card: No more room"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    helpOpened.clear();
    lionsAndInit(c.initLines);
    auto before = filesOnDisk();
    ASSERT_TRUE(run({"ZOO"}, c.script).idle);
    EXPECT_EQ(helpOpened, c.help ? std::vector<int>{TOPIC_LIST_WINDOW} : std::vector<int>{});
    if (c.text) {
      EXPECT_TRUE(shown(c.text));
    }
    EXPECT_FALSE(shown("Added to list"));
    EXPECT_EQ(windows[1].modified, 0);
    EXPECT_EQ(filesOnDisk(), before);
  }
}

}  // namespace
