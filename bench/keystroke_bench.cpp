// keystroke_bench [--verbose] [--memory] PATH_TO_CORVANE [KEYS]: runs the
// editor in an 80 x 25 pseudo-terminal on a 50-line plain card and measures what single
// keys cost on the terminal path: a character typed in the middle of a line,
// a cursor move along the line and down a line, a window switch that
// redraws the whole card, a full repaint after the window changed (at the
// same size), a scroll by one line and a page down. For each it reports the bytes written to the
// terminal per key, the time from the key to the end of the editor's answer, and the editor's CPU
// time per key. Then it opens a generated project of 32,000 cards, builds
// its list and opens cards in all four windows, and reports the peak
// resident set of that run beside the scratch card's (--memory: that run
// alone). It reports; it does not judge. The exit status is non-zero
// only when the editor failed to start, to answer or to leave properly.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "project_generator.h"
#include "pty_session.h"

namespace {

using namespace bench;

constexpr int DEFAULT_KEYS = 500;
constexpr std::string_view statusbarStart = "Esc:Menu";
constexpr std::string_view saveQuestion = "Save changes?";

// The card the editor opens: a name without a dot, 50 lines of 60
// characters, more than the card area's 24 rows show.
constexpr const char* cardName = "bench";
constexpr int cardLines = 50, lineLength = 60;

// Keys. Alt with a digit is ESC and the digit in one write: a lone ESC is
// held for a moment to be told from the start of a sequence.
constexpr std::string_view keyDown = "\x1b[B";
constexpr std::string_view keyUp = "\x1b[A";
constexpr std::string_view keyCtrlZ = "\x1a";          // the card one line up
constexpr std::string_view keyCtrlW = "\x17";          // and back
constexpr std::string_view keyCtrlPgDn = "\x1b[6;5~";  // to the card's end, a page on
constexpr std::string_view keyCtrlPgUp = "\x1b[5;5~";  // and to its start
// Not a key: the window-change signal, at the same size.
constexpr std::string_view resizeSignal = "SIGWINCH";
constexpr std::string_view keyRight = "\x1b[C";
constexpr std::string_view keyLeft = "\x1b[D";
constexpr std::string_view keyBackspace = "\x7f";
constexpr std::string_view keyAlt1 =
    "\x1b"
    "1";
constexpr std::string_view keyAlt2 =
    "\x1b"
    "2";

// Where the typing happens: card line 3 (screen row 3 counting the
// statusbar as row 0), column 20.
constexpr int typeRow = 3, typeCol = 20;

// The budgets the figures are held against.
constexpr size_t typedBudgetBytes = 8;
constexpr size_t cursorBudgetBytes = 8;
constexpr size_t downBudgetBytes = 12;
constexpr size_t redrawBudgetBytes = 3072;
constexpr size_t repaintBudgetBytes = 1600;
constexpr size_t scrollBudgetBytes = 100;
constexpr size_t pageBudgetBytes = 1700;
constexpr double processingBudgetMs = 0.2;

// Time limits for the editor to do its part; going past one is a failure.
constexpr uint64_t startLimitUs = 5'000'000;
constexpr uint64_t answerLimitUs = 1'000'000;  // one key's frame
// The editor's answer to a key is over when its frame has closed and then
// nothing more has come for this long.
constexpr int quietMs = 2;
// After start-up and between the cases: time for late output to arrive.
constexpr int settleMs = 200;

// One key's answer: the bytes the editor wrote for it and how long it took.
struct KeyResult {
  size_t begin = 0, end = 0;  // offsets in Session::out
  double latencyMs = 0;
  bool haveCpu = false;  // schedstat could be read
  uint64_t cpuNs = 0;
  size_t bytes() const { return end - begin; }
};

// Sends one key and takes in the editor's answer. The answer is over when
// bytes have come, no synchronized-update frame (CSI ?2026h ... CSI ?2026l)
// is open, and nothing more has come for `quietMs` (a cursor that only
// moved comes without a frame); the latency runs from just before the
// write to the arrival of the answer's last bytes, so the quiet wait is
// not part of it. False when no answer came within the limit.
bool sendKey(Session& s, std::string_view key, KeyResult& r) {
  uint64_t ns0 = 0, ns1 = 0;
  const bool haveNs = runNs(s.pid, ns0);
  r.begin = s.out.size();
  const uint64_t t0 = nowUs();
  if (key == resizeSignal)
    kill(s.pid, SIGWINCH);
  else
    writeToProgram(s, key);
  if (!pumpUntil(s, t0 + answerLimitUs, [&] { return s.out.size() > r.begin && !s.inFrame; }))
    return false;
  pumpUntilQuiet(s, quietMs);
  r.end = s.out.size();
  r.latencyMs = double(s.lastReadUs - t0) / 1000.0;
  r.haveCpu = haveNs && runNs(s.pid, ns1);
  r.cpuNs = r.haveCpu ? ns1 - ns0 : 0;
  return true;
}

// Keys that put the editor where a case starts; their answers are not
// measured.
bool sendKeys(Session& s, std::string_view key, int times) {
  KeyResult ignored;
  for (int i = 0; i < times; ++i)
    if (!sendKey(s, key, ignored)) return false;
  return true;
}

// One measured case: `keys` sent in turn, each checked against what the
// screen must show after it.
struct Case {
  const char* name = "";
  size_t budgetBytes = 0;
  std::vector<KeyResult> results;
  double statCpuMsPerKey = -1;  // over the whole run, every key of it
  double runCpuMsPerKey = -1;   // schedstat, over the whole run
  int wrongScreens = 0;
  int runKeys = 0;            // keys sent in the run, measured or not
  std::string typicalAnswer;  // the bytes of one answer of the median size
};

Case makeCase(const char* name, size_t budgetBytes) {
  Case c;
  c.name = name;
  c.budgetBytes = budgetBytes;
  return c;
}

// Runs `rounds` rounds of `keys`; the answers of the keys marked measured
// go into the case. `check` says, after each key, whether the screen shows
// what it must.
template <typename Check>
bool runCase(Session& s, Case& c, int rounds, std::initializer_list<std::string_view> keys,
             std::initializer_list<bool> measured, Check check) {
  uint64_t ticks0 = 0, ticks1 = 0, ns0 = 0, ns1 = 0;
  const bool haveTicks = statTicks(s.pid, ticks0);
  const bool haveNs = runNs(s.pid, ns0);
  for (int round = 0; round < rounds; ++round) {
    auto m = measured.begin();
    int index = 0;
    for (std::string_view key : keys) {
      KeyResult r;
      if (!sendKey(s, key, r)) {
        std::fprintf(stderr, "keystroke_bench: %s: no frame within %llu ms of a key\n", c.name,
                     (unsigned long long)(answerLimitUs / 1000));
        return false;
      }
      ++c.runKeys;
      if (*m++) c.results.push_back(r);
      if (!check(index++)) ++c.wrongScreens;
    }
  }
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (haveTicks && statTicks(s.pid, ticks1))
    c.statCpuMsPerKey = double(ticks1 - ticks0) * 1000.0 / double(ticksPerSecond) / c.runKeys;
  if (haveNs && runNs(s.pid, ns1)) c.runCpuMsPerKey = double(ns1 - ns0) / 1e6 / c.runKeys;
  pumpUntilQuiet(s, settleMs);
  return true;
}

// What one answer is made of, by kind of sequence.
struct Breakdown {
  size_t sync = 0, cursorMove = 0, sgr = 0, cursorState = 0, erase = 0, rowShift = 0;
  size_t otherControl = 0, text = 0;
  int textCells = 0, moves = 0, sgrs = 0;
};

Breakdown breakDown(std::string_view bytes) {
  Breakdown b;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\b') {
      ++b.cursorMove;
      ++b.moves;
      ++i;
      continue;
    }
    if (bytes[i] != '\x1b') {
      ++b.text;
      if ((uint8_t(bytes[i]) & 0xC0) != 0x80) ++b.textCells;
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (j < bytes.size() && bytes[j] == '[') {
      ++j;
      while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
      if (j < bytes.size()) ++j;
    } else if (j < bytes.size()) {
      ++j;
    }
    std::string_view seq = bytes.substr(i, j - i);
    const char final = seq.back();
    if (seq.starts_with("\x1b[?2026")) {
      b.sync += seq.size();
    } else if (seq.size() == 2 && (final == '7' || final == '8' || final == 'M')) {
      b.cursorMove += seq.size();  // save, restore, reverse index
      ++b.moves;
    } else if (seq[1] == '[' && std::string_view("ABCDGdH").find(final) != std::string_view::npos &&
               !seq.starts_with("\x1b[?")) {
      b.cursorMove += seq.size();
      ++b.moves;
    } else if (final == 'K' || final == 'X') {
      b.erase += seq.size();
    } else if (std::string_view("rSTLM").find(final) != std::string_view::npos) {
      b.rowShift += seq.size();
    } else if (final == 'm') {
      b.sgr += seq.size();
      ++b.sgrs;
    } else if (seq.starts_with("\x1b[?25") || seq.ends_with(" q")) {
      b.cursorState += seq.size();
    } else {
      b.otherControl += seq.size();
    }
    i = j;
  }
  return b;
}

