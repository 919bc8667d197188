#include "platform/dos_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"

#ifndef CORVANE_DATADIR
#define CORVANE_DATADIR "/usr/local/share/corvane"
#endif

namespace {

// Directory listings are kept between calls; the program's own changes
// forget them (defined with the listings below).
void forgetListings();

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

// A host name in code page 437; false when a character has no code there.
bool dosSpelling(const std::string& host, std::string& out) {
  out.clear();
  for (size_t i = 0; i < host.size();) {
    unsigned char c = uint8_t(host[i]);
    char32_t cp = c;
    int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || (extra > 0 && i + size_t(extra) >= host.size())) return false;
    if (extra > 0) {
      cp = c & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) {
        unsigned char d = uint8_t(host[i + size_t(k)]);
        if ((d & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (d & 0x3F);
      }
    }
    i += size_t(extra) + 1;
    int code = cp < 0x80 ? int(cp) : unicodeToCp437(cp);
    if (code < 0) return false;
    out += char(code);
  }
  return true;
}

bool searchBesideExecutable = true;
std::string installedDataDir = CORVANE_DATADIR;

}  // namespace

void setDataFileSearch(bool besideExecutable, const char* installedDir) {
  searchBesideExecutable = besideExecutable;
  installedDataDir = installedDir ? installedDir : "";
}

// The host path a DOS name has when every component is spelt as given:
// backslashes as slashes, no drive, code page 437 as UTF-8.
std::string directPath(const char* dosName) {
  std::string name = dosName ? dosName : "";
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(uint8_t(name[0]))) name.erase(0, 2);
  return hostSpelling(name);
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
  bool found = false;
  std::string path = hostPath(dosName, &found);
  struct stat st;
  return found && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int dosOpenRead(const char* dosName) { return dosOpenHostRead(hostPath(dosName)); }

int dosOpenExisting(const char* dosName, bool* exists, long* length) {
  *exists = false;
  // Most names are spelt as on disk: they open at once. Only a name that
  // does not is looked up component by component, ignoring case.
  std::string path = directPath(dosName);
  int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    bool found = false;
    path = hostPath(dosName, &found);
    if (!found) return -1;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      struct stat st;
      *exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      return -1;
    }
  }
  *exists = true;
  if (length) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      *exists = false;
      return -1;
    }
    *length = long(st.st_size);
  }
  return fd;
}

int dosOpenHostRead(const std::string& hostName) {
  int fd = ::open(hostName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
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
  forgetListings();
  std::string path = hostPath(dosName);
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  if (dir.empty()) dir = "/";
  std::string tmpl = dir + "/.cvXXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back(0);
  int fd = ::mkstemp(name.data());
  if (fd < 0) return WRITE_OPEN_FAILED;
  int result = WRITE_DONE;
  for (int done = 0; done < count;) {
    ssize_t n = ::write(fd, data + done, size_t(count - done));
    if (n <= 0) {
      result = WRITE_WRITE_FAILED;
      break;
    }
    done += int(n);
  }
  if (result == WRITE_DONE && ::fsync(fd) != 0) result = WRITE_CLOSE_FAILED;
  if (::close(fd) != 0 && result == WRITE_DONE) result = WRITE_CLOSE_FAILED;
  struct stat st;
  if (result == WRITE_DONE) {
    if (::stat(path.c_str(), &st) == 0) {
      ::chmod(name.data(), st.st_mode & 07777);
    } else {
      mode_t mask = ::umask(0);  // a new file gets the usual permissions, not mkstemp's 0600
      ::umask(mask);
      ::chmod(name.data(), 0666 & ~mask);
    }
    if (::rename(name.data(), path.c_str()) != 0) result = WRITE_CLOSE_FAILED;
  }
  if (result != WRITE_DONE) ::unlink(name.data());
  return result;
}

namespace {

// Listings of the directories read lately, kept while the directory's
// modification time stays the same; every change the program makes
// itself forgets them at once, whatever the file system's clock.
struct Listing {
  struct timespec mtime;
  std::vector<std::string> files, directories;
  int64_t checkedMs;  // when the directory was last seen unchanged
  // The first file (in sorted order) with each three-character extension,
  // in capitals: how cards are found by number.
  std::unordered_map<std::string, size_t> byExtension;
};

std::string extensionKey(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot - 1 != 3) return "";
  std::string key = name.substr(dot + 1);
  for (char& c : key) c = char(std::toupper(uint8_t(c)));
  return key;
}

int64_t monotonicMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// While a long walk over many cards runs, a listing seen unchanged this
// recently is used without looking again: the program's own changes
// forget it at once, others show within this.
constexpr int64_t RECHECK_MS = 250;
bool trustRecentListings = false;
std::unordered_map<std::string, Listing> listings;

void forgetListings() { listings.clear(); }

// The listing of directory `dir`, whose status `st` the caller has.
const Listing* listingOf(const std::string& dir, const struct stat& st) {
  auto known = listings.find(dir);
  if (known != listings.end() && known->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      known->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    known->second.checkedMs = monotonicMs();
    return &known->second;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return nullptr;
  Listing fresh{st.st_mtim, {}, {}, monotonicMs(), {}};
  while (dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    bool isDir = e->d_type == DT_DIR, isFile = e->d_type == DT_REG;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat est;
      std::string full = dir + "/" + entry;
      if (::stat(full.c_str(), &est) != 0) continue;
      isDir = S_ISDIR(est.st_mode);
      isFile = S_ISREG(est.st_mode);
    }
    std::string dos;
    if (!dosSpelling(entry, dos)) continue;
    if (isFile) fresh.files.push_back(dos);
    if (isDir) fresh.directories.push_back(dos);
  }
  ::closedir(d);
  std::sort(fresh.files.begin(), fresh.files.end());
  std::sort(fresh.directories.begin(), fresh.directories.end());
  for (size_t i = 0; i < fresh.files.size(); ++i) {
    std::string key = extensionKey(fresh.files[i]);
    if (!key.empty()) fresh.byExtension.emplace(key, i);
  }
  // A project has at most 320 card directories; far more listings than
  // that means something else is being listed, and the lot is dropped.
  if (listings.size() >= 1024) listings.clear();
  Listing& slot = listings[dir];
  slot = std::move(fresh);
  return &slot;
}

}  // namespace

