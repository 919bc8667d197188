#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/backend.h"

namespace {

void (*stopHandler)() = nullptr;

// The private directory the copies went to when the recovery directory
// could not take them (made once, empty until then).
std::string fallbackDirectory;

// Flushes a directory's entries, so that a file made or renamed in it
// stays after a power cut.
void syncDirectory(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool makeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0700) == 0)
      syncDirectory(parentOf(part));
    else if (errno != EEXIST)
      return false;
  }
  return true;
}

// Writes `bytes` as a new copy of `baseName` in `dir`: its path, or empty.
std::string writeCopyIn(const std::string& dir, const char* baseName, const char* stamp,
                        const std::string& bytes) {
  for (int n = 0; n < 1000; ++n) {
    std::string path = dir + "/" + recoveryFileName(baseName, stamp, n);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return "";
    }
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      done += size_t(written);
    }
    bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
      ::unlink(path.c_str());
      return "";
    }
    syncDirectory(dir);
    return path;
  }
  return "";
}

// A directory of this process alone under the temporary directory, made
// the first time it is needed: empty when none can be made.
std::string privateDirectory() {
  struct stat st;
  if (!fallbackDirectory.empty() && ::lstat(fallbackDirectory.c_str(), &st) == 0 &&
      S_ISDIR(st.st_mode))
    return fallbackDirectory;
  fallbackDirectory.clear();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/corvane-recovery-XXXXXX";
  if (!::mkdtemp(pattern.data())) return "";
  syncDirectory(parentOf(pattern));
  fallbackDirectory = pattern;
  return fallbackDirectory;
}

// The current directory's tag in the names of recovery copies: FNV-1a of
// its absolute path, which fits a file name however long the path is
// ("unknown" when the directory cannot be named).
std::string directoryTag() {
  char path[PATH_MAX];
  if (!::getcwd(path, sizeof path)) return "unknown";
  uint64_t hash = 14695981039346656037ull;
  for (const char* p = path; *p; ++p) {
    hash ^= uint8_t(*p);
    hash *= 1099511628211ull;
  }
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(hash));
  return tag;
}

}  // namespace

void setStopHandler(void (*handler)()) { stopHandler = handler; }

void runStopHandler() {
  if (stopHandler) stopHandler();
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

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

std::string recoveryDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string dir;
  if (state && *state == '/')
    dir = state;
  else if (home && *home)
    dir = std::string(home) + "/.local/state";
  else
    return "";
  return dir + "/corvane/recovery";
}

std::string recoveryFileName(const char* baseName, const char* stamp, int n) {
  std::string base;
  for (const char* p = baseName; p && *p; ++p) base += (*p == '/' || *p == '\\') ? '_' : *p;
  if (base.empty()) base = "untitled";
  return base + "." + stamp + (n ? "-" + std::to_string(n) : "") + "." + directoryTag();
}

std::string writeRecoveryCopy(const char* baseName, const std::string& bytes) {
  time_t now = ::time(nullptr);
  struct tm tm {};
  ::localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string dir = recoveryDirectory();
  std::string path;
  if (!dir.empty() && makeDirs(dir)) path = writeCopyIn(dir, baseName, stamp, bytes);
  // A file in the way, no home, a full or read-only disk: the copy is not
  // lost but goes where this process alone writes.
  if (path.empty() && !(dir = privateDirectory()).empty())
    path = writeCopyIn(dir, baseName, stamp, bytes);
  return path;
}

std::string recoveryFallbackDirectory() { return fallbackDirectory; }

void tellWhereRecoveryWent() {
  if (fallbackDirectory.empty()) return;
  std::string text =
      "corvane: the recovery directory " +
      (recoveryDirectory().empty() ? std::string("(none: no HOME)") : recoveryDirectory()) +
      " could not be written; copies of the unsaved cards are in " + fallbackDirectory + "\n";
  backendConsoleWrite(text.c_str());
}

int countRecoveryCopies() {
  std::string dir = recoveryDirectory();
  DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str());
  if (!d) return 0;
  const std::string tail = "." + directoryTag();
  int count = 0;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail))
      continue;
    struct stat st;
    if (::lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) ++count;
  }
  ::closedir(d);
  return count;
}

void releaseFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}
