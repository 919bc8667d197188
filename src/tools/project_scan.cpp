/*
 * Builds a picture of a project from its files: its cards, their lines and links, and which of
 * them the Homecard reaches. scanProject reads the Homecard first, because its header names the
 * project directory, then lists and sorts the card files of the numbered directories and makes a
 * ScanCard for each. takeFile parses what the joint read delivers, and readOne reads the files
 * left over; both rely on parseCard to check a file and collect its links. markReached follows
 * those links, so it comes last. Index 0 of the cards is the Homecard, and fileOf leads from a
 * card number to an index.
 */
#include "tools/project_scan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "editor/card_file.h"
#include "platform/dos_fs.h"

namespace {

constexpr int CARD_FILE_LIMIT = LOAD_BUFFER_SIZE;

// Splits a card's text as the editor's reader does: a line ends at a line
// feed (a carriage return in the older format) or after 120 bytes.
bool splitLines(const uint8_t* bytes, int from, int end, bool older,
                std::vector<std::string>& lines) {
  const uint8_t terminator = older ? '\r' : '\n';
  // Room for the lines the terminators end, so that the lines are not
  // moved as they come.
  lines.reserve(size_t(
      std::min<ptrdiff_t>(CARD_LINES, std::count(bytes + from, bytes + end, terminator) + 1)));
  int pos = from;
  while (pos < end && bytes[pos] && int(lines.size()) < CARD_LINES) {
    // A line is cut at MAX_LINE_BYTES even without a terminator: at 120, a run of 250 bytes gives
    // lines of 120, 120 and 10. A terminator right after a full line is taken with it and makes no
    // empty line.
    int span = std::min(end - pos, MAX_LINE_BYTES), n = 0;
    while (n < span && bytes[pos + n] != terminator && bytes[pos + n]) ++n;
    lines.emplace_back(reinterpret_cast<const char*>(bytes + pos), size_t(n));
    pos += n;
    if (pos < end && bytes[pos] == terminator) {
      ++pos;
      if (older && pos < end && bytes[pos] == '\n') ++pos;
    }
  }
  // Once CARD_LINES lines are filled, what is left may be line ends and nothing else; any other
  // byte means that the text does not fit.
  for (; pos < end; ++pos)
    if (bytes[pos] != '\n' && bytes[pos] != '\r') return false;
  return true;
}

// A link is a start code, its word, LINK_END and two reference bytes. `column` counts what shows
// on the screen, so codes and references add nothing: in "see ", a link with the word "door", then
// "x", the link is at column 4 and the x at column 8, though the x is byte 12.
void collectLinks(ScanCard& c) {
  for (int l = 0; l < int(c.lines.size()); ++l) {
    const std::string& line = c.lines[size_t(l)];
    const int n = int(line.size());
    int column = 0;
    for (int i = 0; i < n;) {
      uint8_t b = uint8_t(line[size_t(i)]);
      // An end code without a start before it is passed over together with its two reference
      // bytes.
      if (b == LINK_END) {
        i += 3;
        continue;
      }
      if (!isLinkStart(b)) {
        ++i, ++column;
        continue;
      }
      int end = i + 1;
      while (end < n && uint8_t(line[size_t(end)]) != LINK_END) ++end;
      // Without both reference bytes inside the line there is no target to decode, so the rest of
      // the line is given up.
      if (end + 2 >= n) break;
      ScanLink link;
      link.code = b;
      link.line = l;
      link.column = column;
      link.word = line.substr(size_t(i + 1), size_t(end - i - 1));
      link.target = decodeCardRef(reinterpret_cast<const uint8_t*>(line.data()) + end + 1);
      // Of the negative values the Homecard's alone is a real target; the others become NO_CARD,
      // which the report calls damaged.
      if (link.target < 0 && link.target != HOMECARD) link.target = NO_CARD;
      c.links.push_back(link);
      column += end - i - 1;
      i = end + 3;
    }
  }
  if (c.header.hasMore) c.links.push_back({LINK_MORE, -1, 0, "", c.header.moreCard});
  if (c.header.hasInit) c.links.push_back({LINK_INIT, -1, 0, "", c.header.initCard});
}

// Takes a card file's bytes into `c`: SCAN_READ, or SCAN_UNREADABLE with
// its fault.
void parseCard(const uint8_t* in, int count, bool homecard, ScanCard& c) {
  // Set first, so that each early return below leaves the card unreadable. The test for 4 bytes
  // comes before the reads of in[0] to in[3].
  c.state = SCAN_UNREADABLE;
  if (count < 4 || in[0] != FILE_MARK || in[2] != FILE_TYPE_CARD) {
    c.fault = "not a card file";
    return;
  }
  const bool older = isOlderFormat(in[1]);
  // The length counts from the start of the file, so the text begins at this offset. A length
  // equal to `count` is a card without text.
  const int headerLength = in[3];
  if (headerLength < 5 || headerLength > count) {
    c.fault = "its header is damaged";
    return;
  }
  // Only the older format's text is changed, so only it is copied.
  std::vector<uint8_t> translated;
  if (older) {
    translated.assign(in, in + count);
    for (int i = headerLength; i < count && translated[size_t(i)]; ++i)
      translated[size_t(i)] = translateOlderCode(translated[size_t(i)]);
  }
  const uint8_t* bytes = older ? translated.data() : in;
  // A header must also fit the file's role: the Homecard has to be of the home kind, and another
  // card must not call itself the Homecard.
  if (!parseCardHeader(bytes, headerLength, older, homecard, c.header) ||
      (homecard && c.header.kind != KIND_HOME) || (!homecard && c.header.homecard)) {
    c.fault = "its header is damaged";
    return;
  }
  // splitLines stops at a NUL and would then refuse the text as too long; testing here first gives
  // the true fault.
  if (std::memchr(bytes + headerLength, 0, size_t(count - headerLength))) {
    c.fault = "a line holds a NUL byte";
    return;
  }
  if (!splitLines(bytes, headerLength, count, older, c.lines)) {
    c.fault = "its text does not fit a card";
    // The lines split so far are dropped, so an unreadable card has neither lines nor links.
    c.lines.clear();
    return;
  }
  c.state = SCAN_READ;
  collectLinks(c);
}

void readOne(ScanCard& c, bool homecard) {
  int handle = dosOpenRead(c.path.c_str());
  if (handle < 0) {
    c.fault = "it cannot be read";
    return;
  }
  // Room for one byte above the limit, so that a file too long shows as got > CARD_FILE_LIMIT
  // instead of being cut unnoticed.
  std::vector<uint8_t> bytes(CARD_FILE_LIMIT + 1);
  int got = dosRead(handle, bytes.data(), int(bytes.size()));
  dosClose(handle);
  if (got < 0) {
    c.fault = "it cannot be read";
  } else if (got > CARD_FILE_LIMIT) {
    c.fault = "it is too long for a card";
  } else if (got == 0) {
    c.fault = "it is empty";
  } else {
    parseCard(bytes.data(), got, homecard, c);
  }
}

// What takeFile needs: the project, and a mark for each file it has parsed. The marks are char and
// not bool because vector<bool> packs several into one byte, where writes for different files
// could disturb each other.
struct Together {
  ScannedProject* p;
  std::vector<char> taken;
};

void takeFile(void* context, int, int file, const uint8_t* bytes, int count) {
  auto* t = static_cast<Together*>(context);
  // File i of the joint read is card i + 1, as the Homecard has index 0.
  ScanCard& c = t->p->cards[size_t(file) + 1];
  if (count == 0) return;  // read the usual way, which names the fault
  parseCard(bytes, count, false, c);
  t->taken[size_t(file)] = 1;
}

// The number of a card directory's name "Dk", or -1.
int directoryNumber(const std::string& name) {
  if (name.size() < 2 || name.size() > 4 || std::toupper(uint8_t(name[0])) != 'D') return -1;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (!std::isdigit(uint8_t(name[i]))) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= (MAX_CARD_NUMBER / 100) + 1 ? n : -1;
}

// Asks for a short DOS name with a dot before its last three characters and at least one character
// ahead of the dot.
bool sameExtension(const std::string& name, int number) {
  return dosShortName(name) && cardNumberOfName(name.c_str()) == number && name.size() > 4 &&
         name[name.size() - 4] == '.';
}

// Marks what the Homecard reaches, as the project list's walk does: tree
// links are followed, Action and Init targets listed without going on.
void markReached(ScannedProject& p) {
  p.reached.assign(p.cards.size(), false);
  std::vector<int> stack{0};
  p.reached[0] = true;
  while (!stack.empty()) {
    const ScanCard& c = p.cards[size_t(stack.back())];
    stack.pop_back();
    for (const ScanLink& link : c.links) {
      if (!isTreeLink(link.code)) continue;
      int to = scanIndexOf(p, link.target);
      if (to < 0 || p.reached[size_t(to)]) continue;
      // Marked when first seen, so a loop of links ends and no card is walked twice. An unreadable
      // card is marked too, which lets the report name it.
      p.reached[size_t(to)] = true;
      if (link.code != LINK_ACTION && link.code != LINK_INIT) stack.push_back(to);
    }
  }
}

}  // namespace

