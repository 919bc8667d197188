// Many files read at once by a few threads: only regular files of
// confined directories, reached without a link, come back, each whole.
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "support/scenario.h"

namespace {

// Builds a directory tree with several kinds of entry, asks for nine names in one call and
// compares what the callback stored with a table. Result slots start out holding a marker text, so
// a file that never arrives differs from one that arrives empty.
class ReadTogether : public ScenarioTest {};

// The file argument is the position in the list of names, so each result lands beside its own case
// whatever order the files arrive in.
void keep(void* context, int, int file, const uint8_t* bytes, int count) {
  auto& got = *static_cast<std::vector<std::string>*>(context);
  got[size_t(file)] = std::string(reinterpret_cast<const char*>(bytes), size_t(count));
}

TEST_F(ReadTogether, OnlyRegularFilesReachedWithoutALinkComeBack) {
  namespace fs = std::filesystem;
  // Only names starting with P or p count as confined, which is why the plain file under Q is
  // expected to yield nothing.
  dosSetConfinedNames([](const char* name) { return std::toupper(name[0]) == 'P'; });
  for (const char* d : {"P_/D1", "P_/D3", "P_/D1/sub.003", "outside", "Q"})
    fs::create_directories(dir / d);
  writeFile("P_/D1/a.000", "first");
  writeFile("outside/x.000", "outside");
  fs::create_symlink(dir / "outside" / "x.000", dir / "P_" / "D1" / "lnk.001");
  // Exactly as long as the 64 passed to the read below, and already too big to come back.
  writeFile("P_/D1/big.002", std::string(64, 'b'));
  // Opening a pipe for reading normally blocks until a writer appears, so a careless reader would
  // hang here.
  ASSERT_EQ(::mkfifo((dir / "P_/D1/fifo.004").c_str(), 0600), 0);
  // Here x.000 itself is a regular file; only the directory on the way to it is a link.
  fs::create_directory_symlink(dir / "outside", dir / "P_" / "D2");
  writeFile("P_/D3/c.000", "");
  writeFile("Q/free.000", "free");
  struct Case {
    const char* name;
    const char* bytes;  // what comes back; null for nothing
  } cases[] = {
      {"P_\\D1\\a.000", "first"},   {"P_\\D1\\lnk.001", nullptr},  {"P_\\D1\\big.002", nullptr},
      {"P_\\D1\\sub.003", nullptr}, {"P_\\D1\\fifo.004", nullptr}, {"P_\\D2\\x.000", nullptr},
      {"P_\\D3\\..", nullptr},      {"P_\\D3\\c.000", ""},         {"Q\\free.000", nullptr},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.name);
  const std::string none = "(nothing)";
  std::vector<std::string> got(names.size(), none);
  dosReadFilesTogether(names, 64, 3, keep, &got);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(got[i], cases[i].bytes ? cases[i].bytes : none) << names[i];
}

}  // namespace
