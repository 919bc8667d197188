// The rooms of src/ depend one way: a file includes headers of its own room
// and of the rooms below it, never of a room above it or beside it. The
// platform's outside edge (backend.h, the terminal and headless backends)
// is included only inside the platform.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Room {
  std::string_view name;
  int level;
};

// From the bottom up. Rooms of one level are siblings: neither includes the other.
constexpr Room rooms[] = {
    {"platform", 0}, {"cards", 1}, {"macros", 1},   {"editor", 2}, {"project", 3}, {"blocks", 4},
    {"links", 4},    {"tools", 5}, {"graphics", 5}, {"ui", 6},     {"reader", 7},  {"publish", 7},
};

const Room* roomNamed(std::string_view name) {
  for (const Room& r : rooms)
    if (r.name == name) return &r;
  return nullptr;
}

bool platformEdge(const std::string& header) {
  return header == "platform/backend.h" || header.rfind("platform/terminal/", 0) == 0 ||
         header.rfind("platform/headless/", 0) == 0;
}

// Every include under `src` that breaks the order, as "FILE includes HEADER".
std::vector<std::string> wrongIncludes(const fs::path& src) {
  std::vector<std::string> found;
  const std::regex include(R"(^\s*#\s*include\s+"([a-z_]+)/([^"]+)\")");
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
    std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    fs::path relative = fs::relative(e.path(), src);
    const Room* own = roomNamed(relative.begin()->string());
    if (!own) continue;  // the program's entry stands above every room
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      std::string header = m[1].str() + "/" + m[2].str();
      const Room* target = roomNamed(m[1].str());
      if (!target) continue;
      bool upward =
          target->level > own->level || (target->level == own->level && target->name != own->name);
      bool edge = own->name != "platform" && platformEdge(header);
      if (upward || edge) found.push_back(relative.string() + " includes " + header);
    }
  }
  return found;
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

TEST(Layering, NoIncludeRunsUpwardsOrReachesThePlatformEdge) {
  std::vector<std::string> found = wrongIncludes(CORVANE_SOURCE_DIR);
  std::string list;
  for (const std::string& f : found) list += "  " + f + "\n";
  EXPECT_TRUE(found.empty()) << "includes against the order of the rooms:\n" << list;
}

TEST(Layering, TheCheckFindsWhatBreaksTheOrder) {
  fs::path src = fs::temp_directory_path() / ("corvane-layers-" + std::to_string(::getpid()));
  fs::remove_all(src);
  writeText(src / "editor/card.cpp",
            "#include \"editor/card.h\"\n#include \"platform/screen.h\"\n"
            "#include \"project/project.h\"\n");
  writeText(src / "platform/screen.h", "#pragma once\n#include \"editor/settings.h\"\n");
  writeText(src / "project/list.cpp", "#include \"blocks/block.h\"\n#include \"cards/card.h\"\n");
  writeText(src / "ui/menus.cpp", "  #include \"platform/backend.h\"\n#include \"links/x.h\"\n");
  writeText(src / "main.cpp", "#include \"ui/rooms.h\"\n#include \"platform/backend.h\"\n");
  std::vector<std::string> found = wrongIncludes(src);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "editor/card.cpp includes project/project.h",
                       "platform/screen.h includes editor/settings.h",
                       "project/list.cpp includes blocks/block.h",
                       "ui/menus.cpp includes platform/backend.h",
                   }));
  fs::remove_all(src);
}
