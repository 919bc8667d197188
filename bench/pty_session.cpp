/*
 * Runs a program on a pseudo-terminal, follows its output in a small screen model and measures its
 * process. startSession forks the child and makes the master non-blocking, which the read loop in
 * pump relies on. From there pump appends the bytes to the session and passes them one at a time
 * to feedByte, which updates the cells and cursor and hands finished sequences to controlSequence.
 * The parser state lives in Session, so a sequence split between two reads resumes where it
 * stopped. The waiting functions and leave are built on pump, while the /proc readers and the
 * statistics need no session.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bench {

namespace {

constexpr std::string_view deviceAttributes = "\x1b[?62;c";  // a VT220-class terminal

void clearScreen(Session& s) {
  for (auto& line : s.cells) line.fill(U' ');
}

// Rows top..bottom move up by n (down when n < 0); the rows opened are blank.
void scrollRows(Session& s, int top, int bottom, int n) {
  // A scroll region can be set with its top below its bottom; such a region scrolls nothing.
  if (top > bottom) return;
  // Capped at the height of the range, so scrolling rows 0 to 24 by 30 moves nothing and blanks
  // all 25.
  const int m = std::min(n < 0 ? -n : n, bottom - top + 1);
  if (n > 0) {
    std::move(s.cells.begin() + top + m, s.cells.begin() + bottom + 1, s.cells.begin() + top);
    for (int r = bottom - m + 1; r <= bottom; ++r) s.cells[r].fill(U' ');
  } else {
    // The rows move to higher indexes within the same array, so the copy runs from the last row
    // back; a forward copy would overwrite rows before they were moved.
    std::move_backward(s.cells.begin() + top, s.cells.begin() + bottom + 1 - m,
                       s.cells.begin() + bottom + 1);
    for (int r = top; r < top + m; ++r) s.cells[r].fill(U' ');
  }
}

// There is no wrap at the right edge: the column keeps counting past COLS and the characters there
// are dropped. That is why the erasing and editing sequences check the column before they index a
// row.
void putCharacter(Session& s, char32_t c) {
  if (s.row < ROWS && s.col < COLS) s.cells[s.row][s.col] = c;
  ++s.col;
}

// Reads the semicolon-separated number at `index`, counting from 0. A missing, empty or zero field
// gives `fallback`: from "5;12" index 1 gives 12, and from ";7" index 0 gives the fallback.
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

// A whole control sequence has been read; `end` is the offset just past it.
void controlSequence(Session& s, char final, size_t end, uint64_t readUs) {
  // The first matching branch wins, and a sequence that matches none, such as SGR, leaves the
  // model as it was.
  const std::string_view p = s.params;
  if (final == 'c' && p.empty()) {
    // Primary device attributes: answered, as every terminal does. The
    // kitty keyboard query (CSI ? u) stays unanswered, like a terminal
    // without that protocol.
    writeToProgram(s, deviceAttributes);
  } else if (final == 'H' && (p.empty() || p[0] != '?')) {
    // Sequences count from 1 and the model from 0, so "10;200" puts the cursor at row 9, column
    // 79.
    s.row = std::min(parameter(p, 0, 1), ROWS) - 1;
    s.col = std::min(parameter(p, 1, 1), COLS) - 1;
  } else if (final == 'J' && p == "2") {
    clearScreen(s);
  } else if (final == 'J' && p.empty() && s.row < ROWS && s.col < COLS) {
    std::fill(s.cells[s.row].begin() + s.col, s.cells[s.row].end(), U' ');
    for (int r = s.row + 1; r < ROWS; ++r) s.cells[r].fill(U' ');
  } else if (final == 'K' && p.empty() && s.row < ROWS && s.col < COLS) {
    std::fill(s.cells[s.row].begin() + s.col, s.cells[s.row].end(), U' ');
  } else if (final == 'X' && s.row < ROWS && s.col < COLS) {
    // Clipped to what is left of the row: at column 78 a count of 10 erases 2 cells.
    int n = std::min(parameter(p, 0, 1), COLS - s.col);
    std::fill(s.cells[s.row].begin() + s.col, s.cells[s.row].begin() + s.col + n, U' ');
  } else if (final == 'G' && (p.empty() || p[0] != '?')) {
    s.col = std::min(parameter(p, 0, 1), COLS) - 1;
  } else if (final == 'd' && (p.empty() || p[0] != '?')) {
    s.row = std::min(parameter(p, 0, 1), ROWS) - 1;
  } else if (final == 'r' && (p.empty() || p[0] != '?')) {
    // Without parameters the fallbacks 1 and ROWS give back the full screen, rows 0 to 24. Setting
    // the region also sends the cursor to the top left.
    s.regionTop = parameter(p, 0, 1) - 1;
    s.regionBottom = std::min(parameter(p, 1, ROWS), ROWS) - 1;
    s.row = s.col = 0;
  } else if ((final == 'S' || final == 'T') && (p.empty() || p[0] != '?')) {
    int n = parameter(p, 0, 1);
    scrollRows(s, s.regionTop, s.regionBottom, final == 'S' ? n : -n);
  } else if ((final == 'L' || final == 'M') && s.row >= s.regionTop && s.row <= s.regionBottom) {
    // Inserting and deleting lines is a scroll of the part of the region from the cursor row down,
    // so the rows above the cursor stay.
    int n = parameter(p, 0, 1);
    scrollRows(s, s.row, s.regionBottom, final == 'M' ? n : -n);
    s.col = 0;
  } else if ((final == 'A' || final == 'B' || final == 'C' || final == 'D') &&
             (p.empty() || p[0] != '?')) {
    int n = parameter(p, 0, 1);
    if (final == 'A') s.row = std::max(s.row - n, 0);
    if (final == 'B') s.row = std::min(s.row + n, ROWS - 1);
    if (final == 'C') s.col = std::min(s.col + n, COLS - 1);
    if (final == 'D') s.col = std::max(s.col - n, 0);
  } else if ((final == '@' || final == 'P') && s.row < ROWS && s.col < COLS) {
    // Insert or delete characters at the cursor: the rest of the row moves.
    auto& row = s.cells[s.row];
    // With the cursor at column 10, deleting 3 moves columns 13 to 79 to 10 to 76 and blanks 77 to
    // 79. The cap keeps both moves inside the row.
    int n = std::min(parameter(p, 0, 1), COLS - s.col);
    if (final == '@') {
      std::move_backward(row.begin() + s.col, row.end() - n, row.end());
      std::fill(row.begin() + s.col, row.begin() + s.col + n, U' ');
    } else {
      std::move(row.begin() + s.col + n, row.end(), row.begin() + s.col);
      std::fill(row.end() - n, row.end(), U' ');
    }
  } else if (p == "?2026" && final == 'h') {
    s.inFrame = true;
  } else if (p == "?2026" && final == 'l') {
    // The restoring sequence also ends synchronized output, in case it was
    // left open; only an opened frame counts as one.
    if (!s.inFrame) return;
    // The frame state is updated before the callback runs, so the callback sees this frame already
    // counted.
    s.inFrame = false;
    ++s.frames;
    s.lastFrameEnd = end;
    if (s.onFrameClosed) s.onFrameClosed(s, end, readUs);
  } else if (p == "?1049" && final == 'l') {
    // A later occurrence replaces the offset, so it marks the last one; leave compares it with the
    // end of the last frame.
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
      // Any byte that doesn't continue a character drops an unfinished one and is then handled on
      // its own.
      s.utf8Left = 0;
      if (b == 0x1B) {
        s.state = ESCAPE;
      } else if (b == '\r') {
        s.col = 0;
      } else if (b == '\n') {
        // At the bottom of the region the text scrolls and the cursor stays; elsewhere it moves
        // down one row. The column is kept, as only CR resets it.
        if (s.row == s.regionBottom)
          scrollRows(s, s.regionTop, s.regionBottom, 1);
        else
          s.row = std::min(s.row + 1, ROWS - 1);
      } else if (b == '\b') {
        s.col = std::max(s.col - 1, 0);
      } else if (b >= 0x20 && b < 0x7F) {
        putCharacter(s, b);
      } else if (b >= 0xC0 && b < 0xF8) {
        // The lead byte gives the number of continuation bytes and the mask for its own bits. For
        // E2 82 AC, two bytes follow and the mask is 0x0F, leaving 2; adding six bits from each
        // makes U+20AC.
        s.utf8Left = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        s.codePoint = b & (0x3F >> s.utf8Left);
      }
      return;
    case ESCAPE:
      if (b == '[') {
        s.state = CONTROL_SEQUENCE;
        s.params.clear();
      } else if (b == '7') {
        s.savedRow = s.row;
        s.savedCol = s.col;
        s.state = GROUND;
      } else if (b == '8') {
        s.row = s.savedRow;
        s.col = s.savedCol;
        s.state = GROUND;
      } else if (b == 'M') {
        if (s.row == s.regionTop)
          scrollRows(s, s.regionTop, s.regionBottom, -1);
        else
          s.row = std::max(s.row - 1, 0);
        s.state = GROUND;
      } else {
        s.state = GROUND;  // ESC = and ESC > (keypad modes) and the like
      }
      return;
    case CONTROL_SEQUENCE:
      // This range takes in digits, ';' and '?', so private modes reach controlSequence with the
      // '?' still in front.
      if (b >= 0x20 && b <= 0x3F) {
        s.params += char(b);
      } else if (b >= 0x40 && b <= 0x7E) {
        s.state = GROUND;
        controlSequence(s, char(b), end, readUs);
      } else if (b == 0x1B) {
        // An escape inside a sequence abandons it and starts a new one.
        s.state = ESCAPE;
      }
      return;
  }
}

// Collects the exit status once. With WNOHANG it returns at once while the child runs; with 0 it
// blocks until the child ends. The first check keeps a pid that was already collected from being
// waited for again.
void reap(Session& s, int options) {
  if (s.exited || s.pid <= 0) return;
  int status = 0;
  pid_t r = waitpid(s.pid, &status, options);
  if (r == s.pid) {
    s.exited = true;
    s.status = status;
  }
}

}  // namespace

// Monotonic time, so differences hold when the wall clock is changed; the values have meaning only
// against each other.
uint64_t nowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// Compares one byte with one cell, so `text` has to be ASCII. It must also fit in a row, and `row`
// must be below ROWS, as neither is checked here.
bool rowStartsWith(const Session& s, int row, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (s.cells[row][i] != char32_t(uint8_t(text[i]))) return false;
  return true;
}

// Finds text within a single row only; a phrase that runs over to the next row doesn't match.
// Empty text matches at once.
bool screenContains(const Session& s, std::string_view text) {
  for (int r = 0; r < ROWS; ++r)
    for (size_t c = 0; c + text.size() <= size_t(COLS); ++c) {
      size_t i = 0;
      while (i < text.size() && s.cells[r][c + i] == char32_t(uint8_t(text[i]))) ++i;
      if (i == text.size()) return true;
    }
  return false;
}

void writeToProgram(Session& s, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t w = write(s.master, bytes.data(), bytes.size());
    if (w < 0) {
      // The master is non-blocking, so a full terminal buffer gives EAGAIN and the write is tried
      // again. Any other error drops the remaining bytes without a report.
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    bytes.remove_prefix(size_t(w));
  }
}

bool pump(Session& s, int timeoutMs) {
  if (s.eof) {
    // The terminal is closed; the process is on its way out.
    if (!s.exited) poll(nullptr, 0, std::min(timeoutMs, 5));
    reap(s, WNOHANG);
    return false;
  }
  bool got = false;
  pollfd fd = {s.master, POLLIN, 0};
  int n = poll(&fd, 1, timeoutMs);
  if (n > 0) {
    char buf[65536];
    for (;;) {
      ssize_t r = read(s.master, buf, sizeof buf);
      if (r > 0) {
        // Taken before parsing, so the time spent in the model isn't counted. Frames that close
        // within the same chunk share this time.
        s.lastReadUs = nowUs();
        got = true;
        s.out.append(buf, size_t(r));
        for (; s.parsed < s.out.size(); ++s.parsed)
          feedByte(s, uint8_t(s.out[s.parsed]), s.parsed + 1, s.lastReadUs);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && errno == EAGAIN) break;
      s.eof = true;  // EIO: the program's side of the terminal is closed
      break;
    }
  }
  // The exit can be noticed before the terminal reports its end, or after it, so callers that need
  // the last bytes wait for both `exited` and `eof`.
  reap(s, WNOHANG);
  return got;
}

// The wait starts afresh after each batch of bytes. It also ends when the terminal has closed,
// since pump then returns false.
void pumpUntilQuiet(Session& s, int ms) {
  while (pump(s, ms)) {
  }
}

bool startSession(Session& s, const std::string& program, const std::vector<std::string>& args,
                  const std::string& dir, const char* who) {
  // The argument vector is built before the fork: the child only execs.
  std::vector<char*> argv;
  // The pointers refer to the strings of `program` and `args`, which the child still has in its
  // copy of the memory. execv doesn't change them, so casting away const is sound.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  winsize ws{};
  ws.ws_row = ROWS;
  ws.ws_col = COLS;
  // Read before the fork, so times measured from it include the cost of starting the process.
  s.forkUs = nowUs();
  s.pid = forkpty(&s.master, nullptr, nullptr, &ws);
  if (s.pid < 0) {
    char message[64];
    std::snprintf(message, sizeof message, "%s: forkpty", who);
    std::perror(message);
    return false;
  }
  if (s.pid == 0) {
    // _exit leaves stdio buffers copied from the parent unflushed. A failure here or in execv
    // doesn't make startSession return false; it shows up later as exit code 126 or 127.
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  fcntl(s.master, F_SETFL, fcntl(s.master, F_GETFL) | O_NONBLOCK);
  // The cells start as zeros, which would not match a space in a search of the screen.
  clearScreen(s);
  return true;
}

// SIGKILL can't be caught, so the blocking wait that follows comes to an end and leaves no zombie.
// Resetting `master` keeps a second call from closing the descriptor again.
void killSession(Session& s) {
  if (s.pid > 0 && !s.exited) {
    kill(s.pid, SIGKILL);
    reap(s, 0);
  }
  if (s.master >= 0) close(s.master);
  s.master = -1;
}

ExitCheck leave(Session& s, std::string_view question, std::string_view answer) {
  ExitCheck e;
  writeToProgram(s, altF4);
  // One deadline covers both waits, so answering the question gives the program no extra time.
  const uint64_t deadline = nowUs() + exitLimitUs;
  // The test for an empty question is needed because screenContains finds empty text on any
  // screen.
  auto asking = [&] { return !question.empty() && screenContains(s, question); };
  pumpUntil(s, deadline, [&] { return (s.exited && s.eof) || asking(); });
  if (!s.exited && asking()) {
    e.asked = true;
    writeToProgram(s, answer);
    pumpUntil(s, deadline, [&] { return s.exited && s.eof; });
  }
  // A program still running at the deadline is reported with the defaults: not exited, code -1 and
  // nothing restored. It is not killed here.
  if (!s.exited) return e;
  e.exited = true;
  // Death by a signal is given the shell's way, so SIGKILL, signal 9, becomes 137.
  e.code = WIFEXITED(s.status) ? WEXITSTATUS(s.status) : 128 + WTERMSIG(s.status);
  // The restoring sequences count only after the last frame, since one sent earlier doesn't show
  // how the terminal was left. NONE is the largest size_t, so without a frame it has to become 0
  // or no offset could exceed it.
  const size_t frameEnd = s.lastFrameEnd == NONE ? 0 : s.lastFrameEnd;
  e.mainScreen = s.mainScreenAt != NONE && s.mainScreenAt > frameEnd;
  e.cursorShown = s.cursorShownAt != NONE && s.cursorShownAt > frameEnd;
  e.mouseOff = s.mouseOffAt != NONE && s.mouseOffAt > frameEnd;
  // On the master side these report the termios of the program's side.
  termios t{};
  e.cooked = tcgetattr(s.master, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  return e;
}

bool statTicks(pid_t pid, uint64_t& ticks) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char line[1024];
  size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  // The command name in parentheses may hold spaces; fields count from
  // after its closing parenthesis, which is field 2. utime and stime are
  // fields 14 and 15.
  const char* p = std::strrchr(line, ')');
  if (!p) return false;
  unsigned long long utime = 0, stime = 0;
  // The suppressed conversions skip the 11 fields from 3 to 13 and aren't counted in the result,
  // so success is exactly 2.
  if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                  &stime) != 2)
    return false;
  ticks = utime + stime;
  return true;
}

bool runNs(pid_t pid, uint64_t& ns) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", int(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  unsigned long long v = 0;
  bool ok = std::fscanf(f, "%llu", &v) == 1;
  std::fclose(f);
  // A file that opens but holds no number sets `ns` to 0 and returns false; one that can't be
  // opened leaves `ns` as it was.
  ns = v;
  return ok;
}

CpuSample sampleProcess(pid_t pid) {
  CpuSample c;
  if (!statTicks(pid, c.ticks)) return c;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return c;
  char line[1024];
  int found = 0;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long v = 0;
    // The literal text must match from the start of the line, so the nonvoluntary line fails the
    // first pattern and is counted once, by the second.
    if (std::sscanf(line, "voluntary_ctxt_switches: %llu", &v) == 1 ||
        std::sscanf(line, "nonvoluntary_ctxt_switches: %llu", &v) == 1) {
      c.switches += v;
      ++found;
    }
  }
  std::fclose(f);
  // Both counters must have been found. When this is false, `ticks` may still hold a valid
  // reading.
  c.ok = found == 2;
  return c;
}

// Sorts its own copy, so the caller's order is kept. An even count averages the middle two: 4, 1,
// 3, 2 gives 2.5. The list must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  // Rounds the rank up: for 10 values, p = 0.95 gives 9.5 and so rank 10, while 0.5 stays at rank
  // 5 because slightly less than 1 is added. The clamp then keeps the rank between 1 and the size,
  // so p = 0 gives the smallest value; the list must not be empty.
  size_t i = size_t(p * double(v.size()) + 0.999999);
  return v[std::min(std::max<size_t>(i, 1), v.size()) - 1];
}

const char* verdict(bool pass) { return pass ? "PASS" : "OVER"; }

}  // namespace bench
