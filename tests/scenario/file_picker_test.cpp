// The file picker on directories built for its edges: paging and the
// column moves, the mouse's areas, and the names it gives back in the
// editor and while FileView runs.
#include "tools/file_picker.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "editor/colours.h"
#include "editor/file_name_field.h"
#include "platform/dos_fs.h"
#include "platform/headless/headless.h"
#include "support/scenario.h"

namespace {

class FilePicker : public ScenarioTest {
 protected:
  void TearDown() override {
    anyDirectoryMode = 0;
    ScenarioTest::TearDown();
  }

  // Files F000, F001, ... : after the parent's entry and the help file,
  // file n is entry n + 2.
  void makeFiles(int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d", i);
      writeFile(name, "x");
    }
  }

  // Runs the picker on `script`: its answer, and the name in `picked`.
  int pick(const std::string& script, int anyDirectory = 0) {
    startPlatform(script);
    anyDirectoryMode = anyDirectory;
    char buffer[ANY_DIRECTORY_NAME_SIZE] = {};
    int answer = -9;
    EXPECT_FALSE(runUntilIdle([&] { answer = pickFile(buffer, sizeof buffer); }));
    picked = buffer;
    return answer;
  }

  std::string picked;
};

std::string repeat(const std::string& key, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += key;
  return s;
}

