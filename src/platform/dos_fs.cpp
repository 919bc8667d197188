#include "platform/dos_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"

#ifndef CORVANE_DATADIR
#define CORVANE_DATADIR "/usr/local/share/corvane"
#endif

int criticalErrorFlag = 0;

namespace {

// Directory listings are kept between calls; the program's own changes
// forget the listings of the directories they touch (defined with the
// listings below). `hostEntry` is the changed entry's host path.
void forgetListingsAround(const std::string& hostEntry);

// While listings are trusted, a confined file in the card directory
// listed last is opened from that directory's handle (defined with the
// listings below): -1 when the name is elsewhere or does not open so.
int openInHeldDirectory(const char* dosName, int flags);

// Writes host file `path` through a temporary file renamed over it.
int writeWholeHostFile(const std::string& path, const uint8_t* data, int count);
int replaceInDirectory(int dir, const std::string& name, const struct stat* old,
                       const uint8_t* data, int count);

// A DOS name component in the host's spelling: code page 437 as UTF-8.
std::string hostSpelling(const std::string& dos) {
  std::string out;
  for (unsigned char c : dos) {
    if (c < 0x80)
      out += char(c);
    else
      appendUtf8(out, cp437ToUnicode[c]);
  }
  return out;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that matches `name` ignoring case, first in sorted order.
std::string findIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return "";
  std::vector<std::string> matches;
  while (dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (sameIgnoringCase(entry, name)) matches.push_back(entry);
  }
  ::closedir(d);
  if (matches.empty()) return "";
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

// A host name in code page 437; false when it is not UTF-8 or a character
// has no code there that turns back into the same name.
bool dosSpelling(const std::string& host, std::string& out) { return utf8ToCp437(host, out); }

bool searchBesideExecutable = true;
std::string installedDataDir = CORVANE_DATADIR;

bool (*confinedName)(const char*) = nullptr;
bool everyNameConfined = false;  // while dosOpenConfinedRead opens a name
DosRefusal refusal;

bool confined(const char* dosName) {
  return dosName && (everyNameConfined || (confinedName && confinedName(dosName)));
}

void clearRefusal() {
  refusal.kind = REFUSED_NONE;
  refusal.entry.clear();
}

void refuse(int kind, const std::string& entry) {
  refusal.kind = kind;
  refusal.entry = entry;
}

// An entry of a confined name: the directory that holds it, opened without
// following a link on the way, and its name there. The entry itself is
// looked at without following it either.
struct Located {
  int dir = -1;
  std::string name;  // host spelling: as found ignoring case, else as given
  std::string dos;   // the DOS name up to this entry, for a refusal
  std::string host;  // the host path from the current directory
  bool found = false;
  struct stat st = {};
  Located() = default;
  Located(const Located&) = delete;
  Located& operator=(const Located&) = delete;
  ~Located() {
    if (dir >= 0) ::close(dir);
  }
  bool isLink() const { return found && S_ISLNK(st.st_mode); }
};

// Finds `name` in directory `dir` without following it: under its exact
// spelling, else ignoring case (the first match in sorted order), which
// then becomes `name`.
bool entryIn(int dir, std::string& name, struct stat& st) {
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
  int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return false;
  DIR* d = ::fdopendir(listFd);
  if (!d) {
    ::close(listFd);
    return false;
  }
  std::vector<std::string> matches;
  while (dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (sameIgnoringCase(entry, name)) matches.push_back(entry);
  }
  ::closedir(d);
  if (matches.empty()) return false;
  std::sort(matches.begin(), matches.end());
  if (::fstatat(dir, matches.front().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  name = matches.front();
  return true;
}

// Walks a confined name from the current directory to the directory that
// holds its last component. False when that directory cannot be reached:
// missing, or refused for a link or ".." on the way (dosLastRefusal).
bool locateConfined(const char* dosName, Located& out) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = dosName;; ++p) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  if (parts.empty()) return false;
  int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    out.dos += (i ? "\\" : "") + parts[i];
    if (parts[i] == "..") {
      ::close(dir);
      refuse(REFUSED_LINK, out.dos);
      return false;
    }
    std::string name = hostSpelling(parts[i]);
    struct stat st;
    bool found = entryIn(dir, name, st);
    out.host += (i ? "/" : "") + name;
    if (i + 1 == parts.size()) {
      out.dir = dir;
      out.name = name;
      out.found = found;
      if (found) out.st = st;
      return true;
    }
    int next = -1;
    if (found && S_ISLNK(st.st_mode))
      errno = ELOOP;
    else if (found)
      next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    if (next < 0) {
      if (found && errno == ELOOP) refuse(REFUSED_LINK, out.dos);
      return false;
    }
    dir = next;
  }
  return false;
}

// Locates a confined name whose entry must be there and not a link: false
// (a link refused) otherwise.
bool locateEntry(const char* dosName, Located& at) {
  if (!locateConfined(dosName, at) || !at.found) return false;
  if (at.isLink()) {
    refuse(REFUSED_LINK, at.dos);
    return false;
  }
  return true;
}

// Hands out a handle just opened only when it is a regular file; `name` is
// what a refusal names.
int regularOnly(int fd, const char* name, long* length) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    refuse(REFUSED_NOT_REGULAR, name);
    return -1;
  }
  // O_NONBLOCK stays: it changes nothing for a regular file.
  if (length) *length = long(st.st_size);
  return fd;
}

constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

void dosSetConfinedNames(bool (*isConfined)(const char* dosName)) { confinedName = isConfined; }

const DosRefusal& dosLastRefusal() { return refusal; }

