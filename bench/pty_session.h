// The pseudo-terminal harness the terminal-path benchmarks share: it starts
// the editor in an 80 x 25 pseudo-terminal, reads everything it writes, and
// keeps just enough of a terminal to know what the screen shows and where
// the cursor is. The program's output uses cursor positioning (absolute,
// relative, CR, LF, BS, reverse index, saved and restored), erasing
// (display, line, characters), insert and delete character and line, a
// scroll region with scrolling, SGR and UTF-8 text, framed by
// synchronized update when a frame spans several rows; the model keeps the characters and ignores
// renditions. It answers primary device attributes like a VT220-class
// terminal and leaves the kitty keyboard query unanswered.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

constexpr int ROWS = 25, COLS = 80;
constexpr std::string_view altF4 = "\x1b[1;3S";
// How long the editor has to leave after Alt-F4; going past it is a failure.
constexpr uint64_t exitLimitUs = 5'000'000;

constexpr size_t NONE = size_t(-1);

uint64_t nowUs();

enum ParseState { GROUND, ESCAPE, CONTROL_SEQUENCE };

// One run of the editor: the pseudo-terminal, everything read from it, and
// the screen model.
struct Session {
  pid_t pid = -1;
  int master = -1;
  uint64_t forkUs = 0;
  std::string out;
  size_t parsed = 0;
  uint64_t lastReadUs = 0;  // when the last bytes came

  ParseState state = GROUND;
  std::string params;  // parameter and intermediate bytes of the sequence being read
  uint32_t codePoint = 0;
  int utf8Left = 0;
  std::array<std::array<char32_t, COLS>, ROWS> cells{};
  int row = 0, col = 0;
  int savedRow = 0, savedCol = 0;              // DECSC
  int regionTop = 0, regionBottom = ROWS - 1;  // DECSTBM

  bool inFrame = false;
  int frames = 0;
  size_t lastFrameEnd = NONE;   // offsets just past the sequence
  size_t mainScreenAt = NONE;   // CSI ?1049l
  size_t cursorShownAt = NONE;  // CSI ?25h
  size_t mouseOffAt = NONE;     // CSI ?1003l

  // Called each time a synchronized-update frame closes, after `frames` and
  // `lastFrameEnd` are updated: `end` is the offset just past CSI ?2026l,
  // `readUs` when the bytes holding it were read.
  std::function<void(Session&, size_t end, uint64_t readUs)> onFrameClosed;

  bool exited = false;
  int status = 0;
  bool eof = false;
};

bool rowStartsWith(const Session& s, int row, std::string_view text);
bool screenContains(const Session& s, std::string_view text);

void writeToProgram(Session& s, std::string_view bytes);

// Waits up to `timeoutMs` for output, reads all there is and takes it in.
// Returns whether any bytes came.
bool pump(Session& s, int timeoutMs);

// Pumps until `done()` holds, the deadline passes or the program has gone
// and its terminal closed; returns `done()`.
template <typename Done>
bool pumpUntil(Session& s, uint64_t deadlineUs, Done done) {
  while (!done()) {
    const uint64_t now = nowUs();
    if (now >= deadlineUs || (s.exited && s.eof)) return done();
    pump(s, int(std::min<uint64_t>((deadlineUs - now + 999) / 1000, 100)));
  }
  return true;
}

// Reads until nothing has come for `ms` milliseconds.
void pumpUntilQuiet(Session& s, int ms);

// Forks `program` with `args` in `dir` on a new pseudo-terminal with
// TERM=xterm-256color. `who` prefixes the message when forkpty fails.
bool startSession(Session& s, const std::string& program, const std::vector<std::string>& args,
                  const std::string& dir, const char* who);
void killSession(Session& s);

struct ExitCheck {
  bool exited = false;
  bool asked = false;  // the question came and was answered
  int code = -1;
  bool mainScreen = false, cursorShown = false, mouseOff = false, cooked = false;
  bool restored() const { return mainScreen && cursorShown && mouseOff && cooked; }
};

// Sends Alt-F4; when `question` is not empty and shows on the screen,
// answers it with `answer`. Then waits for the process to end and for its
// last bytes, and reads what the terminal was left in.
ExitCheck leave(Session& s, std::string_view question = {}, std::string_view answer = {});

// utime + stime from /proc/PID/stat, in clock ticks: coarse (10 ms a tick
// on most systems), so only a long run gives a figure.
bool statTicks(pid_t pid, uint64_t& ticks);

// Time on a CPU in nanoseconds from /proc/PID/schedstat (the first field),
// exact to the scheduler's clock; not every kernel has it.
bool runNs(pid_t pid, uint64_t& ns);

struct CpuSample {
  bool ok = false;
  uint64_t ticks = 0;     // utime + stime
  uint64_t switches = 0;  // voluntary + involuntary context switches
};

CpuSample sampleProcess(pid_t pid);

double median(std::vector<double> v);
// The smallest value with at least `p` of the values at or below it.
double percentile(std::vector<double> v, double p);

const char* verdict(bool pass);

}  // namespace bench
