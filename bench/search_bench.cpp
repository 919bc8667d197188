// search_bench [CARDS]: generates a project of CARDS cards (default 32,000)
// in a temporary directory, puts a text that occurs nowhere else into the
// last card, and measures in the same run a Search Down for it from the
// top of the Homecard (searchProject on the headless platform, every card
// of the project listed, Prompt Before Jump off) against `grep -rlF` of
// the same text over the same tree. One grep warms the cache; then grep
// and the search alternate three times and the medians count. The search
// is held against a budget of 1.0 times grep and reported PASS or OVER.
// The exit status is non-zero when the project cannot be made or the
// search does not end on the last card, never for OVER.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/startup.h"
#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_list.h"
#include "project_generator.h"
#include "tools/search.h"
#include "tools/search_settings.h"
#include "ui/rooms.h"

namespace {

constexpr int DEFAULT_CARDS = 32000;
constexpr uint64_t SEED = 1;
constexpr const char* PROJECT = "BENCH";
constexpr const char* NEEDLE = "QZXJVKWQ";
constexpr int RUNS = 3;
constexpr double BUDGET_RATIO = 1.0;

// The needle on the last card's last line, which the generator leaves
// empty; false when it is not.
bool plantNeedle(const std::filesystem::path& file) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (bytes.size() < 2 || bytes[bytes.size() - 1] != '\n' || bytes[bytes.size() - 2] != '\n')
    return false;
  bytes.insert(bytes.size() - 1, NEEDLE);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return bool(out);
}

// One grep over the tree: the time, and whether it named exactly one file.
double grepOnce(const std::filesystem::path& dir, bool* one) {
  std::string command = "grep -rlF " + std::string(NEEDLE) + " '" + dir.string() + "'";
  double start = nowMs();
  std::FILE* p = ::popen(command.c_str(), "r");
  int lines = 0;
  if (p) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p)) ++lines;
    ::pclose(p);
  }
  double ms = nowMs() - start;
  *one = lines == 1;
  return ms;
}

// One search from the top of the Homecard; the Esc that ends the search at
// the match it shows arrives long after the search would have ended.
double searchOnce(int* card) {
  clearWindow(0, 1);
  currentWindow = 0;
  loadCard(READ_HOMECARD, PROJECT, 0);
  headlessAddScript("<Wait 5000><Esc>");
  double start = nowMs();
  try {
    searchProject(SEARCHING_DOWN);
  } catch (const HeadlessIdle&) {
  }
  double ms = nowMs() - start;
  *card = current().cardNumber;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int cards = DEFAULT_CARDS;
  if (argc > 2) return 2;
  if (argc > 1) {
    char* end = nullptr;
    long n = std::strtol(argv[1], &end, 10);
    if (!*argv[1] || *end || n < 1 || n > GENERATOR_MAX_CARDS) {
      std::fprintf(stderr, "usage: search_bench [CARDS (1-%d)]\n", GENERATOR_MAX_CARDS);
      return 2;
    }
    cards = int(n);
  }

  std::error_code ec;
  const std::filesystem::path startDir = std::filesystem::current_path();
  std::string tmpl = (std::filesystem::temp_directory_path() / "search_bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("search_bench: mkdtemp");
    return 1;
  }
  const std::filesystem::path dir = tmpl;
  auto cleanUp = [&] {
    std::filesystem::current_path(startDir, ec);
    std::filesystem::remove_all(dir, ec);
  };

  GeneratedProject g;
  std::string error = generateProject(dir, PROJECT, cards, SEED, &g);
  if (!error.empty() || !plantNeedle(dir / g.files.back())) {
    std::fprintf(stderr, "search_bench: making the project: %s\n",
                 error.empty() ? "the last card's last line is not empty" : error.c_str());
    cleanUp();
    return 1;
  }
  std::printf("search_bench: %d cards, %.1f MB in %zu files; \"%s\" only in %s\n", cards,
              double(g.bytes) / 1e6, g.files.size(), NEEDLE, g.files.back().c_str());

  std::filesystem::current_path(dir, ec);
  platformSetUp();
  if (ec || !loadCard(READ_HOMECARD, PROJECT, 0)) {
    std::fprintf(stderr, "search_bench: the Homecard %s does not load\n", PROJECT);
    cleanUp();
    return 1;
  }
  clearProjectList();
  for (int n = 0; n < cards; ++n) listAdd(n);
  listLow = 0;
  listHigh = cards - 1;
  listValid = 1;
  std::snprintf(findText, sizeof findText, "%s", NEEDLE);
  jumpWithoutPrompt = 1;

  bool one = false;
  grepOnce(dir, &one);
  std::vector<double> greps, searches;
  bool failed = !one;
  for (int run = 0; run < RUNS && !failed; ++run) {
    greps.push_back(grepOnce(dir, &one));
    int card = NO_CARD;
    searches.push_back(searchOnce(&card));
    if (!one || card != cards - 1) failed = true;
  }
  if (failed) {
    std::fprintf(stderr, "search_bench: grep or the search did not find the text in card %d\n",
                 cards - 1);
    cleanUp();
    return 1;
  }
  double grepMs = median(greps), searchMs = median(searches);
  double ratio = grepMs > 0 ? searchMs / grepMs : 0;
  std::printf("grep -rlF over the tree                  %9.1f ms\n", grepMs);
  std::printf("Search Down (searchProject, headless)    %9.1f ms\n", searchMs);
  std::printf("ratio search/grep: %.2f  budget at most %.1f times grep: %s\n", ratio, BUDGET_RATIO,
              ratio <= BUDGET_RATIO ? "PASS" : "OVER");
  cleanUp();
  return 0;
}