TEST_F(FilePicker, PagingAndColumnEdges) {
  struct Case {
    const char* what;
    int files;
    std::string script;
    const char* name;
  } cases[] = {
      {"keys past the first entry do nothing", 5, "<Up><Left><Down><Down>", "F000"},
      {"Down from entry 109 shows the next page", 110, "<End><Down>", "F108"},
      {"Up from a page's first entry", 110, "<End><Down><Up>", "F107"},
      {"Left in the first column", 110, "<End><Down><Left>", "F107"},
      {"Right in the last column", 110, "<End><Right>", "F108"},
      {"Right with fewer left in the next column", 89,
       "<Right><Right><Right>" + repeat("<Down>", 10) + "<Right>", "F088"},
      {"Right past the list's end stays", 40, "<End><Right>", "F039"},
      {"End on the last page goes to the list's end", 130, "<End><Down><End>", "F129"},
      {"Home goes to the page's first entry", 130, "<End><Down><Down><Down><Home>", "F108"},
      {"Down past the last entry does nothing", 3, "<End><Down>", "F002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind("F", 0) == 0) std::filesystem::remove(e.path());
    makeFiles(c.files);
    EXPECT_EQ(pick(c.script + "<Enter>"), 1);
    EXPECT_EQ(picked, c.name);
  }
}

TEST_F(FilePicker, PageLayout) {
  makeFiles(109);
  startPlatform("<End><Down>");
  char buffer[ANY_DIRECTORY_NAME_SIZE] = {};
  ASSERT_TRUE(runUntilIdle([&] { pickFile(buffer, sizeof buffer); }));
  EXPECT_EQ(screenRow(0).substr(0, 7), "F1:Help");
  EXPECT_EQ(screenRow(0).substr(21, 38), "Pick a file from the current directory");
  EXPECT_EQ(screenRow(0).substr(70), "Esc:Cancel");
  // Entry 110 alone on the second page, selected, at row 2, column 2.
  EXPECT_EQ(rowCells(2).substr(1, 16), " F108           ");
  EXPECT_EQ(attrAt(2, 1), uint8_t(colour(COLOUR_MENU_SELECTION_BAR) >> 8));
  EXPECT_EQ(attrAt(2, 14), uint8_t(colour(COLOUR_MENU_SELECTION_BAR) >> 8));
  EXPECT_EQ(attrAt(2, 15), uint8_t(colour(COLOUR_MENU_TEXT) >> 8));
  EXPECT_EQ(rowCells(3).substr(1, 78), std::string(78, ' '));
  EXPECT_EQ(charAt(1, 0), 0xC9);  // the double frame
}

TEST_F(FilePicker, MouseAreas) {
  makeFiles(110);
  struct Case {
    const char* script;
    int answer;
    const char* name;
  } cases[] = {
      {"<Click 16,4><Click 16,4>", 1, "F000"},  // column 0 ends at cell 16
      {"<Click 17,4><Click 17,4>", 1, "F022"},  // column 1 starts at cell 17
      {"<Click 78,23><Click 78,23>", 1, "F107"},
      {"<Click 40,24><Click 2,2><Click 2,2>", 1, "F108"},  // the bottom frame: next page
      {"<Click 40,24><Click 40,1><Click 16,4><Click 16,4>", 1, "F000"},
      {"<Click 40,1><Click 16,4><Enter>", 1, "F000"},  // no page before the first
      {"<Click 75,0>", 0, ""},
      {"<RClick 16,4>", 0, ""},
      {"<Esc>", 0, ""},
      {"<Click 0,4><Click 79,4><Down><Down><Enter>", 1, "F000"},  // the frame's sides: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(pick(c.script), c.answer);
    EXPECT_EQ(picked, c.name);
  }
}

TEST_F(FilePicker, NamesGivenBack) {
  std::filesystem::create_directories(dir / "SUB" / "DEEP");
  writeFile("TOP.TXT", "x");
  writeFile("SUB/IN.TXT", "x");
  writeFile("a_name_longer_than_any_column.txt", "x");
  std::string here = dosCurrentDirectory();
  ASSERT_EQ(here.substr(0, 3), "C:\\");
  // Entries: "..", the help file, "SUB", "TOP.TXT", the long name; in SUB "..", "DEEP", "IN.TXT".
  struct Case {
    const char* what;
    int anyDirectory;
    const char* script;
    std::string name;
  } cases[] = {
      {"a file where the picker started", 1, "<Down><Down><Down><Enter>", "TOP.TXT"},
      {"a file in a subdirectory", 1, "<Down><Down><Enter><Down><Down><Enter>",
       here + "\\SUB\\IN.TXT"},
      {"down and up again", 1, "<Down><Down><Enter><Enter><Down><Down><Down><Enter>", "TOP.TXT"},
      {"a long name whole", 0, "<End><Enter>", "a_name_longer_than_any_column.txt"},
      {"the editor's picker refuses the parent", 0, "<Enter><Esc><Down><Down><Down><Enter>",
       "TOP.TXT"},
      {"and a subdirectory", 0, "<Down><Down><Enter><Esc><Down><Enter>", "TOP.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pick(c.script, c.anyDirectory), 1);
    EXPECT_EQ(picked, c.name);
  }
  // Up from where the picker started: the parent's files come with their
  // directory.
  std::filesystem::current_path(dir / "SUB");
  EXPECT_EQ(pick("<Enter><Down><Down><Down><Enter>", 1), 1);
  EXPECT_EQ(picked, here + "\\TOP.TXT");
  std::filesystem::current_path(dir);
}

TEST_F(FilePicker, RefusalsInTheEditor) {
  std::filesystem::create_directory(dir / "SUB");
  writeFile("TOP.TXT", "x");
  anyDirectoryMode = 0;
  startPlatform("<Enter>");
  char buffer[ANY_DIRECTORY_NAME_SIZE] = {};
  ASSERT_TRUE(runUntilIdle([&] { pickFile(buffer, sizeof buffer); }));
  EXPECT_TRUE(shown("You must name a file in the current directory"));
  // A name the caller's buffer cannot hold is refused; the picker stays.
  startPlatform("<End><Enter>");
  char small[7] = {};
  ASSERT_TRUE(runUntilIdle([&] { pickFile(small, sizeof small); }));
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_STREQ(small, "");
}

TEST(PickedPaths, Composition) {
  struct Case {
    const char* dir;
    const char* entry;
    const char* file;
    const char* path;
  } cases[] = {
      {"C:\\A\\B", "C:\\A\\B", "X.TXT", "X.TXT"},
      {"C:\\A\\B", "C:\\A", "X.TXT", "C:\\A\\B\\X.TXT"},
      {"C:\\", "C:\\A", "X.TXT", "C:\\X.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(pickedPath(c.dir, c.entry, c.file), c.path);
  EXPECT_EQ(parentDirectory("C:\\A\\B"), "C:\\A");
  EXPECT_EQ(parentDirectory("C:\\A"), "C:\\");
  EXPECT_EQ(parentDirectory("C:\\"), "");
}

}  // namespace