std::string escaped(std::string_view bytes) {
  std::string t;
  for (char ch : bytes) {
    const uint8_t u = uint8_t(ch);
    if (u == 0x1B) {
      t += "\\e";
    } else if (u == '\\') {
      t += "\\\\";
    } else if (u >= 0x20 && u < 0x7F) {
      t += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      t += hex;
    }
  }
  return t;
}

// A figure in milliseconds, or "-" when it could not be measured.
std::string millis(double ms) {
  if (ms < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

struct Summary {
  size_t medianBytes = 0, maxBytes = 0;
  double medianMs = 0, p99Ms = 0, maxMs = 0, medianCpuMs = -1;
  size_t typical = 0;  // index of an answer of the median size
};

Summary summarise(const Case& c) {
  Summary m;
  std::vector<size_t> bytes;
  std::vector<double> ms, cpu;
  for (const KeyResult& r : c.results) {
    bytes.push_back(r.bytes());
    ms.push_back(r.latencyMs);
    if (r.haveCpu) cpu.push_back(double(r.cpuNs) / 1e6);
  }
  std::vector<size_t> sorted = bytes;
  std::sort(sorted.begin(), sorted.end());
  m.medianBytes = sorted[(sorted.size() - 1) / 2];
  m.maxBytes = sorted.back();
  m.medianMs = percentile(ms, 0.5);
  m.p99Ms = percentile(ms, 0.99);
  m.maxMs = *std::max_element(ms.begin(), ms.end());
  if (cpu.size() == c.results.size()) m.medianCpuMs = percentile(cpu, 0.5);
  m.typical = size_t(std::find(bytes.begin(), bytes.end(), m.medianBytes) - bytes.begin());
  return m;
}

bool writeCardFile(const std::string& dir, std::string& contents) {
  // Each line starts its words at another place, so that no two rows are
  // alike but for their numbers.
  const std::string words =
      "the quick brown fox jumps over the lazy dog while five boxing wizards ";
  for (int i = 1; i <= cardLines; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "Line %02d: ", i);
    std::string text = number;
    for (size_t k = 0; text.size() < size_t(lineLength); ++k)
      text += words[(size_t(i) * 7 + k) % words.size()];
    contents += text;
    contents += '\n';
  }
  const std::string path = dir + "/" + cardName;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  return std::fclose(f) == 0 && ok;
}

std::string readFile(const std::string& path) {
  std::string t;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return t;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) t.append(buf, n);
  std::fclose(f);
  return t;
}

