// The File menu's project commands on a whole running editor: New clearing
// the windows and forgetting the project, Open loading a card, a Homecard
// or a project file (and what it refuses), Save As renaming plain cards and
// whole projects, the names the file fields refuse, the project directory a
// Homecard gets, and the project file written at exit.
#include "project/project_commands.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "project/project.h"
#include "project/project_list.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;

// Card files of 50 lines, the first given, with no keyname fields.
std::string homeBytes(const std::string& dirName, const std::string& line0) {
  return cardFile({.kind = KIND_HOME, .projectDir = dirName, .lines = {line0}});
}
std::string childBytes(int parent, const std::string& line0) {
  return cardFile({.parent = parent, .lines = {line0}});
}
// A card of the plain kind that still has a header.
std::string plainCardBytes(const std::string& line0) {
  return rawCardFile("\x1E\x16 \x1F", cardText({line0}));
}
std::string projectFileBytes(const std::string& fields) {
  return std::string("\xEC\x03\x1D ", 4) + fields;
}

// Project files of SAFARI: with the settings changed from their defaults
// and the lion current in window 3, and with the Homecard alone.
const std::string SAFARI_SETTINGS =
    "\x14\x19 m\x05G \x07SAFARI_ d!- i\x01 F\x04 tA Safari\x1F "
    "\x1C\x08 \x08\x03 \x09\x01\x19 \x09\x03SAFARI_\\D1\\LION.001 ";
const std::string SAFARI_HOME_ONLY = "\x07SAFARI_ \x08\x01 \x09\x01\x19 ";

std::string line(int window, int n) {
  return reinterpret_cast<const char*>(windows[window].lines[n]);
}

// Frame indexes showing `text`: the first and the last, -1 when none.
int firstFrameWith(const std::string& text) {
  const auto& frames = headlessFrames();
  for (size_t i = 0; i < frames.size(); ++i)
    for (int r = 0; r < 25; ++r)
      if (frameRow(frames[i], r).find(text) != std::string::npos) return int(i);
  return -1;
}
int lastFrameWith(const std::string& text) {
  const auto& frames = headlessFrames();
  for (size_t i = frames.size(); i-- > 0;)
    for (int r = 0; r < 25; ++r)
      if (frameRow(frames[i], r).find(text) != std::string::npos) return int(i);
  return -1;
}
// Two projects side by side: SAFARI (Homecard, lion card) and ZOO
// (Homecard, bear card), a plain card MEMO, a card STRAY that belongs to
// no project here, and a text file that is no card.
class ProjectCommands : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fs::create_directories(dir / "SAFARI_" / "D1");
    fs::create_directories(dir / "ZOO_" / "D1");
    writeFile("SAFARI", homeBytes("SAFARI_", "Safari home"));
    writeFile("SAFARI_/D1/LION.001", childBytes(HOMECARD, "Lion card"));
    writeFile("ZOO", homeBytes("ZOO_", "Zoo home"));
    writeFile("ZOO_/D1/BEAR.000", childBytes(HOMECARD, "Bear card"));
    writeFile("MEMO", plainCardBytes("Memo text"));
    writeFile("STRAY", childBytes(HOMECARD, "Stray card"));
    writeFile("TEXTF", "just text\n");
  }
  // SAFARI opened from the command line with its project file and list,
  // so that no question about the list comes first.
  RunResult safari(const std::string& prjFields, const std::string& script) {
    writeFile("SAFARI.PRJ", projectFileBytes(prjFields));
    writeFile("SAFARI.LST", std::string(4004, '\0'));
    return run({"SAFARI"}, "<Wait 20>" + script);
  }
  bool exists(const std::string& path) { return fs::exists(dir / path); }
};

// ---------------------------------------------------------------------------
// File, New

