// Project, Erase Project on a whole running editor: what it deletes and
// what it leaves (compiled files, the map, anything foreign, whatever a
// symbolic link leads to), its two questions, Esc between files, the
// project directories it refuses, and the editor left with no project.
#include "project/erase.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "project/project.h"
#include "project/project_list.h"
#include "support/card_fixture.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;

using Tree = std::map<std::string, std::string>;

// Every entry below `root` (CV.HLP and the configuration left out): a
// file's bytes, "<dir>" for a directory, "-> target" for a symbolic link,
// which is not followed.
Tree treeOf(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string name = fs::relative(it->path(), root).generic_string();
    if (name == "CV.HLP" || name.rfind(".config", 0) == 0) continue;
    if (it->is_symlink())
      tree[name] = "-> " + fs::read_symlink(it->path()).generic_string();
    else if (it->is_directory())
      tree[name] = "<dir>";
    else
      tree[name] = "bytes:" + std::to_string(it->file_size());
    if (it->is_regular_file() && !it->is_symlink()) {
      std::ifstream f(it->path(), std::ios::binary);
      tree[name] += ":" + std::string(std::istreambuf_iterator<char>(f), {});
    }
  }
  return tree;
}

bool onScreen(const std::string& text) { return screenText().find(text) != std::string::npos; }

// The three-digit extension of card n.
std::string ext(int n) {
  char e[4];
  cardExtension(n, e);
  return e;
}

const char* const WARNING = "WARNING!  This command will ERASE your project!";
const char* const LAST_CHANCE = "Last chance!  Are you SURE you want to do this?";
const char* const ERASED = "Project erased!";
const char* const ABORTED = "Erase aborted -- good luck!";
// A project file naming the project directory, with the Homecard in
// window 1 and current.
const std::string PRJ_HOME = "\xEC\x03\x1D \x07SAFARI_ \x08\x01 \x09\x01\x19 ";
// The Project menu's Erase Project, both questions answered Yes.
const char* const ERASE = "<Alt-P>e<Wait 1>y<Wait 1>y";

// SAFARI with cards in D1 (two cards) and D2 (three), its project file,
// list, compilation list, map and compiled files, opened from the command
// line with the Homecard in window 1 and the lion in window 2.
class EraseProject : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    makeProject();
  }

  void makeProject() {
    fs::create_directories(dir / "SAFARI_" / "D1");
    fs::create_directories(dir / "SAFARI_" / "D2");
    writeFile("SAFARI", cardFile({.kind = KIND_HOME, .projectDir = "SAFARI_", .lines = {"Home"}}));
    writeFile("SAFARI_/D1/CAT." + ext(2), cardFile({.lines = {"Cat"}}));
    writeFile("SAFARI_/D1/LION." + ext(1), cardFile({.lines = {"Lion"}}));
    writeFile("SAFARI_/D2/BEAR." + ext(100), cardFile({.lines = {"Bear"}}));
    writeFile("SAFARI_/D2/WOLF." + ext(101), cardFile({.lines = {"Wolf"}}));
    writeFile("SAFARI_/D2/YAK." + ext(102), cardFile({.lines = {"Yak"}}));
    writeFile("SAFARI.PRJ", PRJ_HOME + "\x09\x02SAFARI_\\D1\\LION." + ext(1) + " ");
    writeFile("SAFARI.LST", std::string(4004, '\0'));
    writeFile("SAFARI.CMP", std::string(4004, '\0'));
    for (const char* kept : {"SAFARI.MAP", "SAFARI.HTX", "SAFAR_.1", "SAFARI.DOC", "OTHER"})
      writeFile(kept, std::string("kept ") + kept);
  }

  // Everything but the help file gone, the project made again.
  void freshProject() {
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "CV.HLP") fs::remove_all(entry.path());
    makeProject();
  }

  RunResult erase(const std::string& script) { return run({"SAFARI"}, "<Wait 20>" + script); }

  // The tree before, less `gone`.
  static Tree without(Tree tree, const std::vector<std::string>& gone) {
    for (const std::string& name : gone) EXPECT_EQ(tree.erase(name), 1u) << name;
    return tree;
  }

  void expectNoProject() {
    EXPECT_EQ(projectLoaded, 0);
    EXPECT_STREQ(homecardName, "");
    EXPECT_STREQ(projectDirName, "");
    EXPECT_EQ(projectLabel[0], 0);
    EXPECT_STREQ(fullTitle, "");
    EXPECT_EQ(lastCardNumber, -1);
    EXPECT_EQ(listValid, 0);
    EXPECT_EQ(listLow, -1);
    for (int w = 0; w < 2; ++w) EXPECT_EQ(windows[w].inUse, 0) << "window " << w;
    EXPECT_EQ(screenRow(statusbarRow).find("≡SAFARI≡"), std::string::npos)
        << "statusbar: " << screenRow(statusbarRow);
  }

  const std::vector<std::string> projectFiles = {
      "SAFARI_/D1/CAT." + ext(2), "SAFARI_/D1/LION." + ext(1), "SAFARI_/D2/BEAR." + ext(100),
      "SAFARI_/D2/WOLF." + ext(101), "SAFARI_/D2/YAK." + ext(102)};
};

