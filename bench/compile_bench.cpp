// compile_bench [CARDS]: generates a project of CARDS cards (default
// 32,000) in a temporary directory, then measures in the same run the
// floor, reading every card file of the project once with POSIX open,
// read and close, against Compile Project on the headless platform (its
// list build included, its boxes answered by keys that arrive once they
// are waited for). One floor warms the cache; then floor and compile
// alternate three times and the medians count. The compile is held
// against a budget of 2.0 times the floor and reported PASS or OVER. The
// exit status is non-zero when the project cannot be made or a compile
// fails, never for OVER.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/startup.h"
#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/compiler.h"
#include "project/project.h"
#include "project/project_list.h"
#include "project_generator.h"
#include "ui/rooms.h"

namespace {

constexpr int DEFAULT_CARDS = 32000;
constexpr uint64_t SEED = 1;
constexpr const char* PROJECT = "BENCH";
constexpr int RUNS = 3;
constexpr double BUDGET_RATIO = 2.0;

// The rows of every page presented that show a message box's text.
std::string messagesShown() {
  std::string out;
  for (const auto& page : headlessFrames()) {
    for (int r = 0; r < SCREEN_ROWS; ++r) {
      std::string row;
      for (int c = 0; c < SCREEN_COLS; ++c) {
        uint8_t ch = uint8_t(page[size_t(r * SCREEN_COLS + c)]);
        row += ch >= 32 && ch < 127 ? char(ch) : ' ';
      }
      bool message =
          row.find("Unable") != std::string::npos || row.find("too long") != std::string::npos ||
          row.find("refers to") != std::string::npos || row.find("links:") != std::string::npos;
      row.erase(row.find_last_not_of(' ') + 1);
      if (message && out.find(row) == std::string::npos) out += "    |" + row + "\n";
    }
  }
  return out;
}

// One compile: its time and result. Yes to the question, then an Enter
// for every box that waits, each arriving long after the compile would
// have ended.
double compileOnce(int* result) {
  std::string script = "y";
  for (int i = 0; i < 4; ++i) script += "<Wait 100000><Enter>";
  headlessAddScript(script);
  double start = nowMs();
  try {
    *result = compileProject();
  } catch (const HeadlessIdle&) {
    *result = -1;
  }
  double ms = nowMs() - start;
  while (headlessPendingEvents() > 0) waitKey();
  return ms;
}

// The compilation list build alone, as the compile runs it.
double listBuildOnce() {
  headlessAddScript("<Wait 100000><Enter><Wait 100000><Enter>");
  double start = nowMs();
  try {
    buildList(0, LIST_MODE_COMPILE);
  } catch (const HeadlessIdle&) {
  }
  double ms = nowMs() - start;
  while (headlessPendingEvents() > 0) waitKey();
  return ms;
}

// The sizes of the packed map's pieces, from the map at the end of the
// index file (after the header, the part table, the card offsets and the
// Init and Command table).
std::string mapSizes(const std::filesystem::path& index) {
  std::ifstream in(index, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at16 = [&](size_t i) {
    return i + 1 < b.size() ? uint8_t(b[i]) << 8 | uint8_t(b[i + 1]) : -1;
  };
  size_t map = 160 + 2 * size_t(at16(5) + at16(7) + at16(20));
  if (map + 17 > b.size() || b.compare(map, 3, "MPX") != 0) return "map: none in the index file";
  char line[160];
  std::snprintf(line, sizeof line, "map: %d lines, %s.MPL %d bytes, %s.MPC %d bytes", at16(map + 3),
                PROJECT, at16(map + 9), PROJECT, at16(map + 11));
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int cards = DEFAULT_CARDS;
  if (argc > 1) {
    char* end = nullptr;
    long n = std::strtol(argv[1], &end, 10);
    if (!*argv[1] || *end || n < 1 || n > GENERATOR_MAX_CARDS) {
      std::fprintf(stderr, "usage: compile_bench [CARDS (1-%d)]\n", GENERATOR_MAX_CARDS);
      return 2;
    }
    cards = int(n);
  }
  std::error_code ec;
  const std::filesystem::path startDir = std::filesystem::current_path();
  std::string tmpl = (std::filesystem::temp_directory_path() / "compile_bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("compile_bench: mkdtemp");
    return 1;
  }
  std::filesystem::path dir = tmpl;
  auto cleanUp = [&] {
    std::filesystem::current_path(startDir, ec);
    std::filesystem::remove_all(dir, ec);
  };

  GeneratedProject g;
  std::string error = generateProject(dir, PROJECT, cards, SEED, &g);
  if (!error.empty()) {
    std::fprintf(stderr, "compile_bench: generating the project: %s\n", error.c_str());
    cleanUp();
    return 1;
  }
  std::printf("compile_bench: %d cards, %.1f MB in %zu files\n", cards, double(g.bytes) / 1e6,
              g.files.size());
  std::filesystem::current_path(dir, ec);
  platformSetUp();
  if (ec || !loadCard(READ_HOMECARD, PROJECT, 0)) {
    std::fprintf(stderr, "compile_bench: the Homecard %s does not load\n", PROJECT);
    cleanUp();
    return 1;
  }
  if (readEveryFile(g.files) < 0) {
    std::fprintf(stderr, "compile_bench: a card file cannot be read\n");
    cleanUp();
    return 1;
  }
  std::vector<double> floors, compiles, lists;
  int result = 0;
  for (int run = 0; run < RUNS && result >= 0; ++run) {
    double start = nowMs();
    readEveryFile(g.files);
    floors.push_back(nowMs() - start);
    lists.push_back(listBuildOnce());
    compiles.push_back(compileOnce(&result));
    if (result != 1) break;
  }
  double floorMs = median(floors), compileMs = median(compiles);
  double ratio = floorMs > 0 ? compileMs / floorMs : 0;
  std::printf("floor (POSIX open, read, close of %zu files)  %9.1f ms\n", g.files.size(), floorMs);
  std::printf("compile (compileProject, headless)           %9.1f ms\n", compileMs);
  std::printf("  of which the compilation list build, about   %9.1f ms\n", median(lists));
  std::uintmax_t compiled = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().filename().string().rfind("BENC_.", 0) == 0)
      compiled += e.file_size();
  std::printf("part files: %ju bytes\n", compiled);
  if (result == 1) std::printf("%s\n", mapSizes(dir / (std::string(PROJECT) + ".HTX")).c_str());
  std::printf("ratio compile/floor: %.2f  budget at most %.1f times the floor: %s\n", ratio,
              BUDGET_RATIO, ratio <= BUDGET_RATIO ? "PASS" : "OVER");
  if (result != 1)
    std::printf("the compile did not succeed; messages shown:\n%s", messagesShown().c_str());
  cleanUp();
  return result == 1 ? 0 : 1;
}
