// startup_bench PATH_TO_CORVANE [STARTS]: runs the editor in an 80 x 25
// pseudo-terminal and measures its interactive budgets: time and bytes to
// the first screen and to the full statusbar after the banner, the CPU time
// and wake-ups of the idle editor, and that Alt-F4 leaves with exit code 0
// and the terminal given back. It reports; it does not judge. The exit status
// is non-zero only when the editor failed to start or to leave properly.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

namespace {

using namespace bench;

constexpr int DEFAULT_STARTS = 20;
constexpr std::string_view statusbarStart = "Esc:Menu";

// The budgets the figures are held against.
constexpr double firstScreenBudgetMs = 5.0;
constexpr uint64_t idleWakeupBudget = 0;
constexpr double idleCpuBudgetPercent = 0.0;

// Time limits for the editor to do its part; going past one is a failure.
constexpr uint64_t startLimitUs = 5'000'000;
constexpr uint64_t statusbarLimitUs = 5'000'000;
constexpr uint64_t settleUs = 1'500'000;  // idle measurement starts this long after fork
constexpr uint64_t idleUs = 5'000'000;

// When the first frame and the first one with the full statusbar closed,
// counted from the fork, and the bytes read by then; 0 until seen.
struct Milestones {
  uint64_t firstFrameUs = 0;
  size_t firstFrameBytes = 0;
  uint64_t statusbarUs = 0;
  size_t statusbarBytes = 0;
};

std::string byteRange(std::vector<size_t> v) {
  std::sort(v.begin(), v.end());
  char text[64];
  if (v.front() == v.back())
    std::snprintf(text, sizeof text, "%zu bytes", v.front());
  else
    std::snprintf(text, sizeof text, "%zu-%zu bytes", v.front(), v.back());
  return text;
}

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
  Milestones m;
  s.onFrameClosed = [&m](Session& t, size_t end, uint64_t readUs) {
    if (m.firstFrameUs == 0) {
      m.firstFrameUs = readUs - t.forkUs;
      m.firstFrameBytes = end;
    }
    if (m.statusbarUs == 0 && rowStartsWith(t, 0, statusbarStart)) {
      m.statusbarUs = readUs - t.forkUs;
      m.statusbarBytes = end;
    }
  };
  if (!startSession(s, program, {}, dir, "startup_bench")) return false;
  bool ok = pumpUntil(s, s.forkUs + startLimitUs, [&] { return m.firstFrameUs != 0; });
  if (!ok) {
    std::fprintf(stderr, "startup_bench: no complete frame within %llu s (%zu bytes read%s)\n",
                 (unsigned long long)(startLimitUs / 1000000), s.out.size(),
                 s.exited ? ", program ended" : "");
    killSession(s);
    return false;
  }
  // The statusbar may come in a change too small to be framed.
  ok = pumpUntil(s, s.forkUs + statusbarLimitUs, [&] {
    if (m.statusbarUs == 0 && !s.inFrame && rowStartsWith(s, 0, statusbarStart)) {
      m.statusbarUs = s.lastReadUs - s.forkUs;
      m.statusbarBytes = s.out.size();
    }
    return m.statusbarUs != 0;
  });
  if (!ok) {
    std::fprintf(stderr, "startup_bench: no \"Esc:Menu\" statusbar within %llu s (%d frames)\n",
                 (unsigned long long)(statusbarLimitUs / 1000000), s.frames);
    killSession(s);
    return false;
  }
  fig.firstFrameMs.push_back(double(m.firstFrameUs) / 1000.0);
  fig.firstFrameBytes.push_back(m.firstFrameBytes);
  fig.statusbarMs.push_back(double(m.statusbarUs) / 1000.0);
  fig.statusbarBytes.push_back(m.statusbarBytes);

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