// ---------------------------------------------------------------------------
// Erasing

// The project settings go back to their start values as on New; the tab
// width, which New keeps, stays.
TEST_F(EraseProject, DeletesTheProjectAndLeavesTheCompiledFilesAndTheMap) {
  writeFile("SAFARI.PRJ",
            "\xEC\x03\x1D \x14\x19 m\x05G \x07SAFARI_ d!- i\x01 F\x04 tA Safari\x1F "
            "\x1C\x08 \x08\x01 \x09\x01\x19 ");
  Tree before = treeOf(dir);
  ASSERT_TRUE(erase(ERASE).idle);
  EXPECT_TRUE(shown(WARNING));
  EXPECT_TRUE(shown("Think now... Do you wish to proceed?"));
  EXPECT_TRUE(shown(LAST_CHANCE));
  EXPECT_TRUE(onScreen(ERASED));
  std::vector<std::string> gone = projectFiles;
  gone.insert(gone.end(), {"SAFARI_/D1", "SAFARI_/D2", "SAFARI_", "SAFARI.PRJ", "SAFARI.LST",
                           "SAFARI.CMP", "SAFARI"});
  EXPECT_EQ(treeOf(dir), without(before, gone));
  expectNoProject();
  EXPECT_EQ(cardLength, 24);
  EXPECT_EQ(defaultLeftMargin, 0);
  EXPECT_EQ(defaultRightMargin, 79);
  EXPECT_EQ(includeNotes, 1);
  EXPECT_EQ(frameType, 0);
  EXPECT_EQ(designatedHome, HOMECARD);
  EXPECT_EQ(tabWidth, 8);
}

// What stays where the project holds something of its own: a foreign file
// in the project directory keeps it; a sub-directory or a symbolic link in
// a card directory keeps that card directory (and the erasing goes on at
// once with the next); a card directory or project file that is a link is
// not followed. Ordinary files in a card directory all go.
TEST_F(EraseProject, LeavesWhatIsNotThePatternAndFollowsNoLink) {
  fs::create_directories(dir / "outside" / "far");
  writeFile("outside/TREASURE", "outside");
  writeFile("outside/far/GOLD." + ext(300), cardFile({.lines = {"Gold"}}));
  fs::create_directories(dir / "SAFARI_" / "D1" / "SUB");
  writeFile("SAFARI_/D1/SUB/KEEP.TXT", "inside a sub-directory");
  writeFile("SAFARI_/D1/NOTES.TXT", "a file of the writer's own");
  fs::create_symlink(dir / "outside" / "TREASURE", dir / "SAFARI_" / "D2" / ("LOOT." + ext(103)));
  fs::create_directory_symlink(dir / "outside" / "far", dir / "SAFARI_" / "D4");
  fs::create_directories(dir / "SAFARI_" / "PICS");
  writeFile("SAFARI_/PICS/CAT.PCX", "picture");
  writeFile("SAFARI_/DIARY", "a file starting with D");
  fs::remove(dir / "SAFARI.CMP");
  fs::create_symlink(dir / "outside" / "TREASURE", dir / "SAFARI.CMP");
  Tree before = treeOf(dir);
  ASSERT_TRUE(erase(ERASE).idle);
  EXPECT_TRUE(onScreen(ERASED));
  std::vector<std::string> gone = projectFiles;
  gone.insert(gone.end(), {"SAFARI_/D1/NOTES.TXT", "SAFARI.PRJ", "SAFARI.LST", "SAFARI"});
  EXPECT_EQ(treeOf(dir), without(before, gone));
  expectNoProject();
}

