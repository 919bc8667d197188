/*
 * Runs the program without a terminal: input comes from a parsed key script, time is a counter,
 * and output is recorded for inspection. headlessAddScript turns text into timed events; when the
 * program polls, sleeps or waits, deliverDue passes those whose time has come to postInputEvent.
 * The clock stands still while the program computes and moves on in backendSleep and
 * backendWaitInput, so runs do not depend on machine speed. One global object holds the script,
 * the clock, the decoder and the recordings. Call headlessReset before the setters and scripts,
 * since it discards what they stored.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/input_decoder.h"
#include "platform/key_codes.h"
#include "platform/key_names.h"
#include "platform/screen.h"

namespace {

// Microseconds that one tick of a Wait item adds to the script time.
constexpr uint64_t TICK_US = 54945;

struct ScriptEvent {
  uint64_t at = 0;   // virtual time at which it arrives
  bool raw = false;  // bytes for the terminal decoder
  std::string bytes;
  // A keypad key by name, read when it arrives: it follows the program's
  // NumLock flag of that moment, as a terminal's keypad does.
  std::string name;
  InputEvent ev;
};

// The state sits in one object so that headlessReset can restore the defaults by a single
// assignment.
struct Headless {
  std::deque<ScriptEvent> script;
  // Runs ahead of `clock` while a script with waits is being added; the two meet again as the
  // waits are played.
  uint64_t scriptTime = 0;  // arrival time of the next event added
  uint64_t clock = 0;
  uint8_t buttons = 0;  // mouse buttons held, as the script left them
  int beeps = 0;
  std::vector<HeadlessTone> tones;
  int presents = 0;
  bool taken = false;
  bool colour = true;
  bool colourUnknown = false;
  bool mouse = true;
  std::string console;
  DecoderState decoder;
  std::vector<std::vector<uint16_t>> frames;
  bool released = false;
  std::vector<HeadlessChild> children;
  void (*childAction)() = nullptr;
  std::vector<HeadlessPicture> pictures;
  int pixelCellWidth = 0, pixelCellHeight = 0;
  bool pixelMouseOn = false;
};

Headless h;

// An event takes one of three forms: a keypad name translated now, a ready event posted as it is,
// or raw bytes that the decoder may turn into several events or none yet.
void deliver(const ScriptEvent& e) {
  if (!e.name.empty()) {
    InputEvent ev = e.ev;
    ev.key = keyCodeFromName(e.name, numLockFlag, &ev.shift);
    if (ev.key) postInputEvent(ev);
    return;
  }
  if (!e.raw) {
    postInputEvent(e.ev);
    return;
  }
  std::vector<InputEvent> out;
  // The decoder reads keypad sequences by its own copy of the flag, so the copy is refreshed
  // before each batch of bytes.
  h.decoder.numLock = numLockFlag;
  decodeBytes(h.decoder, reinterpret_cast<const uint8_t*>(e.bytes.data()), e.bytes.size(),
              h.clock / 1000, out);
  for (const InputEvent& ev : out) postInputEvent(ev);
}

// Delivers every script event that has arrived by now; true if any. A
// keypad key waits until the keys before it have been read, so that it is
// read with the NumLock flag of that moment.
bool deliverDue() {
  bool any = false;
  while (!h.script.empty() && h.script.front().at <= h.clock) {
    // Keys posted in this round still sit in the event queue, where peekKeyBuffer does not look;
    // `any` covers those, the peek covers keys already moved to the buffer.
    if (!h.script.front().name.empty() && (any || peekKeyBuffer())) break;
    deliver(h.script.front());
    h.script.pop_front();
    any = true;
  }
  std::vector<InputEvent> out;
  // A lone Esc becomes a key by time passing, not by a new event, so the timeout is checked even
  // when the script had nothing due.
  decodeTimeout(h.decoder, h.clock / 1000, out);
  for (const InputEvent& ev : out) postInputEvent(ev);
  return any || !out.empty();
}

void addKey(uint16_t code, uint8_t shift) {
  ScriptEvent e;
  e.at = h.scriptTime;
  e.ev.kind = INPUT_KEY;
  e.ev.key = code;
  e.ev.shift = shift;
  h.script.push_back(e);
}

// `buttons` is the full set held after the report, not a change. It is remembered so that a later
// Press can add to it and a Move can repeat it.
void addMouse(int x, int y, uint8_t buttons) {
  ScriptEvent e;
  e.at = h.scriptTime;
  e.ev.kind = INPUT_MOUSE;
  e.ev.x = int16_t(x);
  e.ev.y = int16_t(y);
  e.ev.buttons = buttons;
  h.buttons = buttons;
  h.script.push_back(e);
}

// "c,r" -> column and row.
bool parseCell(std::string_view s, int* col, int* row) {
  size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  std::string_view a = s.substr(0, comma), b = s.substr(comma + 1);
  while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
  while (!b.empty() && b.front() == ' ') b.remove_prefix(1);
  auto r1 = std::from_chars(a.data(), a.data() + a.size(), *col);
  auto r2 = std::from_chars(b.data(), b.data() + b.size(), *row);
  return r1.ec == std::errc() && r2.ec == std::errc();
}

// Raw bytes with C escapes: \e, \x1b, \r, \n, \t, \\.
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 'e': out += '\x1b'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'x':
        if (i + 2 < s.size()) {
          int v = 0;
          // For \x1b, i stands on the x: the two digits after it give 27, then i moves to the b
          // and the loop steps past it.
          std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
          out += char(v);
          i += 2;
        }
        break;
      // An unlisted escape yields the character itself, which is how a doubled backslash becomes
      // one.
      default: out += c;
    }
  }
  return out;
}

// Handles the text between < and >, returning an empty string on success or an error message. The
// first space or colon ends the word, so "Wait 3" and "Wait:3" mean the same.
std::string parseItem(std::string_view item) {
  size_t space = item.find_first_of(" :");
  std::string_view word = item.substr(0, space);
  // Without the test, npos + 1 would wrap to 0 and an item with no argument would get its whole
  // text as the argument.
  std::string_view rest = space == std::string_view::npos ? "" : item.substr(space + 1);
  int col = 0, row = 0;
  if (word == "Raw") {
    ScriptEvent e;
    e.at = h.scriptTime;
    e.raw = true;
    e.bytes = unescape(rest);
    h.script.push_back(e);
    return "";
  }
  if (word == "Wait") {
    int ticks = 0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), ticks);
    if (r.ec != std::errc()) return "bad <Wait>";
    // Only later events are postponed; the clock itself does not move here. Wait 18 adds 18 *
    // 54945 = 989010 microseconds.
    h.scriptTime += uint64_t(ticks) * TICK_US;
    return "";
  }
  if (word == "Click" || word == "RClick" || word == "Press" || word == "RPress" ||
      word == "Release" || word == "Move") {
    if (!parseCell(rest, &col, &row)) return "bad mouse cell in <" + std::string(item) + ">";
    if (word == "Click" || word == "RClick") {
      uint8_t b = word == "Click" ? MOUSE_LEFT : MOUSE_RIGHT;
      addMouse(col, row, b);
      // Press and release arrive at the same time; the latch in pumpInput keeps the press visible
      // to readMouse.
      addMouse(col, row, 0);
    } else if (word == "Press") {
      addMouse(col, row, uint8_t(h.buttons | MOUSE_LEFT));
    } else if (word == "RPress") {
      addMouse(col, row, uint8_t(h.buttons | MOUSE_RIGHT));
    } else if (word == "Release") {
      addMouse(col, row, 0);
    } else {
      addMouse(col, row, h.buttons);
    }
    return "";
  }
  uint8_t shift = 0;
  // NumLock is taken as on here, which serves to check the name. For keypad items the name is
  // stored as well, and deliver translates it again with the flag of that moment.
  uint16_t code = keyCodeFromName(item, true, &shift);
  if (!code) return "unknown key <" + std::string(item) + ">";
  addKey(code, shift);
  if (item.find("KP") != std::string_view::npos) h.script.back().name = std::string(item);
  return "";
}

bool executableFile(const std::string& path) {
  struct stat st {};
  // The regular-file test matters because a directory can also pass X_OK, where it means
  // permission to search.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Where execvp would find `name`: as given when it holds a "/", else the
// first executable file of that name along PATH.
bool findsProgram(const std::string& name, bool search) {
  if (name.empty()) return false;
  if (!search || name.find('/') != std::string::npos) return executableFile(name);
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/bin:/usr/bin";
  size_t start = 0;
  for (;;) {
    size_t colon = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // An empty PATH entry stands for the current directory: "/bin::/usr/bin" tries "./name"
    // second.
    if (executableFile((dir.empty() ? std::string(".") : dir) + "/" + name)) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

}  // namespace

// The queue, key buffer and NumLock flag in input.cpp are separate state; resetInputState clears
// those.
void headlessReset() { h = Headless{}; }

void headlessSetDisplay(bool colour, bool mouse) {
  h.colour = colour;
  h.mouse = mouse;
}

void headlessSetColourUnknown(bool unknown) { h.colourUnknown = unknown; }

// Takes effect at the next backendPresent; both sizes must be above 0 for pixel reports to be
// switched on.
void headlessSetPixelMouse(int cellWidth, int cellHeight) {
  h.pixelCellWidth = cellWidth;
  h.pixelCellHeight = cellHeight;
}

bool headlessPixelMouseOn() { return h.pixelMouseOn; }

// Returns an empty string, or a message at the first error; events parsed before the error stay
// queued.
std::string headlessAddScript(std::string_view s) {
  // A script added after time has passed starts now rather than in the past, while one added
  // during pending waits follows after them.
  if (h.scriptTime < h.clock) h.scriptTime = h.clock;
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = uint8_t(s[i]);
    if (c == '<' && i + 1 < s.size() && s[i + 1] == '<') {
      addKey(charKeyCode('<'), SHIFT_LEFT);
      i += 2;
      continue;
    }
    if (c == '<') {
      // The search skips the first character of the item, so <>> names the key ">" instead of
      // closing at once.
      size_t close = s.find('>', i + 2);
      if (close == std::string_view::npos) return "unclosed < in key script";
      std::string err = parseItem(s.substr(i + 1, close - i - 1));
      if (!err.empty()) return err;
      i = close + 1;
      continue;
    }
    if (c < 0x80) {
      bool shifted = std::isupper(c) || std::strchr("~!@#$%^&*()_+{}|:\"<>?", c);
      uint8_t shift = shifted ? SHIFT_LEFT : 0;
      uint16_t code = charKeyCode(c);
      if (!code) return "character that no key types in key script";
      addKey(code, shift);
      ++i;
      continue;
    }
    // A UTF-8 character: typed as its code page 437 byte, as a terminal sends it.
    char32_t cp = 0;
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. For C3 A9,
    // 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives U+00E9.
    cp = c & (0x3F >> (len - 1));
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = cp << 6 | (uint8_t(s[i + k]) & 0x3F);
    i += len;
    int b = unicodeToCp437(cp);
    if (b < 0) return "character code page 437 lacks in key script";
    addKey(uint16_t(b), 0);
  }
  return "";
}

const std::vector<HeadlessChild>& headlessChildren() { return h.children; }
void headlessSetChildAction(void (*action)()) { h.childAction = action; }

int headlessBeeps() { return h.beeps; }
const std::vector<HeadlessTone>& headlessTones() { return h.tones; }
uint64_t headlessClockUs() { return h.clock; }
int headlessPresents() { return h.presents; }
bool headlessTerminalTaken() { return h.taken; }
std::string headlessConsoleText() { return h.console; }
// Counts undelivered script events, not bytes held in the decoder or events waiting in the input
// queue.
size_t headlessPendingEvents() { return h.script.size(); }

void backendStart(BackendInfo* info) {
  h.taken = true;
  info->colour = h.colour;
  info->colourUnknown = h.colourUnknown;
  info->mouseButtons = h.mouse ? 2 : -1;
}

int backendMouseButtons() { return h.mouse ? 2 : -1; }

void backendStop() {
  h.taken = false;
  h.pixelMouseOn = false;
}

void backendPresent() {
  // Counts every call, whereas pictures and frames below are stored only when they differ from the
  // last one stored.
  ++h.presents;
  // As the terminal backend switches the mouse reports: pixels while a
  // picture is shown, cells with the text page.
  const Framebuffer* shown = kitFramebuffer();
  h.pixelMouseOn = shown && h.pixelCellWidth > 0 && h.pixelCellHeight > 0;
  kitSetPixelMouse(h.pixelMouseOn, h.pixelCellWidth, h.pixelCellHeight);
  if (const Framebuffer* fb = shown) {
    HeadlessPicture p;
    p.mode = fb->mode;
    p.width = fb->width;
    p.height = fb->height;
    kitComposeShown(p.pixels);
    p.palette.assign(fb->palette, fb->palette + 256);
    if (h.pictures.empty() || h.pictures.back().pixels != p.pixels ||
        h.pictures.back().palette != p.palette || h.pictures.back().mode != p.mode)
      h.pictures.push_back(std::move(p));
    return;
  }
  const uint16_t* page = displayedPage();
  // The empty test must come first, since back() needs an element. Comparing with the last page
  // alone means that A, B, A is stored as three frames.
  if (h.frames.empty() || !std::equal(page, page + SCREEN_CELLS, h.frames.back().begin()))
    h.frames.emplace_back(page, page + SCREEN_CELLS);
}

const std::vector<std::vector<uint16_t>>& headlessFrames() { return h.frames; }
const std::vector<HeadlessPicture>& headlessPictures() { return h.pictures; }

// Jumps the clock to whichever comes first: the next event, the caller's timeout or the decoder's
// Esc timeout. At clock 0 with a 100 ms timeout, an event at 54945 sets the clock to 54945; one at
// 164835 leaves it at 100000 with that event still queued.
void backendWaitInput(int timeoutMs) {
  if (deliverDue()) return;
  int esc = decoderTimeoutMs(h.decoder, h.clock / 1000);
  uint64_t limit = timeoutMs < 0 ? UINT64_MAX : h.clock + uint64_t(timeoutMs) * 1000;
  if (esc >= 0) limit = std::min(limit, h.clock + uint64_t(esc) * 1000);
  if (!h.script.empty() && h.script.front().at <= limit) {
    // A keypad key held back by deliverDue can be older than the clock, and time must not run
    // backwards.
    h.clock = std::max(h.clock, h.script.front().at);
    deliverDue();
    return;
  }
  // No script event, no timeout and no pending Esc: nothing could ever end this wait, so the
  // exception hands control back.
  if (limit == UINT64_MAX) throw HeadlessIdle{};
  h.clock = limit;
  deliverDue();
}

void backendPollInput() { deliverDue(); }

void backendSleep(int ms) {
  // A negative value would become a huge unsigned number and throw the clock far ahead.
  if (ms > 0) h.clock += uint64_t(ms) * 1000;
  deliverDue();
}

uint64_t backendNowUs() { return h.clock; }

void backendBell() { ++h.beeps; }

void backendSpeaker(int) {}

void backendTone(int hz, int ms) { h.tones.push_back({hz, ms}); }

void backendConsoleWrite(const char* text) { h.console += text; }

void backendReleaseTerminal() { h.released = true; }
void backendRetakeTerminal() { h.released = false; }

// Starts no process: it records the call and reports whether the program would have been found.
int backendRunChild(const char* program, char* const argv[], bool search, int* error) {
  HeadlessChild c;
  c.program = program;
  for (char* const* a = argv; *a; ++a) c.args.emplace_back(*a);
  c.search = search;
  char cwd[4096];
  c.directory = ::getcwd(cwd, sizeof cwd) ? cwd : "";
  c.terminalReleased = h.released;
  c.found = findsProgram(c.program, search);
  // Recorded before the check, so failed attempts appear in the list too.
  h.children.push_back(c);
  if (!c.found) {
    *error = ENOENT;
    return -1;
  }
  // Stands in for the child's work, and runs after the record is stored.
  if (h.childAction) h.childAction();
  return 0;
}

void backendExit(int code) {
  h.taken = false;
  // Unwinds to the caller instead of ending the process, so the recordings can still be read.
  throw HeadlessExit{code};
}
