// Files that are not what they seem: a project reaching outside itself
// through a symbolic link, a file the user names that is a link or has
// other hard links, a FIFO, a directory or a device where a file was
// wanted, temporary files left by a save cut short, and a directory that
// takes no new file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {

std::string door(const std::string& word, int n) { return "\x16" + word + "\x12" + ref(n); }

// Every file under `root` with its bytes and modification time.
std::map<std::string, std::pair<std::string, long long>> snapshot(const fs::path& root) {
  std::map<std::string, std::pair<std::string, long long>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st;
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    std::string bytes;
    if (S_ISREG(st.st_mode)) {
      FILE* f = std::fopen(e.path().c_str(), "rb");
      for (int c; f && (c = std::fgetc(f)) != EOF;) bytes += char(c);
      if (f) std::fclose(f);
    }
    files[e.path().string()] = {bytes,
                                (long long)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec};
  }
  return files;
}

// Opens the writing end of each FIFO once a reader may have waited on it
// for two seconds, so that a program blocked in open() goes on and the
// test fails instead of hanging.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::vector<std::string> paths)
      : thread_([this, paths] {
          auto start = std::chrono::steady_clock::now();
          while (!done_) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2))
              for (const std::string& p : paths) {
                int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                  fired_ = true;
                  ::close(fd);
                }
              }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }) {}
  ~FifoWatchdog() { stop(); }
  // Whether a reader had to be set free.
  bool stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

 private:
  std::atomic<bool> done_{false}, fired_{false};
  std::thread thread_;
};

class HostileFiles : public ScenarioTest {
 protected:
  // The Homecard ZOO: a Door link to card 0 on line 0, a word to link on line 1.
  void writeZoo() {
    writeFile("ZOO", cardFile({.kind = KIND_HOME,
                               .projectDir = "ZOO_",
                               .lines = {"Meet " + door("lions", 0), "tigers"}}));
  }
  std::string fifo(const std::string& name) {
    fs::remove(dir / name);
    EXPECT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
    return (dir / name).string();
  }
};

