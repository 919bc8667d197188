// help_compiler [--allow-missing] OUTPUT SOURCE...
//
// Compiles the help source files into the help file OUTPUT. Errors and
// warnings go to stderr as "file:line: message"; on any error nothing is
// written and the exit status is 1. The file is written through a
// temporary file in the same directory and renamed over OUTPUT, so a
// reader never sees half a file. --allow-missing (for a help source still
// being written) makes missing topics, references to them and too little
// text warnings.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help_source.h"
#include "ui/help_topics.h"

namespace {

bool readWholeFile(const char* path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) return false;
  *out = ss.str();
  return true;
}

bool writeThroughTemporary(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    std::fprintf(stderr, "help_compiler: %s: %s\n", temporary.c_str(), std::strerror(errno));
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // The file is read by others, not only by its owner.
  bool ok = done == bytes.size() && ::fchmod(fd, 0644) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::fprintf(stderr, "help_compiler: %s: %s\n", path.c_str(), std::strerror(errno));
  std::remove(temporary.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  HelpCheckOptions options;
  int a = 1;
  if (a < argc && std::strcmp(argv[a], "--allow-missing") == 0) {
    options.allowMissing = true;
    ++a;
  }
  if (a >= argc) {
    std::fprintf(stderr, "usage: help_compiler [--allow-missing] OUTPUT SOURCE...\n");
    return 2;
  }
  const std::string output = argv[a++];
  std::vector<HelpSourceFile> files;
  for (; a < argc; ++a) {
    HelpSourceFile f{argv[a], ""};
    if (!readWholeFile(argv[a], &f.text)) {
      std::fprintf(stderr, "help_compiler: %s: cannot read: %s\n", argv[a], std::strerror(errno));
      return 1;
    }
    files.push_back(std::move(f));
  }
  options.usedTopics = usedHelpTopics();
  HelpCompileResult result = compileHelp(std::move(files), options);
  for (const HelpDiagnostic& d : result.diagnostics) {
    std::string line = formatHelpDiagnostic(d);
    std::fprintf(stderr, "%s%s\n", d.file.empty() ? "help_compiler: " : "", line.c_str());
  }
  if (!result.ok) return 1;
  return writeThroughTemporary(output, result.file) ? 0 : 1;
}
