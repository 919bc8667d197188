// Crosslinks between the Homecard ZOO and its cards: made one-way and
// two-way from the Link menu, refused where they cannot go, removed at one
// end or both; and a save that fails loses neither card's new link.
#include "links/crosslinks.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;

constexpr int LION = 1, ZEBRA = 2;
const std::string CROSS = "\x1D", END = "\x12", DOOR = "\x16";

std::string cross(const std::string& word, int target) { return CROSS + word + END + ref(target); }
std::string door(const std::string& word, int target) { return DOOR + word + END + ref(target); }

std::string line(int window, int n) {
  return reinterpret_cast<const char*>(windows[window].lines[n]);
}

std::string homecard(const std::vector<std::string>& lines) {
  return cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = lines});
}
std::string lion(const std::vector<std::string>& lines) {
  return cardFile({.keyname = "lion", .lines = lines});
}
std::string zebra(const std::vector<std::string>& lines) {
  return cardFile({.keyname = "zebra", .lines = lines});
}

const char LION_FILE[] = "ZOO_/D1/LION.001";
const char ZEBRA_FILE[] = "ZOO_/D1/ZEBRA.002";

class Crosslinks : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fs::create_directories(dir / "ZOO_" / "D1");
  }

  // The project opened with the Homecard in window 1 (current) and the lion
  // in window 2, through its project file.
  RunResult openZoo(const std::string& home, const std::string& lionCard,
                    const std::string& script) {
    writeFile("ZOO", home);
    writeFile(LION_FILE, lionCard);
    writeFile(ZEBRA_FILE, zebra({"Zebra card"}));
    writeFile("ZOO.PRJ", std::string("\xEC\x03\x1D ", 4) +
                             "\x07ZOO_ \x08\x01 \x09\x01\x19 \x09\x02ZOO_\\D1\\LION.001 ");
    return run({"ZOO"}, "<Wait 20><Esc>" + script);
  }

  // The platform alone, the Homecard loaded into window 1, card `other` (or
  // none) into window 2, and the cursor on line `row`, column `col` of the
  // Homecard.
  void loadZoo(const std::string& home, int other, int row, int col) {
    writeFile("ZOO", home);
    startPlatform("");
    statusbarAtBottom();
    ASSERT_EQ(loadCard(READ_ANY_FILE, "ZOO", 0), 1);
    if (other >= 0) {
      ASSERT_EQ(loadCard(READ_CARD, findCardFile(other).c_str(), 1), 1);
    }
    currentWindow = 0;
    previousWindow = 1;
    windows[0].cursorRow = int16_t(firstEditRow + row);
    windows[0].cursorCol = int16_t(col);
    placeCursor();
  }

  static std::vector<std::string> entries(const fs::path& where) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(where))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A two-way crosslink between the Homecard and the lion: each linkword
// leads to the other card, the lion's to the Homecard as 25, 25; both
// cards are saved and the Homecard's window is current again, its cursor
// on the new link.
TEST_F(Crosslinks, TwoWayJoinsTheHomecardAndACard) {
  ASSERT_TRUE(
      openZoo(homecard({"Lions roar"}), lion({"Cubs play"}), "<Alt-L>ct2<Enter><Wait 1><Enter>")
          .idle);
  // The second pass waits in the lion's window.
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(screenRow(statusbarRow).substr(13, 53),
            "Place cursor on 2nd crossword, press Enter when done.");
  EXPECT_EQ(attrAt(statusbarRow, 29), colour(COLOUR_STATUSBAR_HILITE) >> 8);
  EXPECT_EQ(attrAt(statusbarRow, 28), colour(COLOUR_STATUSBAR_TEXT) >> 8);

  headlessReset();
  ASSERT_TRUE(openZoo(homecard({"Lions roar"}), lion({"Cubs play"}),
                      "<Alt-L>ct2<Enter><Wait 1><Enter><Right><Right><Enter><Wait 1><Enter>")
                  .idle);
  EXPECT_EQ(currentWindow, 0);
  EXPECT_EQ(line(0, 0), cross("Lions", LION) + " roar");
  EXPECT_EQ(line(1, 0), cross("Cubs", HOMECARD) + " play");
  EXPECT_EQ(readFile("ZOO"), homecard({cross("Lions", LION) + " roar"}));
  EXPECT_EQ(readFile(LION_FILE), lion({cross("Cubs", HOMECARD) + " play"}));
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(windows[1].modified, 0);
  EXPECT_EQ(windows[0].linkAtCursor, LINK_CROSS);
}

