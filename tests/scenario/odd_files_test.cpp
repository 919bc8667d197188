// Files and names from outside the program met at start-up: a card that is
// in no project, a project file that could not be read, a plain file with
// a NUL byte, and names in UTF-8.
#include <filesystem>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "support/card_fixture.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;

class OddFiles : public ScenarioTest {
 protected:
  // Whether `text` appeared on any screen drawn so far.
};

// A child card named on the command line with no project loaded is saved
// to the file it came from.
TEST_F(OddFiles, CardOutsideAProjectIsSavedWhereItWasRead) {
  writeFile("Door", cardFile({.keyname = "Door", .lines = {"knock"}}));
  RunResult r = run({"Door"}, "Hi <F2>");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(readFile("Door"), cardFile({.keyname = "Door", .lines = {"Hi knock"}}));
}

// A project file the start refused, as too long or as no project file, is
// never written over: the exit says so instead.
TEST_F(OddFiles, RefusedProjectFileIsNotWrittenOver) {
  struct Case {
    std::string prj;
    const char* script;  // after the start: any box closed, then Alt-F4
  } cases[] = {
      {std::string(600, 'x'), "<Enter><Wait 20><Alt-F4><Wait 1><Enter>"},
      {std::string("\xEC\x03\x08 other", 9), "<Alt-F4><Wait 1><Enter>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prj.substr(0, 4));
    headlessReset();
    fs::create_directories(dir / "TOUR_" / "D1");
    writeFile("TOUR", cardFile({.kind = KIND_HOME, .projectDir = "TOUR_", .lines = {"home"}}));
    writeFile("TOUR.LST", std::string(4004, '\0'));
    writeFile("TOUR.PRJ", c.prj);
    RunResult r = run({"TOUR"}, std::string("<Wait 20>") + c.script);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(readFile("TOUR.PRJ"), c.prj);
    EXPECT_TRUE(shown("Project file not read, so not saved: TOUR.PRJ"));
  }
}

// A plain file holding a NUL cannot be a card: it is refused with the
// reason and left as it was.
TEST_F(OddFiles, PlainFileWithANulIsRefused) {
  const std::string bytes("before\0after\n", 13);
  writeFile("notes", bytes);
  RunResult r = run({"notes"}, "<Wait 1><Enter>");
  EXPECT_TRUE(r.exited) << "a command-line file that cannot be loaded ends the program";
  EXPECT_TRUE(shown("A card line cannot hold a NUL byte: notes"));
  EXPECT_EQ(readFile("notes"), bytes);
}

// A UTF-8 name is the program's code page 437 name and the host's file:
// F2 writes the file that was read, not a second one.
TEST_F(OddFiles, Utf8NameOpensAndSavesTheSameFile) {
  writeFile("caf\xC3\xA9", "bonjour\n");
  RunResult r = run({"caf\xC3\xA9"}, "Oh, <F2>");
  ASSERT_TRUE(r.idle);
  EXPECT_STREQ(windows[0].fileName, "caf\x82");
  EXPECT_NE(screenRow(0).find("\"CAF\xC3\xA9\""), std::string::npos);
  EXPECT_EQ(readFile("caf\xC3\xA9").substr(0, 13), "Oh, bonjour\n\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 2u) << "CV.HLP and the one file";
}

// A name that code page 437 cannot spell, or that is no UTF-8 at all, is
// not a legal file name: editing starts with empty windows.
TEST_F(OddFiles, NameOutsideCodePage437IsRefused) {
  for (const char* name : {"\xE6\x97\xA5\xE6\x9C\xAC", "caf\xE9", "a\xC3"}) {
    SCOPED_TRACE(name);
    headlessReset();
    RunResult r = run({name}, "");
    ASSERT_TRUE(r.idle);
    EXPECT_NE(screenRow(9).find("Not a legal filename"), std::string::npos);
    EXPECT_EQ(windows[0].fileName[0], 0);
  }
}

}  // namespace
