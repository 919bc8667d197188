// Recovery copies: the cards with unsaved changes that a stop asked by the
// system copies to the recovery directory, told of at the next start in the
// same directory, and never written over one another.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "platform/headless/headless.h"
#include "platform/process.h"
#include "support/card_fixture.h"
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

namespace {

// The copy is the whole card as its file holds it, header and all; when
// the recovery directory cannot take it, it goes to a directory of the
// process's own under $TMPDIR, which the console names once the terminal
// is back, and a second stop there writes over nothing.
TEST_F(Recovery, ACopyIsTheWholeCardAndGoesElsewhereWhenTheDirectoryIsUnusable) {
  struct Case {
    const char* what;
    const char* state;  // XDG_STATE_HOME under the test's directory, "" unset
    const char* home;   // HOME, "" unset
    bool fallback;
  } cases[] = {
      {"the recovery directory", "state", "", false},
      {"a file where its directory would be", "blocked", "", true},
      {"neither XDG_STATE_HOME nor HOME", "", "", true},
  };
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  fs::create_directories(dir / "tmp");
  setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  writeFile("blocked", "not a directory");
  const std::string card =
      cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = {"Lions sleep."}});
  fs::create_directories(dir / "ZOO_" / "D1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.state)
      setenv("XDG_STATE_HOME", (dir / c.state).c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
    unsetenv("HOME");
    headlessReset();
    writeFile("ZOO", card);
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20>").idle);
    windows[0].modified = 1;
    runStopHandler();
    runStopHandler();  // a second emergency
    tellWhereRecoveryWent();
    std::string where = c.fallback ? recoveryFallbackDirectory() : copies;
    ASSERT_FALSE(where.empty());
    EXPECT_EQ(where.rfind(c.fallback ? (dir / "tmp").string() : copies, 0), 0u) << where;
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(where)) made.push_back(e.path());
    ASSERT_EQ(made.size(), 2u) << "each stop makes its own copy";
    for (const std::string& copy : made) EXPECT_EQ(readFile(copy), card);
    if (c.fallback)
      EXPECT_NE(headlessConsoleText().find(where), std::string::npos) << headlessConsoleText();
    else
      EXPECT_EQ(headlessConsoleText().find("recovery"), std::string::npos);
    fs::remove_all(where);
  }
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  unsetenv("TMPDIR");
}

// A save past the file size limit: the editor, which ignores SIGXFSZ, says
// it could not write the card, and the card and its directory are as they
// were. The limit and the signal's default are set in a child process.
TEST_F(Recovery, AWritePastTheFileSizeLimitFailsWithItsMessage) {
  const std::string card =
      cardFile({.kind = KIND_HOME, .projectDir = "ZOO_", .lines = {"Lions sleep all day."}});
  fs::create_directories(dir / "ZOO_" / "D1");
  writeFile("ZOO", card);
  writeFile("ZOO.LST", std::string(4004, '\0'));
  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit = {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RunResult r = run({"ZOO"}, "<Wait 20>More text. <F2>");
    ::_exit(r.idle && shown("Unable to write to file: ZOO") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no message of the failed write";
  EXPECT_EQ(readFile("ZOO"), card);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind(".cv", 0), 0u) << e.path() << " left behind";
}

}  // namespace
