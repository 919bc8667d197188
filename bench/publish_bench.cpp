// publish_bench [CARDS] [ROUNDS] [SITES]: generates a project of CARDS
// cards (default 32,000) in a temporary directory, then measures in the
// same run the floor, reading every card file of the project once with
// POSIX open, read and close, against Check Project (the project read
// whole, the report and its text as --check prints it) and Publish (the
// project read whole, the site made and written into a new directory each
// round, as --publish writes it; in SITES when given, else beside the
// project). One floor warms the cache; then floor, the bare making of the
// site's files, check and publish take turns ROUNDS times (default 5).
// Each round gives a ratio to its own floor; the median ratio is held
// against its budget (check at most 1.5 times the floor, publish at most
// 3 times) and reported PASS or OVER, with the lowest and highest ratio
// beside it. Making the site's files bare (POSIX open, write and close of
// every file, one thread, the page directories made as they come) shows
// what the file system alone costs a publish. The generated graphic cards
// name no picture, so their pages show their text: the publish counts
// them, printed once, instead of a line for each on standard error. The peak memory of each is the
// most the process held above what it held before, over all rounds. The exit status is non-zero
// when the project cannot be made, read or published, never for OVER.
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "project_generator.h"
#include "publish/publish.h"
#include "tools/project_check.h"
#include "tools/project_scan.h"

namespace {

constexpr int DEFAULT_CARDS = 32000;
constexpr int DEFAULT_ROUNDS = 5;
constexpr uint64_t SEED = 1;
constexpr const char* PROJECT = "BENCH";
constexpr double CHECK_BUDGET = 1.5;
constexpr double PUBLISH_BUDGET = 3.0;

// The process's resident size and its peak in kB (VmRSS, VmHWM), and a
// reset of the peak to the present size, so that each step's peak is its
// own: what it held above what the process held before it.
long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return -1;
}
long resetPeak() {
  // Memory freed earlier goes back first, or a step reusing it would not
  // show it.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return statusKb("VmRSS:");
}

struct Step {
  std::vector<double> ms, ratios;
  long peak = 0;  // kB above the size before it
  // The parts of the step: reading the project, then the report and its
  // text, or the site made and written, which go together.
  std::vector<double> scan, build, rest;
};

