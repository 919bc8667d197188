// Recovery copies: the cards with unsaved changes that a stop asked by the
// system copies to the recovery directory, told of at the next start in the
// same directory, and never written over one another.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "editor/card_window.h"
#include "platform/process.h"
#include "support/scenario.h"

namespace {

namespace fs = std::filesystem;

class Recovery : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    copies = (dir / "state" / "corvane" / "recovery").string();
  }
  void TearDown() override {
    unsetenv("XDG_STATE_HOME");
    ScenarioTest::TearDown();
  }

  // Starts in the test's directory `where`, which gets the help file.
  void enter(const char* where) {
    fs::create_directories(dir / where);
    if (!fs::exists(dir / where / "CV.HLP")) fs::copy_file(dir / "CV.HLP", dir / where / "CV.HLP");
    fs::current_path(dir / where);
    headlessReset();
  }

  // The editor in `where` on a file, its first `changed` windows given
  // unsaved changes, then stopped by the system.
  void stopWithChanges(const char* where, int changed) {
    enter(where);
    writeFile(std::string(where) + "/notes", "kept\n");
    ASSERT_TRUE(run({"notes"}, "").idle);
    for (int i = 0; i < changed; ++i) {
      windows[i].lines[0][0] = 'X';
      windows[i].modified = 1;
    }
    runStopHandler();
  }

  // The first frame row holding `text`, or -1.
  static int rowShowing(const std::string& text) {
    for (const auto& frame : headlessFrames())
      for (int r = 0; r < 25; ++r)
        if (frameRow(frame, r).find(text) != std::string::npos) return r;
    return -1;
  }

  std::string copies;  // the recovery directory
};

TEST_F(Recovery, TheNextStartHereTellsWhereTheCopiesAreAndHowMany) {
  struct Case {
    const char* what;
    const char* where;  // the directory the editor starts in, under the test's
    const char* first;  // the box's first line, "" for no box
  } cases[] = {
      {"two copies made here", ".", "Recovery copies of 2 unsaved cards from here are in"},
      {"one copy made in another directory", "other",
       "A recovery copy of an unsaved card from here is in"},
      {"a directory where no copy was made", "none", ""},
  };
  stopWithChanges(".", 2);
  stopWithChanges("other", 1);
  // A copy of an older build, whose name says nothing of its directory.
  writeFile(copies + "/notes.20240101-120000", "old");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter(c.where);
    ASSERT_TRUE(run({}, "").idle);
    if (*c.first) {
      int row = rowShowing(c.first);
      EXPECT_GE(row, 0);
      EXPECT_EQ(rowShowing(copies), row + 1) << "the directory on the next line";
    } else {
      EXPECT_EQ(rowShowing("from here"), -1);
    }
  }
  fs::current_path(dir);
}

// Copies of one name in one second, and names an earlier run already took
// in this second or the next: each copy is a new file, none written over.
TEST_F(Recovery, NoCopyIsWrittenOverAnother) {
  std::set<std::string> earlier;
  fs::create_directories(copies);
  for (time_t t = std::time(nullptr), s = t; s <= t + 1; ++s) {
    struct tm tm {};
    localtime_r(&s, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    for (int n = 0; n < 2; ++n) {
      std::string name = recoveryFileName("LION.005", stamp, n);
      writeFile(copies + "/" + name, "earlier " + name);
      earlier.insert(name);
    }
  }
  std::string first = writeRecoveryCopy("LION.005", "first");
  std::string second = writeRecoveryCopy("LION.005", "second");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(readFile(first), "first");
  EXPECT_EQ(readFile(second), "second");
  for (const std::string& name : earlier)
    EXPECT_EQ(readFile(copies + "/" + name), "earlier " + name);
  EXPECT_EQ(countRecoveryCopies(), 6);
}

}  // namespace