// Gives -1 both for a number out of range and for one without a file, so callers can pass a link's
// target unchecked.
int scanIndexOf(const ScannedProject& p, int card) {
  if (card == HOMECARD) return 0;
  if (card < 0 || card > MAX_CARD_NUMBER) return -1;
  return p.fileOf[size_t(card)];
}

std::string scanCardName(const ScannedProject& p, int card) {
  int i = scanIndexOf(p, card);
  if (i >= 0) return p.cards[size_t(i)].fileName;
  char ext[4] = "";
  if (card >= 0 && card <= MAX_CARD_NUMBER) cardExtension(card, ext);
  return card == NO_CARD ? std::string("a damaged reference") : "card " + std::string(ext);
}

// Returns 1 with `p` filled, or 0 with the reason in `failure`, which must not be null; `progress`
// may be. The old contents of `p` are lost either way. On success the global projectDirName is
// left set to this project's directory.
int scanProject(const char* name, ScannedProject& p, std::string* failure,
                void (*progress)(int, int)) {
  p = ScannedProject();
  p.name = name;
  p.fileOf.assign(MAX_CARD_NUMBER + 1, -1);
  ScanCard home;
  home.number = HOMECARD;
  home.path = home.fileName = name;
  if (!dosFileExists(name)) {
    *failure = std::string("There is no Homecard ") + name + " in this directory";
    return 0;
  }
  readOne(home, true);
  if (home.state != SCAN_READ) {
    *failure = std::string(name) + " is no Homecard: " + home.fault;
    return 0;
  }
  p.dirName = home.header.hasProjectDir ? home.header.projectDir : "";
  // Confined names are those of the project's own directory.
  std::memset(projectDirName, 0, sizeof projectDirName);
  std::strncpy(projectDirName, p.dirName.c_str(), sizeof projectDirName - 1);
  p.cards.push_back(home);

  std::vector<int> directories;
  if (!p.dirName.empty())
    for (const std::string& d : dosListDirectory(p.dirName.c_str(), false, true))
      if (directoryNumber(d) > 0) directories.push_back(directoryNumber(d));
  std::sort(directories.begin(), directories.end());
  // The card files found, sorted before any card is made of them.
  struct Found {
    int number;
    size_t directory;
    std::string file;
  };
  std::vector<Found> found;
  std::vector<std::string> dirs;
  for (size_t k = 0; k < directories.size(); ++k) {
    const int d = directories[k];
    dirs.push_back(p.dirName + "\\D" + std::to_string(d));
    for (std::string& file : dosListDirectory(dirs.back().c_str(), true, false)) {
      int number = cardNumberOfName(file.c_str());
      // Card n belongs in directory n / 100 + 1: card 205 counts in D3 and is passed over in any
      // other.
      if (number < 0 || number / 100 + 1 != d || !sameExtension(file, number)) continue;
      found.push_back({number, k, std::move(file)});
    }
    if (progress) progress(int(k) + 1, int(directories.size()));
  }
  // Cards in number order; of the files of one number, the first listed
  // is the one its links lead to, as when the editor finds it.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.number < b.number; });
  std::vector<std::string> names;
  names.reserve(found.size());
  // The number of cards is known here, so the vector does not move them while they are added.
  p.cards.reserve(found.size() + 1);
  for (Found& f : found) {
    ScanCard& c = p.cards.emplace_back();
    c.number = f.number;
    c.path = dirs[f.directory] + "\\" + f.file;
    c.fileName = std::move(f.file);
    if (p.fileOf[size_t(c.number)] < 0) p.fileOf[size_t(c.number)] = int(p.cards.size() - 1);
    // Kept in step with the cards: names[i] is the path of cards[i + 1], which takeFile and the
    // loop after the joint read count on.
    names.push_back(c.path);
  }
  Together t{&p, std::vector<char>(names.size(), 0)};
  // hardware_concurrency may give 0 when the number is unknown; the clamp makes that 1 thread, and
  // 16 becomes 4.
  const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  dosReadFilesTogether(names, CARD_FILE_LIMIT + 1, threads, takeFile, &t);
  for (size_t i = 0; i < names.size(); ++i)
    if (!t.taken[i]) readOne(p.cards[i + 1], false);
  markReached(p);
  return 1;
}