// A figure of /proc/PID/status in kB ("VmHWM:", "RssAnon:" ...); -1 when
// unknown.
long statusKb(pid_t pid, const char* field) {
  std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find(field);
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + std::strlen(field));
}

long peakRssKb = -1;       // at the end of the key cases
long startPeakRssKb = -1;  // the scratch card as it starts
double firstFrameMs = -1;  // from the fork to the first whole frame

// Drops the pages of file `path` from the page cache, once they are on
// the disk, so that the next start maps them as any first start would:
// pages a fresh link left in the cache can come in larger pieces, which
// count whole in the resident set.
void dropFromPageCache(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// The large project: the generator's 32,000 cards, its list built since
// the start (the editor offers to build it, as the project has none yet),
// and a card in each of the four windows.
constexpr const char* largeProject = "BENCH";
constexpr int largeCards = GENERATOR_MAX_CARDS;
constexpr uint64_t buildLimitUs = 120'000'000;
constexpr std::string_view buildQuestion = "Build now?";
constexpr std::string_view okayButton = "< Okay >";
constexpr std::string_view keyAltW = "\x1bw";
constexpr std::string_view keyAltDown = "\x1b[1;3B";  // the next linkword
constexpr std::string_view keyAltPgDn = "\x1b[6;3~";  // follow it
constexpr std::string_view keyEnter = "\r";

struct LargeRun {
  bool ran = false;
  long peakKb = -1;               // VmHWM at the end
  long anonKb = -1, fileKb = -1;  // what is resident at the end
  double buildMs = -1;            // from the Yes to the list file
};

std::u32string screenText(const Session& s) {
  std::u32string t;
  for (int r = 1; r < ROWS; ++r) t.append(s.cells[r].begin(), s.cells[r].end());
  return t;
}

// Opens the large project in `dir`, builds its list and fills the
// windows: window 1 keeps the Homecard, window k (2 to 4) gets a copy of
// it and follows its (k - 1)th linkword. False (after saying why) when the
// editor did not do so.
bool runLarge(const std::string& program, const std::string& dir, LargeRun& out) {
  Session s;
  if (!startSession(s, program, {largeProject}, dir, "keystroke_bench")) return false;
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "keystroke_bench: large project: %s\n", what);
    killSession(s);
    return false;
  };
  if (!pumpUntil(s, s.forkUs + startLimitUs,
                 [&] { return !s.inFrame && screenContains(s, buildQuestion); }))
    return fail("no question to build the list");
  pumpUntilQuiet(s, settleMs);
  const std::string listFile = dir + "/" + largeProject + ".LST";
  const uint64_t yesUs = nowUs();
  writeToProgram(s, "y");
  // A message the build leaves (the map of so many cards is too long for
  // its file) waits for a key; the list file is written after it.
  bool built = pumpUntil(s, yesUs + buildLimitUs, [&] {
    if (!s.inFrame && screenContains(s, okayButton)) {
      pumpUntilQuiet(s, quietMs);
      writeToProgram(s, keyEnter);
      pumpUntilQuiet(s, settleMs);
    }
    return std::filesystem::exists(listFile);
  });
  if (!built) return fail("no list file after the build");
  out.buildMs = double(nowUs() - yesUs) / 1000.0;
  pumpUntilQuiet(s, settleMs);
  if (std::filesystem::file_size(listFile) != 4004) return fail("the list file is not whole");
  if (!rowStartsWith(s, 0, statusbarStart)) return fail("no statusbar after the build");
  const std::u32string home = screenText(s);
  for (int k = 2; k <= 4; ++k) {
    const char digit[2] = {char('0' + k), 0};
    const char alt[3] = {'\x1b', char('0' + k), 0};
    bool ok = sendKeys(s, keyAltW, 1) && sendKeys(s, "t", 1) && sendKeys(s, digit, 1) &&
              sendKeys(s, keyEnter, 1) && sendKeys(s, alt, 1) && sendKeys(s, keyAltDown, k - 1) &&
              sendKeys(s, keyAltPgDn, 1);
    pumpUntilQuiet(s, settleMs);
    if (!ok || screenText(s) == home || !rowStartsWith(s, 0, statusbarStart))
      return fail("a window did not open the card of a link");
  }
  out.peakKb = statusKb(s.pid, "VmHWM:");
  out.anonKb = statusKb(s.pid, "RssAnon:");
  out.fileKb = statusKb(s.pid, "RssFile:");
  ExitCheck e = leave(s);
  killSession(s);
  if (!e.exited || e.code != 0) return fail("did not leave properly");
  out.ran = true;
  return true;
}