TEST_F(EraseProject, AForeignFileKeepsTheProjectDirectoryAlone) {
  writeFile("SAFARI_/README", "mine");
  Tree before = treeOf(dir);
  ASSERT_TRUE(erase(ERASE).idle);
  EXPECT_TRUE(onScreen(ERASED));
  std::vector<std::string> gone = projectFiles;
  gone.insert(gone.end(),
              {"SAFARI_/D1", "SAFARI_/D2", "SAFARI.PRJ", "SAFARI.LST", "SAFARI.CMP", "SAFARI"});
  EXPECT_EQ(treeOf(dir), without(before, gone));
}

// A plain card in a window stays there; the project's cards go, their
// changes unsaved.
TEST_F(EraseProject, APlainCardStaysInItsWindow) {
  ASSERT_TRUE(erase("<Alt-3>Memo<Alt-2>Changed" + std::string(ERASE) + "<Enter>").idle);
  EXPECT_EQ(windows[2].inUse, 1);
  EXPECT_EQ(windows[2].kind, KIND_PLAIN);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(windows[2].lines[0])), "Memo");
  EXPECT_EQ(windows[1].inUse, 0);
  EXPECT_FALSE(fs::exists(dir / "SAFARI_"));
  expectNoProject();
}

// Esc between files: the files checked so far are gone, the rest stay,
// and there is no project. Each check for Esc takes one typed key, so the
// Esc is met at check `fillers` + 1. The checks: before D1, after each of
// its two files, before removing it (4); the same for D2 (5, 6, 7, 8, 9);
// before the project directory (10); before NAME.PRJ, .LST and .CMP (11,
// 12, 13).
TEST_F(EraseProject, EscBetweenFilesStopsIt) {
  struct Case {
    const char* what;
    int fillers;
    std::vector<std::string> gone;  // besides the card files listed first
    int cardsGone;
  } cases[] = {
      {"before anything", 0, {}, 0},
      {"after the first card of D1", 1, {}, 1},
      {"while D2 is emptied", 5, {"SAFARI_/D1"}, 3},
      {"before the project directory", 9, {"SAFARI_/D1", "SAFARI_/D2"}, 5},
      {"before NAME.LST", 11, {"SAFARI_/D1", "SAFARI_/D2", "SAFARI_", "SAFARI.PRJ"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    freshProject();
    Tree before = treeOf(dir);
    ASSERT_TRUE(erase(ERASE + std::string(size_t(c.fillers), 'x') + "<Esc>").idle);
    EXPECT_TRUE(onScreen(ABORTED));
    EXPECT_FALSE(onScreen(ERASED));
    std::vector<std::string> gone(projectFiles.begin(), projectFiles.begin() + c.cardsGone);
    gone.insert(gone.end(), c.gone.begin(), c.gone.end());
    EXPECT_EQ(treeOf(dir), without(before, gone));
    expectNoProject();
  }
}

// ---------------------------------------------------------------------------
// What stops it before anything happens

TEST_F(EraseProject, NoOrCancelAtEitherQuestionLeavesEverything) {
  struct Case {
    const char* what;
    const char* script;
    bool secondAsked;
  } cases[] = {
      {"No at the warning", "<Alt-P>e<Wait 1>n", false},
      {"Cancel at the warning", "<Alt-P>e<Wait 1>c", false},
      {"Esc at the warning", "<Alt-P>e<Wait 1><Esc>", false},
      {"No at the last chance", "<Alt-P>e<Wait 1>y<Wait 1>n", true},
      {"Cancel at the last chance", "<Alt-P>e<Wait 1>y<Wait 1>c", true},
      {"Esc at the last chance", "<Alt-P>e<Wait 1>y<Wait 1><Esc>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    Tree before = treeOf(dir);
    freshProject();
    ASSERT_TRUE(erase(std::string("<Alt-2>Changed") + c.script).idle);
    EXPECT_TRUE(shown(WARNING));
    EXPECT_EQ(shown(LAST_CHANCE), c.secondAsked);
    EXPECT_FALSE(shown("Erasing..."));
    EXPECT_EQ(treeOf(dir), before);
    EXPECT_EQ(projectLoaded, 1);
    EXPECT_STREQ(homecardName, "SAFARI");
    EXPECT_STREQ(projectDirName, "SAFARI_");
    EXPECT_STREQ(windows[0].fileName, "SAFARI");
    EXPECT_EQ(windows[1].modified, 1) << "the lion keeps its change";
    EXPECT_TRUE(onScreen("ChangedLion"));
    EXPECT_NE(screenRow(statusbarRow).find("≡SAFARI≡"), std::string::npos)
        << "statusbar: " << screenRow(statusbarRow);
  }
}

// A project directory that is not a real directory beside the Homecard is
// refused before any question: nothing on disk changes, wherever a link
// leads, and the project stays loaded.
TEST_F(EraseProject, RefusesAProjectDirectoryThatIsNoRealDirectory) {
  struct Case {
    const char* what;
    const char* message;
  } cases[] = {
      {"a link to a directory elsewhere", "File has been corrupted: SAFARI_"},
      {"a link to a file", "File has been corrupted: SAFARI_"},
      {"a file", "Can't find the project directory!"},
      {"missing", "Can't find the project directory!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headlessReset();
    fs::remove_all(dir / "SAFARI_");
    fs::remove_all(dir / "outside");
    fs::create_directories(dir / "outside" / "D1");
    writeFile("outside/D1/LION." + ext(1), cardFile({.lines = {"Lion"}}));
    writeFile("outside/D1/OTHER.TXT", "outside");
    std::string what = c.what;
    if (what == "a link to a directory elsewhere")
      fs::create_directory_symlink(dir / "outside", dir / "SAFARI_");
    else if (what == "a link to a file")
      fs::create_symlink(dir / "outside" / "D1" / "OTHER.TXT", dir / "SAFARI_");
    else if (what == "a file")
      writeFile("SAFARI_", "no directory");
    writeFile("SAFARI.PRJ", PRJ_HOME);
    Tree before = treeOf(dir);
    ASSERT_TRUE(erase("<Alt-P>e").idle);
    EXPECT_TRUE(onScreen(c.message));
    EXPECT_FALSE(shown(WARNING));
    EXPECT_EQ(treeOf(dir), before);
    EXPECT_EQ(projectLoaded, 1);
    EXPECT_STREQ(homecardName, "SAFARI");
  }
}

// A Homecard whose header names no project directory: there is nothing
// the erasing could safely start from.
TEST_F(EraseProject, RefusesAProjectWithoutAProjectDirectoryName) {
  writeFile("SAFARI", rawCardFile("\x1E\x19 \x1F", cardText({"Home"})));
  writeFile("SAFARI.PRJ", std::string("\xEC\x03\x1D \x08\x01 \x09\x01\x19 "));
  Tree before = treeOf(dir);
  ASSERT_TRUE(erase("<Alt-P>e").idle);
  EXPECT_EQ(projectLoaded, 1);
  EXPECT_STREQ(projectDirName, "");
  EXPECT_TRUE(onScreen("Can't find the project directory!"));
  EXPECT_FALSE(shown(WARNING));
  EXPECT_EQ(treeOf(dir), before);
}

// Without a project the menu refuses the item as it refuses others.
TEST_F(EraseProject, WithoutAProjectThereIsNothingToDo) {
  Tree before = treeOf(dir);
  ASSERT_TRUE(run({}, "<Wait 20><Alt-P>e<Wait 1><Enter>").idle);
  EXPECT_TRUE(shown("Nothing to do!"));
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_TRUE(onScreen("Erase Project")) << "the Project menu stays open";
  EXPECT_FALSE(shown(WARNING));
  EXPECT_EQ(treeOf(dir), before);
}

}  // namespace
