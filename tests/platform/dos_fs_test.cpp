// Directory listings kept between lookups: finding a card by extension,
// and never answering from a listing the directory has outgrown, whether
// the program or another one changed it.
#include "platform/dos_fs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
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

// Files, directories or both, each in sorted order, from one listing kept
// and asked again.
TEST_F(DosListing, ListsEachKindInOrder) {
  for (const char* name : {"P_/mid.TXT", "P_/Apple", "P_/zoo.001", "P_/b"}) writeFile(name, "x");
  std::filesystem::create_directory(dir / "P_" / "CAVE");
  std::filesystem::create_directory(dir / "P_" / "a2");
  using Names = std::vector<std::string>;
  const Names files = {"Apple", "b", "mid.TXT", "zoo.001"}, directories = {"CAVE", "D1", "a2"};
  const Names both = {"Apple", "CAVE", "D1", "a2", "b", "mid.TXT", "zoo.001"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "listed" : "kept");
    EXPECT_EQ(dosListDirectory("P_", true, false), files);
    EXPECT_EQ(dosListDirectory("P_", false, true), directories);
    EXPECT_EQ(dosListDirectory("P_", true, true), both);
    EXPECT_EQ(dosFindFileWithExtension("P_", "txt"), "mid.TXT");
  }
}

// A listing spells host names in code page 437 as the rest of the program
// does: a name that spelling cannot give back unchanged is left out, so
// every name listed opens the file it came from.
TEST_F(DosListing, ListsOnlyNamesThatSpellBackTheSame) {
  writeFile("caf\xC3\xA9", "x");   // café: \x82 in code page 437
  writeFile("s\xC3\xB8ren", "x");  // søren: the PC set has no ø
  writeFile("plain", "x");
  std::vector<std::string> names = dosListDirectory("", true, false);
  EXPECT_EQ(std::count(names.begin(), names.end(), "caf\x82"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "plain"), 1);
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(dosFileExists(n.c_str()), 1) << "a listed name opens its file";
  }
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

// Confined names (here P_ and everything below it) are never reached
// through a symbolic link: every operation refuses, naming the link, and
// nothing outside changes.
TEST_F(DosListing, ConfinedNamesNeverFollowALink) {
  dosSetConfinedNames(
      [](const char* name) { return std::toupper(name[0]) == 'P' && name[1] == '_'; });
  std::filesystem::create_directories(dir / "outside");
  writeFile("outside/x.000", "outside");
  std::filesystem::create_directory_symlink(dir / "outside", dir / "P_" / "D2");
  std::filesystem::create_symlink(dir / "outside" / "x.000", dir / "P_" / "D1" / "lnk.000");
  auto refusedAt = [](const char* entry) {
    return dosLastRefusal().kind == REFUSED_LINK && dosLastRefusal().entry == entry;
  };
  const uint8_t byte = 'y';
  bool exists = false;
  EXPECT_EQ(dosOpenExisting("p_\\d2\\X.000", &exists), -1);
  EXPECT_TRUE(exists);
  EXPECT_TRUE(refusedAt("p_\\d2"));
  EXPECT_EQ(dosOpenExisting("P_\\D1\\lnk.000", &exists), -1);
  EXPECT_TRUE(refusedAt("P_\\D1\\lnk.000"));
  EXPECT_EQ(dosWriteWholeFile("P_\\D2\\new.001", &byte, 1), WRITE_REFUSED);
  EXPECT_TRUE(refusedAt("P_\\D2"));
  EXPECT_EQ(dosWriteWholeFile("P_\\D1\\LNK.000", &byte, 1), WRITE_REFUSED);
  EXPECT_TRUE(refusedAt("P_\\D1\\LNK.000"));
  EXPECT_EQ(dosFindFileWithExtension("P_\\D2", "000"), "");
  EXPECT_TRUE(refusedAt("P_\\D2"));
  EXPECT_EQ(dosListDirectory("P_", true, true), (std::vector<std::string>{"D1"}));
  EXPECT_EQ(dosListLinks("P_"), (std::vector<std::string>{"D2"}));
  EXPECT_EQ(dosFileExists("P_\\D2\\x.000"), 0);
  EXPECT_EQ(dosDirectoryExists("P_\\D2"), 0);
  EXPECT_EQ(dosMakeDirectory("P_\\D2\\sub"), 0);
  EXPECT_EQ(dosDeleteFile("P_\\D2\\x.000"), 0);
  EXPECT_EQ(dosRename("P_\\D2\\x.000", "P_\\D1\\y.000"), 0);
  EXPECT_EQ(dosRename("P_\\D1\\y.000", "P_\\D2\\y.000"), 0);
  EXPECT_EQ(dosOpenExisting("P_\\..\\P_\\D1", &exists), -1);
  EXPECT_TRUE(refusedAt("P_\\.."));

  EXPECT_EQ(readFile("outside/x.000"), "outside");
  std::vector<std::string> outside;
  for (const auto& e : std::filesystem::directory_iterator(dir / "outside"))
    outside.push_back(e.path().filename());
  EXPECT_EQ(outside, (std::vector<std::string>{"x.000"}));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "P_" / "D1" / "lnk.000"));
}

// While listings are trusted, files of the directory listed last open
// from its handle: a link there is still refused by its name, and a
// directory swapped for a link meanwhile never leads outside; once the
// trust ends the link is refused.
TEST_F(DosListing, TrustedOpensStayInTheDirectoryListed) {
  dosSetConfinedNames([](const char* name) { return name[0] == 'P' && name[1] == '_'; });
  std::filesystem::create_directories(dir / "outside");
  writeFile("outside/x.000", "outside");
  writeFile("P_/D1/x.000", "card");
  std::filesystem::create_symlink(dir / "outside" / "x.000", dir / "P_" / "D1" / "lnk.001");
  auto readOpened = [](const char* name, bool* exists) {
    int fd = dosOpenExisting(name, exists);
    if (fd < 0) return std::string("(refused)");
    uint8_t buffer[16];
    int n = dosReadOnce(fd, buffer, sizeof buffer);
    dosClose(fd);
    return std::string(reinterpret_cast<char*>(buffer), size_t(std::max(n, 0)));
  };
  bool exists = false;
  dosTrustRecentListings(true);
  EXPECT_EQ(find("000"), "x.000");
  EXPECT_EQ(readOpened("P_\\D1\\x.000", &exists), "card");
  EXPECT_EQ(readOpened("P_\\D1\\lnk.001", &exists), "(refused)");
  EXPECT_TRUE(exists);
  EXPECT_EQ(dosLastRefusal().kind, REFUSED_LINK);
  EXPECT_EQ(dosLastRefusal().entry, "P_\\D1\\lnk.001");

  std::filesystem::rename(dir / "P_" / "D1", dir / "P_" / "OLD");
  std::filesystem::create_directory_symlink(dir / "outside", dir / "P_" / "D1");
  EXPECT_NE(readOpened("P_\\D1\\x.000", &exists), "outside");
  dosTrustRecentListings(false);
  EXPECT_EQ(readOpened("P_\\D1\\x.000", &exists), "(refused)");
  EXPECT_EQ(dosLastRefusal().kind, REFUSED_LINK);
  EXPECT_EQ(dosLastRefusal().entry, "P_\\D1");
}

}  // namespace