// The floor of writing a site: its files made one by one with POSIX
// open, write and close, in the new directory `dir` and the page
// directories it holds, each made at its first file. False when one
// cannot be made.
bool makeEveryFile(const std::string& dir, const std::vector<SiteFile>& files) {
  std::vector<std::string> made;
  for (const SiteFile& f : files) {
    const std::string path = dir + "/" + f.name;
    const size_t slash = f.name.find('/');
    if (slash != std::string::npos) {
      const std::string sub = f.name.substr(0, slash);
      if (std::find(made.begin(), made.end(), sub) == made.end()) {
        if (::mkdir((dir + "/" + sub).c_str(), 0777) != 0) return false;
        made.push_back(sub);
      }
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool whole = ::write(fd, f.bytes.data(), f.bytes.size()) == ssize_t(f.bytes.size());
    if (::close(fd) != 0 || !whole) return false;
  }
  return true;
}

bool parseCount(const char* s, int low, int high, int* out) {
  char* end = nullptr;
  long n = std::strtol(s, &end, 10);
  if (!*s || *end || n < low || n > high) return false;
  *out = int(n);
  return true;
}

void report(const char* name, const Step& s, double budget) {
  const double ratio = median(s.ratios);
  std::printf("%-8s %9.1f ms  ratio %5.2f (%.2f to %.2f)  budget %.1f: %s  peak +%.1f MB\n", name,
              median(s.ms), ratio, *std::min_element(s.ratios.begin(), s.ratios.end()),
              *std::max_element(s.ratios.begin(), s.ratios.end()), budget,
              ratio <= budget ? "PASS" : "OVER", double(s.peak) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int cards = DEFAULT_CARDS, rounds = DEFAULT_ROUNDS;
  if ((argc > 1 && !parseCount(argv[1], 1, GENERATOR_MAX_CARDS, &cards)) ||
      (argc > 2 && !parseCount(argv[2], 1, 99, &rounds)) || argc > 4) {
    std::fprintf(stderr, "usage: publish_bench [CARDS (1-%d)] [ROUNDS (1-99)] [SITES]\n",
                 GENERATOR_MAX_CARDS);
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path startDir = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "publish_bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("publish_bench: mkdtemp");
    return 1;
  }
  const fs::path dir = tmpl;
  fs::path sites = dir;
  if (argc > 3) {
    std::string where = (fs::absolute(argv[3]) / "publish_bench-XXXXXX").string();
    if (!::mkdtemp(where.data())) {
      std::perror("publish_bench: mkdtemp in SITES");
      fs::remove_all(dir, ec);
      return 1;
    }
    sites = where;
  }
  auto cleanUp = [&] {
    fs::current_path(startDir, ec);
    fs::remove_all(dir, ec);
    fs::remove_all(sites, ec);
  };
  auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "publish_bench: %s\n", why.c_str());
    cleanUp();
    return 1;
  };
  // A new directory for a site, and its removal once measured.
  int made = 0;
  auto newSite = [&] {
    fs::path out = sites / ("site" + std::to_string(made++));
    fs::create_directory(out, ec);
    return ec ? std::string() : out.string();
  };

  const fs::path project = dir / "project";
  fs::create_directory(project, ec);
  GeneratedProject g;
  std::string error = generateProject(project, PROJECT, cards, SEED, &g);
  if (!error.empty()) return fail("generating the project: " + error);
  std::printf("publish_bench: %d cards, %.1f MB in %zu files, %d rounds\n", cards,
              double(g.bytes) / 1e6, g.files.size(), rounds);
  fs::current_path(project, ec);
  platformSetUp();
  if (ec || readEveryFile(g.files) < 0) return fail("a card file cannot be read");
  // The site once, for the floor of making its files.
  std::vector<SiteFile> sample;
  {
    ScannedProject p;
    std::string failure;
    if (!scanProject(PROJECT, p, &failure)) return fail(failure);
    size_t unshown = 0;
    sample = buildSite(p, &unshown);
    // The generated graphic cards name no picture: each page shows its
    // card's text, as a publish tells once a card.
    std::printf("graphic cards whose page shows their text: %zu\n", unshown);
  }
  size_t siteBytes = 0;
  for (const SiteFile& f : sample) siteBytes += f.bytes.size();
  std::printf("the site: %zu files, %.1f MB, made in %s\n", sample.size(), double(siteBytes) / 1e6,
              sites.c_str());

  Step floor, make, check, publish;
  size_t reportBytes = 0;
  for (int round = 0; round < rounds; ++round) {
    long base = resetPeak();
    double start = nowMs();
    readEveryFile(g.files);
    const double floorMs = nowMs() - start;
    floor.ms.push_back(floorMs);
    floor.peak = std::max(floor.peak, statusKb("VmHWM:") - base);

    {
      const std::string out = newSite();
      if (out.empty()) return fail("a directory for a site cannot be made");
      start = nowMs();
      if (!makeEveryFile(out, sample)) return fail("a file cannot be made in " + out);
      const double ms = nowMs() - start;
      make.ms.push_back(ms);
      make.ratios.push_back(ms / floorMs);
      fs::remove_all(out, ec);
    }

    {
      base = resetPeak();
      std::string failure;
      start = nowMs();
      ScannedProject p;
      if (!scanProject(PROJECT, p, &failure)) return fail(failure);
      const double scanned = nowMs();
      CheckReport r = checkProject(p);
      const double built = nowMs();
      reportBytes = checkReportUtf8(r).size();
      const double end = nowMs();
      check.ms.push_back(end - start);
      check.ratios.push_back((end - start) / floorMs);
      check.scan.push_back(scanned - start);
      check.build.push_back(built - scanned);
      check.rest.push_back(end - built);
      check.peak = std::max(check.peak, statusKb("VmHWM:") - base);
    }

    {
      const std::string out = newSite();
      if (out.empty()) return fail("a directory for a site cannot be made");
      base = resetPeak();
      std::string failure;
      start = nowMs();
      {
        ScannedProject p;
        if (!scanProject(PROJECT, p, &failure)) return fail(failure);
        const double scanned = nowMs();
        size_t unshown = 0;
        if (!writeSite(p, out, &failure, nullptr, &unshown)) return fail(failure);
        publish.scan.push_back(scanned - start);
        publish.rest.push_back(nowMs() - scanned);
      }
      const double end = nowMs();
      publish.ms.push_back(end - start);
      publish.ratios.push_back((end - start) / floorMs);
      publish.peak = std::max(publish.peak, statusKb("VmHWM:") - base);
      fs::remove_all(out, ec);
    }
  }

  std::printf("the report: %zu bytes\n", reportBytes);
  std::printf("floor    %9.1f ms  (POSIX open, read, close of %zu card files)  peak +%.1f MB\n",
              median(floor.ms), g.files.size(), double(floor.peak) / 1024);
  report("check", check, CHECK_BUDGET);
  std::printf("  read %.1f ms, report %.1f ms, text %.1f ms\n", median(check.scan),
              median(check.build), median(check.rest));
  report("publish", publish, PUBLISH_BUDGET);
  std::printf("  read %.1f ms, site made and written %.1f ms\n", median(publish.scan),
              median(publish.rest));
  std::vector<double> overMake;
  for (size_t i = 0; i < publish.ms.size(); ++i) overMake.push_back(publish.ms[i] / make.ms[i]);
  std::printf(
      "making the site's files bare (POSIX open, write, close of %zu files) %.1f ms, ratio %.2f "
      "to the floor (%.2f to %.2f); publish is %.2f times it\n",
      sample.size(), median(make.ms), median(make.ratios),
      *std::min_element(make.ratios.begin(), make.ratios.end()),
      *std::max_element(make.ratios.begin(), make.ratios.end()), median(overMake));
  cleanUp();
  return 0;
}
