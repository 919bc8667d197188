// Saves cut short by SIGKILL at random moments: the editor runs in a child
// process through a round of saves of every kind, and is killed during one
// of them. Every file is then wholly in one of the states the same saves
// left it in when nothing was killed, the next start opens the project,
// and no temporary file is left after it. CRASH_TRIALS sets how many
// kills (a few by default; `make bench` runs more), CRASH_SEED the seed
// of their moments, which every run prints.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor/card_window.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "ui/help_viewer.h"
#include "ui/rooms.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One save of each kind, each from a fresh start on the project as the
// rounds before it left it.
struct Save {
  const char* kind;
  const char* homecard;  // the Homecard it starts on
  const char* keys;
};
const Save saves[] = {
    {"a card (F2)", "ZOO", "a<F2>"},
    {"every changed card (Shift-F2)", "ZOO", "b<Shift-F2>"},
    {"the project list (Rebuild List)", "ZOO", "<Alt-P>r<Wait 1>y<Wait 1><Enter>"},
    {"the configuration (Save Configuration File)", "ZOO", "<Alt-O>c<Esc>"},
    {"the project file (at the exit)", "ZOO", "<Alt-F4>"},
    {"a Door link (two cards and the list)", "ZOO", "<Down><Home><Alt-L>d<Enter><Wait 1><Esc>"},
    {"a split (cards renamed, the list)", "ZOO", "<KP2><KP3><Alt-L>sa<Wait 1><Esc>"},
    {"Save As of the Homecard (the whole project renamed)", "ZOO",
     "<Esc>a<Wait 1>yPARK<Enter><Wait 1><Esc>"},
};
constexpr int SAVE_KINDS = int(std::size(saves));

// A file's possible states: its contents, and "absent" as the empty key
// of `absent`.
struct States {
  std::set<std::string> contents;
  bool absent = false;
};

bool temporaryFile(const fs::path& p) {
  std::string name = p.filename().string();
  return name.size() == 9 && name.rfind(".cv", 0) == 0;
}

class CrashDuringSaves : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    setenv("XDG_STATE_HOME", (dir / ".state").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_STATE_HOME");
    ScenarioTest::TearDown();
  }

  // The zoo project: a Door from the Homecard to the lions.
  void writeProject() {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "CV.HLP") fs::remove_all(e.path());
    fs::create_directories(dir / "ZOO_" / "D1");
    writeFile("ZOO",
              cardFile({.kind = KIND_HOME,
                        .projectDir = "ZOO_",
                        .lines = {"The \x16lions\x12" + ref(0) + " sleep.", "Zebras run."}}));
    writeFile("ZOO_/D1/lions.000",
              cardFile({.keyname = "lions", .lines = {"Lions sleep all day."}}));
    std::string list(4004, '\0');
    list[0] = 1;
    writeFile("ZOO.LST", list);
    writeFile("ZOO.PRJ", std::string("\xEC\x03\x1D \x07ZOO_ \x08\x01 \x09\x01\x19 ", 16));
  }

  void runSave(int k) {
    headlessReset();
    registerRooms();
    resetHelpState();
    run({saves[k].homecard}, std::string("<Wait 20>") + saves[k].keys);
  }

  // Every file of the project and beside it, by path; temporary files and
  // the help file left out.
  std::map<std::string, std::string> projectFiles() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      std::string name = fs::relative(e.path(), dir).generic_string();
      if (e.is_regular_file() && name != "CV.HLP" && name.rfind(".state", 0) != 0 &&
          !temporaryFile(e.path()))
        files[name] = readFile(name);
    }
    return files;
  }

  // Each file's inode: a save that writes the same bytes again still
  // replaces the file.
  std::map<std::string, ino_t> inodes() {
    std::map<std::string, ino_t> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      struct stat st;
      if (e.is_regular_file() && ::stat(e.path().c_str(), &st) == 0)
        out[fs::relative(e.path(), dir).generic_string()] = st.st_ino;
    }
    return out;
  }

  void note(const std::map<std::string, std::string>& files) {
    for (auto& [name, states] : possible)
      if (!files.count(name)) states.absent = true;
    for (const auto& [name, bytes] : files) {
      auto [it, added] = possible.try_emplace(name);
      if (added && !snapshots.empty()) it->second.absent = true;
      it->second.contents.insert(bytes);
      everyContent.insert(bytes);
    }
    snapshots.push_back(files);
  }

  std::map<std::string, States> possible;
  std::set<std::string> everyContent;
  std::vector<std::map<std::string, std::string>> snapshots;
};

