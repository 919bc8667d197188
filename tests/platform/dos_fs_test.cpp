// Directory listings kept between lookups: finding a card by extension,
// and never answering from a listing the directory has outgrown, whether
// the program or another one changed it.
#include "platform/dos_fs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/scenario.h"

namespace {

class DosListing : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    std::filesystem::create_directories(dir / "P_" / "D1");
  }
  void TearDown() override {
    dosTrustRecentListings(false);
    ScenarioTest::TearDown();
  }
  // Gives directory `path` the modification time `seconds`, as a coarse
  // file system clock would leave two changes made in the same tick.
  void setModified(const std::string& path, long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  static std::string find(const char* extension) {
    return dosFindFileWithExtension("P_\\D1", extension);
  }
};

TEST_F(DosListing, FindsTheFirstFileWithAnExtensionIgnoringCase) {
  writeFile("P_/D1/zebra.00A", "x");
  writeFile("P_/D1/Ant.00a", "x");
  writeFile("P_/D1/lion.00B", "x");
  writeFile("P_/D1/long.00AB", "x");
  std::filesystem::create_directory(dir / "P_" / "D1" / "dir.00C");
  EXPECT_EQ(find("00A"), "Ant.00a");  // sorted: capitals first
  EXPECT_EQ(find("00b"), "lion.00B");
  EXPECT_EQ(find("00C"), "");  // a directory is not a card
  EXPECT_EQ(find("0AB"), "");
  EXPECT_EQ(find("00AB"), "");
  EXPECT_EQ(dosFindFileWithExtension("P_\\D9", "00A"), "");
  EXPECT_EQ(dosFindFileWithExtension("p_\\d1", "00B"), "lion.00B");
}

// The program's own changes show at once, even when the directory's
// modification time comes out the same and the change goes through
// another spelling of the directory's name.
TEST_F(DosListing, OwnChangesShowAtOnce) {
  for (bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "trusted" : "checked");
    dosTrustRecentListings(trusted);
    EXPECT_EQ(find("00A"), "");
    const uint8_t byte = 'x';
    ASSERT_EQ(dosWriteWholeFile("p_\\d1\\lion.00A", &byte, 1), WRITE_DONE);
    setModified("P_/D1", 1000);
    EXPECT_EQ(find("00A"), "lion.00A");
    ASSERT_EQ(dosRename("p_\\D1\\lion.00A", "P_\\d1\\lion.00B"), 1);
    setModified("P_/D1", 1000);
    EXPECT_EQ(find("00A"), "");
    EXPECT_EQ(find("00B"), "lion.00B");
    ASSERT_EQ(dosDeleteFile("P_\\D1\\LION.00B"), 1);
    setModified("P_/D1", 1000);
    EXPECT_EQ(find("00B"), "");
    ASSERT_EQ(dosMakeDirectory("P_\\D2"), 1);
    EXPECT_EQ(dosListDirectory("p_", false, true), (std::vector<std::string>{"D1", "D2"}));
    ASSERT_EQ(dosRemoveDirectory("P_\\D2"), 1);
    EXPECT_EQ(dosListDirectory("P_", false, true), (std::vector<std::string>{"D1"}));
  }
}

// Another program's changes: seen when the directory's time moves, or
// when the directory at that name is another one; while listings are
// trusted, once the trust ends.
TEST_F(DosListing, OtherProgramsChanges) {
  EXPECT_EQ(find("00A"), "");
  writeFile("P_/D1/lion.00A", "x");
  setModified("P_/D1", 2000);
  EXPECT_EQ(find("00A"), "lion.00A");

  // Moved away and replaced by a new directory with the same time.
  std::filesystem::rename(dir / "P_" / "D1", dir / "P_" / "OLD");
  std::filesystem::create_directory(dir / "P_" / "D1");
  setModified("P_/D1", 2000);
  EXPECT_EQ(find("00A"), "");

  dosTrustRecentListings(true);
  EXPECT_EQ(find("00B"), "");
  writeFile("P_/D1/zebra.00B", "x");
  dosTrustRecentListings(false);
  EXPECT_EQ(find("00B"), "zebra.00B");
}

}  // namespace