int dosShortName(const std::string& name) {
  size_t dot = name.find('.');
  size_t stem = dot == std::string::npos ? name.size() : dot;
  if (stem < 1 || stem > 8) return 0;
  if (dot == std::string::npos) return 1;
  size_t ext = name.size() - dot - 1;
  return ext >= 1 && ext <= 3 && name.find('.', dot + 1) == std::string::npos ? 1 : 0;
}

void setDataFileSearch(bool besideExecutable, const char* installedDir) {
  searchBesideExecutable = besideExecutable;
  installedDataDir = installedDir ? installedDir : "";
}

// The host path a DOS name has when every component is spelt as given:
// backslashes as slashes, no drive, code page 437 as UTF-8.
std::string directPath(const char* dosName) {
  if (!dosName) return "";
  const char* from = dosName;
  if (std::isalpha(uint8_t(from[0])) && from[1] == ':') from += 2;
  std::string out;
  out.reserve(std::strlen(from));
  for (const char* p = from; *p; ++p) {
    unsigned char c = uint8_t(*p);
    if (c == '\\')
      out += '/';
    else if (c < 0x80)
      out += char(c);
    else
      appendUtf8(out, cp437ToUnicode[c]);
  }
  return out;
}

std::string hostPath(const char* dosName, bool* found) {
  std::string name = dosName ? dosName : "";
  std::replace(name.begin(), name.end(), '\\', '/');
  // A drive letter names the one drive, the host's root.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(uint8_t(name[0]))) name.erase(0, 2);
  std::string path = !name.empty() && name[0] == '/' ? "/" : "";
  bool all = true;
  size_t i = 0;
  while (i < name.size()) {
    size_t slash = name.find('/', i);
    if (slash == std::string::npos) slash = name.size();
    std::string part = hostSpelling(name.substr(i, slash - i));
    i = slash + 1;
    if (part.empty()) continue;
    std::string dir = path.empty() ? "." : path;
    if (!path.empty() && path.back() != '/') path += '/';
    if (all && !exists(path + part) && part != "." && part != "..") {
      std::string match = findIgnoringCase(dir, part);
      if (!match.empty())
        part = match;
      else
        all = false;
    }
    path += part;
  }
  if (found) *found = all && exists(path);
  return path;
}

int dosFileExists(const char* dosName) {
  clearRefusal();
  struct stat st;
  if (confined(dosName)) {
    Located at;
    if (!locateEntry(dosName, at)) return 0;
    st = at.st;
  } else {
    bool found = false;
    std::string path = hostPath(dosName, &found);
    if (!found || ::stat(path.c_str(), &st) != 0) return 0;
  }
  if (S_ISREG(st.st_mode)) return 1;
  refuse(REFUSED_NOT_REGULAR, dosName);
  return 0;
}

int dosOpenRead(const char* dosName) {
  bool exists = false;
  return dosOpenExisting(dosName, &exists);
}

int dosOpenConfinedRead(const char* dosName) {
  clearRefusal();
  const bool absolute =
      dosName[0] == '\\' || dosName[0] == '/' || (dosName[0] && dosName[1] == ':');
  if (absolute) {
    refuse(REFUSED_LINK, dosName);
    return -1;
  }
  everyNameConfined = true;
  int handle = dosOpenRead(dosName);
  everyNameConfined = false;
  return handle;
}