// The whole run: start, the cases, leave. False (after saying why)
// when the editor failed.
bool run(const std::string& program, const std::string& dir, int keys, std::vector<Case>& cases,
         ExitCheck& exit) {
  Session s;
  s.onFrameClosed = [](Session& t, size_t, uint64_t readUs) {
    if (firstFrameMs < 0) firstFrameMs = double(readUs - t.forkUs) / 1000.0;
  };
  if (!startSession(s, program, {cardName}, dir, "keystroke_bench")) return false;
  if (!pumpUntil(s, s.forkUs + startLimitUs, [&] {
        return !s.inFrame && rowStartsWith(s, 0, statusbarStart) && rowStartsWith(s, 1, "Line 01");
      })) {
    std::fprintf(stderr,
                 "keystroke_bench: no statusbar and card within %llu s (%zu bytes, %d frames%s)\n",
                 (unsigned long long)(startLimitUs / 1000000), s.out.size(), s.frames,
                 s.exited ? ", program ended" : "");
    killSession(s);
    return false;
  }
  pumpUntilQuiet(s, settleMs);
  // No keys: the card as it starts, for the memory figures alone.
  if (keys == 0) {
    startPeakRssKb = statusKb(s.pid, "VmHWM:");
    exit = leave(s);
    killSession(s);
    return true;
  }

  auto at = [&](int row, int col) { return s.row == row && s.col == col; };
  // Onto line 3, column 20, and one character typed and taken back so that
  // the card's changed mark is already showing when measuring starts.
  bool ok = sendKeys(s, keyDown, typeRow - 1) && sendKeys(s, keyRight, typeCol) &&
            sendKeys(s, "x", 1) && sendKeys(s, keyBackspace, 1);
  if (!ok || !at(typeRow, typeCol)) {
    std::fprintf(stderr, "keystroke_bench: could not put the cursor on row %d column %d (%s)\n",
                 typeRow, typeCol, ok ? "it is elsewhere" : "no answer");
    killSession(s);
    return false;
  }
  pumpUntilQuiet(s, settleMs);

  // A typed character pushes the rest of the line right; Backspace takes
  // it out again, so every 'x' lands in the same line.
  const std::u32string lineText(s.cells[typeRow].begin(), s.cells[typeRow].end());
  cases.push_back(makeCase("typed 'x' mid-line", typedBudgetBytes));
  ok = runCase(s, cases.back(), keys, {"x", keyBackspace}, {true, false}, [&](int index) {
    if (index == 1)
      return at(typeRow, typeCol) &&
             std::u32string(s.cells[typeRow].begin(), s.cells[typeRow].end()) == lineText;
    return at(typeRow, typeCol + 1) && s.cells[typeRow][typeCol] == U'x' &&
           s.cells[typeRow][typeCol + 1] == lineText[typeCol];
  });
  // Right and left in turn along the same line.
  if (ok) {
    cases.push_back(makeCase("cursor move in card", cursorBudgetBytes));
    ok = runCase(s, cases.back(), (keys + 1) / 2, {keyRight, keyLeft}, {true, true},
                 [&](int index) { return at(typeRow, typeCol + (index == 0 ? 1 : 0)); });
  }
  // Down and up in turn: the cursor and the statusbar's line field.
  if (ok) {
    cases.push_back(makeCase("cursor down in card", downBudgetBytes));
    ok = runCase(s, cases.back(), (keys + 1) / 2, {keyDown, keyUp}, {true, false},
                 [&](int index) { return at(typeRow + (index == 0 ? 1 : 0), typeCol); });
  }
  // Window 2 is empty, window 1 holds the card: each switch redraws the
  // whole card area.
  if (ok) {
    cases.push_back(makeCase("window switch redraw", redrawBudgetBytes));
    ok = runCase(s, cases.back(), (keys + 1) / 2, {keyAlt2, keyAlt1}, {true, true}, [&](int index) {
      if (index == 0) return rowStartsWith(s, 2, "          ") && at(1, 0);
      return rowStartsWith(s, 2, "Line 02") && at(typeRow, typeCol);
    });
  }
  // The whole screen sent again, as after the window changed.
  if (ok) {
    cases.push_back(makeCase("full repaint", repaintBudgetBytes));
    ok = runCase(s, cases.back(), std::max(2, keys / 5), {resizeSignal}, {true}, [&](int) {
      return rowStartsWith(s, 0, statusbarStart) && rowStartsWith(s, 2, "Line 02") &&
             at(typeRow, typeCol);
    });
  }
  // The card one line up and back.
  if (ok) {
    cases.push_back(makeCase("scroll by one line", scrollBudgetBytes));
    ok = runCase(s, cases.back(), (keys + 1) / 2, {keyCtrlZ, keyCtrlW}, {true, false},
                 [&](int index) {
                   return rowStartsWith(s, 1, index == 0 ? "Line 02" : "Line 01") &&
                          rowStartsWith(s, 24, index == 0 ? "Line 25" : "Line 24");
                 });
  }
  // A page on and back: to the card's end (the card area then shows its
  // last lines) and to its start.
  if (ok) {
    cases.push_back(makeCase("page down", pageBudgetBytes));
    ok = runCase(s, cases.back(), (keys + 1) / 2, {keyCtrlPgDn, keyCtrlPgUp}, {true, false},
                 [&](int index) { return rowStartsWith(s, 1, "Line 01") == (index == 1); });
  }
  if (ok) peakRssKb = statusKb(s.pid, "VmHWM:");
  if (!ok) {
    killSession(s);
    return false;
  }

  for (Case& c : cases) {
    const KeyResult& r = c.results[summarise(c).typical];
    c.typicalAnswer = s.out.substr(r.begin, r.bytes());
  }

  exit = leave(s, saveQuestion, "n");
  killSession(s);
  return true;
}

