// startup_bench PATH_TO_CORVANE [STARTS]: runs the editor in an 80 x 25
// pseudo-terminal and measures its interactive budgets: time and bytes to
// the first screen and to the full statusbar after the banner, the CPU time
// and wake-ups of the idle editor, and that Alt-F4 leaves with exit code 0
// and the terminal given back. It reports; it does not judge. The exit status
// is non-zero only when the editor failed to start or to leave properly.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ROWS = 25, COLS = 80;
constexpr int DEFAULT_STARTS = 20;
constexpr std::string_view deviceAttributes = "\x1b[?62;c";  // a VT220-class terminal
constexpr std::string_view altF4 = "\x1b[1;3S";
constexpr std::string_view statusbarStart = "Esc:Menu";

// The budgets the figures are held against.
constexpr double firstScreenBudgetMs = 5.0;
constexpr uint64_t idleWakeupBudget = 0;
constexpr double idleCpuBudgetPercent = 0.0;

// Time limits for the editor to do its part; going past one is a failure.
constexpr uint64_t startLimitUs = 5'000'000;
constexpr uint64_t statusbarLimitUs = 5'000'000;
constexpr uint64_t exitLimitUs = 5'000'000;
constexpr uint64_t settleUs = 1'500'000;  // idle measurement starts this long after fork
constexpr uint64_t idleUs = 5'000'000;

constexpr size_t NONE = size_t(-1);

uint64_t nowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

enum ParseState { GROUND, ESCAPE, CONTROL_SEQUENCE };

// One run of the editor: the pseudo-terminal, everything read from it, and
// just enough of a terminal to know what the screen shows. The program's
// output uses cursor positioning, erase display, SGR and UTF-8 text; the
// model keeps the characters and ignores renditions.
struct Session {
  pid_t pid = -1;
  int master = -1;
  uint64_t forkUs = 0;
  std::string out;
  size_t parsed = 0;

  ParseState state = GROUND;
  std::string params;  // parameter and intermediate bytes of the sequence being read
  uint32_t codePoint = 0;
  int utf8Left = 0;
  std::array<std::array<char32_t, COLS>, ROWS> cells{};
  int row = 0, col = 0;

  bool inFrame = false;
  int frames = 0;
  uint64_t firstFrameUs = 0;  // after fork; 0 until seen
  size_t firstFrameBytes = 0;
  uint64_t statusbarUs = 0;
  size_t statusbarBytes = 0;
  size_t lastFrameEnd = NONE;   // offsets just past the sequence
  size_t mainScreenAt = NONE;   // CSI ?1049l
  size_t cursorShownAt = NONE;  // CSI ?25h
  size_t mouseOffAt = NONE;     // CSI ?1003l

  bool exited = false;
  int status = 0;
  bool eof = false;
};

void clearScreen(Session& s) {
  for (auto& line : s.cells) line.fill(U' ');
}

bool rowStartsWith(const Session& s, int row, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (s.cells[row][i] != char32_t(uint8_t(text[i]))) return false;
  return true;
}

void putCharacter(Session& s, char32_t c) {
  if (s.row < ROWS && s.col < COLS) s.cells[s.row][s.col] = c;
  ++s.col;
}

int parameter(std::string_view params, int index, int fallback) {
  int n = 0;
  size_t i = 0;
  for (; i < params.size() && n < index; ++i)
    if (params[i] == ';') ++n;
  int value = 0;
  bool any = false;
  for (; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i) {
    value = value * 10 + (params[i] - '0');
    any = true;
  }
  return any && value > 0 ? value : fallback;
}

void writeToProgram(Session& s, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t w = write(s.master, bytes.data(), bytes.size());
    if (w < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    bytes.remove_prefix(size_t(w));
  }
}

// A whole control sequence has been read; `end` is the offset just past it.
void controlSequence(Session& s, char final, size_t end, uint64_t readUs) {
  const std::string_view p = s.params;
  if (final == 'c' && p.empty()) {
    // Primary device attributes: answered, as every terminal does. The
    // kitty keyboard query (CSI ? u) stays unanswered, like a terminal
    // without that protocol.
    writeToProgram(s, deviceAttributes);
  } else if (final == 'H' && (p.empty() || p[0] != '?')) {
    s.row = std::min(parameter(p, 0, 1), ROWS) - 1;
    s.col = std::min(parameter(p, 1, 1), COLS) - 1;
  } else if (final == 'J' && p == "2") {
    clearScreen(s);
  } else if (p == "?2026" && final == 'h') {
    s.inFrame = true;
  } else if (p == "?2026" && final == 'l') {
    // The restoring sequence also ends synchronized output, in case it was
    // left open; only an opened frame counts as one.
    if (!s.inFrame) return;
    s.inFrame = false;
    ++s.frames;
    s.lastFrameEnd = end;
    if (s.firstFrameUs == 0) {
      s.firstFrameUs = readUs - s.forkUs;
      s.firstFrameBytes = end;
    }
    if (s.statusbarUs == 0 && rowStartsWith(s, 0, statusbarStart)) {
      s.statusbarUs = readUs - s.forkUs;
      s.statusbarBytes = end;
    }
  } else if (p == "?1049" && final == 'l') {
    s.mainScreenAt = end;
  } else if (p == "?25" && final == 'h') {
    s.cursorShownAt = end;
  } else if (p == "?1003" && final == 'l') {
    s.mouseOffAt = end;
  }
}

