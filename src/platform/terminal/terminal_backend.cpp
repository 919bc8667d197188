// The terminal backend: raw mode, the terminal's input modes, the
// presenter's output, poll()-based waiting and the signals that must give
// the terminal back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// terminfo, from libtinfo. Its header defines macros named after every
// capability (lines, columns, buttons...), so only these four are declared.
extern "C" {
int setupterm(const char* term, int fd, int* err);
int tigetflag(const char* name);
int tigetnum(const char* name);
char* tigetstr(const char* name);
}

#include "platform/backend.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/input_decoder.h"
#include "platform/key_codes.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/terminal/picture_presenter.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_modes.h"

namespace {

constexpr char kittyPush[] = "\x1b[>1u";

struct Terminal {
  bool started = false;
  bool stopped = false;
  bool released = false;  // handed to a child program
  termios saved{};
  PresenterState presenter;
  DecoderState decoder;
  std::string out;
  int rows = 25, cols = 80;
  bool tooSmall = false;
  bool tooSmallShown = false;  // the "needs 80 x 25" line is on the terminal
  // Alt-F4 typed while the terminal was too small: it is taken once the
  // page can be shown, so that a question about unsaved cards is seen.
  bool quitHeld = false;
  InputEvent heldQuit{};
  bool kitty = false;
  // What the terminal told of its pictures.
  bool attrsSeen = false;  // the device attributes came back
  bool sixel = false;
  bool kittyGraphics = false;
  PicturePresenterState picture;
  bool pictureShown = false;
  bool pixelMouseReply = false;  // mouse reports in pixels are on offer
  bool cellSizeSeen = false;
  int mouseButtons = 2;
  bool canInsertDelete = false;  // terminfo offers ich and dch
  uint64_t presentedUs = 0;      // when the screen was last shown
  uint64_t polledUs = 0;         // when the terminal was last asked for input without waiting
};

Terminal tty;
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t pendingResize = 0;
volatile sig_atomic_t pendingStop = 0;  // the signal that asks the program to end
struct termios* savedForSignals = nullptr;
struct termios rawForSignals {};
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t resumed = 0;  // continued after a stop: the modes were sent again

void writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += w;
    n -= size_t(w);
  }
}

// Async-signal-safe: puts the terminal back from inside a signal handler.
void restoreFromSignal() {
  if (!terminalTaken) return;
  terminalTaken = 0;
  ::write(STDOUT_FILENO, leaveModes, sizeof leaveModes - 1);
  if (savedForSignals) ::tcsetattr(STDIN_FILENO, TCSANOW, savedForSignals);
}

void onCrash(int sig) {
  restoreFromSignal();
  // The handler was reset on entry: the signal now does what it would have.
  ::raise(sig);
}

void onNotice(int sig) {
  int saved = errno;
  if (sig == SIGWINCH)
    pendingResize = 1;
  else if (!pendingStop)
    pendingStop = sig;
  else {
    // A second request while the first is being handled: leave at once.
    restoreFromSignal();
    ::_exit(128 + sig);
  }
  char c = 0;
  if (signalPipe[1] >= 0) ::write(signalPipe[1], &c, 1);
  errno = saved;
}

// Stopped from outside (kill -TSTP; the keyboard sends no such signal in raw
// mode): the terminal is given back while the program is stopped and taken
// again when it continues. Only async-signal-safe calls.
void onStop(int) {
  int saved = errno;
  bool taken = terminalTaken;
  restoreFromSignal();
  ::signal(SIGTSTP, SIG_DFL);
  // SIGTSTP is blocked while its handler runs: unblock it so the stop
  // happens now rather than on return, which would call this handler again.
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &tstp, nullptr);
  // Continued.
  struct sigaction again {};
  again.sa_handler = onStop;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  ::sigaction(SIGTSTP, &again, nullptr);
  if (taken) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &rawForSignals);
    ::write(STDOUT_FILENO, enterModes, sizeof enterModes - 1);
    terminalTaken = 1;
    resumed = 1;
    pendingResize = 1;  // repaint everything
    char c = 0;
    if (signalPipe[1] >= 0) ::write(signalPipe[1], &c, 1);
  }
  errno = saved;
}