const Listing* listingOfDos(const char* dosDir) {
  std::string dir = directPath(dosDir);
  if (trustRecentListings) {
    auto recent = listings.find(dir);
    if (recent != listings.end() && monotonicMs() - recent->second.checkedMs < RECHECK_MS)
      return &recent->second;
  }
  struct stat st;
  if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    dir = hostPath(dosDir);
    if (dir.empty()) dir = ".";
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  }
  return listingOf(dir, st);
}

void dosTrustRecentListings(bool trust) { trustRecentListings = trust; }

std::string dosFindFileWithExtension(const char* dosDir, const char* extension) {
  const Listing* listing = listingOfDos(dosDir);
  if (!listing) return "";
  std::string key(extension);
  for (char& c : key) c = char(std::toupper(uint8_t(c)));
  auto found = listing->byExtension.find(key);
  return found == listing->byExtension.end() ? "" : listing->files[found->second];
}

std::string dosFindFile(const char* dosDir, bool (*matches)(const std::string&, const void*),
                        const void* context) {
  const Listing* listing = listingOfDos(dosDir);
  if (!listing) return "";
  for (const std::string& name : listing->files)
    if (matches(name, context)) return name;
  return "";
}

std::vector<std::string> dosListDirectory(const char* dosDir, bool files, bool directories) {
  const Listing* listing = listingOfDos(dosDir);
  if (!listing) return {};
  if (files && !directories) return listing->files;
  if (directories && !files) return listing->directories;
  std::vector<std::string> all;
  if (files) all = listing->files;
  if (directories) all.insert(all.end(), listing->directories.begin(), listing->directories.end());
  std::sort(all.begin(), all.end());
  return all;
}

int dosDirectoryExists(const char* dosName) {
  bool found = false;
  std::string path = hostPath(dosName, &found);
  struct stat st;
  return found && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int dosExists(const char* dosName) {
  bool found = false;
  hostPath(dosName, &found);
  return found ? 1 : 0;
}

int dosMakeDirectory(const char* dosName) {
  forgetListings();
  return ::mkdir(hostPath(dosName).c_str(), 0777) == 0 ? 1 : 0;
}

int dosRemoveDirectory(const char* dosName) {
  forgetListings();
  bool found = false;
  std::string path = hostPath(dosName, &found);
  return found && ::rmdir(path.c_str()) == 0 ? 1 : 0;
}

int dosDeleteFile(const char* dosName) {
  forgetListings();
  bool found = false;
  std::string path = hostPath(dosName, &found);
  return found && ::unlink(path.c_str()) == 0 ? 1 : 0;
}

int dosRename(const char* from, const char* to) {
  forgetListings();
  bool found = false;
  std::string source = hostPath(from, &found);
  if (!found) return 0;
  bool exists = false;
  std::string target = hostPath(to, &exists);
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