void feedByte(Session& s, uint8_t b, size_t end, uint64_t readUs) {
  switch (s.state) {
    case GROUND:
      if (s.utf8Left > 0 && (b & 0xC0) == 0x80) {
        s.codePoint = (s.codePoint << 6) | (b & 0x3F);
        if (--s.utf8Left == 0) putCharacter(s, s.codePoint);
        return;
      }
      s.utf8Left = 0;
      if (b == 0x1B) {
        s.state = ESCAPE;
      } else if (b == '\r') {
        s.col = 0;
      } else if (b == '\n') {
        s.row = std::min(s.row + 1, ROWS - 1);
      } else if (b == '\b') {
        s.col = std::max(s.col - 1, 0);
      } else if (b >= 0x20 && b < 0x7F) {
        putCharacter(s, b);
      } else if (b >= 0xC0 && b < 0xF8) {
        s.utf8Left = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        s.codePoint = b & (0x3F >> s.utf8Left);
      }
      return;
    case ESCAPE:
      if (b == '[') {
        s.state = CONTROL_SEQUENCE;
        s.params.clear();
      } else {
        s.state = GROUND;  // ESC = and ESC > (keypad modes) and the like
      }
      return;
    case CONTROL_SEQUENCE:
      if (b >= 0x20 && b <= 0x3F) {
        s.params += char(b);
      } else if (b >= 0x40 && b <= 0x7E) {
        s.state = GROUND;
        controlSequence(s, char(b), end, readUs);
      } else if (b == 0x1B) {
        s.state = ESCAPE;
      }
      return;
  }
}

void reap(Session& s, int options) {
  if (s.exited || s.pid <= 0) return;
  int status = 0;
  pid_t r = waitpid(s.pid, &status, options);
  if (r == s.pid) {
    s.exited = true;
    s.status = status;
  }
}

// Waits up to `timeoutMs` for output, reads all there is and takes it in.
void pump(Session& s, int timeoutMs) {
  if (s.eof) {
    // The terminal is closed; the process is on its way out.
    if (!s.exited) poll(nullptr, 0, std::min(timeoutMs, 5));
    reap(s, WNOHANG);
    return;
  }
  pollfd fd = {s.master, POLLIN, 0};
  int n = poll(&fd, 1, timeoutMs);
  if (n > 0) {
    char buf[65536];
    for (;;) {
      ssize_t r = read(s.master, buf, sizeof buf);
      if (r > 0) {
        const uint64_t t = nowUs();
        s.out.append(buf, size_t(r));
        for (; s.parsed < s.out.size(); ++s.parsed)
          feedByte(s, uint8_t(s.out[s.parsed]), s.parsed + 1, t);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && errno == EAGAIN) break;
      s.eof = true;  // EIO: the program's side of the terminal is closed
      break;
    }
  }
  reap(s, WNOHANG);
}

template <typename Done>
bool pumpUntil(Session& s, uint64_t deadlineUs, Done done) {
  while (!done()) {
    const uint64_t now = nowUs();
    if (now >= deadlineUs || (s.exited && s.eof)) return done();
    pump(s, int(std::min<uint64_t>((deadlineUs - now + 999) / 1000, 100)));
  }
  return true;
}