// A project directory or a card directory that is a link to elsewhere:
// following a link, saving and making a new card are refused with the
// corrupted-file message naming the link, and nothing outside changes.
TEST_F(HostileFiles, ProjectStructureIsNeverReachedThroughALink) {
  struct Case {
    const char* what;
    const char* link;     // made in the current directory
    const char* outside;  // where it leads, under outside/
    const char* cardDir;  // the card directory under outside/
    const char* entry;    // the name the message gives
  } cases[] = {
      {"project directory", "ZOO_", "ZOO_", "ZOO_/D1", "ZOO_"},
      {"card directory", "ZOO_/D1", "D1", "D1", "ZOO_\\D1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "ZOO_");
    fs::remove_all(dir / "outside");
    fs::create_directories(dir / "outside" / c.cardDir);
    fs::create_directories(dir / "ZOO_");
    fs::remove_all(dir / c.link);
    fs::create_directory_symlink(dir / "outside" / c.outside, dir / c.link);
    writeFile(std::string("outside/") + c.cardDir + "/lions.000",
              cardFile({.lines = {"Outside lion"}}));
    writeZoo();
    auto before = snapshot(dir / "outside");

    // Follow the link to card 0, type and save; then link "tigers".
    headlessReset();
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><KP2><KP3><Wait 1>").idle);
    EXPECT_TRUE(shown(std::string("File has been corrupted: ") + c.entry));
    for (const CardWindow& w : windows)
      EXPECT_EQ(std::strstr(reinterpret_cast<const char*>(w.lines[0]), "Outside"), nullptr);
    headlessReset();
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><Down><Alt-L>d<Wait 1><Enter><Wait 1><Esc>").idle);
    EXPECT_TRUE(shown(std::string("File has been corrupted: ") + c.entry));
    headlessReset();
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><KP2><KP3><Wait 1><Enter>x<F2><Wait 1>").idle);

    EXPECT_EQ(snapshot(dir / "outside"), before) << "nothing outside is written or made";
  }
}

// The project file is part of the project too: a link in its place is
// not read.
TEST_F(HostileFiles, ProjectFileIsNeverALink) {
  writeZoo();
  fs::create_directories(dir / "ZOO_" / "D1");
  fs::create_directories(dir / "outside");
  writeFile("outside/ZOO.PRJ", "\xEC\x03\x1D \x08\x02 ");  // window 2 current
  fs::create_symlink(dir / "outside" / "ZOO.PRJ", dir / "ZOO.PRJ");
  ASSERT_TRUE(run({"ZOO"}, "").idle);
  EXPECT_TRUE(shown("File has been corrupted: ZOO.PRJ"));
  EXPECT_EQ(currentWindow, 0) << "the outside project file was read";
}

// A plain card whose name is a symbolic link, or a file with another hard
// link: saving writes the file every name shows.
TEST_F(HostileFiles, SavingANamedFileReachesEveryNameOfIt) {
  struct Case {
    const char* name;
    const char* other;  // another name of the same file
  } cases[] = {{"lnk", "ok"}, {"far", "sub/target"}, {"hard", "hard2"}};
  fs::create_directory(dir / "sub");
  writeFile("ok", "old\n");
  fs::create_symlink("ok", dir / "lnk");
  writeFile("sub/target", "old\n");
  fs::create_symlink("sub/target", dir / "far");
  writeFile("hard", "old\n");
  fs::create_hard_link(dir / "hard", dir / "hard2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headlessReset();
    ASSERT_TRUE(run({c.name}, "<Wait 20>new <F2><Wait 1>").idle);
    std::string saved = readFile(c.other);
    EXPECT_EQ(saved.substr(0, 8), "new old\n");
    EXPECT_EQ(readFile(c.name), saved);
  }
  EXPECT_TRUE(fs::is_symlink(dir / "lnk"));
  EXPECT_TRUE(fs::is_symlink(dir / "far"));
  EXPECT_EQ(fs::hard_link_count(dir / "hard"), 2u);
}

// A FIFO, a directory or a device named on the command line is refused at
// once with message 13, and the window is not given its name.
TEST_F(HostileFiles, OnlyARegularFileIsOpened) {
  std::string pipe = fifo("pipe");
  fs::create_directory(dir / "adir");
  fs::create_symlink("/dev/null", dir / "dev");
  for (const char* name : {"pipe", "adir", "dev"}) {
    SCOPED_TRACE(name);
    headlessReset();
    FifoWatchdog watchdog({pipe});
    RunResult r = run({name}, "");
    EXPECT_FALSE(watchdog.stop()) << "the program waited in open()";
    EXPECT_TRUE(r.idle);
    EXPECT_TRUE(shown(std::string("Unable to read file: ") + name));
    EXPECT_EQ(windows[0].fileName[0], 0);
  }
  // File, Open says the same of them.
  for (const char* name : {"pipe", "adir"}) {
    SCOPED_TRACE(std::string("Open ") + name);
    headlessReset();
    FifoWatchdog watchdog({pipe});
    RunResult r = run({}, std::string("<Alt-F>o") + name + "<Enter>");
    EXPECT_FALSE(watchdog.stop()) << "the program waited in open()";
    EXPECT_TRUE(r.idle);
    EXPECT_TRUE(shown(std::string("Unable to read file: ") + name));
  }
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_TRUE(fs::is_directory(dir / "adir"));
}

// FIFOs as the configuration, the help file and the project file: start-up
// goes on without waiting, saying which file it could not read.
TEST_F(HostileFiles, StartUpDoesNotWaitOnAFifo) {
  writeZoo();
  fs::create_directories(dir / "ZOO_" / "D1");
  writeFile("ZOO_/D1/lions.000", cardFile({.lines = {"Lion"}}));
  for (const char* name : {"CV.CFG", "CV.HLP", "ZOO.PRJ"}) {
    SCOPED_TRACE(name);
    std::string path = fifo(name);
    headlessReset();
    FifoWatchdog watchdog({path});
    RunResult r = run({"ZOO"}, "");
    EXPECT_FALSE(watchdog.stop()) << "start-up waited in open()";
    EXPECT_TRUE(r.idle);
    EXPECT_TRUE(shown(std::string("Unable to read file: ") + name));
    fs::remove(dir / name);
    if (std::string(name) == "CV.HLP") writeFile("CV.HLP", std::string("\xEC\x03\x0F\x00", 4));
  }
}

// A temporary file left in the card directory by a save that was cut
// short is no card: the next card's number is right and the file goes. A
// name that is not 8.3 is no card either.
TEST_F(HostileFiles, LeftoverTemporaryFilesAreNoCards) {
  startPlatform("");
  std::strcpy(projectDirName, "ZOO_");
  fs::create_directories(dir / "ZOO_" / "D1");
  writeFile("ZOO_/D1/lions.000", "x");
  writeFile("ZOO_/D1/b.001", "x");
  writeFile("ZOO_/D1/.x.001", "x");
  writeFile("ZOO_/D1/.cvA1b2C3", "x");  // left by a save an hour ago
  writeFile("ZOO_/D1/.cvQ1w2E3", "x");  // left a moment ago by a save that was killed
  writeFile("ZOO_/D1/.cvZ9y8X7", "x");  // a save going on now, which holds its lock
  struct timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "ZOO_/D1/.cvA1b2C3", old, 0), 0);
  int saving = ::open("ZOO_/D1/.cvZ9y8X7", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(saving, 0);
  ASSERT_EQ(::flock(saving, LOCK_EX | LOCK_NB), 0);

  ASSERT_EQ(scanDirectoryTree(), 1);
  ::close(saving);
  EXPECT_EQ(lastCardNumber, 1);
  EXPECT_FALSE(fs::exists(dir / "ZOO_" / "D1" / ".cvA1b2C3"));
  EXPECT_FALSE(fs::exists(dir / "ZOO_" / "D1" / ".cvQ1w2E3"));
  EXPECT_TRUE(fs::exists(dir / "ZOO_" / "D1" / ".cvZ9y8X7"));
  EXPECT_EQ(findCardFile(1), "ZOO_\\D1\\b.001");
}

// Saving in a directory that takes no new file, though the file itself
// can be written: the message says so and the file stays whole. As root
// the save runs as another user, whom the directory does not let in.
TEST_F(HostileFiles, SavingWhereNoTemporaryFileCanBeMade) {
  writeFile("notes", "old\n");
  fs::permissions(dir / "notes", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                     ~fs::perms::others_exec);
  bool root = ::geteuid() == 0;
  if (!root) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  struct Restore {
    bool root;
    fs::path dir;
    ~Restore() {
      if (root)
        (void)::seteuid(0);
      else
        fs::permissions(dir, fs::perms::owner_all);
    }
  } restore{root, dir};
  if (root) {
    ASSERT_EQ(::seteuid(65534), 0);
  }
  RunResult r = run({"notes"}, "<Wait 20>new <F2><Wait 1>");
  EXPECT_TRUE(r.idle);
  EXPECT_TRUE(shown("Directory not writable for file: notes"));
  EXPECT_FALSE(shown("Unable to open file"));
  EXPECT_EQ(readFile("notes"), "old\n");
}

}  // namespace