namespace {

// Opens a path below the current directory in one step, refusing every
// symbolic link on the way (openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS); -1 when the kernel lacks it, or the path does not
// open so as spelt, and the caller then walks the name component by
// component, which says why.
int openBeneath(const std::string& path, int flags) {
  static bool available = true;
  if (!available || path.empty() || path.find("..") != std::string::npos) return -1;
  struct open_how how = {};
  how.flags = uint64_t(flags | O_NOFOLLOW);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  int fd = int(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
  if (fd < 0 && errno == ENOSYS) available = false;
  return fd;
}

}  // namespace

int dosCheckRegular(int handle, const char* dosName) {
  struct stat st;
  if (::fstat(handle, &st) == 0 && S_ISREG(st.st_mode)) return 1;
  refuse(REFUSED_NOT_REGULAR, dosName);
  return 0;
}

int dosOpenExisting(const char* dosName, bool* exists, long* length, bool checkLater) {
  clearRefusal();
  *exists = false;
  if (confined(dosName)) {
    // A card spelt as on disk, reached without a link: open at once.
    int direct = openInHeldDirectory(dosName, READ_FLAGS);
    if (direct < 0) direct = openBeneath(directPath(dosName), READ_FLAGS);
    if (direct >= 0) {
      *exists = true;
      return checkLater && !length ? direct : regularOnly(direct, dosName, length);
    }
    Located at;
    bool reached = locateConfined(dosName, at);
    *exists = refusal.kind != REFUSED_NONE || (reached && at.found);
    if (!reached || !at.found) return -1;
    if (at.isLink()) {
      refuse(REFUSED_LINK, at.dos);
      return -1;
    }
    int fd = ::openat(at.dir, at.name.c_str(), READ_FLAGS | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) refuse(REFUSED_LINK, at.dos);
    return fd < 0 ? -1 : regularOnly(fd, dosName, length);
  }
  // Most names are spelt as on disk: they open at once. Only a name that
  // does not is looked up component by component, ignoring case.
  std::string path = directPath(dosName);
  int fd = path.empty() ? -1 : ::open(path.c_str(), READ_FLAGS);
  if (fd < 0) {
    bool found = false;
    path = hostPath(dosName, &found);
    if (!found) return -1;
    fd = ::open(path.c_str(), READ_FLAGS);
    if (fd < 0) {
      struct stat st;
      *exists = ::stat(path.c_str(), &st) == 0;
      if (*exists && !S_ISREG(st.st_mode)) refuse(REFUSED_NOT_REGULAR, dosName);
      return -1;
    }
  }
  *exists = true;
  return regularOnly(fd, dosName, length);
}

int dosOpenHostRead(const std::string& hostName) {
  clearRefusal();
  int fd = ::open(hostName.c_str(), READ_FLAGS);
  if (fd < 0) {
    struct stat st;
    if (::stat(hostName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      refuse(REFUSED_NOT_REGULAR, hostName);
    return -1;
  }
  return regularOnly(fd, hostName.c_str(), nullptr);
}

int dosRead(int handle, uint8_t* buffer, int count) {
  int total = 0;
  while (total < count) {
    ssize_t n = ::read(handle, buffer + total, size_t(count - total));
    if (n < 0) return -1;
    if (n == 0) break;
    total += int(n);
  }
  return total;
}

int dosReadOnce(int handle, uint8_t* buffer, int count) {
  for (;;) {
    ssize_t n = ::read(handle, buffer, size_t(count));
    if (n >= 0) return int(n);
    if (errno != EINTR) return -1;
  }
}

int dosSeek(int handle, long offset) {
  return ::lseek(handle, off_t(offset), SEEK_SET) == off_t(offset) ? 1 : 0;
}

long dosFileLength(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return -1;
  return long(st.st_size);
}

int dosClose(int handle) { return handle >= 0 && ::close(handle) == 0 ? 1 : 0; }

namespace {

// One directory's share of a read of many files: its handle, reached
// without a link, and the files of it in the list.
struct ReadDirectory {
  int fd = -1;
  size_t first = 0, end = 0;
};

// Reads file `name` of directory `dir` whole into `buffer`: its length,
// or -1 when it is not a regular file shorter than `limit`, or changes
// while it is read.
int readInDirectory(int dir, const std::string& name, uint8_t* buffer, int limit) {
  int fd = ::openat(dir, name.c_str(), READ_FLAGS | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st;
  int got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < limit) {
    // A regular file gives all it has at one read.
    got = dosReadOnce(fd, buffer, limit);
    if (got != int(st.st_size)) got = -1;
  }
  ::close(fd);
  return got;
}

}  // namespace

void dosReadFilesTogether(const std::vector<std::string>& dosNames, int limit, int threads,
                          void (*take)(void* context, int thread, int file, const uint8_t* bytes,
                                       int count),
                          void* context) {
  // Everything the threads share is made here and only read by them: the
  // directory handles and the host spelling of each name.
  std::vector<ReadDirectory> dirs;
  std::vector<std::string> hostNames(dosNames.size());
  std::string dirName;
  for (size_t i = 0; i < dosNames.size(); ++i) {
    const std::string& dos = dosNames[i];
    size_t slash = dos.find_last_of('\\');
    if (slash == std::string::npos || slash == 0) continue;
    std::string entry = dos.substr(slash + 1);
    if (entry.empty() || entry == "." || entry == ".." || entry.find('/') != std::string::npos)
      continue;
    if (dirs.empty() || std::string_view(dos).substr(0, slash) != dirName) {
      dirName = dos.substr(0, slash);
      ReadDirectory d;
      d.first = i;
      if (confined(dirName.c_str())) {
        Located at;
        if (locateEntry(dirName.c_str(), at) && S_ISDIR(at.st.st_mode))
          d.fd = ::openat(at.dir, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
      dirs.push_back(d);
    }
    dirs.back().end = i + 1;
    if (dirs.back().fd >= 0) hostNames[i] = hostSpelling(entry);
  }
  clearRefusal();

  std::atomic<size_t> nextDir{0};
  auto work = [&](int thread) {
    std::vector<uint8_t> buffer(size_t(limit > 0 ? limit : 1));
    for (size_t d = nextDir++; d < dirs.size(); d = nextDir++) {
      if (dirs[d].fd < 0) continue;
      for (size_t i = dirs[d].first; i < dirs[d].end; ++i) {
        if (hostNames[i].empty()) continue;
        int got = readInDirectory(dirs[d].fd, hostNames[i], buffer.data(), limit);
        if (got >= 0) take(context, thread, int(i), buffer.data(), got);
      }
    }
  };
  if (threads < 1) threads = 1;
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads && size_t(t) < dirs.size(); ++t) helpers.emplace_back(work, t);
  work(0);
  for (std::thread& h : helpers) h.join();
  for (const ReadDirectory& d : dirs)
    if (d.fd >= 0) ::close(d.fd);
}

std::string findDataFile(const char* name) {
  bool found = false;
  std::string here = hostPath(name, &found);
  if (found) return here;
  char exe[PATH_MAX];
  ssize_t n = searchBesideExecutable ? ::readlink("/proc/self/exe", exe, sizeof exe - 1) : -1;
  if (n > 0) {
    exe[n] = 0;
    std::string dir(exe);
    dir.erase(dir.find_last_of('/') + 1);
    std::string beside = dir + name;
    if (exists(beside)) return beside;
  }
  if (!installedDataDir.empty()) {
    std::string installed = installedDataDir + "/" + name;
    if (exists(installed)) return installed;
  }
  return "";
}

int dosWriteWholeFile(const char* dosName, const uint8_t* data, int count) {
  clearRefusal();
  if (!confined(dosName)) {
    std::string path = hostPath(dosName);
    int result = writeWholeHostFile(path, data, count);
    forgetListingsAround(path);
    return result;
  }
  Located at;
  int result = WRITE_OPEN_FAILED;
  if (!locateConfined(dosName, at)) {
    if (refusal.kind != REFUSED_NONE) result = WRITE_REFUSED;
  } else if (at.isLink()) {
    refuse(REFUSED_LINK, at.dos);
    result = WRITE_REFUSED;
  } else if (at.found && !S_ISREG(at.st.st_mode)) {
    refuse(REFUSED_NOT_REGULAR, at.dos);
  } else {
    result = replaceInDirectory(at.dir, at.name, at.found ? &at.st : nullptr, data, count);
  }
  forgetListingsAround(at.host);
  return result;
}

namespace {

// The writer's temporary files: ".cv" and six letters or digits.
constexpr char TEMPORARY_PREFIX[] = ".cv";
constexpr size_t TEMPORARY_LENGTH = 9;

bool temporaryName(const char* name) {
  if (std::strncmp(name, TEMPORARY_PREFIX, 3) != 0 || std::strlen(name) != TEMPORARY_LENGTH)
    return false;
  for (const char* p = name + 3; *p; ++p)
    if (!std::isalnum(uint8_t(*p))) return false;
  return true;
}

int writeAll(int fd, const uint8_t* data, int count) {
  for (int done = 0; done < count;) {
    ssize_t n = ::write(fd, data + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WRITE_WRITE_FAILED;
    done += int(n);
  }
  return WRITE_DONE;
}

// Creates a new temporary file of the program's pattern (".cv" and six
// letters or digits) in directory `dir`, never through a link: its handle
// with the name in `name`, or -1 with errno set.
int createTemporaryIn(int dir, std::string& name) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t state = uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(::time(nullptr));
  for (int attempt = 0; attempt < 100; ++attempt) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    uint64_t bits = state >> 16;
    name = TEMPORARY_PREFIX;
    for (int i = 0; i < 6; ++i, bits /= 62) name += letters[bits % 62];
    int fd =
        ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno != EEXIST) return fd;
      continue;
    }
    // The lock, held until the file is renamed, tells a start-up that
    // cleans up left-over temporary files that this one is in use. One
    // taken away between the create and the lock is made again.
    struct stat mine, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 &&
        ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
      return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Flushes the entries of directory `dir`, so that a file renamed or made
// in it is there after a power cut. A file system that cannot flush a
// directory (EINVAL) keeps its entries as it does.
bool syncDirectory(int dir) { return ::fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP; }

// The directory holding host path `path`, opened: -1 when it cannot be.
int openParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void syncParentOf(const std::string& path) {
  int dir = openParentOf(path);
  if (dir < 0) return;
  syncDirectory(dir);
  ::close(dir);
}

// Writes `data` to a temporary file in directory `dir` and renames it to
// `name` there. `old` is the status of the file it replaces, if any,
// whose permissions the new one keeps.
int replaceInDirectory(int dir, const std::string& name, const struct stat* old,
                       const uint8_t* data, int count) {
  // The file is made in the directory already opened, whatever happens to
  // the names on the way to it meanwhile.
  std::string name6;
  int fd = createTemporaryIn(dir, name6);
  if (fd < 0)
    return errno == EACCES || errno == EPERM || errno == EROFS ? WRITE_DIRECTORY_READ_ONLY
                                                               : WRITE_OPEN_FAILED;
  const char* temporary = name6.c_str();
  int result = writeAll(fd, data, count);
  if (result == WRITE_DONE) {
    mode_t mode = 0;
    if (old) {
      mode = old->st_mode & 07777;
    } else {
      mode_t mask = ::umask(0);  // a new file gets the usual permissions, not mkstemp's 0600
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    if (::fsync(fd) != 0) result = WRITE_CLOSE_FAILED;
  }
  // The file stays open, and so locked, until it has its own name.
  if (result == WRITE_DONE && ::renameat(dir, temporary, dir, name.c_str()) != 0)
    result = WRITE_CLOSE_FAILED;
  if (result != WRITE_DONE) ::unlinkat(dir, temporary, 0);
  // Its content was flushed: the close has nothing left to fail on.
  ::close(fd);
  if (result == WRITE_DONE && !syncDirectory(dir)) result = WRITE_CLOSE_FAILED;
  return result;
}

// Overwrites a file that has other names in place, so that they all see
// the new text.
int overwriteInPlace(const std::string& path, const uint8_t* data, int count) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return WRITE_OPEN_FAILED;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return WRITE_OPEN_FAILED;
  }
  int result = writeAll(fd, data, count);
  if (result == WRITE_DONE && (::ftruncate(fd, off_t(count)) != 0 || ::fsync(fd) != 0))
    result = WRITE_CLOSE_FAILED;
  if (::close(fd) != 0 && result == WRITE_DONE) result = WRITE_CLOSE_FAILED;
  return result;
}

// The file a host path stands for once symbolic links are followed (a
// link to nothing gives where the file would be).
std::string linkTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return target;
    std::string link(buffer, size_t(n));
    size_t slash = target.find_last_of('/');
    if (link[0] == '/' || slash == std::string::npos)
      target = link;
    else
      target = target.substr(0, slash + 1) + link;
  }
  return target;
}

int writeWholeHostFile(const std::string& path, const uint8_t* data, int count) {
  std::string target = linkTarget(path);
  struct stat st;
  bool exists = ::lstat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    refuse(REFUSED_NOT_REGULAR, path);
    return WRITE_OPEN_FAILED;
  }
  if (target != path) forgetListingsAround(target);
  if (exists && st.st_nlink > 1) return overwriteInPlace(target, data, count);
  size_t slash = target.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return WRITE_OPEN_FAILED;
  int result = replaceInDirectory(dirFd, name, exists ? &st : nullptr, data, count);
  ::close(dirFd);
  return result;
}

