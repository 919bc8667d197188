// list_bench [CARDS] [DIR]: generates a project of CARDS cards (default
// 32,000) in DIR (default: a temporary directory, removed afterwards; a
// DIR given must be empty or new, and the project stays there), then
// measures in the same run the floor, reading every card file of the
// project once with POSIX open, read and close, against building the
// project list from the Homecard with buildList(0, 1) on the headless
// platform. One floor warms the cache; then floor and build alternate
// three times and the medians count; the first build also lists every
// card directory, the later ones find the listings kept. The build is
// held against a budget of 1.5 times the floor and reported PASS or OVER;
// then (unless LIST_BENCH_QUIET is set) the time is broken down by the
// steps of a card load. The exit status is non-zero when the project
// cannot be made or the build does not list every card, never for OVER.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/startup.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_list.h"
#include "project_generator.h"
#include "ui/rooms.h"

namespace {

constexpr int DEFAULT_CARDS = 32000;
constexpr uint64_t SEED = 1;
constexpr const char* PROJECT = "BENCH";
constexpr int RUNS = 3;
constexpr double BUDGET_RATIO = 1.5;

// The rows of a presented page that hold anything, as ASCII.
std::string pageText(const std::vector<uint16_t>& page) {
  std::string out;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    std::string row;
    for (int c = 0; c < SCREEN_COLS; ++c) {
      uint8_t ch = uint8_t(page[size_t(r * SCREEN_COLS + c)]);
      row += ch >= 32 && ch < 127 ? char(ch) : ' ';
    }
    row.erase(row.find_last_not_of(' ') + 1);
    if (row.find_first_not_of(' ') != std::string::npos) out += "    |" + row + "\n";
  }
  return out;
}

struct Build {
  double ms = 0;
  int result = 0;
  int listed = 0;
  bool waited = false;  // a message waited for a key
  std::string screen;   // the page it waited on
};

int listedCards() {
  int n = 0;
  for (int card = 0; card <= MAX_CARD_NUMBER; ++card) n += listHas(card);
  return n;
}

// One build of the project list. A message that waits for a key (the
// build's own "No point making a 1-line map", or a failure) is answered
// by an Enter that arrives long after the build would have ended.
Build buildOnce() {
  Build b;
  if (headlessPendingEvents() == 0) headlessAddScript("<Wait 5000><Enter>");
  size_t frames = headlessFrames().size();
  clearProjectList();
  double start = nowMs();
  try {
    b.result = buildList(0, LIST_MODE_PROJECT);
  } catch (const HeadlessIdle&) {
    b.result = -1;
  }
  b.ms = nowMs() - start;
  b.listed = listedCards();
  b.waited = b.result < 0 || headlessPendingEvents() == 0;
  const auto& all = headlessFrames();
  for (size_t i = frames; b.waited && i < all.size(); ++i) b.screen += pageText(all[i]);
  return b;
}

// Microseconds a card that `step` takes over every card, the least of
// `runs` runs.
template <class F>
double perCardUs(int cards, int runs, F step) {
  double best = 0;
  for (int r = 0; r < runs; ++r) {
    double t = nowMs();
    for (int n = 0; n < cards; ++n) step(n);
    double us = (nowMs() - t) * 1000 / cards;
    best = r == 0 ? us : std::min(best, us);
  }
  return best;
}

// A whole file, empty when it cannot be read.
std::string readFile(const std::string& name) {
  std::string bytes;
  if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
    std::fclose(f);
  }
  return bytes;
}

