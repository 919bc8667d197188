/*
 * Turns a scanned project into a report of findings grouped in sections, and the report into text
 * for standard output. checkCommand has scanProject fill a ScannedProject, hands it to
 * checkProject, prints the converted result and makes the exit code from the problem count.
 * checkProject fills a Builder section by section; closing a section drops it when it is empty and
 * otherwise counts its problems, so the summary is written last. Cards are addressed by their
 * index in the scan, 0 being the Homecard. The command check borrows the editor's current window,
 * load buffer and list range and puts them back.
 */
#include "tools/project_check.h"

#include <cstdio>
#include <cstring>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "project/commands.h"
#include "project/project_list.h"

namespace {

std::string linkName(uint8_t code) {
  switch (code) {
    case LINK_DOOR: return "Door link";
    case LINK_NOTE: return "Note link";
    case LINK_GRAPHIC: return "Graphic link";
    case LINK_ACTION: return "Action link";
    case LINK_CROSS: return "Crosslink";
    case LINK_MORE: return "More link";
    default: return "Init link";
  }
}

// Where a link stands, for a report: "NAME line 3: Door link "word"" or
// "NAME: More link".
std::string linkPlace(const ScanCard& c, const ScanLink& l) {
  // More and Init links come from the card's header and carry line -1, so there is no line or word
  // to show.
  if (l.line < 0) return c.fileName + ": " + linkName(l.code);
  return c.fileName + " line " + std::to_string(l.line + 1) + ": " + linkName(l.code) + " \"" +
         l.word + "\"";
}

// A name without a dot stays whole, because find gives npos and substr then takes everything: PLAN
// and PLAN.HC both give PLAN.LST.
std::string listName(const ScannedProject& p) {
  return p.name.substr(0, p.name.find('.')) + ".LST";
}

// The lines of an Init or Command card that start no command, as the
// compiler reads them: after a line that is no command the reading goes
// on at the next line. The card is put in the current window for the
// command reader through lines of its own, the window's and the load
// buffer's contents kept; RANDOM lists take the reached cards' range.
std::vector<int> invalidCommandLines(const ScanCard& c, int low, int high) {
  std::vector<int> invalid;
  CardWindow& w = windows[currentWindow];
  // The copy saves the window's line pointers, not the text behind them. That text is not
  // overwritten by the card's, because the loop below points the window at `storage` instead.
  const CardWindow savedWindow = w;
  std::vector<uint8_t> savedBuffer(loadBuffer, loadBuffer + LOAD_BUFFER_SIZE);
  const int savedLow = listLow, savedHigh = listHigh;
  std::vector<uint8_t> storage(size_t(CARD_LINES) * LINE_SIZE, 0);
  // Storage starts as zeros, so a line shorter than LINE_SIZE is ended by the zero after it, and
  // the lines past the card's text read as empty.
  for (int j = 0; j < CARD_LINES; ++j) {
    w.lines[j] = storage.data() + j * LINE_SIZE;
    if (j < int(c.lines.size()))
      std::memcpy(w.lines[j], c.lines[size_t(j)].data(), c.lines[size_t(j)].size());
  }
  listLow = low;
  listHigh = high;
  auto idle = [&](int l) { return !w.lines[l][0] || w.lines[l][0] == ';'; };
  int line = 0, column = 0;
  for (;;) {
    // A column above 0 means that the reading stopped inside `line`, so the next command can begin
    // at line + 1 at the earliest; at column 0 `line` itself is still to be read.
    int start = column > 0 ? line + 1 : line;
    while (start < CARD_LINES && idle(start)) ++start;
    if (start >= CARD_LINES) break;
    int output = 0;
    if (encodeCommand(&line, &column, &output)) continue;
    invalid.push_back(start);
    line = start;
    column = 1;
  }
  listLow = savedLow;
  listHigh = savedHigh;
  std::memcpy(loadBuffer, savedBuffer.data(), savedBuffer.size());
  // The window must have its own line pointers back before `storage` is freed on return.
  w = savedWindow;
  return invalid;
}

// NAME.LST's bitmap, or empty when there is no whole list file.
std::vector<uint8_t> readList(const ScannedProject& p) {
  // One byte more than a whole list file is asked for, so a longer file gives a count other than
  // LIST_FILE_BYTES and is refused like a shorter one.
  std::vector<uint8_t> bytes(LIST_FILE_BYTES + 1);
  int handle = dosOpenRead(listName(p).c_str());
  if (handle < 0) return {};
  int got = dosRead(handle, bytes.data(), int(bytes.size()));
  dosClose(handle);
  if (got != LIST_FILE_BYTES) return {};
  bytes.resize(LIST_BITMAP_BYTES);
  return bytes;
}

// Collects one section at a time: section, then the add calls, then close. `open` points into
// report.sections, whose elements push_back may move, so it is set anew for each section; add and
// close need an open one.
struct Builder {
  const ScannedProject& p;
  CheckReport report;
  CheckSection* open = nullptr;

