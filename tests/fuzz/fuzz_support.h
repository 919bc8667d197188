// What the fuzz targets share: a scratch directory of their own for the
// files a reader needs on disk, and a check that stops the run.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A fresh directory under /tmp, made once per run; the fuzzer's corpus and
// the directory it was started in are never written by a target.
inline const std::string& fuzzScratch() {
  static const std::string dir = [] {
    char name[] = "/tmp/corvane-fuzz-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return dir;
}

// The line of a failed check is printed, as the stack of an inlined call
// does not always show it.
inline void fuzzCheck(bool ok, int line = __builtin_LINE(), const char* file = __builtin_FILE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s:%d\n", file, line);
  std::abort();
}

// Writes `size` bytes to the host file `path`.
inline void fuzzWriteFile(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// The file descriptors the process holds: a reader closes every file it
// opened, whatever it met in it.
inline int fuzzOpenFiles() {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}