// A one-way crosslink changes only the current card: the lion's window and
// file stay as they were.
TEST_F(Crosslinks, OneWayChangesOnlyTheCurrentCard) {
  ASSERT_TRUE(openZoo(homecard({"Lions roar"}), lion({"Cubs play"}),
                      "<Alt-L>co2<Right><Right><Right><Right><Right><Right><Enter><Wait 1><Enter>")
                  .idle);
  EXPECT_EQ(currentWindow, 0);
  EXPECT_EQ(line(0, 0), "Lions " + cross("roar", LION));
  EXPECT_EQ(readFile("ZOO"), homecard({"Lions " + cross("roar", LION)}));
  EXPECT_EQ(line(1, 0), "Cubs play");
  EXPECT_EQ(windows[1].modified, 0);
  EXPECT_EQ(readFile(LION_FILE), lion({"Cubs play"}));
}

// Which window holds the other card: the current window, an empty one and
// a plain file only beep, a copy of the same card brings message 49, and
// the box stays for another answer; Enter takes the previous window.
TEST_F(Crosslinks, WhichWindowRefusals) {
  struct Case {
    const char* keys;
    int answer;
    int beeps;
    const char* message;
  } cases[] = {
      {"2", 1, 0, nullptr},
      {"<Enter>", 1, 0, nullptr},
      {"<Click 34,9>", 1, 0, nullptr},
      {"1<Esc>", -1, 1, nullptr},
      {"4<Esc>", -1, 1, nullptr},
      {"3<Wait 1><Enter>c", -1, 0, "That window holds a copy of the same card"},
      {"<RClick 30,12>", -1, 0, nullptr},
  };
  writeFile(LION_FILE, lion({"Cubs play"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    headlessReset();
    loadZoo(homecard({"Lions roar"}), LION, 0, 0);
    // Window 3 shows the Homecard too, window 4 is empty.
    ASSERT_EQ(loadCard(READ_HOMECARD, "ZOO", 2), 1);
    keys(std::string("<Wait 1>") + c.keys);
    int answer = -2;
    EXPECT_FALSE(runUntilIdle([&] { answer = chooseOtherWindow(); }));
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(headlessBeeps(), c.beeps);
    if (c.message) {
      EXPECT_TRUE(shown(c.message));
    }
    EXPECT_TRUE(shown("Which window contains the OTHER card?"));
    EXPECT_EQ(screenRow(12).substr(21, 37), std::string(37, ' ')) << "the box is gone";
  }
  // A plain file in another window is refused like an empty one.
  headlessReset();
  writeFile("notes", "Plain text\n");
  loadZoo(homecard({"Lions roar"}), LION, 0, 0);
  ASSERT_EQ(loadCard(READ_ANY_FILE, "notes", 3), 1);
  keys("4<Esc>");
  int answer = -2;
  EXPECT_FALSE(runUntilIdle([&] { answer = chooseOtherWindow(); }));
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(headlessBeeps(), 1);
}

// Ending the command early changes nothing: Esc in either pass, the
// resize box cancelled, a space under the cursor (message 40, the prompt
// stays), a linkword under the cursor (a beep), and a line of 117 bytes
// in either card (message 4). The Homecard's window is current again.
TEST_F(Crosslinks, EndingEarlyChangesNeitherCard) {
  const std::string full = std::string(113, 'x') + " abc";   // 117 bytes
  const std::string roomy = std::string(112, 'x') + " abc";  // 116 bytes
  struct Case {
    const char* what;
    std::string home, cubs, script;
    bool made;
    const char* message;
    int beeps;
  } cases[] = {
      {"Esc in the first pass", "Lions roar", "Cubs play", "<Alt-L>ct2<Esc>", false, nullptr, 0},
      {"Esc in the second pass", "Lions roar", "Cubs play", "<Alt-L>ct2<Enter><Wait 1><Enter><Esc>",
       false, nullptr, 0},
      {"resize box cancelled in the second pass", "Lions roar", "Cubs play",
       "<Alt-L>ct2<Enter><Wait 1><Enter><Enter><Wait 1><Esc>", false, nullptr, 0},
      {"a space, then Esc", "Lions roar", "Cubs play",
       "<Alt-L>co2<Right><Right><Right><Right><Right><Enter><Wait 1><Enter><Esc>", false,
       "Cursor must be on a character", 0},
      {"a linkword, then Esc", door("Lions", ZEBRA) + " roar", "Cubs play",
       "<Alt-L>co2<Enter><Esc>", false, nullptr, 1},
      {"the other card's line is full", "Lions roar", full,
       "<Alt-L>ct2<Enter><Wait 1><Enter><End><Left><Enter><Wait 1><Enter><Wait 1><Enter>", false,
       "No more room", 0},
      {"this card's line is full", full, "Cubs play",
       "<Alt-L>ct2<End><Left><Enter><Wait 1><Enter><Enter><Wait 1><Enter><Wait 1><Enter>", false,
       "No more room", 0},
      {"116 bytes take a crosslink", roomy, roomy,
       "<Alt-L>ct2<End><Left><Enter><Wait 1><Enter><End><Left><Enter><Wait 1><Enter>", true,
       nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    ASSERT_TRUE(openZoo(homecard({c.home}), lion({c.cubs}), c.script).idle);
    EXPECT_EQ(currentWindow, 0);
    EXPECT_EQ(headlessBeeps(), c.beeps);
    if (c.message) {
      EXPECT_TRUE(shown(c.message));
    }
    if (c.made) {
      EXPECT_EQ(line(0, 0).size(), 120u);
      EXPECT_EQ(line(1, 0).size(), 120u);
      continue;
    }
    EXPECT_EQ(line(0, 0), c.home);
    EXPECT_EQ(line(1, 0), c.cubs);
    EXPECT_EQ(windows[0].modified, 0);
    EXPECT_EQ(windows[1].modified, 0);
    EXPECT_EQ(readFile("ZOO"), homecard({c.home}));
    EXPECT_EQ(readFile(LION_FILE), lion({c.cubs}));
  }
}

// The first card cannot be saved: the other card is not saved either, and
// every file is as it was; but both windows keep their new codes marked
// changed, so a later save writes both.
TEST_F(Crosslinks, FailedFirstSaveKeepsBothEndsUnsaved) {
  // The Homecard's file is far larger than the lion's, so a file size
  // limit between them fails the Homecard's save alone.
  std::vector<std::string> homeLines = {"Lions roar"};
  for (int i = 0; i < 10; ++i) homeLines.push_back(std::string(100, 'h'));
  std::vector<std::string> madeLines = homeLines;
  madeLines[0] = cross("Lions", LION) + " roar";
  writeFile(LION_FILE, lion({"Cubs play"}));
  loadZoo(homecard(homeLines), LION, 0, 0);
  keys("2<Enter><Wait 1><Enter><Enter><Wait 1><Enter><Wait 1><Enter>");
  const std::vector<std::string> before = entries(dir);
  FileSizeLimit limit(600);
  bool idle = runUntilIdle([] { createCrosslink(1); });
  limit.lift();
  EXPECT_FALSE(idle);
  EXPECT_TRUE(shown("Unable to write to file: ZOO"));
  EXPECT_EQ(readFile("ZOO"), homecard(homeLines));
  EXPECT_EQ(readFile(LION_FILE), lion({"Cubs play"}));
  EXPECT_EQ(entries(dir / "ZOO_" / "D1"), (std::vector<std::string>{"LION.001"}));
  EXPECT_EQ(entries(dir), before) << "no temporary file is left behind";
  EXPECT_EQ(line(0, 0), madeLines[0]);
  EXPECT_EQ(line(1, 0), cross("Cubs", HOMECARD) + " play");
  EXPECT_EQ(windows[0].modified, 1);
  EXPECT_EQ(windows[1].modified, 1);

  // Once the disk takes them, Save All writes both ends.
  headlessReset();
  EXPECT_FALSE(runUntilIdle([] { saveAllCards(); }));
  EXPECT_EQ(readFile("ZOO"), homecard(madeLines));
  EXPECT_EQ(readFile(LION_FILE), lion({cross("Cubs", HOMECARD) + " play"}));
}

// Removing a crosslink from the Homecard to the lion: Yes removes both
// ends and saves both cards, No this end only, Cancel nothing; the return
// crosslink is found behind a Door link to the Homecard, in a window that
// shows the lion or loaded into the work window.
TEST_F(Crosslinks, RemovingBothEndsOrOne) {
  const std::string here = "Lions " + cross("roar", LION);
  const std::string back = door("home", HOMECARD) + " and " + cross("back", HOMECARD);
  const std::string backRemoved = door("home", HOMECARD) + " and back";
  struct Case {
    const char* what;
    const char* keys;
    bool shownInWindow;
    std::string home, lionLine;
  } cases[] = {
      {"Yes, the lion in window 2", "<Wait 1>y", true, "Lions roar", backRemoved},
      {"Yes, the lion in the work window", "<Wait 1>y", false, "Lions roar", backRemoved},
      {"No", "<Wait 1>n", false, "Lions roar", back},
      {"Cancel", "<Wait 1><Esc>", true, here, back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    writeFile(LION_FILE, lion({"Lion card", back}));
    writeFile(ZEBRA_FILE, zebra({"Zebra card"}));
    loadZoo(homecard({here}), c.shownInWindow ? LION : ZEBRA, 0, 7);
    ASSERT_EQ(windows[0].linkAtCursor, LINK_CROSS);
    keys(c.keys);
    EXPECT_FALSE(runUntilIdle([] { removeCrosslink(); }));
    EXPECT_TRUE(shown("Remove Crosslink from the other end too?"));
    EXPECT_EQ(readFile("ZOO"), homecard({c.home}));
    EXPECT_EQ(line(0, 0), c.home);
    EXPECT_EQ(readFile(LION_FILE), lion({"Lion card", c.lionLine}));
    EXPECT_EQ(windows[0].modified, 0);
    EXPECT_EQ(windows[0].cursorCol, 7);
    EXPECT_EQ(windows[0].linkAtCursor, c.home == here ? LINK_CROSS : 0);
    // The work window is put back as it was.
    EXPECT_EQ(windows[1].cardNumber, c.shownInWindow ? LION : ZEBRA);
    EXPECT_EQ(line(1, c.shownInWindow ? 1 : 0), c.shownInWindow ? c.lionLine : "Zebra card");
  }
}

// Yes, but the lion cannot be saved: nothing is removed at either end, in
// the windows or on disk.
TEST_F(Crosslinks, FailedSaveOfTheOtherEndRemovesNothing) {
  const std::string here = "Lions " + cross("roar", LION);
  std::vector<std::string> lionLines = {cross("back", HOMECARD)};
  for (int i = 0; i < 10; ++i) lionLines.push_back(std::string(100, 'l'));
  writeFile(LION_FILE, lion(lionLines));
  loadZoo(homecard({here}), LION, 0, 7);
  keys("<Wait 1>y<Wait 1><Enter>");
  FileSizeLimit limit(600);
  bool idle = runUntilIdle([] { removeCrosslink(); });
  limit.lift();
  EXPECT_FALSE(idle);
  EXPECT_TRUE(shown("Unable to write to file: ZOO_\\D1\\LION.001"));
  EXPECT_EQ(readFile("ZOO"), homecard({here}));
  EXPECT_EQ(readFile(LION_FILE), lion(lionLines));
  EXPECT_EQ(line(0, 0), here);
  EXPECT_EQ(line(1, 0), lionLines[0]);
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(windows[1].modified, 0);
}

// Only this end goes, after saying so, when the other card has no
// crosslink back (a Door link to this card does not count) or its file is
// missing.
TEST_F(Crosslinks, RemovingThisEndOnly) {
  struct Case {
    const char* what;
    bool lionThere;
    const char* keys;
    std::vector<std::string> shownTexts;
  } cases[] = {
      {"no return crosslink",
       true,
       "<Wait 1><Enter><Wait 1><Enter>",
       {"No \"return Crosslink\" found in other card",
        "Crosslink data removed from this end only"}},
      {"no file",
       false,
       "<Wait 1><Enter><Wait 1><Enter>",
       {"Unable to locate linked file", "Crosslink data removed from this end only"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    fs::remove(dir / LION_FILE);
    if (c.lionThere) writeFile(LION_FILE, lion({door("home", HOMECARD)}));
    loadZoo(homecard({"Lions " + cross("roar", LION)}), -1, 0, 7);
    keys(c.keys);
    EXPECT_FALSE(runUntilIdle([] { removeCrosslink(); }));
    for (const std::string& t : c.shownTexts) EXPECT_TRUE(shown(t)) << t;
    EXPECT_FALSE(shown("Remove Crosslink from the other end too?"));
    EXPECT_EQ(readFile("ZOO"), homecard({"Lions roar"}));
    if (c.lionThere) {
      EXPECT_EQ(readFile(LION_FILE), lion({door("home", HOMECARD)}));
    }
  }
}

}  // namespace