// A directory opened for its entries: a confined name without following
// links; -1 when there is none (or it is refused).
int openDirectory(const char* dosDir) {
  if (!confined(dosDir)) {
    bool found = false;
    std::string path = hostPath(dosDir, &found);
    return ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  Located at;
  if (!locateEntry(dosDir, at)) return -1;
  return ::openat(at.dir, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

namespace {

// One file of dosWriteWholeFiles on its way: its new content in a
// temporary file of its directory, or, for a file with other names, the
// path it is overwritten at once the rest are flushed.
struct PendingWrite {
  int dir = -1, fd = -1;
  std::string temporary, name, host, inPlace;
  const uint8_t* data = nullptr;
  int count = 0;
};

void dropPending(std::vector<PendingWrite>& pending) {
  for (PendingWrite& p : pending) {
    if (p.fd >= 0) ::close(p.fd);
    if (!p.temporary.empty()) ::unlinkat(p.dir, p.temporary.c_str(), 0);
    if (p.dir >= 0) ::close(p.dir);
    forgetListingsAround(p.host);
  }
  pending.clear();
}

// Finds where `file` goes and writes its content to a temporary file
// there, as dosWriteWholeFile does before its flush.
int prepareWrite(const DosWholeFile& file, PendingWrite& p) {
  clearRefusal();
  p.data = file.data;
  p.count = file.count;
  const struct stat* old = nullptr;
  struct stat st;
  if (confined(file.dosName)) {
    Located at;
    bool reached = locateConfined(file.dosName, at);
    p.host = at.host;
    if (!reached) return refusal.kind != REFUSED_NONE ? WRITE_REFUSED : WRITE_OPEN_FAILED;
    if (at.isLink()) {
      refuse(REFUSED_LINK, at.dos);
      return WRITE_REFUSED;
    }
    if (at.found && !S_ISREG(at.st.st_mode)) {
      refuse(REFUSED_NOT_REGULAR, at.dos);
      return WRITE_OPEN_FAILED;
    }
    if (at.found) st = at.st, old = &st;
    p.dir = at.dir;
    at.dir = -1;
    p.name = at.name;
  } else {
    p.host = hostPath(file.dosName);
    std::string target = linkTarget(p.host);
    bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
      refuse(REFUSED_NOT_REGULAR, p.host);
      return WRITE_OPEN_FAILED;
    }
    if (target != p.host) forgetListingsAround(target);
    if (exists && st.st_nlink > 1) {
      p.inPlace = target;
      return WRITE_DONE;
    }
    if (exists) old = &st;
    size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    p.name = slash == std::string::npos ? target : target.substr(slash + 1);
    p.dir = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (p.dir < 0) return WRITE_OPEN_FAILED;
  }
  p.fd = createTemporaryIn(p.dir, p.temporary);
  if (p.fd < 0) {
    p.temporary.clear();
    return errno == EACCES || errno == EPERM || errno == EROFS ? WRITE_DIRECTORY_READ_ONLY
                                                               : WRITE_OPEN_FAILED;
  }
  int result = writeAll(p.fd, p.data, p.count);
  if (result != WRITE_DONE) return result;
  mode_t mode = 0;
  if (old) {
    mode = old->st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(p.fd, mode);
  // The disk starts on it now, while the next files are written.
  ::sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return WRITE_DONE;
}

}  // namespace

int dosWriteWholeFiles(const DosWholeFile* files, int count, int* failed) {
  std::vector<PendingWrite> pending(size_t(count > 0 ? count : 0));
  auto fail = [&](int i, int result) {
    if (failed) *failed = i;
    dropPending(pending);
    return result;
  };
  for (int i = 0; i < count; ++i) {
    int result = prepareWrite(files[i], pending[size_t(i)]);
    if (result != WRITE_DONE) return fail(i, result);
  }
  // Every flush after every write: the waits for the disk overlap.
  for (int i = 0; i < count; ++i) {
    PendingWrite& p = pending[size_t(i)];
    if (p.fd >= 0 && ::fsync(p.fd) != 0) return fail(i, WRITE_CLOSE_FAILED);
  }
  // Each file stays open, and so locked, until it has its own name.
  for (int i = 0; i < count; ++i) {
    PendingWrite& p = pending[size_t(i)];
    int result = WRITE_DONE;
    if (!p.inPlace.empty())
      result = overwriteInPlace(p.inPlace, p.data, p.count);
    else if (::renameat(p.dir, p.temporary.c_str(), p.dir, p.name.c_str()) != 0)
      result = WRITE_CLOSE_FAILED;
    else
      p.temporary.clear();
    if (result != WRITE_DONE) return fail(i, result);
  }
  // One flush a directory, however many of the files it holds.
  for (int i = 0; i < count; ++i) {
    PendingWrite& p = pending[size_t(i)];
    if (p.dir < 0) continue;
    struct stat st;
    bool seen = false;
    if (::fstat(p.dir, &st) == 0)
      for (int j = 0; j < i && !seen; ++j) {
        struct stat other;
        const PendingWrite& q = pending[size_t(j)];
        seen = q.dir >= 0 && ::fstat(q.dir, &other) == 0 && other.st_dev == st.st_dev &&
               other.st_ino == st.st_ino;
      }
    if (!seen && !syncDirectory(p.dir)) return fail(i, WRITE_CLOSE_FAILED);
  }
  dropPending(pending);
  if (failed) *failed = -1;
  return WRITE_DONE;
}

void dosRemoveStaleTemporaries(const char* dosDir) {
  clearRefusal();
  int fd = openDirectory(dosDir);
  if (fd < 0) return;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  bool removed = false;
  while (dirent* e = ::readdir(d)) {
    struct stat st;
    if (!temporaryName(e->d_name) ||
        ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    // A save in progress holds its file's lock; a file nobody holds was
    // left by a save cut short. One that cannot be opened to ask goes
    // once it is a minute old.
    int file = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
      if (now.tv_sec - st.st_mtim.tv_sec >= 60)
        removed |= ::unlinkat(::dirfd(d), e->d_name, 0) == 0;
      continue;
    }
    struct stat held, named;
    if (::flock(file, LOCK_EX | LOCK_NB) == 0 && ::fstat(file, &held) == 0 &&
        ::fstatat(::dirfd(d), e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      removed |= ::unlinkat(::dirfd(d), e->d_name, 0) == 0;
    ::close(file);
  }
  if (removed) syncDirectory(::dirfd(d));
  ::closedir(d);
  if (removed) forgetListingsAround(hostPath(dosDir));
}

namespace {

// Listings of the directories read lately, kept while the directory is
// the same one (device and inode) with the same modification time; every
// change the program makes itself forgets the listings of the
// directories it touches at once, whatever the file system's clock.
//
// A project's card directories hold tens of thousands of names, all kept
// at once after a walk of the project: each kind of entry is kept as its
// names one after another, each ended by a NUL, in sorted order, rather
// than as a string and a vector slot apiece.
struct Names {
  std::string bytes;

  void take(const std::vector<std::string>& sorted) {
    size_t size = 0;
    for (const std::string& name : sorted) size += name.size() + 1;
    bytes.reserve(size);
    for (const std::string& name : sorted) bytes.append(name.c_str(), name.size() + 1);
  }
  // Calls `each(name)` for every name in order until it answers true.
  template <typename Each>
  void find(Each each) const {
    for (size_t at = 0; at < bytes.size();) {
      std::string_view name(bytes.data() + at);
      if (each(name)) return;
      at += name.size() + 1;
    }
  }
  std::vector<std::string> all() const {
    std::vector<std::string> out;
    find([&](std::string_view name) {
      out.emplace_back(name);
      return false;
    });
    return out;
  }
};

struct Listing {
  dev_t device;
  ino_t inode;
  struct timespec mtime;
  Names files, directories, links;
  int64_t checkedMs;  // when the directory was last seen unchanged
  // Where the extension starts in `files` of every file with a
  // three-character extension, ordered by the extension in capitals and
  // then as the files are: how cards are found by number.
  std::vector<uint32_t> byExtension;
};

// A three-character extension in capitals packed into an integer; 0 when
// `ext` is not three characters.
uint32_t extensionKey(const char* ext, size_t length) {
  if (length != 3) return 0;
  uint32_t key = 0;
  // The C library's toupper in the program's "C" locale, without its call:
  // a card lookup compares a few keys.
  for (size_t i = 0; i < 3; ++i) {
    const uint8_t c = uint8_t(ext[i]);
    key = key << 8 | (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return key;
}

uint32_t extensionKeyOfName(const std::string& name) {
  if (!dosShortName(name)) return 0;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return 0;
  return extensionKey(name.data() + dot + 1, name.size() - dot - 1);
}

int64_t monotonicMs() {
  struct timespec ts;
  // A few milliseconds' resolution serves the quarter second of trust,
  // and this clock is the cheaper one to read at every card.
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// While a long walk over many cards runs, a listing seen unchanged this
// recently is used without looking again: the program's own changes
// forget it at once, others show within this.
constexpr int64_t RECHECK_MS = 250;
bool trustRecentListings = false;
std::unordered_map<std::string, Listing> listings;

// While listings are trusted: the listing last found for each DOS
// directory name, so that a name seen before is found without spelling
// it for the host or looking at the directory.
std::unordered_map<std::string, const Listing*> trustedByDosName;

// The directory of the listing last read while listings are trusted, kept
// open: it was reached one component at a time without a link, so a file
// in it opened by its handle is one step, with nothing to resolve on the
// way. Like the listing it is used only while recently checked, and the
// program's own changes let it go.
struct HeldDirectory {
  std::string dos;  // the DOS name it was reached by
  int fd = -1;
  int64_t checkedMs = 0;
};
HeldDirectory held;

void letHeldDirectoryGo() {
  if (held.fd >= 0) ::close(held.fd);
  held.fd = -1;
  held.dos.clear();
}

void holdDirectory(const char* dosDir, int fd) {
  letHeldDirectoryGo();
  held.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (held.fd >= 0) held.dos = dosDir;
  held.checkedMs = monotonicMs();
}

int openInHeldDirectory(const char* dosName, int flags) {
  if (!trustRecentListings || held.fd < 0) return -1;
  const size_t length = std::strlen(dosName), dirLength = held.dos.size();
  if (length <= dirLength + 1 || (dosName[dirLength] != '\\' && dosName[dirLength] != '/') ||
      std::memcmp(dosName, held.dos.data(), dirLength) != 0)
    return -1;
  const char* entry = dosName + dirLength + 1;
  if (std::strpbrk(entry, "\\/") || std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
    return -1;
  if (monotonicMs() - held.checkedMs >= RECHECK_MS) return -1;
  // One component, neither "." nor "..", and not followed when a link.
  const char* p = entry;
  while (*p && uint8_t(*p) < 0x80) ++p;
  if (!*p) return ::openat(held.fd, entry, flags | O_NOFOLLOW);
  return ::openat(held.fd, hostSpelling(entry).c_str(), flags | O_NOFOLLOW);
}

void forgetListings() {
  letHeldDirectoryGo();
  trustedByDosName.clear();
  listings.clear();
}

// Forgets the listing of host directory `dir`, under whatever spelling
// it was listed.
void forgetListingOf(const std::string& dir) {
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  for (auto it = listings.begin(); it != listings.end();) {
    if (it->second.device == st.st_dev && it->second.inode == st.st_ino)
      it = listings.erase(it);
    else
      ++it;
  }
}

void forgetListingsAround(const std::string& hostEntry) {
  letHeldDirectoryGo();
  trustedByDosName.clear();
  size_t slash = hostEntry.find_last_of('/');
  forgetListingOf(slash == std::string::npos ? "." : slash == 0 ? "/" : hostEntry.substr(0, slash));
  forgetListingOf(hostEntry);  // a directory made, removed or renamed
}

// The listing of directory `dir`, whose status `st` the caller has. `fd`
// is the directory opened already (taken over), or -1 to open `dir`; in a
// `confined` listing a link is not followed.
const Listing* listingOf(const std::string& dir, const struct stat& st, int fd, bool confined) {
  // A confined listing is kept apart from one that follows links.
  std::string key = confined ? "\\" + dir : dir;
  auto known = listings.find(key);
  if (known != listings.end() && known->second.device == st.st_dev &&
      known->second.inode == st.st_ino && known->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      known->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    if (fd >= 0) ::close(fd);
    known->second.checkedMs = monotonicMs();
    return &known->second;
  }
  DIR* d = fd >= 0 ? ::fdopendir(fd) : ::opendir(dir.c_str());
  if (!d) {
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  Listing fresh{st.st_dev, st.st_ino, st.st_mtim, {}, {}, {}, monotonicMs(), {}};
  std::vector<std::string> files, directories, links;
  while (dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    bool isDir = e->d_type == DT_DIR, isFile = e->d_type == DT_REG;
    bool isLink = confined && e->d_type == DT_LNK;
    if (e->d_type == DT_UNKNOWN || (e->d_type == DT_LNK && !confined)) {
      struct stat est;
      if (::fstatat(::dirfd(d), entry.c_str(), &est, confined ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        continue;
      isDir = S_ISDIR(est.st_mode);
      isFile = S_ISREG(est.st_mode);
      isLink = S_ISLNK(est.st_mode);
    }
    std::string dos;
    if (!dosSpelling(entry, dos)) continue;
    if (isFile) files.push_back(dos);
    if (isDir) directories.push_back(dos);
    if (isLink) links.push_back(dos);
  }
  ::closedir(d);
  std::sort(files.begin(), files.end());
  std::sort(directories.begin(), directories.end());
  std::sort(links.begin(), links.end());
  fresh.files.take(files);
  fresh.directories.take(directories);
  fresh.links.take(links);
  std::vector<std::pair<uint32_t, uint32_t>> extensions;  // the key, where it starts
  uint32_t at = 0;
  for (const std::string& name : files) {
    at += uint32_t(name.size() + 1);
    if (uint32_t key = extensionKeyOfName(name)) extensions.emplace_back(key, at - 4);
  }
  // Stable, so the first file in sorted order comes first among equals.
  std::stable_sort(extensions.begin(), extensions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  fresh.byExtension.reserve(extensions.size());
  for (const auto& e : extensions) fresh.byExtension.push_back(e.second);
  // A project has at most 320 card directories; far more listings than
  // that means something else is being listed, and the lot is dropped.
  if (listings.size() >= 1024) forgetListings();
  Listing& slot = listings[key];
  slot = std::move(fresh);
  return &slot;
}

}  // namespace

const Listing* listingOfDos(const char* dosDir) {
  clearRefusal();
  if (trustRecentListings) {
    auto recent = trustedByDosName.find(dosDir);
    if (recent != trustedByDosName.end() && monotonicMs() - recent->second->checkedMs < RECHECK_MS)
      return recent->second;
  }
  const Listing* listing = nullptr;
  struct stat st;
  if (confined(dosDir)) {
    Located at;
    if (!locateEntry(dosDir, at) || !S_ISDIR(at.st.st_mode)) return nullptr;
    int fd = ::openat(at.dir, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0) ::close(fd);
      return nullptr;
    }
    if (trustRecentListings) holdDirectory(dosDir, fd);
    listing = listingOf(at.host, st, fd, true);
  } else {
    std::string dir = directPath(dosDir);
    if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      dir = hostPath(dosDir);
      if (dir.empty()) dir = ".";
      if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    }
    listing = listingOf(dir, st, -1, false);
  }
  if (listing && trustRecentListings) trustedByDosName[dosDir] = listing;
  return listing;
}

void dosTrustRecentListings(bool trust) {
  trustRecentListings = trust;
  letHeldDirectoryGo();
  trustedByDosName.clear();
}

std::string dosFindFileWithExtension(const char* dosDir, const char* extension) {
  const Listing* listing = listingOfDos(dosDir);
  if (!listing) return "";
  uint32_t key = extensionKey(extension, std::strlen(extension));
  if (!key) return "";
  const std::string& names = listing->files.bytes;
  auto keyAt = [&](uint32_t at) { return extensionKey(names.data() + at, 3); };
  auto found = std::lower_bound(listing->byExtension.begin(), listing->byExtension.end(), key,
                                [&](uint32_t at, uint32_t k) { return keyAt(at) < k; });
  if (found == listing->byExtension.end() || keyAt(*found) != key) return "";
  size_t before = names.rfind('\0', *found);
  return names.c_str() + (before == std::string::npos ? 0 : before + 1);
}

std::vector<std::string> dosListLinks(const char* dosDir) {
  const Listing* listing = listingOfDos(dosDir);
  return listing ? listing->links.all() : std::vector<std::string>{};
}

std::vector<std::string> dosListDirectory(const char* dosDir, bool files, bool directories) {
  const Listing* listing = listingOfDos(dosDir);
  if (!listing) return {};
  if (files && !directories) return listing->files.all();
  if (directories && !files) return listing->directories.all();
  std::vector<std::string> all;
  if (files) all = listing->files.all();
  if (directories) {
    std::vector<std::string> more = listing->directories.all();
    all.insert(all.end(), more.begin(), more.end());
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::string dosCurrentDirectory() {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return "";
  std::string dos;
  bool spelt = dosSpelling(cwd, dos);
  std::free(cwd);
  if (!spelt || dos.empty() || dos[0] != '/') return "";
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return "C:" + dos;
}

int dosDirectoryExists(const char* dosName) {
  clearRefusal();
  if (confined(dosName)) {
    Located at;
    return locateEntry(dosName, at) && S_ISDIR(at.st.st_mode) ? 1 : 0;
  }
  bool found = false;
  std::string path = hostPath(dosName, &found);
  struct stat st;
  return found && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int dosExists(const char* dosName) {
  clearRefusal();
  if (confined(dosName)) {
    Located at;
    return locateConfined(dosName, at) && at.found ? 1 : 0;
  }
  bool found = false;
  hostPath(dosName, &found);
  return found ? 1 : 0;
}

int dosMakeDirectory(const char* dosName) {
  clearRefusal();
  if (confined(dosName)) {
    Located at;
    int made = locateConfined(dosName, at) && ::mkdirat(at.dir, at.name.c_str(), 0777) == 0;
    // The new directory's entry is flushed, as the files saved in it are.
    if (made) syncDirectory(at.dir);
    forgetListingsAround(at.host);
    return made;
  }
  std::string path = hostPath(dosName);
  int made = ::mkdir(path.c_str(), 0777) == 0 ? 1 : 0;
  if (made) syncParentOf(path);
  forgetListingsAround(path);
  return made;
}

int dosRemoveDirectory(const char* dosName) {
  clearRefusal();
  if (confined(dosName)) {
    Located at;
    if (!locateEntry(dosName, at)) return 0;
    forgetListingsAround(at.host);
    int removed = ::unlinkat(at.dir, at.name.c_str(), AT_REMOVEDIR) == 0 ? 1 : 0;
    forgetListingsAround(at.host);
    return removed;
  }
  bool found = false;
  std::string path = hostPath(dosName, &found);
  forgetListingsAround(path);
  int removed = found && ::rmdir(path.c_str()) == 0 ? 1 : 0;
  forgetListingsAround(path);
  return removed;
}

int dosDeleteFile(const char* dosName) {
  clearRefusal();
  if (confined(dosName)) {
    Located at;
    int deleted = locateEntry(dosName, at) && !S_ISDIR(at.st.st_mode) &&
                  ::unlinkat(at.dir, at.name.c_str(), 0) == 0;
    forgetListingsAround(at.host);
    return deleted;
  }
  bool found = false;
  std::string path = hostPath(dosName, &found);
  int deleted = found && ::unlink(path.c_str()) == 0 ? 1 : 0;
  forgetListingsAround(path);
  return deleted;
}

namespace {

// Renames `source` to `target`, which `exists` says is there already
// (under any spelling); never replaces another entry.
int renameHost(const std::string& source, const std::string& target, bool exists);

}  // namespace

int dosRename(const char* from, const char* to) {
  clearRefusal();
  if (confined(from) || confined(to)) {
    Located source, target;
    if (!locateConfined(from, source) || !source.found || !locateConfined(to, target)) return 0;
    // The same entry under another spelling is a change of case, as below.
    if (target.found)
      return target.st.st_dev == source.st.st_dev && target.st.st_ino == source.st.st_ino ? 1 : 0;
    forgetListingsAround(source.host);
    int renamed = 0;
#ifdef RENAME_NOREPLACE
    if (::renameat2(source.dir, source.name.c_str(), target.dir, target.name.c_str(),
                    RENAME_NOREPLACE) == 0)
      renamed = 1;
    else if (errno == EINVAL || errno == ENOSYS)
#endif
    {
      struct stat st;
      renamed = ::fstatat(target.dir, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                ::renameat(source.dir, source.name.c_str(), target.dir, target.name.c_str()) == 0;
    }
    if (renamed) {
      syncDirectory(target.dir);
      syncDirectory(source.dir);
    }
    forgetListingsAround(source.host);
    forgetListingsAround(target.host);
    return renamed;
  }
  bool found = false;
  std::string source = hostPath(from, &found);
  if (!found) return 0;
  bool exists = false;
  std::string target = hostPath(to, &exists);
  forgetListingsAround(source);
  int renamed = renameHost(source, target, exists);
  if (renamed && target != source) {
    syncParentOf(target);
    syncParentOf(source);
  }
  forgetListingsAround(source);
  forgetListingsAround(target);
  return renamed;
}

namespace {

int renameHost(const std::string& source, const std::string& target, bool exists) {
  // A different spelling of the same entry is a change of case, not a
  // second file; anything else that exists is never replaced.
  if (exists && target != source) return 0;
  if (target == source) return 1;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 1;
  if (errno != EINVAL && errno != ENOSYS) return 0;
#endif
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) return 0;
  return ::rename(source.c_str(), target.c_str()) == 0 ? 1 : 0;
}

}  // namespace