bool startSession(Session& s, const std::string& program, const std::string& dir) {
  winsize ws{};
  ws.ws_row = ROWS;
  ws.ws_col = COLS;
  s.forkUs = nowUs();
  s.pid = forkpty(&s.master, nullptr, nullptr, &ws);
  if (s.pid < 0) {
    std::perror("startup_bench: forkpty");
    return false;
  }
  if (s.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  fcntl(s.master, F_SETFL, fcntl(s.master, F_GETFL) | O_NONBLOCK);
  clearScreen(s);
  return true;
}

void killSession(Session& s) {
  if (s.pid > 0 && !s.exited) {
    kill(s.pid, SIGKILL);
    reap(s, 0);
  }
  if (s.master >= 0) close(s.master);
  s.master = -1;
}

struct ExitCheck {
  bool exited = false;
  int code = -1;
  bool mainScreen = false, cursorShown = false, mouseOff = false, cooked = false;
  bool restored() const { return mainScreen && cursorShown && mouseOff && cooked; }
};

// Sends Alt-F4, waits for the process to end and for its last bytes, and
// reads what the terminal was left in.
ExitCheck leave(Session& s) {
  ExitCheck e;
  writeToProgram(s, altF4);
  const uint64_t deadline = nowUs() + exitLimitUs;
  pumpUntil(s, deadline, [&] { return s.exited && s.eof; });
  if (!s.exited) return e;
  e.exited = true;
  e.code = WIFEXITED(s.status) ? WEXITSTATUS(s.status) : 128 + WTERMSIG(s.status);
  const size_t frameEnd = s.lastFrameEnd == NONE ? 0 : s.lastFrameEnd;
  e.mainScreen = s.mainScreenAt != NONE && s.mainScreenAt > frameEnd;
  e.cursorShown = s.cursorShownAt != NONE && s.cursorShownAt > frameEnd;
  e.mouseOff = s.mouseOffAt != NONE && s.mouseOffAt > frameEnd;
  // On the master side these report the termios of the program's side.
  termios t{};
  e.cooked = tcgetattr(s.master, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  return e;
}

struct CpuSample {
  bool ok = false;
  uint64_t ticks = 0;     // utime + stime
  uint64_t switches = 0;  // voluntary + involuntary context switches
};

CpuSample sampleProcess(pid_t pid) {
  CpuSample c;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return c;
  char line[1024];
  size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  // The command name in parentheses may hold spaces; fields count from
  // after its closing parenthesis, which is field 2. utime and stime are
  // fields 14 and 15.
  const char* p = std::strrchr(line, ')');
  if (!p) return c;
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                  &stime) != 2)
    return c;
  c.ticks = utime + stime;

  std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
  f = std::fopen(path, "r");
  if (!f) return c;
  int found = 0;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long v = 0;
    if (std::sscanf(line, "voluntary_ctxt_switches: %llu", &v) == 1 ||
        std::sscanf(line, "nonvoluntary_ctxt_switches: %llu", &v) == 1) {
      c.switches += v;
      ++found;
    }
  }
  std::fclose(f);
  c.ok = found == 2;
  return c;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string byteRange(std::vector<size_t> v) {
  std::sort(v.begin(), v.end());
  char text[64];
  if (v.front() == v.back())
    std::snprintf(text, sizeof text, "%zu bytes", v.front());
  else
    std::snprintf(text, sizeof text, "%zu-%zu bytes", v.front(), v.back());
  return text;
}

const char* verdict(bool pass) { return pass ? "PASS" : "OVER"; }

struct Figures {
  std::vector<double> firstFrameMs, statusbarMs;
  std::vector<size_t> firstFrameBytes, statusbarBytes;
  bool idleMeasured = false;
  double idleCpuMs = 0, idleCpuPercent = 0;
  uint64_t idleWakeups = 0;
  size_t idleBytes = 0;
  int idleFrames = 0;
};