// The same keys to nano, where it is installed, on the same text in the
// same run, for comparison. Its screen is not checked but for the start.
struct Comparison {
  bool ran = false;
  double firstFrameMs = -1;
  long peakRssKb = -1;
  std::vector<Case> cases;
};

std::string findInPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t from = 0; from <= dirs.size();) {
    size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    std::string candidate = dirs.substr(from, to - from) + "/" + name;
    if (to > from && access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return "";
}

void runNano(const std::string& nano, const std::string& dir, int keys, Comparison& out) {
  Session s;
  if (!startSession(s, nano, {"-I", "nano.txt"}, dir, "keystroke_bench")) return;
  if (!pumpUntil(s, s.forkUs + startLimitUs, [&] { return screenContains(s, "Line 01"); })) {
    killSession(s);
    return;
  }
  out.firstFrameMs = double(s.lastReadUs - s.forkUs) / 1000.0;
  pumpUntilQuiet(s, settleMs);
  auto any = [](int) { return true; };
  bool ok = sendKeys(s, keyDown, typeRow - 1) && sendKeys(s, keyRight, typeCol);
  struct Keys {
    const char* name;
    std::string_view first, second;
    bool secondMeasured;
  };
  const Keys table[] = {
      {"typed 'x' mid-line", "x", keyBackspace, false},
      {"cursor move in card", keyRight, keyLeft, true},
      {"cursor down in card", keyDown, keyUp, false},
      {"full repaint", resizeSignal, resizeSignal, true},
      {"scroll by one line", "\x1b[1;3B", "\x1b[1;3A", false},  // Alt-Down, Alt-Up
      {"page down", "\x1b[6~", "\x1b[5~", false},
  };
  for (const Keys& k : table) {
    if (!ok) break;
    out.cases.push_back(makeCase(k.name, 0));
    const int rounds = k.first == resizeSignal ? std::max(1, keys / 10) : (keys + 1) / 2;
    ok = runCase(s, out.cases.back(), rounds, {k.first, k.second}, {true, k.secondMeasured}, any);
  }
  if (ok) {
    out.peakRssKb = statusKb(s.pid, "VmHWM:");
    out.ran = true;
  }
  writeToProgram(s, "\x18");  // ^X, and no to saving
  pumpUntil(s, nowUs() + 1'000'000, [&] { return screenContains(s, "Save modified buffer"); });
  writeToProgram(s, "n");
  pumpUntil(s, nowUs() + exitLimitUs, [&] { return s.exited; });
  killSession(s);
}

// The figures of the key cases, and nano's beside them.
void reportKeys(const std::vector<Case>& cases, const Comparison& nano, const std::string& nanoPath,
                bool verbose) {
  std::printf("%-22s %17s %20s %18s\n", "", "bytes/key", "latency ms", "CPU ms/key");
  std::printf("%-22s %8s %8s %6s %6s %6s %6s %6s %6s\n", "case", "median", "max", "median", "p99",
              "max", "stat", "run", "median");
  for (const Case& c : cases) {
    const Summary m = summarise(c);
    std::printf("%-22s %8zu %8zu %6.3f %6.3f %6.3f %6s %6s %6s\n", c.name, m.medianBytes,
                m.maxBytes, m.medianMs, m.p99Ms, m.maxMs, millis(c.statCpuMsPerKey).c_str(),
                millis(c.runCpuMsPerKey).c_str(), millis(m.medianCpuMs).c_str());
  }
  std::printf(
      "(%d keys a case; the typing run sends %d, each 'x' followed by an unmeasured\n"
      " Backspace. Latency: key written to last byte of its frame. CPU: 'stat' is\n"
      " utime+stime and 'run' the schedstat run time, over the whole run per key sent;\n"
      " 'median' is schedstat per measured key, which a loaded machine can shift\n"
      " between neighbouring keys)\n",
      int(cases[0].results.size()), cases[0].runKeys);
  std::printf("what one answer of the median size is made of (bytes):\n");
  for (const Case& c : cases) {
    const Breakdown b = breakDown(c.typicalAnswer);
    std::printf("%-22s %4zu = sync %zu, cursor moves %zu (%d), SGR %zu (%d), text %zu (%d cells)",
                c.name, c.typicalAnswer.size(), b.sync, b.cursorMove, b.moves, b.sgr, b.sgrs,
                b.text, b.textCells);
    if (b.cursorState) std::printf(", cursor state %zu", b.cursorState);
    if (b.erase) std::printf(", erase %zu", b.erase);
    if (b.rowShift) std::printf(", row shift %zu", b.rowShift);
    if (b.otherControl) std::printf(", other %zu", b.otherControl);
    std::printf("\n");
    if (verbose) std::printf("  %s\n", escaped(c.typicalAnswer).c_str());
  }
  for (const Case& c : cases)
    if (c.wrongScreens)
      std::printf("warning: %s: %d screens not as expected after a key\n", c.name, c.wrongScreens);

  std::printf(
      "budget: typed character <= %zu bytes, cursor move <= %zu bytes, cursor down <= %zu "
      "bytes,\n        window switch <= %zu bytes, full repaint <= %zu bytes, scroll <= %zu "
      "bytes,\n        page down <= %zu bytes, processing < %.1f ms a key\n",
      typedBudgetBytes, cursorBudgetBytes, downBudgetBytes, redrawBudgetBytes, repaintBudgetBytes,
      scrollBudgetBytes, pageBudgetBytes, processingBudgetMs);
  for (const Case& c : cases) {
    const Summary m = summarise(c);
    // The larger of the two whole-run figures: ticks are coarse, and not
    // every kernel keeps schedstat.
    const double cpu = std::max(c.runCpuMsPerKey, c.statCpuMsPerKey);
    std::printf("%-22s bytes: %s (max %zu)  processing: %s (%s ms CPU a key)\n", c.name,
                verdict(m.maxBytes <= c.budgetBytes), m.maxBytes,
                cpu < 0 ? "unknown" : verdict(cpu < processingBudgetMs), millis(cpu).c_str());
  }

  if (firstFrameMs >= 0) std::printf("first frame: %.1f ms after the start\n", firstFrameMs);

  if (nano.ran) {
    std::printf("side by side in this run (%s), median bytes a key:\n", nanoPath.c_str());
    std::printf("%-22s %8s %8s\n", "case", "corvane", "nano");
    for (const Case& c : cases) {
      auto other = std::find_if(nano.cases.begin(), nano.cases.end(),
                                [&](const Case& n) { return std::strcmp(n.name, c.name) == 0; });
      std::printf("%-22s %8zu", c.name, summarise(c).medianBytes);
      if (other != nano.cases.end())
        std::printf(" %8zu\n", summarise(*other).medianBytes);
      else
        std::printf(" %8s\n", "-");
    }
    std::printf("%-22s %8.1f %8.1f\n", "first frame ms", firstFrameMs, nano.firstFrameMs);
    std::printf("%-22s %8ld %8ld\n", "peak resident kB", peakRssKb, nano.peakRssKb);
  } else {
    std::printf("nano: %s\n", nanoPath.empty() ? "not installed, no comparison" : "did not run");
  }
}

// The peak resident sets: the scratch card's and the large project's.
void reportMemory(const LargeRun& large, bool ran) {
  std::printf(
      "memory, each from a run of its own with the program's pages first dropped from the\n"
      "page cache, as at a first start (a program just linked can show a few hundred kB more):\n");
  if (startPeakRssKb >= 0) std::printf("peak resident set, scratch card: %ld kB\n", startPeakRssKb);
  if (!ran) {
    std::printf("peak resident set, %d-card project: the run failed\n", largeCards);
    return;
  }
  std::printf(
      "peak resident set, %d-card project, list built, four windows: %ld kB\n"
      "  (resident at the end: %ld kB anonymous, %ld kB of files; list built in %.0f ms)\n",
      largeCards, large.peakKb, large.anonKb, large.fileKb, large.buildMs);
}

}  // namespace