  void section(const std::string& heading, bool problem) {
    report.sections.push_back({heading, problem, {}});
    open = &report.sections.back();
  }
  void add(const std::string& text, int card, int file = -1, int line = -1, int column = 0) {
    open->lines.push_back({text, card, file, line, column});
  }
  // The open section is the last one, so pop_back removes exactly that one when nothing was added.
  void close() {
    if (open->lines.empty())
      report.sections.pop_back();
    else if (open->problem)
      report.problems += int(open->lines.size());
    open = nullptr;
  }
};

}  // namespace

// Needs a project that scanProject has read with success: it indexes `reached` by card and fileOf
// by card number. The order of the sections matters in one place: the orphan section fills
// underOrphan for the section after it.
CheckReport checkProject(const ScannedProject& p) {
  Builder b{p, {}, nullptr};
  const size_t count = p.cards.size();
  auto reached = [&](size_t i) { return p.reached[i]; };

  b.section("Card files that cannot be read", true);
  for (size_t i = 0; i < count; ++i)
    if (reached(i) && p.cards[i].state != SCAN_READ)
      b.add(p.cards[i].path + ": " + p.cards[i].fault, p.cards[i].number);
  b.close();

  b.section("Links to card files that do not exist", true);
  for (size_t i = 0; i < count; ++i) {
    if (!reached(i)) continue;
    // Damage is tested before the lookup, so that it is reported as such and not as a missing
    // file. An unreadable card adds nothing here, since it has no links.
    for (const ScanLink& l : p.cards[i].links) {
      if (l.target == NO_CARD)
        b.add(linkPlace(p.cards[i], l) + " holds a damaged card reference", p.cards[i].number, -1,
              l.line, l.column);
      else if (scanIndexOf(p, l.target) < 0)
        b.add(linkPlace(p.cards[i], l) + " leads to " + scanCardName(p, l.target) +
                  ", which has no file",
              p.cards[i].number, -1, l.line, l.column);
    }
  }
  b.close();

  b.section("Cards whose parent field does not name the card that links to them", true);
  for (size_t i = 0; i < count; ++i) {
    if (!reached(i)) continue;
    const ScanCard& c = p.cards[i];
    for (const ScanLink& l : c.links) {
      int to = scanIndexOf(p, l.target);
      // Index 0 is the Homecard and -1 a missing file; neither is checked for a parent. If cards
      // 100 and 130 both have a tree link to a card whose parent is 100, the link from 130 gives
      // the one finding.
      if (!isTreeLink(l.code) || to <= 0 || p.cards[size_t(to)].state != SCAN_READ) continue;
      const ScanCard& child = p.cards[size_t(to)];
      if (child.header.parentCard == c.number) continue;
      b.add(child.fileName + ": reached by " + linkPlace(c, l) + ", but its parent is " +
                (child.header.parentCard == NO_CARD ? std::string("not set")
                                                    : scanCardName(p, child.header.parentCard)),
            child.number);
    }
  }
  b.close();

  // Orphans and the cards below them that nothing else reaches.
  std::vector<bool> underOrphan(count, false);
  b.section("Orphans and their subtrees", true);
  for (size_t i = 1; i < count; ++i) {
    // A brace in the file name marks an orphan here. One already listed below an earlier orphan is
    // not listed again as the head of a subtree.
    if (reached(i) || underOrphan[i] || p.cards[i].fileName.find('{') == std::string::npos)
      continue;
    underOrphan[i] = true;
    b.add(p.cards[i].path, p.cards[i].number, int(i));
    std::vector<size_t> stack{i};
    while (!stack.empty()) {
      const ScanCard& c = p.cards[stack.back()];
      stack.pop_back();
      for (const ScanLink& l : c.links) {
        int to = scanIndexOf(p, l.target);
        if (!isTreeLink(l.code) || to <= 0 || reached(size_t(to)) || underOrphan[size_t(to)])
          continue;
        // Marked before it is pushed, so a card linked twice gives one line and a loop of links
        // ends.
        underOrphan[size_t(to)] = true;
        b.add("  below it: " + p.cards[size_t(to)].path, p.cards[size_t(to)].number, to);
        stack.push_back(size_t(to));
      }
    }
  }
  b.close();

  b.section("Card files that nothing reaches", true);
  for (size_t i = 1; i < count; ++i)
    if (!reached(i) && !underOrphan[i]) {
      // Links lead to the one file that fileOf holds for a number, so a second file with that
      // number stays unreached whatever links there are.
      const bool shadowed = p.fileOf[size_t(p.cards[i].number)] != int(i);
      b.add(p.cards[i].path + (shadowed ? " (another file has its extension)" : ""),
            p.cards[i].number, int(i));
    }
  b.close();

  int low = -1, high = -1;
  // The smallest and largest number among the reached cards, the Homecard left out; both stay -1
  // when it alone is reached. They become the list range for the command check.
  for (size_t i = 1; i < count; ++i)
    if (reached(i) && p.fileOf[size_t(p.cards[i].number)] == int(i)) {
      if (low < 0 || p.cards[i].number < low) low = p.cards[i].number;
      if (p.cards[i].number > high) high = p.cards[i].number;
    }

  std::vector<uint8_t> list = readList(p);
  if (list.empty()) {
    // A missing list goes into a section that is no problem section, so it does not change the
    // exit code.
    b.section(listName(p), false);
    b.add("There is no whole " + listName(p) + ": the editor builds it when it is needed", NO_CARD);
    b.close();
  } else {
    // One bit for each card number, lowest bit first: card 205 is bit 5 of byte 25.
    auto listed = [&](int n) { return (list[size_t(n / 8)] >> (n % 8)) & 1; };
    b.section("Cards in " + listName(p) + " that the Homecard does not reach", true);
    for (int n = 0; n <= MAX_CARD_NUMBER; ++n) {
      int i = scanIndexOf(p, n);
      if (listed(n) && (i < 0 || !reached(size_t(i)))) b.add(scanCardName(p, n), n);
    }
    b.close();
    b.section("Cards the Homecard reaches that " + listName(p) + " leaves out", true);
    for (size_t i = 1; i < count; ++i)
      if (reached(i) && p.fileOf[size_t(p.cards[i].number)] == int(i) && !listed(p.cards[i].number))
        b.add(p.cards[i].fileName, p.cards[i].number);
    b.close();
  }

  b.section("Init and Command cards with lines that are no command", true);
  for (size_t i = 1; i < count; ++i) {
    const ScanCard& c = p.cards[i];
    if (!reached(i) || c.state != SCAN_READ ||
        (c.header.kind != KIND_INIT && c.header.kind != KIND_COMMAND))
      continue;
    // The index stays within c.lines: a reported line is not empty, while the lines past the
    // card's text are.
    for (int line : invalidCommandLines(c, low, high))
      b.add(c.fileName + " line " + std::to_string(line + 1) + ": " + c.lines[size_t(line)],
            c.number, -1, line);
  }
  b.close();

  b.section("Crosslinks without a return crosslink", false);
  for (size_t i = 0; i < count; ++i) {
    if (!reached(i)) continue;
    for (const ScanLink& l : p.cards[i].links) {
      int to = scanIndexOf(p, l.target);
      if (l.code != LINK_CROSS || to < 0) continue;
      // A return must be a crosslink to this very card; other link kinds do not count. A card that
      // crosslinks to itself is its own return, and a crosslink to an unreadable card is listed,
      // as no links are known there.
      bool back = false;
      for (const ScanLink& r : p.cards[size_t(to)].links)
        back = back || (r.code == LINK_CROSS && r.target == p.cards[i].number);
      if (!back)
        b.add(linkPlace(p.cards[i], l) + " to " + p.cards[size_t(to)].fileName, p.cards[i].number,
              -1, l.line, l.column);
    }
  }
  b.close();

  b.section("The cards that link to each card", false);
  // from[k] holds the indexes of the reached cards that link to card k. Links of any kind count,
  // those from the header included.
  std::vector<std::vector<size_t>> from(count);
  for (size_t i = 0; i < count; ++i) {
    if (!reached(i)) continue;
    // The cards are taken in order, so a card already linked from this
    // one ends its list.
    for (const ScanLink& l : p.cards[i].links) {
      int to = scanIndexOf(p, l.target);
      if (to >= 0 && (from[size_t(to)].empty() || from[size_t(to)].back() != i))
        from[size_t(to)].push_back(i);
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (!reached(i)) continue;
    std::string text = p.cards[i].fileName + ":";
    if (from[i].empty()) text += " nothing";
    for (size_t k = 0; k < from[i].size(); ++k)
      text += (k ? ", " : " ") + p.cards[from[i][k]].fileName;
    b.add(text, p.cards[i].number);
  }
  b.close();

  int reachedCount = 0;
  for (size_t i = 0; i < count; ++i) reachedCount += reached(i);
  // Made after the last close, when the problem count is final. Both card counts include the
  // Homecard, and the total also includes second files of one number.
  b.report.summary =
      p.name + ": " + std::to_string(reachedCount) + " cards reached of " + std::to_string(count) +
      "; " +
      (b.report.problems == 0   ? std::string("no problems found")
       : b.report.problems == 1 ? std::string("1 problem found")
                                : std::to_string(b.report.problems) + " problems found");
  return b.report;
}

std::string checkReportText(const CheckReport& r) {
  std::string out = r.summary + "\n";
  for (const CheckSection& s : r.sections) {
    out += '\n';
    out += s.heading;
    out += ":\n";
    for (const CheckLine& l : s.lines) {
      out += "  ";
      out += l.text;
      out += '\n';
    }
  }
  return out;
}

std::string checkReportUtf8(const CheckReport& r) {
  const std::string bytes = checkReportText(r);
  std::string text;
  text.reserve(bytes.size());
  // Line ends stay as they are; every other byte is its glyph, and the
  // printable ASCII ones are their own.
  for (size_t i = 0; i < bytes.size();) {
    // Takes a run of plain ASCII in one append, then the byte that ended it. For "ab", byte 0x82
    // and "c", that is the run ab, the glyph é, then the run c, which reaches the end. Bytes above
    // 0x7F fail the test whether char is signed or not.
    size_t j = i;
    while (j < bytes.size() && bytes[j] >= 32 && bytes[j] < 127) ++j;
    text.append(bytes, i, j - i);
    if (j == bytes.size()) break;
    if (bytes[j] == '\n')
      text += '\n';
    else
      appendUtf8(text, cp437ToUnicode[uint8_t(bytes[j])]);
    i = j + 1;
  }
  return text;
}

int checkCommand(const char* name) {
  if (!windows[0].lines[0]) allocateCardStorage();
  ScannedProject p;
  std::string failure;
  if (!scanProject(name, p, &failure)) {
    // The failure goes to standard error, so that standard output holds a report or nothing.
    std::fprintf(stderr, "corvane: %s\n", failure.c_str());
    return 2;
  }
  CheckReport r = checkProject(p);
  const std::string text = checkReportUtf8(r);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return r.problems ? 1 : 0;
}