TEST_F(CrashDuringSaves, EveryFileIsWholeAndTheNextStartOpensTheProject) {
  // The saves run once with nothing killed: what each file can hold, and
  // how long each save's round takes.
  writeProject();
  note(projectFiles());
  std::vector<double> seconds;
  for (int k = 0; k < SAVE_KINDS; ++k) {
    auto start = Clock::now();
    runSave(k);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    std::map<std::string, std::string> before = snapshots.back();
    std::map<std::string, ino_t> inodesBefore = inodes();
    note(projectFiles());
    ASSERT_TRUE(snapshots.back() != before || inodes() != inodesBefore)
        << saves[k].kind << " wrote nothing";
  }

  const char* trialsText = std::getenv("CRASH_TRIALS");
  const char* seedText = std::getenv("CRASH_SEED");
  int trials = trialsText ? std::atoi(trialsText) : 2 * SAVE_KINDS;
  unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
  std::printf("crash trials: %d, CRASH_SEED=%u\n", trials, seed);
  std::mt19937 random(seed);
  std::vector<int> killedDuring(SAVE_KINDS), outlived(SAVE_KINDS);
  int leftTemporaries = 0;  // kills that left a temporary file for the next start

  for (int trial = 0; trial < trials; ++trial) {
    int k = trial % SAVE_KINDS;
    SCOPED_TRACE(std::string("trial ") + std::to_string(trial) + ", killed during " +
                 saves[k].kind + ", CRASH_SEED=" + std::to_string(seed));
    writeProject();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (int i = 0; i < SAVE_KINDS; ++i) {
        if (i == k && ::write(ready[1], "k", 1) != 1) ::_exit(2);
        runSave(i);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    bool started = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    double delay = std::uniform_real_distribution<double>(0, seconds[size_t(k)] * 1.2)(random);
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(started);
    ++(WIFSIGNALED(status) ? killedDuring : outlived)[size_t(k)];

    std::map<std::string, std::string> files = projectFiles();
    for (const auto& [name, bytes] : files) {
      // A file the saves rename may hold, whole, what it held under its
      // old name.
      EXPECT_TRUE(possible.count(name) && everyContent.count(bytes))
          << name << " is in no state the saves leave it in (" << bytes.size() << " bytes)";
    }
    for (const auto& [name, states] : possible)
      EXPECT_TRUE(files.count(name) || states.absent) << name << " is gone";

    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (temporaryFile(e.path())) {
        ++leftTemporaries;
        break;
      }

    // The next start: on the Homecard as it is named now.
    const char* home = fs::exists(dir / "ZOO") ? "ZOO" : "PARK";
    headlessReset();
    registerRooms();
    resetHelpState();
    ASSERT_TRUE(run({home}, "<Wait 20>").idle);
    EXPECT_EQ(windows[0].kind, KIND_HOME) << screenText();
    EXPECT_EQ(projectLoaded, 1);
    EXPECT_FALSE(shown("corrupted"));
    EXPECT_FALSE(shown("Unable"));
    for (const auto& e : fs::recursive_directory_iterator(dir))
      EXPECT_FALSE(temporaryFile(e.path())) << e.path() << " left after the next start";
    if (HasFailure()) break;
  }
  std::printf("kills that left a temporary file: %d\n", leftTemporaries);
  for (int k = 0; k < SAVE_KINDS; ++k)
    std::printf("  %-52s killed %d, finished first %d\n", saves[k].kind, killedDuring[size_t(k)],
                outlived[size_t(k)]);
}

}  // namespace
