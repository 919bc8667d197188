// fileview_bench [PAGES]: FileView on the headless platform pages through
// a generated 1 MB text file and a 1 GB one (sparse in its middle, text
// in its first and last 4 MB), both in a temporary directory removed
// afterwards. For each it reports the time of one PgDn from the start and
// of one PgUp back from the end, the mean over PAGES presses (default
// 500, all inside the text of both), and the resident memory the process gained from before the
// file was opened. Paging must cost the same on both files, and the memory must not grow with the
// file: the view holds at most 32,000 bytes of it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/startup.h"
#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tools/fileview.h"
#include "ui/rooms.h"

namespace {

constexpr long TEXT_PART = 4L << 20;

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Lines of text from file offset `from` for `bytes` bytes.
bool writeText(int fd, long from, long bytes) {
  std::string block;
  char line[64];
  for (long n = 0; block.size() < size_t(bytes); ++n) {
    std::snprintf(line, sizeof line, "line %09ld of the generated file, some words\n", from + n);
    block += line;
  }
  block.resize(size_t(bytes));
  return ::pwrite(fd, block.data(), block.size(), from) == ssize_t(block.size());
}

bool makeFile(const std::string& path, long size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, size) == 0;
  long part = size < 2 * TEXT_PART ? size : TEXT_PART;
  ok = ok && writeText(fd, 0, part);
  if (size > part) ok = ok && writeText(fd, size - part, part);
  ::close(fd);
  return ok;
}

// Runs FileView on `script` until it waits for more keys: milliseconds.
double runView(const std::string& script) {
  headlessAddScript(script);
  double t = nowMs();
  try {
    runFileView();
  } catch (const HeadlessIdle&) {
  }
  return nowMs() - t;
}

std::string repeat(const char* key, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += key;
  return s;
}

struct Figures {
  double pageDownUs, pageUpUs;
  long gainedKb;
};

Figures measure(const char* name, int pages) {
  platformSetUp();
  long before = residentKb();
  runView(std::string(name) + "<Enter>");
  double down = runView(repeat("<PgDn>", pages));
  runView("<End>");
  double up = runView(repeat("<PgUp>", pages));
  long after = residentKb();
  closeFileView();
  return {down * 1000 / pages, up * 1000 / pages, after - before};
}

}  // namespace

int main(int argc, char** argv) {
  int pages = argc > 1 ? std::atoi(argv[1]) : 500;
  if (pages < 1) pages = 1;
  char pattern[] = "/tmp/fileview_benchXXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  std::filesystem::path dir = pattern;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  int status = 0;
  if (!makeFile("SMALL.TXT", 1L << 20) || !makeFile("LARGE.TXT", 1L << 30)) {
    std::fprintf(stderr, "fileview_bench: cannot make the files in %s\n", pattern);
    status = 1;
  } else {
    Figures small = measure("SMALL.TXT", pages);
    Figures large = measure("LARGE.TXT", pages);
    std::printf("FileView paging, %d presses each        1 MB file    1 GB file   ratio\n", pages);
    std::printf("PgDn from the start (us a press)      %10.1f   %10.1f   %5.2f\n", small.pageDownUs,
                large.pageDownUs, large.pageDownUs / small.pageDownUs);
    std::printf("PgUp from the end (us a press)        %10.1f   %10.1f   %5.2f\n", small.pageUpUs,
                large.pageUpUs, large.pageUpUs / small.pageUpUs);
    std::printf("resident memory gained (kB)           %10ld   %10ld\n", small.gainedKb,
                large.gainedKb);
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  return status;
}