// One start: first frame, full statusbar, optionally the idle figures, then
// Alt-F4. Returns false (after saying why) when the editor failed.
bool runOnce(const std::string& program, const std::string& dir, bool measureIdle, Figures& fig) {
  Session s;
  if (!startSession(s, program, dir)) return false;
  bool ok = pumpUntil(s, s.forkUs + startLimitUs, [&] { return s.firstFrameUs != 0; });
  if (!ok) {
    std::fprintf(stderr, "startup_bench: no complete frame within %llu s (%zu bytes read%s)\n",
                 (unsigned long long)(startLimitUs / 1000000), s.out.size(),
                 s.exited ? ", program ended" : "");
    killSession(s);
    return false;
  }
  ok = pumpUntil(s, s.forkUs + statusbarLimitUs, [&] { return s.statusbarUs != 0; });
  if (!ok) {
    std::fprintf(stderr, "startup_bench: no \"Esc:Menu\" statusbar within %llu s (%d frames)\n",
                 (unsigned long long)(statusbarLimitUs / 1000000), s.frames);
    killSession(s);
    return false;
  }
  fig.firstFrameMs.push_back(double(s.firstFrameUs) / 1000.0);
  fig.firstFrameBytes.push_back(s.firstFrameBytes);
  fig.statusbarMs.push_back(double(s.statusbarUs) / 1000.0);
  fig.statusbarBytes.push_back(s.statusbarBytes);

  if (measureIdle) {
    const uint64_t settled = std::max(s.forkUs + settleUs, nowUs());
    pumpUntil(s, settled, [] { return false; });
    const CpuSample before = sampleProcess(s.pid);
    const size_t bytesBefore = s.out.size();
    const int framesBefore = s.frames;
    const uint64_t idleStart = nowUs();
    pumpUntil(s, idleStart + idleUs, [&] { return s.exited; });
    const CpuSample after = sampleProcess(s.pid);
    if (!before.ok || !after.ok || s.exited) {
      std::fprintf(stderr, "startup_bench: could not read /proc/%d while idle%s\n", int(s.pid),
                   s.exited ? " (program ended)" : "");
      killSession(s);
      return false;
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    fig.idleMeasured = true;
    fig.idleCpuMs = double(after.ticks - before.ticks) * 1000.0 / double(ticksPerSecond);
    fig.idleCpuPercent = fig.idleCpuMs / (double(idleUs) / 1000.0) * 100.0;
    fig.idleWakeups = after.switches - before.switches;
    fig.idleBytes = s.out.size() - bytesBefore;
    fig.idleFrames = s.frames - framesBefore;
  }

  const ExitCheck e = leave(s);
  killSession(s);
  if (!e.exited) {
    std::fprintf(stderr, "startup_bench: still running %llu s after Alt-F4\n",
                 (unsigned long long)(exitLimitUs / 1000000));
    return false;
  }
  if (e.code != 0 || !e.restored()) {
    std::printf("exit: code %d, terminal %s (main screen %s, cursor %s, mouse off %s, cooked %s)\n",
                e.code, e.restored() ? "restored" : "NOT restored", e.mainScreen ? "yes" : "no",
                e.cursorShown ? "yes" : "no", e.mouseOff ? "yes" : "no", e.cooked ? "yes" : "no");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: startup_bench PATH_TO_CORVANE [STARTS]\n");
    return 2;
  }
  char* resolved = realpath(argv[1], nullptr);
  if (!resolved || access(resolved, X_OK) != 0) {
    std::fprintf(stderr, "startup_bench: %s is not an executable\n", argv[1]);
    return 2;
  }
  const std::string program = resolved;
  free(resolved);
  const int starts = argc == 3 ? std::max(1, std::atoi(argv[2])) : DEFAULT_STARTS;

  char scratch[] = "/tmp/corvane-bench-XXXXXX";
  if (!mkdtemp(scratch)) {
    std::perror("startup_bench: mkdtemp");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);

  std::printf("startup_bench: %s, %d starts in %dx%d, TERM=xterm-256color\n", program.c_str(),
              starts, COLS, ROWS);
  Figures fig;
  bool ok = true;
  int done = 0;
  for (; done < starts && ok; ++done) ok = runOnce(program, scratch, done == 0, fig);
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  if (!ok) {
    std::printf("startup_bench: the editor failed on start %d of %d\n", done, starts);
    return 1;
  }

  const double firstMin = *std::min_element(fig.firstFrameMs.begin(), fig.firstFrameMs.end());
  const double firstMedian = median(fig.firstFrameMs);
  const double barMin = *std::min_element(fig.statusbarMs.begin(), fig.statusbarMs.end());
  const double barMedian = median(fig.statusbarMs);
  std::printf("first frame: min %.2f ms, median %.2f ms, %s\n", firstMin, firstMedian,
              byteRange(fig.firstFrameBytes).c_str());
  std::printf("full statusbar: min %.2f ms, median %.2f ms, %s\n", barMin, barMedian,
              byteRange(fig.statusbarBytes).c_str());
  std::printf("idle 5 s: CPU %.1f ms (%.1f %%), wake-ups %llu, %zu bytes in %d frames\n",
              fig.idleCpuMs, fig.idleCpuPercent, (unsigned long long)fig.idleWakeups, fig.idleBytes,
              fig.idleFrames);
  std::printf("exit: code 0, terminal restored (%d of %d starts)\n", starts, starts);
  std::printf("budget: first screen <= %.0f ms, idle %llu wake-ups and %.1f %% CPU\n",
              firstScreenBudgetMs, (unsigned long long)idleWakeupBudget, idleCpuBudgetPercent);
  std::printf("first screen: %s (median %.2f ms)\n", verdict(firstMedian <= firstScreenBudgetMs),
              firstMedian);
  std::printf("idle wake-ups: %s (%llu)\n", verdict(fig.idleWakeups <= idleWakeupBudget),
              (unsigned long long)fig.idleWakeups);
  std::printf("idle CPU: %s (%.1f %%)\n", verdict(fig.idleCpuPercent <= idleCpuBudgetPercent),
              fig.idleCpuPercent);
  return 0;
}