// When the build is over budget: the steps of a card load timed alone over
// every card and charged at the number of loads a walk makes; what is left
// of the build is the walk's own work.
void breakDown(const GeneratedProject& g, double buildMs, double floorMs) {
  const int work = 1;
  std::vector<std::string> paths(size_t(g.cards));
  // Listings as a walk has them: trusted, and read before.
  dosTrustRecentListings(true);
  for (int n = 0; n < g.cards; ++n) paths[size_t(n)] = findCardFile(n);
  double findUs = perCardUs(g.cards, RUNS, [&](int n) { paths[size_t(n)] = findCardFile(n); });
  dosTrustRecentListings(false);
  double fileUs = perCardUs(g.cards, RUNS, [&](int n) {
    bool exists = false;
    int h = dosOpenExisting(paths[size_t(n)].c_str(), &exists);
    if (h < 0) return;
    (void)dosReadOnce(h, loadBuffer, LOAD_BUFFER_SIZE);
    dosClose(h);
  });
  double readCardUs = perCardUs(g.cards, RUNS, [&](int n) {
    clearWindow(work, 0);
    (void)readCard(READ_CARD, paths[size_t(n)].c_str(), work);
  });
  // The header and text alone, from the load buffer a read filled.
  double parseMs = 0;
  for (int r = 0; r < RUNS; ++r) {
    double sum = 0;
    for (int n = 0; n < g.cards; ++n) {
      (void)readCard(READ_INTO_BUFFER, paths[size_t(n)].c_str(), work);
      clearWindow(work, 0);
      double t = nowMs();
      (void)readCard(READ_FROM_BUFFER, paths[size_t(n)].c_str(), work);
      sum += nowMs() - t;
    }
    parseMs = r == 0 ? sum : std::min(parseMs, sum);
  }
  double parseUs = parseMs * 1000 / g.cards;
  clearWindow(work, 1);

  double floorUs = floorMs * 1000 / double(g.files.size());
  double loads = g.walkLoads;
  auto row = [&](const char* what, double us) {
    std::printf("  %-58s %8.2f us %9.1f ms %5.1f%%\n", what, us, us * loads / 1000,
                100 * us * loads / 1000 / buildMs);
  };
  std::printf(
      "where the build's time goes: each step timed alone over every card, charged\n"
      "at the walk's %d card loads (each card it descends to, once):\n",
      g.walkLoads);
  row("findCardFile, with the listings a walk has", findUs);
  row("readCard, all of it", readCardUs);
  row("  the file: open, read, close", fileUs);
  row("  the header and text from the load buffer", parseUs);
  // NAME.MAP is written again as the build writes it.
  std::string map = std::string(PROJECT) + ".MAP", bytes = readFile(map);
  double t = nowMs();
  dosWriteWholeFile(map.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
  double mapMs = nowMs() - t;
  std::printf("  %-58s %8s    %9.1f ms %5.1f%%\n",
              "writing NAME.MAP: temporary file, fsync, rename", "", mapMs, 100 * mapMs / buildMs);
  double loadUs = findUs + readCardUs;
  double restMs = buildMs - loadUs * loads / 1000 - mapMs;
  std::printf("  %-58s %8s    %9.1f ms %5.1f%%\n",
              "the rest: listing directories, links, the box, keys, the map", "", restMs,
              100 * restMs / buildMs);
  std::printf("  %-58s %8.2f us %9.1f ms\n", "for scale: the floor's open, read and close", floorUs,
              floorUs * loads / 1000);
}

int usage() {
  std::fprintf(stderr, "usage: list_bench [CARDS (1-%d)] [DIR]\n", GENERATOR_MAX_CARDS);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int cards = DEFAULT_CARDS;
  if (argc > 3) return usage();
  if (argc > 1) {
    char* end = nullptr;
    long n = std::strtol(argv[1], &end, 10);
    if (!*argv[1] || *end || n < 1 || n > GENERATOR_MAX_CARDS) return usage();
    cards = int(n);
  }

  std::error_code ec;
  const std::filesystem::path startDir = std::filesystem::current_path();
  std::filesystem::path dir;
  bool temporary = argc < 3;
  if (temporary) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "list_bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::perror("list_bench: mkdtemp");
      return 1;
    }
    dir = tmpl;
  } else {
    dir = std::filesystem::absolute(argv[2]);
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_empty(dir, ec)) {
      std::fprintf(stderr, "list_bench: %s must be a new or empty directory\n", dir.c_str());
      return 2;
    }
  }
  auto cleanUp = [&] {
    std::filesystem::current_path(startDir, ec);
    if (temporary) std::filesystem::remove_all(dir, ec);
  };

  GeneratedProject g;
  double t = nowMs();
  std::string error = generateProject(dir, PROJECT, cards, SEED, &g);
  double generateMs = nowMs() - t;
  if (!error.empty()) {
    std::fprintf(stderr, "list_bench: generating the project: %s\n", error.c_str());
    cleanUp();
    return 1;
  }
  std::printf("list_bench: %d cards in %s (seed %llu), made in %.0f ms\n", cards, dir.c_str(),
              (unsigned long long)SEED, generateMs);
  std::printf(
      "  links: %d Door, %d Note, %d Graphic, %d Action, %d Crosslink; %d More cards;\n"
      "  deepest level %d; %.1f MB in %zu files\n",
      g.doorLinks, g.noteLinks, g.graphicLinks, g.actionLinks, g.crossLinks, g.moreCards,
      g.deepestLevel, double(g.bytes) / 1e6, g.files.size());

  std::filesystem::current_path(dir, ec);
  platformSetUp();
  if (ec || !loadCard(READ_HOMECARD, PROJECT, 0) || std::string(homecardName) != PROJECT ||
      std::string(projectDirName) != std::string(PROJECT) + "_") {
    std::fprintf(stderr, "list_bench: the Homecard %s does not load\n", PROJECT);
    cleanUp();
    return 1;
  }

  if (readEveryFile(g.files) < 0) {
    std::fprintf(stderr, "list_bench: a card file cannot be read\n");
    cleanUp();
    return 1;
  }
  std::vector<double> floors, builds;
  Build last;
  bool failed = false;
  for (int run = 0; run < RUNS; ++run) {
    double start = nowMs();
    readEveryFile(g.files);
    floors.push_back(nowMs() - start);
    last = buildOnce();
    builds.push_back(last.ms);
    if (last.result != 1 || last.listed != cards) failed = true;
    if (failed) break;
  }

  double floorMs = median(floors), buildMs = median(builds);
  double ratio = floorMs > 0 ? buildMs / floorMs : 0;
  auto runs = [](const std::vector<double>& v) {
    std::string s;
    for (double x : v) s += (s.empty() ? "" : ", ") + std::to_string(x).substr(0, 6);
    return s;
  };
  std::printf("floor (POSIX open, read, close of %zu files)  %9.1f ms  [%s]\n", g.files.size(),
              floorMs, runs(floors).c_str());
  std::printf("build (buildList(0, 1), headless)             %9.1f ms  [%s]\n", buildMs,
              runs(builds).c_str());
  std::printf("cards listed: %d of %d%s\n", last.listed, cards,
              last.result == 1 ? "" : "  (the build stopped)");
  std::printf("ratio build/floor: %.2f  budget at most %.1f times the floor: %s\n", ratio,
              BUDGET_RATIO, ratio <= BUDGET_RATIO ? "PASS" : "OVER");
  // The map text begins with HOME; without it NAME.MAP holds the walk's
  // records, as it does when they pass 65,000 bytes or the build stopped.
  std::string map = std::string(PROJECT) + ".MAP";
  if (!std::filesystem::exists(map, ec)) {
    std::printf("%s: missing\n", map.c_str());
  } else {
    std::string bytes = readFile(map);
    std::printf(
        "%s: %zu bytes (%s)\n", map.c_str(), bytes.size(),
        bytes.rfind("HOME\r\n", 0) == 0 ? "the map text" : "the walk's records; no map text drawn");
  }
  if (last.waited)
    std::printf("the last build showed a message that waits for a key (answered):\n%s",
                last.screen.c_str());
  if (!failed && !std::getenv("LIST_BENCH_QUIET")) breakDown(g, buildMs, floorMs);

  cleanUp();
  std::fflush(stdout);
  if (failed) {
    std::fprintf(stderr, "list_bench: the build stopped or did not list every card\n");
    return 1;
  }
  return 0;
}