int main(int argc, char** argv) {
  bool verbose = false, memoryOnly = false;
  std::vector<const char*> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verbose") == 0)
      verbose = true;
    else if (std::strcmp(argv[i], "--memory") == 0)
      memoryOnly = true;
    else
      args.push_back(argv[i]);
  }
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: keystroke_bench [--verbose] [--memory] PATH_TO_CORVANE [KEYS]\n");
    return 2;
  }
  char* resolved = realpath(args[0], nullptr);
  if (!resolved || access(resolved, X_OK) != 0) {
    std::fprintf(stderr, "keystroke_bench: %s is not an executable\n", args[0]);
    return 2;
  }
  const std::string program = resolved;
  free(resolved);
  const int keys = memoryOnly         ? 0
                   : args.size() == 2 ? std::max(2, std::atoi(args[1]))
                                      : DEFAULT_KEYS;

  char scratch[] = "/tmp/corvane-kbench-XXXXXX";
  if (!mkdtemp(scratch)) {
    std::perror("keystroke_bench: mkdtemp");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  std::string card;
  if (!writeCardFile(scratch, card)) {
    std::perror("keystroke_bench: writing the card");
    return 2;
  }

  std::printf(
      "keystroke_bench: %s %s (%d lines of %d), %d keys a case in %dx%d, "
      "TERM=xterm-256color\n",
      program.c_str(), cardName, cardLines, lineLength, keys, COLS, ROWS);
  std::vector<Case> cases;
  ExitCheck e;
  bool ran = memoryOnly || run(program, scratch, keys, cases, e);
  Comparison nano;
  const std::string nanoPath = findInPath("nano");
  if (ran && !memoryOnly && !nanoPath.empty()) {
    FILE* f = std::fopen((std::string(scratch) + "/nano.txt").c_str(), "w");
    bool written = f && std::fwrite(card.data(), 1, card.size(), f) == card.size();
    if (f) written = std::fclose(f) == 0 && written;
    if (written) runNano(nanoPath, scratch, keys, nano);
  }
  std::vector<Case> none;
  ExitCheck startOnly;
  if (ran) {
    dropFromPageCache(program);
    ran = run(program, scratch, 0, none, startOnly);
    if (memoryOnly) e = startOnly;
  }
  const bool cardKept = readFile(std::string(scratch) + "/" + cardName) == card;
  LargeRun large;
  bool largeRan = false;
  if (ran) {
    const std::string dir = std::string(scratch) + "/large";
    GeneratedProject generated;
    std::error_code made;
    std::filesystem::create_directory(dir, made);
    const std::string problem =
        made ? made.message() : generateProject(dir, largeProject, largeCards, 1, &generated);
    dropFromPageCache(program);
    if (problem.empty())
      largeRan = runLarge(program, dir, large);
    else
      std::fprintf(stderr, "keystroke_bench: generating the project: %s\n", problem.c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  if (!ran) {
    std::printf("keystroke_bench: the editor failed\n");
    return 1;
  }

  if (!memoryOnly) reportKeys(cases, nano, nanoPath, verbose);
  reportMemory(large, largeRan);
  if (!e.exited) {
    std::fprintf(stderr, "keystroke_bench: still running %llu s after Alt-F4\n",
                 (unsigned long long)(exitLimitUs / 1000000));
    return 1;
  }
  std::printf("exit: code %d%s, terminal %s, card file %s\n", e.code,
              e.asked ? " after \"Save changes?\" answered No" : "",
              e.restored() ? "restored" : "NOT restored", cardKept ? "unchanged" : "CHANGED");
  return e.code == 0 && e.restored() && largeRan ? 0 : 1;
}
