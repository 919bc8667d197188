// The example project of examples/tour, which `make run` opens: Rebuild
// List in the editor reaches every card file of the project without a
// message and gives back TOUR.LST and TOUR.MAP exactly as they are kept.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "cards/card_format.h"
#include "cards/card_names.h"
#include "project/project_list.h"
#include "support/scenario.h"

namespace {

const std::filesystem::path kTour =
    std::filesystem::path(CORVANE_SOURCE_DIR) / ".." / "examples" / "tour";

class Tour : public ScenarioTest {};

std::string readFileAt(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(Tour, RebuildingTheListChangesNothing) {
  std::filesystem::copy(kTour, dir, std::filesystem::copy_options::recursive);
  const std::string list = readFile("TOUR.LST"), map = readFile("TOUR.MAP");
  // Project, Rebuild List, Yes; a message box would wait for a key.
  RunResult r = run({"TOUR"}, "<Wait 20><Alt-P>ry<Wait 20>");
  ASSERT_TRUE(r.idle);
  EXPECT_EQ(listValid, 1);
  EXPECT_EQ(screenRow(1).find("A tour of Corvane"), 26u) << "no box over the Homecard";
  EXPECT_TRUE(readFile("TOUR.LST") == list) << "TOUR.LST is not the list Rebuild List writes";
  EXPECT_EQ(readFile("TOUR.MAP"), map);

  // Every card file is in the list under the number of its extension, in
  // the card directory of that number.
  std::set<int> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "TOUR_")) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    int number = extensionValue(name.substr(name.find('.') + 1).c_str());
    ASSERT_GE(number, 0) << name;
    EXPECT_EQ(e.path().parent_path().filename(), "D" + std::to_string(number / 100 + 1)) << name;
    files.insert(number);
  }
  std::set<int> listed;
  for (int n = listNext(LIST_UP, HOMECARD); n >= 0; n = listNext(LIST_UP, n)) listed.insert(n);
  EXPECT_EQ(listed, files);
}

// The tour shows what reshaping a project makes: a Crosslink in a card's
// text, and a card whose More card carries the name a split gives it.
TEST_F(Tour, ShowsACrosslinkAndAMoreCardMadeByASplit) {
  bool crosslink = false, splitOff = false;
  for (const auto& e : std::filesystem::recursive_directory_iterator(kTour / "TOUR_")) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    crosslink |= readFileAt(e.path()).find(char(LINK_CROSS)) != std::string::npos;
    // A split names the new More card after the card it came from: its
    // extension, then "_more".
    splitOff |= name.size() > 8 && name.compare(3, 5, "_more") == 0;
  }
  EXPECT_TRUE(crosslink);
  EXPECT_TRUE(splitOff);
}

}  // namespace