void installSignals() {
  if (::pipe(signalPipe) == 0) {
    for (int fd : signalPipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction notice {};
  notice.sa_handler = onNotice;
  sigemptyset(&notice.sa_mask);
  notice.sa_flags = SA_RESTART;
  // Every signal whose default would end the program quietly ends it as
  // SIGTERM does: the unsaved cards copied, the terminal given back.
  for (int sig : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF})
    ::sigaction(sig, &notice, nullptr);
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  ::sigaction(SIGTSTP, &stop, nullptr);
  struct sigaction crash {};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS})
    ::sigaction(sig, &crash, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

void readTerminalSize() {
  struct winsize ws {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    tty.rows = ws.ws_row;
    tty.cols = ws.ws_col;
  }
  tty.tooSmall = tty.rows < SCREEN_ROWS || tty.cols < SCREEN_COLS;
  // Inserting or deleting a character shifts the whole terminal row: only
  // when the page is exactly as wide does nothing outside it move.
  tty.presenter.insertDelete = tty.canInsertDelete && tty.cols == SCREEN_COLS;
  tty.presenter.termRows = tty.rows;
  tty.presenter.termCols = tty.cols;
}

// Colours and the Backspace byte from terminfo.
void readCapabilities(BackendInfo* info) {
  int err = 0;
  int colours = 16;
  bool known = ::setupterm(nullptr, STDOUT_FILENO, &err) == 0;
  if (known) {
    // A terminal without the capability (-1, as vt100) has no colours.
    int n = ::tigetnum("colors");
    colours = n > 0 ? n : 0;
    auto has = [](const char* name) {
      const char* cap = ::tigetstr(name);
      return cap && cap != reinterpret_cast<char*>(-1) && cap[0];
    };
    tty.canInsertDelete = (has("ich") || has("ich1")) && (has("dch") || has("dch1"));
    tty.presenter.insertDelete = tty.canInsertDelete && tty.cols == SCREEN_COLS;
    tty.presenter.eraseChars = ::tigetflag("bce") > 0 && has("ech");
    tty.presenter.insertLines = has("il") && has("dl");
    tty.presenter.scrollRegion = has("csr") && has("indn") && has("rin");
    const char* kbs = ::tigetstr("kbs");
    if (kbs && kbs != reinterpret_cast<char*>(-1) && kbs[0] && !kbs[1])
      tty.decoder.backspaceByte = uint8_t(kbs[0]);
  }
  const char* noColour = std::getenv("NO_COLOR");
  bool mono = (noColour && *noColour) || colours < 8;
  tty.presenter.colours = mono ? TERM_MONO : colours >= 16 ? TERM_COLOURS_16 : TERM_COLOURS_8;
  info->colour = !mono;
  info->colourUnknown = !known && !mono;
  info->mouseButtons = tty.mouseButtons;
}

uint64_t nowMs() { return backendNowUs() / 1000; }

void handleEvents(std::vector<InputEvent>& events) {
  for (const InputEvent& ev : events) {
    if (ev.kind == INPUT_REPLY) {
      if (ev.reply == REPLY_DEVICE_ATTRS) {
        tty.attrsSeen = true;
        tty.sixel = ev.value != 0;
      }
      if (ev.reply == REPLY_KITTY_GRAPHICS) tty.kittyGraphics = true;
      if (ev.reply == REPLY_CELL_SIZE && (ev.value & 0xFFFF) && (ev.value >> 16)) {
        tty.picture.cellWidth = ev.value & 0xFFFF;
        tty.picture.cellHeight = ev.value >> 16;
        tty.cellSizeSeen = true;
      }
      if (ev.reply == REPLY_PIXEL_MOUSE) tty.pixelMouseReply = ev.value != 0;
      // Pixels are no use without the size of a cell to map them by.
      tty.picture.pixelMouse = tty.pixelMouseReply && tty.cellSizeSeen;
      if (tty.picture.pixelMouseOn)
        kitSetPixelMouse(true, tty.picture.cellWidth, tty.picture.cellHeight);
      if (ev.reply == REPLY_KITTY_FLAGS && !tty.kitty) {
        tty.kitty = true;
        writeAll(STDOUT_FILENO, kittyPush, sizeof kittyPush - 1);
      }
      continue;
    }
    // While the page cannot be shown nothing may act on it unseen: input
    // is dropped, but for the way out.
    if (tty.tooSmall) {
      if (ev.kind == INPUT_KEY && ev.key == KEY_ALT_F4) {
        tty.quitHeld = true;
        tty.heldQuit = ev;
      }
      continue;
    }
    postInputEvent(ev);
  }
  events.clear();
}

[[noreturn]] void leaveOnSignal(int sig) {
  // Unsaved cards go to the recovery directory before anything else.
  runStopHandler();
  backendStop();
  tellWhereRecoveryWent();
  std::_Exit(128 + sig);
}

// Returns true when it passed on input held while the terminal was too small.
bool handleSignals() {
  char buf[64];
  while (signalPipe[0] >= 0 && ::read(signalPipe[0], buf, sizeof buf) > 0) {
  }
  const bool wasStopped = resumed;
  if (resumed) {
    resumed = 0;
    tty.kitty = false;  // the keyboard protocol was popped; the query's answer pushes it again
    tty.picture.pixelMouseOn = false;  // and the mouse is back to cells until a picture is sent
  }
  bool posted = false;
  if (pendingResize) {
    pendingResize = 0;
    readTerminalSize();
    // A resize keeps the terminal's modes; a stop gave them back to the shell.
    if (wasStopped)
      presenterInvalidate(tty.presenter);
    else
      presenterForgetCells(tty.presenter);
    tty.picture.shown = false;  // a picture is sent again in full
    writeAll(STDOUT_FILENO, cellSizeQuery, sizeof cellSizeQuery - 1);
    tty.tooSmallShown = false;
    if (!tty.tooSmall && tty.quitHeld) {
      tty.quitHeld = false;
      postInputEvent(tty.heldQuit);
      posted = true;
    }
  }
  if (pendingStop) leaveOnSignal(pendingStop);
  return posted;
}

// Waits up to `timeoutMs` (-1: no limit) for input or a signal and takes
// whatever arrived. Returns true when something did.
bool pollOnce(int timeoutMs) {
  int esc = decoderTimeoutMs(tty.decoder, nowMs());
  if (esc >= 0 && (timeoutMs < 0 || esc < timeoutMs)) timeoutMs = esc;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
  int n = ::poll(fds, signalPipe[0] >= 0 ? 2 : 1, timeoutMs);
  std::vector<InputEvent> events;
  if (n < 0) return errno == EINTR && handleSignals();
  bool got = fds[1].revents && handleSignals();
  if (fds[0].revents & POLLIN) {
    uint8_t buf[4096];
    ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
    if (r > 0) {
      tty.decoder.numLock = numLockFlag;
      decodeBytes(tty.decoder, buf, size_t(r), nowMs(), events);
      got = true;
    } else if ((r < 0 && errno != EINTR && errno != EAGAIN) ||
               (r == 0 && (fds[0].revents & POLLHUP))) {
      leaveOnSignal(SIGHUP);  // the terminal has gone
    }
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    leaveOnSignal(SIGHUP);
  }
  decodeTimeout(tty.decoder, nowMs(), events);
  if (!events.empty()) got = true;
  handleEvents(events);
  return got;
}

// A graphics mode's screen: the means is chosen when the first picture
// is shown, once the terminal has answered the start's queries (or has
// had a moment to).
void presentPicture(const Framebuffer& fb) {
  if (!tty.pictureShown) {
    uint64_t deadline = backendNowUs() + 300000;
    while (!tty.attrsSeen && backendNowUs() < deadline) pollOnce(50);
    const char* colourTerm = std::getenv("COLORTERM");
    tty.picture.trueColour =
        colourTerm && (std::strstr(colourTerm, "truecolor") || std::strstr(colourTerm, "24bit"));
    tty.picture.means = choosePictureMeans(std::getenv("CORVANE_GRAPHICS"), std::getenv("TMUX"),
                                           tty.kittyGraphics, tty.sixel);
    tty.pictureShown = true;
  }
  static std::vector<uint8_t> shown;
  kitComposeShown(shown);
  tty.out.clear();
  presentPicture(tty.picture, fb, shown, tty.out);
  if (!tty.out.empty()) writeAll(STDOUT_FILENO, tty.out.data(), tty.out.size());
  kitSetPixelMouse(tty.picture.pixelMouseOn, tty.picture.cellWidth, tty.picture.cellHeight);
}

void presentTooSmall() {
  tty.out.assign("\x1b[0m\x1b[H\x1b[2J");
  char line[96];
  std::snprintf(line, sizeof line, "Corvane needs 80 x 25 cells (now %d x %d)", tty.cols, tty.rows);
  tty.out.append(line, std::strlen(line) < size_t(tty.cols) ? std::strlen(line) : size_t(tty.cols));
  writeAll(STDOUT_FILENO, tty.out.data(), tty.out.size());
}

}  // namespace

