#include "platform/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/backend.h"

namespace {

void (*stopHandler)() = nullptr;

bool makeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

void setStopHandler(void (*handler)()) { stopHandler = handler; }

void runStopHandler() {
  if (stopHandler) stopHandler();
}

void platformExit(int code) {
  backendPresent();
  backendStop();
  backendExit(code);
}

void platformFail(const char* text, int code) {
  backendStop();
  backendConsoleWrite(text);
  backendExit(code);
}

std::string recoveryFileName(const char* baseName) {
  std::string dir;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state && *state == '/')
    dir = state;
  else if (home && *home)
    dir = std::string(home) + "/.local/state";
  else
    return "";
  dir += "/corvane/recovery";
  if (!makeDirs(dir)) return "";
  std::string base;
  for (const char* p = baseName; p && *p; ++p) base += (*p == '/' || *p == '\\') ? '_' : *p;
  if (base.empty()) base = "untitled";
  time_t now = ::time(nullptr);
  struct tm tm {};
  ::localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  for (int n = 0; n < 1000; ++n) {
    std::string path = dir + "/" + base + "." + stamp + (n ? "-" + std::to_string(n) : "");
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return path;
  }
  return "";
}

int writeHostFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  bool ok = done == bytes.size() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok ? 1 : 0;
}