TEST_F(ProjectCommands, NewClearsEveryWindowAndForgetsTheProject) {
  struct Case {
    const char* what;
    const char* script;  // after the start, with the lion current in window 3
    bool cleared;
    bool lionSaved;  // the lion card on disk holds the typed "Hi"
  } cases[] = {
      {"Yes, nothing changed", "<Esc>n<Wait 1>y", true, false},
      {"No at the first question", "<Esc>n<Wait 1>n", false, false},
      {"Cancel at the first question", "<Esc>n<Wait 1><Esc>", false, false},
      {"changed card, Save changes? Yes", "Hi<Esc>n<Wait 1>y<Wait 1>y", true, true},
      {"changed card, Save changes? No", "Hi<Esc>n<Wait 1>y<Wait 1>n", true, false},
      {"changed card, Save changes? Cancel", "Hi<Esc>n<Wait 1>y<Wait 1><Esc>", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    writeFile("SAFARI_/D1/LION.001", childBytes(HOMECARD, "Lion card"));
    std::string prj = projectFileBytes(SAFARI_SETTINGS);
    ASSERT_TRUE(safari(SAFARI_SETTINGS, c.script).idle);
    EXPECT_TRUE(shown("Clear all windows and start over?"));
    EXPECT_EQ(readFile("SAFARI.PRJ"), prj) << "New writes no project file";
    EXPECT_EQ(readFile("SAFARI_/D1/LION.001").find("\x1FHiLion card") != std::string::npos,
              c.lionSaved);
    EXPECT_EQ(tabWidth, 8) << "New keeps the tab width";
    if (c.cleared) {
      EXPECT_EQ(projectLoaded, 0);
      EXPECT_STREQ(homecardName, "");
      EXPECT_STREQ(projectDirName, "");
      EXPECT_EQ(projectLabel[0], 0);
      EXPECT_STREQ(fullTitle, "");
      EXPECT_EQ(listValid, 0);
      EXPECT_EQ(lastCardNumber, -1);
      EXPECT_EQ(cardLength, 24);
      EXPECT_EQ(defaultLeftMargin, 0);
      EXPECT_EQ(defaultRightMargin, 79);
      EXPECT_EQ(includeNotes, 1);
      EXPECT_EQ(designatedHome, HOMECARD);
      EXPECT_EQ(currentWindow, 0);
      for (int w = 0; w < WINDOW_COUNT; ++w) EXPECT_EQ(windows[w].inUse, 0) << "window " << w;
    } else {
      EXPECT_EQ(projectLoaded, 1);
      EXPECT_STREQ(homecardName, "SAFARI");
      EXPECT_STREQ(projectDirName, "SAFARI_");
      EXPECT_EQ(cardLength, 25);
      EXPECT_EQ(designatedHome, 12);
      EXPECT_EQ(currentWindow, 2);
      EXPECT_STREQ(windows[0].fileName, "SAFARI");
      EXPECT_STREQ(windows[2].fileName, "LION.001");
      EXPECT_EQ(listValid, 1);
    }
  }
}

// The frame type is one of the project settings that New and opening a
// project put back to their start values.
TEST_F(ProjectCommands, NewAndOpenResetTheFrameType) {
  struct Case {
    const char* what;
    const char* script;
    int projectLoaded;
  } cases[] = {
      {"New", "<Esc>n<Wait 1>y", 0},
      {"Open of another Homecard", "<Esc>oZOO<Enter><Wait 1>y<Wait 1><Esc>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    ASSERT_TRUE(safari(SAFARI_SETTINGS, c.script).idle);
    EXPECT_EQ(projectLoaded, c.projectLoaded);
    EXPECT_EQ(frameType, 0);
  }
}

// ---------------------------------------------------------------------------
// File, Open

TEST_F(ProjectCommands, OpenLoadsAPlainCardIntoTheCurrentWindow) {
  ASSERT_TRUE(run({}, "<Wait 20><Esc>o<Wait 1>MEMO<Enter>").idle);
  EXPECT_TRUE(shown("File to load (from this directory):"));
  EXPECT_EQ(windows[0].kind, KIND_PLAIN);
  EXPECT_STREQ(windows[0].fileName, "MEMO");
  EXPECT_EQ(line(0, 0), "Memo text");
  EXPECT_EQ(windows[0].modified, 0);
  EXPECT_EQ(projectLoaded, 0);
}

// What Open refuses or is told not to do: the windows and the project stay.
TEST_F(ProjectCommands, OpenRefusalsChangeNothing) {
  struct Case {
    const char* what;
    bool safariLoaded;
    bool zooProjectFile;
    const char* script;  // after the start
    const char* message;
  } cases[] = {
      {"missing file", false, false, "<Esc>oNOPE<Enter><Wait 1><Enter>", "File not found: NOPE"},
      {"missing file in a project", true, false, "<Esc>oNOPE<Enter><Wait 1><Enter>",
       "File not found: NOPE"},
      {"not a card", false, false, "<Esc>oTEXTF<Enter><Wait 1><Enter>",
       "Not a hypertext file: TEXTF"},
      {"a card of another project", true, false, "<Esc>oSTRAY<Enter><Wait 1><Enter>",
       "File appears to belong to another project"},
      {"a plain card while a project is loaded", true, false, "<Esc>oMEMO<Enter><Wait 1><Enter>",
       "File appears to belong to another project"},
      {"another Homecard, No", true, false, "<Esc>oZOO<Enter><Wait 1>n",
       "Only one project at a time can be loaded"},
      {"a project file, No", true, true, "<Esc>oZOO<Enter><Wait 1>n",
       "Loading with project file: ZOO.PRJ"},
      {"a project file, Cancel", false, true, "<Esc>oZOO<Enter><Wait 1><Esc>",
       "Loading with project file: ZOO.PRJ"},
      {"Esc in the prompt", true, false, "<Esc>o<Wait 1><Esc><Esc>",
       "File to load (from this directory):"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    fs::remove(dir / "ZOO.PRJ");
    if (c.zooProjectFile) writeFile("ZOO.PRJ", projectFileBytes("\x07ZOO_ \x09\x01\x19 "));
    RunResult r = c.safariLoaded ? safari(SAFARI_HOME_ONLY, c.script)
                                 : run({}, std::string("<Wait 20>") + c.script);
    ASSERT_TRUE(r.idle);
    EXPECT_TRUE(shown(c.message));
    if (c.safariLoaded) {
      EXPECT_EQ(projectLoaded, 1);
      EXPECT_STREQ(homecardName, "SAFARI");
      EXPECT_STREQ(windows[0].fileName, "SAFARI");
      EXPECT_EQ(line(0, 0), "Safari home");
    } else {
      EXPECT_EQ(projectLoaded, 0);
      EXPECT_EQ(windows[0].inUse, 0);
    }
    EXPECT_FALSE(shown("Project list missing")) << "no project was opened";
  }
}

// Another Homecard while a project is loaded: the old project's file is
// written and its changed cards saved, its windows cleared, the new
// Homecard alone in window 1 with its list read.
TEST_F(ProjectCommands, OpenAnotherHomecardClosesTheProject) {
  writeFile("ZOO.LST", std::string(4004, '\0'));
  std::string oldPrj = projectFileBytes(SAFARI_SETTINGS + "\x7F");
  writeFile("SAFARI.PRJ", oldPrj);
  writeFile("SAFARI.LST", std::string(4004, '\0'));
  ASSERT_TRUE(run({"SAFARI"}, "<Wait 20>Hi<Esc>oZOO<Enter><Wait 1>y").idle);
  EXPECT_TRUE(shown("Only one project at a time can be loaded"));
  EXPECT_FALSE(shown("Project list missing"));

  std::string prj = readFile("SAFARI.PRJ");
  EXPECT_NE(prj, oldPrj) << "the old project's file is written again";
  EXPECT_EQ(prj.substr(0, 4), std::string("\xEC\x03\x1D ", 4));
  EXPECT_NE(prj.find("\x09\x03SAFARI_\\D1\\LION.001 "), std::string::npos);
  EXPECT_NE(readFile("SAFARI_/D1/LION.001").find("\x1FHiLion card"), std::string::npos)
      << "the changed lion is saved first";

  EXPECT_EQ(projectLoaded, 1);
  EXPECT_STREQ(homecardName, "ZOO");
  EXPECT_STREQ(projectDirName, "ZOO_");
  EXPECT_EQ(currentWindow, 0);
  EXPECT_EQ(windows[0].kind, KIND_HOME);
  EXPECT_EQ(line(0, 0), "Zoo home");
  for (int w = 1; w < WINDOW_COUNT; ++w) EXPECT_EQ(windows[w].inUse, 0) << "window " << w;
  EXPECT_EQ(listValid, 1);
  EXPECT_EQ(tabWidth, 5);
  EXPECT_EQ(cardLength, 24);
  EXPECT_EQ(designatedHome, HOMECARD);
  EXPECT_STREQ(fullTitle, "");
}

// With ZOO.PRJ beside it, opening ZOO reads the project file: the windows
// and the current window as recorded; without ZOO.LST the list is offered.
TEST_F(ProjectCommands, OpenReadsTheProjectFile) {
  writeFile("ZOO.PRJ", projectFileBytes(
                           "\x07ZOO_ \x1C\x04 \x08\x02 \x09\x01\x19 \x09\x02ZOO_\\D1\\BEAR.000 "));
  ASSERT_TRUE(run({}, "<Wait 20><Esc>oZOO<Enter><Wait 1>y<Wait 1><Esc>").idle);
  EXPECT_TRUE(shown("Loading with project file: ZOO.PRJ"));
  EXPECT_GT(firstFrameWith("Project list missing"), firstFrameWith("Loading with project file"));
  EXPECT_EQ(projectLoaded, 1);
  EXPECT_STREQ(homecardName, "ZOO");
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(windows[0].kind, KIND_HOME);
  EXPECT_EQ(line(0, 0), "Zoo home");
  EXPECT_STREQ(windows[1].fileName, "BEAR.000");
  EXPECT_EQ(line(1, 0), "Bear card");
  EXPECT_EQ(tabWidth, 4);
  EXPECT_EQ(listValid, 0);
}

// A changed card without a name: No to "Save changes?" lets Open go on,
// but the changes are given up only when another card takes the window.
TEST_F(ProjectCommands, OpenKeepsAnUnnamedCardChangedUntilItIsReplaced) {
  struct Case {
    const char* what;
    const char* script;     // after "abc" was typed and File opened
    const char* lastShown;  // the last box of the case, before the exit
    bool replaced;
  } cases[] = {
      {"Esc in the prompt", "o<Wait 1>n<Wait 1><Esc><Esc>", "File to load", false},
      {"a missing file", "o<Wait 1>nNOPE<Enter><Wait 1><Enter>", "File not found: NOPE", false},
      {"a file that is no card", "o<Wait 1>nTEXTF<Enter><Wait 1><Enter>", "Not a hypertext file",
       false},
      {"Yes: name it first", "o<Wait 1>y<Wait 1><Enter><Esc>", "Use Save As to name this file",
       false},
      {"a card that loads", "o<Wait 1>n<Wait 1>MEMO<Enter>", "File to load", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    RunResult r = run({}, std::string("<Wait 20>abc<Esc>") + c.script + "<Alt-F4><Wait 1><Esc>");
    EXPECT_GE(lastFrameWith(c.lastShown), 0);
    if (c.replaced) {
      EXPECT_TRUE(r.exited) << "nothing is left to save at exit";
      EXPECT_STREQ(windows[0].fileName, "MEMO");
      continue;
    }
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(windows[0].modified, 1);
    EXPECT_EQ(line(0, 0), "abc");
    EXPECT_GT(lastFrameWith("Save changes?"), lastFrameWith(c.lastShown))
        << "the exit asks about the changes";
  }
}

// ---------------------------------------------------------------------------
// File, Save As

TEST_F(ProjectCommands, SaveAsOnAnUnsavedPlainCardOnlyNamesIt) {
  ASSERT_TRUE(run({}, "<Wait 20>hello<Esc>aNOTE<Enter><Esc>").idle);
  EXPECT_STREQ(windows[0].fileName, "NOTE");
  EXPECT_FALSE(exists("NOTE"));
  EXPECT_EQ(windows[0].modified, 1);
}

TEST_F(ProjectCommands, SaveAsOnANamedPlainCardRenamesItsFile) {
  std::string memo = readFile("MEMO");
  ASSERT_TRUE(run({"MEMO"}, "<Wait 20>new<Esc>aNOTE<Enter><Esc>").idle);
  EXPECT_STREQ(windows[0].fileName, "NOTE");
  EXPECT_FALSE(exists("MEMO"));
  EXPECT_EQ(readFile("NOTE"), memo) << "the text in the window is not written";
  EXPECT_EQ(windows[0].modified, 1);
}

TEST_F(ProjectCommands, SaveAsToAnExistingNameAsksToTryAgain) {
  struct Case {
    const char* what;
    const char* script;
    const char* name;
  } cases[] = {
      {"Yes, then a free name", "<Esc>aSTRAY<Enter><Wait 1>yNOTE<Ctrl-Enter><Enter><Esc>", "NOTE"},
      {"No", "<Esc>aSTRAY<Enter><Wait 1>n<Esc>", "MEMO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    writeFile("MEMO", plainCardBytes("Memo text"));
    fs::remove(dir / "NOTE");
    std::string stray = readFile("STRAY");
    ASSERT_TRUE(run({"MEMO"}, std::string("<Wait 20>") + c.script).idle);
    EXPECT_TRUE(shown("File with that name already exists..."));
    EXPECT_TRUE(shown("Try again?"));
    EXPECT_STREQ(windows[0].fileName, c.name);
    EXPECT_TRUE(exists(c.name));
    EXPECT_EQ(readFile("STRAY"), stray);
  }
}

// Renaming the Homecard renames the whole project: its directory, its
// file and its list; the old project file goes and the new one is
// written; the Homecard is saved with the new directory in its header. A
// name whose directory exists is asked again.
TEST_F(ProjectCommands, SaveAsOnTheHomecardRenamesTheProject) {
  fs::create_directories(dir / "PARKS_");
  std::string list(4004, '\0');
  list[0] = 'L';
  writeFile("SAFARI.LST", list);
  writeFile("SAFARI.PRJ", projectFileBytes(SAFARI_HOME_ONLY));
  ASSERT_TRUE(
      run({"SAFARI"}, "<Wait 20><Esc>a<Wait 1>yPARKS<Enter><Wait 1><Enter>PARK<Enter><Esc>").idle);
  EXPECT_TRUE(shown("The project directory will also be renamed."));
  EXPECT_TRUE(shown("The project directory PARKS_ already exists..."));

  EXPECT_FALSE(exists("SAFARI"));
  EXPECT_FALSE(exists("SAFARI_"));
  EXPECT_FALSE(exists("SAFARI.LST"));
  EXPECT_FALSE(exists("SAFARI.PRJ"));
  EXPECT_EQ(readFile("PARK.PRJ").substr(0, 4), std::string("\xEC\x03\x1D ", 4))
      << "the new project file is written at once";
  EXPECT_EQ(readFile("PARK_/D1/LION.001"), childBytes(HOMECARD, "Lion card"));
  EXPECT_EQ(readFile("PARK.LST"), list);
  EXPECT_EQ(readFile("PARK"), homeBytes("PARK_", "Safari home"));
  EXPECT_STREQ(windows[0].fileName, "PARK");
  EXPECT_STREQ(homecardName, "PARK");
  EXPECT_STREQ(projectDirName, "PARK_");
  EXPECT_EQ(std::string(projectLabel), "\xF0PARK\xF0");
  EXPECT_EQ(projectLoaded, 1);
}

// When the renamed Homecard cannot be saved, the project goes back to its
// old names, so that it still opens.
TEST_F(ProjectCommands, SaveAsOnTheHomecardThatCannotBeSavedPutsEverythingBack) {
  std::string list(4004, '\0');
  writeFile("SAFARI.LST", list);
  std::string prj = projectFileBytes(SAFARI_HOME_ONLY);
  writeFile("SAFARI.PRJ", prj);
  FileSizeLimit limit(20);  // no card file fits
  RunResult r = run({"SAFARI"}, "<Wait 20><Esc>a<Wait 1>yPARK<Enter><Wait 1><Esc>");
  limit.lift();
  ASSERT_TRUE(r.idle);
  EXPECT_TRUE(shown("Unable to write to file: "));
  for (const char* gone : {"PARK", "PARK_", "PARK.LST", "PARK.PRJ"})
    EXPECT_FALSE(exists(gone)) << gone;
  EXPECT_EQ(readFile("SAFARI_/D1/LION.001"), childBytes(HOMECARD, "Lion card"));
  EXPECT_EQ(readFile("SAFARI.LST"), list);
  EXPECT_EQ(readFile("SAFARI.PRJ"), prj);
  EXPECT_TRUE(exists("SAFARI"));
  EXPECT_STREQ(homecardName, "SAFARI");
  EXPECT_STREQ(projectDirName, "SAFARI_");
  EXPECT_STREQ(windows[0].fileName, "SAFARI");
}

TEST_F(ProjectCommands, SaveAsOnTheHomecardCanBeDeclined) {
  ASSERT_TRUE(safari(SAFARI_HOME_ONLY, "<Esc>a<Wait 1>n<Esc>").idle);
  EXPECT_TRUE(shown("Do you wish to proceed?"));
  EXPECT_TRUE(exists("SAFARI"));
  EXPECT_TRUE(exists("SAFARI_/D1/LION.001"));
  EXPECT_TRUE(exists("SAFARI.PRJ"));
  EXPECT_STREQ(homecardName, "SAFARI");
}

TEST_F(ProjectCommands, SaveAsOnAChildCardIsRefused) {
  ASSERT_TRUE(safari(SAFARI_SETTINGS, "<Esc>a<Wait 1><Enter><Esc>").idle);
  EXPECT_TRUE(shown("Filenames of linked cards can only be changed by Corvane"));
  EXPECT_STREQ(windows[2].fileName, "LION.001");
  EXPECT_EQ(readFile("SAFARI_/D1/LION.001"), childBytes(HOMECARD, "Lion card"));
  EXPECT_FALSE(shown("File with that name"));
}

// ---------------------------------------------------------------------------
// Typed names

// The 8-cell fields refuse a name with a directory, an extension or a
// character no file name holds, empty the field and ask again.
TEST_F(ProjectCommands, TypedNamesAreRefusedAndAskedAgain) {
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"A\\B", "You must name a file in the current"},
      {"A.B", "To avoid confusion with file extensions reserved for use"},
      {"A+B", "Not a legal filename"},
      {"A B", "Not a legal filename"},
      {"A?B", "Not a legal filename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    headlessReset();
    ASSERT_TRUE(
        run({}, std::string("<Wait 20><Esc>o") + c.typed + "<Enter><Wait 1><Enter>MEMO<Enter>")
            .idle);
    EXPECT_TRUE(shown(c.message));
    EXPECT_STREQ(windows[0].fileName, "MEMO") << "the emptied field took the next name";
    EXPECT_EQ(line(0, 0), "Memo text");
  }
  // The Homecard field of Save As refuses the same way.
  headlessReset();
  ASSERT_TRUE(
      safari(SAFARI_HOME_ONLY, "<Esc>a<Wait 1>yP.K<Enter><Wait 1><Enter>PARK<Enter><Esc>").idle);
  EXPECT_TRUE(shown("must be named *without* a"));
  EXPECT_STREQ(homecardName, "PARK");
  EXPECT_TRUE(exists("PARK_/D1/LION.001"));
}

// ---------------------------------------------------------------------------
// The project directory of a new Homecard

// Window 1 holds a plain card of that name, as makeHomecard finds it.
void plainCard(const char* name) {
  clearWindow(0, 1);
  windows[0].inUse = 1;
  windows[0].kind = KIND_PLAIN;
  std::strcpy(windows[0].fileName, name);
}

TEST_F(ProjectCommands, HomecardDirectoryTakesSevenCharactersOfTheName) {
  startPlatform("");
  plainCard("TOOLONG1");
  ASSERT_EQ(makeHomecard(), 1);
  EXPECT_TRUE(fs::is_directory(dir / "TOOLONG_" / "D1"));
  EXPECT_STREQ(homecardName, "TOOLONG1");
  EXPECT_STREQ(projectDirName, "TOOLONG_");
  EXPECT_EQ(std::string(projectLabel), "\xF0TOOLONG1\xF0");

  // A second project whose directory would be the same: refused, and the
  // name asked for.
  plainCard("TOOLONG2");
  keys("<Wait 1><Enter><Wait 1>ZEBRA<Enter>");
  int made = 0;
  runCaught([&] { made = makeHomecard(); });
  EXPECT_EQ(made, 1);
  EXPECT_GE(firstFrameWith("The project directory TOOLONG_ already exists..."), 0);
  EXPECT_GT(lastFrameWith("Enter a filename for the Homecard"),
            firstFrameWith("The project directory TOOLONG_"));
  EXPECT_STREQ(windows[0].fileName, "ZEBRA");
  EXPECT_STREQ(projectDirName, "ZEBRA_");
  EXPECT_TRUE(fs::is_directory(dir / "ZEBRA_" / "D1"));

  // Esc in the name box makes nothing.
  plainCard("TOOLONG3");
  keys("<Wait 1><Enter><Esc>");
  made = -1;
  runCaught([&] { made = makeHomecard(); });
  EXPECT_EQ(made, 0);
  EXPECT_STREQ(projectDirName, "ZEBRA_");
  EXPECT_STREQ(homecardName, "ZEBRA");
}

// A plain card becoming a Homecard: its own name is taken only when the
// name box would take it (so not "notes.txt"), a name another file has is
// refused with message 89, and the new project's list is valid and empty.
TEST_F(ProjectCommands, HomecardNameFollowsTheTypedNameRules) {
  startPlatform("");
  plainCard("notes.txt");
  writeFile("TAKEN", "someone else's file");
  keys("<Wait 1>TAKEN<Enter><Wait 1>y<Wait 1>OWN<Enter>");
  int made = 0;
  runCaught([&] { made = makeHomecard(); });
  EXPECT_EQ(made, 1);
  EXPECT_GE(firstFrameWith("Enter a filename for the Homecard"), 0) << "notes.txt is asked over";
  EXPECT_GE(firstFrameWith("File with that name already exists"), 0);
  EXPECT_STREQ(homecardName, "OWN");
  EXPECT_EQ(readFile("TAKEN"), "someone else's file");
  EXPECT_EQ(listValid, 1);
  EXPECT_EQ(listNext(LIST_UP, HOMECARD), -1);

  // No to "Try again?" makes nothing.
  plainCard("notes.txt");
  keys("<Wait 1>TAKEN<Enter><Wait 1>n");
  made = -1;
  runCaught([&] { made = makeHomecard(); });
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(fs::exists(dir / "TAKEN_"));

  // The card's own file may become the Homecard.
  plainCard("MINE");
  writeFile("MINE", "my notes");
  made = 0;
  runCaught([&] { made = makeHomecard(); });
  EXPECT_EQ(made, 1);
  EXPECT_STREQ(homecardName, "MINE");
}

// A Homecard on the command line without its project file: its list is
// read from NAME.LST, and only a missing or damaged list is offered for
// building.
TEST_F(ProjectCommands, StartOnAHomecardReadsItsList) {
  struct Case {
    const char* what;
    std::string list;  // empty: no NAME.LST
    bool asked;
  } cases[] = {
      {"valid list", std::string(4004, '\0'), false},
      {"damaged list", std::string(4003, '\0'), true},
      {"no list", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    fs::remove(dir / "SAFARI.PRJ");
    fs::remove(dir / "SAFARI.LST");
    if (!c.list.empty()) writeFile("SAFARI.LST", c.list);
    ASSERT_TRUE(run({"SAFARI"}, "<Wait 20><Wait 1><Esc>").idle);
    EXPECT_EQ(shown("Project list missing.  Build now?"), c.asked);
    EXPECT_EQ(listValid, c.asked ? 0 : 1);
  }
}

// Open of a Homecard while no project is loaded starts its project with
// the list beside it; only a missing list is offered for building.
TEST_F(ProjectCommands, OpenAHomecardReadsItsList) {
  for (bool withList : {true, false}) {
    SCOPED_TRACE(withList ? "with its list" : "without");
    headlessReset();
    fs::remove(dir / "ZOO.LST");
    if (withList) writeFile("ZOO.LST", std::string(4004, '\0'));
    ASSERT_TRUE(run({}, "<Wait 20><Esc>oZOO<Enter><Wait 1>").idle);
    EXPECT_STREQ(homecardName, "ZOO");
    EXPECT_EQ(shown("Project list missing.  Build now?"), !withList);
    EXPECT_EQ(listValid, withList ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// The project file at exit

TEST_F(ProjectCommands, ExitWritesTheProjectFile) {
  struct Case {
    const char* what;
    const char* script;  // after the list question
    bool asked;
    bool written;
  } cases[] = {
      {"autoSave on", "<Alt-F4>", false, true},
      {"autoSave off, Yes", "<Click 59,0><Alt-F4><Wait 1>y", true, true},
      {"autoSave off, No", "<Click 59,0><Alt-F4><Wait 1>n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    fs::remove(dir / "SAFARI.PRJ");
    RunResult r = run({"SAFARI"}, std::string("<Wait 20><Wait 1><Esc>") + c.script);
    EXPECT_TRUE(shown("Project list missing.  Build now?"));
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(shown("Save project configuration file?"), c.asked);
    ASSERT_EQ(exists("SAFARI.PRJ"), c.written);
    if (c.written) {
      std::string prj = readFile("SAFARI.PRJ");
      EXPECT_EQ(prj.substr(0, 4), std::string("\xEC\x03\x1D ", 4));
      EXPECT_NE(prj.find("\x07SAFARI_ "), std::string::npos);
      EXPECT_NE(prj.find("\x09\x01\x19 "), std::string::npos);
    }
  }
}

}  // namespace