void backendStart(BackendInfo* info) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("corvane: standard input and output must be a terminal\n", stderr);
    std::exit(1);
  }
  readCapabilities(info);
  ::tcgetattr(STDIN_FILENO, &tty.saved);
  static struct termios savedCopy;
  savedCopy = tty.saved;
  savedForSignals = &savedCopy;
  installSignals();
  termios raw = tty.saved;
  // Raw: Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q are editor keys, not signals.
  raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  rawForSignals = raw;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  terminalTaken = 1;
  tty.started = true;
  tty.stopped = false;
  writeAll(STDOUT_FILENO, enterModes, sizeof enterModes - 1);
  readTerminalSize();
  tty.out.reserve(64 * 1024);
}

int backendMouseButtons() { return tty.mouseButtons; }

void backendStop() {
  if (!tty.started || tty.stopped) return;
  tty.stopped = true;
  tty.started = false;
  terminalTaken = 0;
  writeAll(STDOUT_FILENO, leaveModes, sizeof leaveModes - 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
}

void backendPresent() {
  if (!tty.started || tty.released) return;
  tty.presentedUs = backendNowUs();
  if (tty.tooSmall) {
    if (!tty.tooSmallShown) presentTooSmall();
    tty.tooSmallShown = true;
    presenterInvalidate(tty.presenter);
    return;
  }
  if (const Framebuffer* fb = kitFramebuffer()) {
    presentPicture(*fb);
    return;
  }
  if (tty.pictureShown) {
    // The text page comes back whole, as it was before the picture.
    tty.out.clear();
    endPicture(tty.picture, tty.out);
    writeAll(STDOUT_FILENO, tty.out.data(), tty.out.size());
    kitSetPixelMouse(false, 0, 0);
    tty.pictureShown = false;
    presenterInvalidate(tty.presenter);
  }
  Frame f;
  f.cells = displayedPage();
  bool block = false;
  cursorState(&f.cursorRow, &f.cursorCol, &block);
  f.cursorBlock = block;
  f.blinkEnabled = blinkEnabled();
  tty.out.clear();
  presentFrame(tty.presenter, f, tty.out);
  if (!tty.out.empty()) writeAll(STDOUT_FILENO, tty.out.data(), tty.out.size());
}

void backendWaitInput(int timeoutMs) {
  if (!tty.started) return;
  if (timeoutMs < 0) {
    // Only a real arrival ends the wait; a resize repaints and goes on waiting.
    while (!pollOnce(-1)) backendPresent();
    return;
  }
  pollOnce(timeoutMs);
}

// Long work (a list build, a search through every card) looks for a key
// between its steps. The terminal is asked at most every 2 ms, so that a
// step costs no system call, and the screen drawn so far is shown every
// 40 ms, so that progress can be seen.
void backendPollInput() {
  if (!tty.started) return;
  uint64_t now = backendNowUs();
  if (now - tty.presentedUs >= 40000) backendPresent();
  if (now - tty.polledUs < 2000) return;
  tty.polledUs = now;
  pollOnce(0);
}

void backendSleep(int ms) {
  uint64_t deadline = backendNowUs() + uint64_t(ms) * 1000;
  for (;;) {
    uint64_t now = backendNowUs();
    if (now >= deadline) return;
    if (!tty.started) {
      struct timespec ts = {0, long((deadline - now) * 1000)};
      ::nanosleep(&ts, nullptr);
      return;
    }
    pollOnce(int((deadline - now + 999) / 1000));
  }
}

uint64_t backendNowUs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

void backendBell() { writeAll(STDOUT_FILENO, "\a", 1); }

// There is no speaker; tones keep their timing and stay silent.
void backendSpeaker(int) {}
void backendTone(int, int) {}

void backendReleaseTerminal() {
  if (!tty.started || tty.released) return;
  tty.released = true;
  terminalTaken = 0;
  writeAll(STDOUT_FILENO, leaveModes, sizeof leaveModes - 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
}

// As after a stop from outside: the modes again, the keyboard protocol
// asked for anew, and the whole page repainted at the size the terminal
// has now.
void backendRetakeTerminal() {
  if (!tty.released) return;
  tty.released = false;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &rawForSignals);
  writeAll(STDOUT_FILENO, enterModes, sizeof enterModes - 1);
  terminalTaken = 1;
  tty.kitty = false;
  readTerminalSize();
  presenterInvalidate(tty.presenter);
  tty.tooSmallShown = false;
}

int backendRunChild(const char* program, char* const argv[], bool search, int* error) {
  // The exec's failure comes back through a pipe that closes on success.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    *error = errno;
    return -1;
  }
  // Like system(): Ctrl-C and Ctrl-Backslash are the child's alone, and a stop
  // from the keyboard stops the editor with it, to continue together.
  struct sigaction ignore {
  }, standard{}, oldInt{}, oldQuit{}, oldTstp{};
  ignore.sa_handler = SIG_IGN;
  standard.sa_handler = SIG_DFL;
  sigemptyset(&ignore.sa_mask);
  sigemptyset(&standard.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  ::sigaction(SIGTSTP, &standard, &oldTstp);
  pid_t pid = ::fork();
  if (pid == 0) {
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGWINCH, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2,
                    SIGALRM, SIGVTALRM, SIGPROF, SIGXFSZ})
      ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::close(report[0]);
    if (search)
      ::execvp(program, argv);
    else
      ::execv(program, argv);
    int e = errno;
    writeAll(report[1], reinterpret_cast<const char*>(&e), sizeof e);
    ::_exit(127);
  }
  int failure = pid < 0 ? errno : 0;
  ::close(report[1]);
  if (pid > 0) {
    int e = 0;
    ssize_t n;
    do n = ::read(report[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    if (n == ssize_t(sizeof e)) failure = e;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  ::sigaction(SIGTSTP, &oldTstp, nullptr);
  if (failure) {
    *error = failure;
    return -1;
  }
  return 0;
}

void backendConsoleWrite(const char* text) { writeAll(STDERR_FILENO, text, std::strlen(text)); }

void backendExit(int code) {
  backendStop();
  std::exit(code);
}
