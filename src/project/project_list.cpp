#include "project/project_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "project/kept_cards.h"
#include "project/project.h"

uint8_t projectListBits[LIST_BITMAP_BYTES];
int listValid = 0;
int listLow = -1;
int listHigh = -1;
int listInitActionCount = 0;
int listMapTooLong = 0;

namespace {

constexpr int CARD_COUNT = MAX_CARD_NUMBER + 1;

bool validCard(int n) { return n >= 0 && n <= MAX_CARD_NUMBER; }

// NAME, the base of every file beside the Homecard.
std::string projectBaseName() {
  std::string name = homecardName;
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name.substr(0, 8);
}

std::string mapFileName(const char* extension) { return projectBaseName() + "." + extension; }

void putBigEndian16(std::string& out, int value) {
  out += char(uint8_t(value >> 8));
  out += char(uint8_t(value));
}

void putLittleEndian16(std::string& out, int value) {
  out += char(uint8_t(value));
  out += char(uint8_t(value >> 8));
}

}  // namespace

void reportFile(int message, const std::string& name) {
  reportMessage(MESSAGE_WAIT, message, name.c_str());
}

// Writes a whole file, reporting a failure with message 12, 14 or 15.
int writeReported(const std::string& name, const std::string& bytes) {
  int r = dosWriteWholeFile(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                            int(bytes.size()));
  if (r == WRITE_DONE) return 1;
  reportFile(writeFailureMessage(r), name);
  return 0;
}

// ---- The bitmap ----

void clearProjectList() {
  std::memset(projectListBits, 0, sizeof projectListBits);
  listLow = -1;
  listHigh = -1;
}

void listAdd(int card) {
  if (!validCard(card)) return;
  projectListBits[card / 8] |= uint8_t(1u << (card % 8));
  // An empty list has no range yet: the first card is both of its ends.
  if (listHigh < 0) {
    listLow = listHigh = card;
    return;
  }
  if (card > listHigh) listHigh = card;
  if (card < listLow) listLow = card;
}

int listHas(int card) {
  if (!validCard(card)) return 0;
  return (projectListBits[card / 8] >> (card % 8)) & 1;
}

int listNext(int direction, int card) {
  if (direction == LIST_UP) {
    for (int n = card == HOMECARD ? 0 : card + 1; n <= listHigh && n <= MAX_CARD_NUMBER; ++n)
      if (n >= 0 && listHas(n)) return n;
    return -1;
  }
  if (card == HOMECARD) return -1;
  for (int n = card - 1; n >= listLow && n >= 0; --n)
    if (n <= MAX_CARD_NUMBER && listHas(n)) return n;
  return -1;
}

int compiledIndex(int card) {
  if (card == HOMECARD) return 0;
  int below = std::clamp(card, 0, CARD_COUNT);
  int listed = 0;
  for (int i = 0; i < below / 8; ++i) listed += __builtin_popcount(projectListBits[i]);
  for (int n = below / 8 * 8; n < below; ++n) listed += listHas(n);
  return listed + 1;
}

void listRange(int* low, int* high, int* count) {
  if (low) *low = listLow;
  if (high) *high = listHigh;
  // With nothing listed the project is the Homecard alone.
  if (count) *count = listHigh < 0 ? 1 : compiledIndex(listHigh) + 1;
}

int listContains(int card) { return card >= listLow && card <= listHigh ? 1 : 0; }

// ---- List files ----

std::string listFileName(int which) {
  return projectBaseName() + (which == LIST_FILE_COMPILATION ? ".CMP" : ".LST");
}

std::string encodeListFile() {
  std::string out(reinterpret_cast<const char*>(projectListBits), LIST_BITMAP_BYTES);
  putBigEndian16(out, listLow);
  putBigEndian16(out, listHigh);
  return out;
}

void decodeListFile(const uint8_t* bytes, int count) {
  std::string image = encodeListFile();
  count = std::clamp(count, 0, LIST_FILE_BYTES);
  std::memcpy(image.data(), bytes, size_t(count));
  std::memcpy(projectListBits, image.data(), LIST_BITMAP_BYTES);
  auto at = [&](int i) { return uint8_t(image[size_t(i)]); };
  listLow = int16_t(at(4000) << 8 | at(4001));
  listHigh = int16_t(at(4002) << 8 | at(4003));
}

int readListFile(const char* path) {
  // One byte more than a list file has, to tell a longer file.
  uint8_t buffer[LIST_FILE_BYTES + 1];
  int got = 0;
  if (readWholeFile(buffer, LIST_FILE_BYTES + 1, 0, 0, 0, &got, path) != 1) return 0;
  if (got != LIST_FILE_BYTES) return 0;
  // The lowest and highest card listed: both -1 for an empty list, else
  // card numbers in order.
  const uint8_t* range = buffer + LIST_BITMAP_BYTES;
  int low = int16_t(range[0] << 8 | range[1]);
  int high = int16_t(range[2] << 8 | range[3]);
  bool empty = low == -1 && high == -1;
  if (!empty && !(validCard(low) && validCard(high) && low <= high)) return 0;
  decodeListFile(buffer, got);
  // The bitmap is the list; the range stored after it only sums it up. A
  // file whose range disagrees (the program never writes one) takes the
  // range of the cards it holds, so every walk stays within the list.
  int first = -1, last = -1;
  for (int n = 0; n < LIST_BITMAP_BYTES * 8; ++n) {
    if (!listHas(n)) continue;
    if (first < 0) first = n;
    last = n;
  }
  listLow = int16_t(first);
  listHigh = int16_t(last);
  return 1;
}

int writeListFile(int which) { return writeReported(listFileName(which), encodeListFile()); }

// ---- Map records, rows and text ----

namespace {

constexpr uint8_t RECORD_MARK = 0xFF;
constexpr uint8_t INDENT_STEP = 254;
constexpr char BOX_VERTICAL = char(0xB3);    // │
constexpr char BOX_UP_RIGHT = char(0xC0);    // └
constexpr char BOX_DOWN_HORIZ = char(0xC2);  // ┬
constexpr char BOX_VERT_RIGHT = char(0xC3);  // ├

bool isConnector(char c) {
  return c == BOX_VERTICAL || c == BOX_UP_RIGHT || c == BOX_DOWN_HORIZ || c == BOX_VERT_RIGHT;
}
bool isLetter(char c) { return c != ' ' && c != 0 && !isConnector(c); }

int rowLength(const std::string& row) {
  size_t end = row.find('\0');
  return int(end == std::string::npos ? row.size() : end);
}

// The 4-bit code of a map text character.
uint8_t mapCode(char c) {
  switch (c) {
    case ' ': return 6;
    case '-': return 2;
    case 'D': return 8;
    case 'G': return 11;
    case 'M': return 10;
    case 'N': return 9;
    case BOX_VERTICAL: return 1;
    case BOX_UP_RIGHT: return 5;
    case BOX_DOWN_HORIZ: return 3;
    case BOX_VERT_RIGHT: return 4;
    default: return 0;
  }
}

}  // namespace

std::string encodeMapRecord(const std::string& letters) {
  size_t indent = letters.find_first_not_of(' ');
  if (indent == std::string::npos) indent = letters.size();
  std::string out(1, char(RECORD_MARK));
  size_t rest = indent;
  for (; rest >= INDENT_STEP; rest -= INDENT_STEP) out += char(INDENT_STEP);
  out += char(uint8_t(rest));
  out.append(letters, indent, std::string::npos);
  return out;
}

std::vector<MapRecord> decodeMapRecords(const std::string& bytes) {
  std::vector<MapRecord> records;
  size_t i = 0;
  while (i < bytes.size()) {
    if (uint8_t(bytes[i]) != RECORD_MARK) {
      ++i;
      continue;
    }
    ++i;
    MapRecord r{0, ""};
    while (i < bytes.size() && uint8_t(bytes[i]) == INDENT_STEP) {
      r.indent += INDENT_STEP;
      ++i;
    }
    if (i < bytes.size()) r.indent += uint8_t(bytes[i++]);
    while (i < bytes.size() && uint8_t(bytes[i]) != RECORD_MARK) r.letters += bytes[i++];
    records.push_back(r);
  }
  return records;
}

std::vector<std::string> drawMapRows(const std::vector<MapRecord>& records) {
  size_t width = 0;
  for (const MapRecord& r : records) width = std::max(width, size_t(r.indent) + r.letters.size());
  std::vector<std::string> rows;
  for (const MapRecord& r : records) {
    std::string row(width, '\0');
    std::fill_n(row.begin(), r.indent, ' ');
    std::copy(r.letters.begin(), r.letters.end(), row.begin() + r.indent);
    rows.push_back(row);
  }
  // From the last row up: each row hangs its first letter on a connector in
  // the column before it, and the connectors reach up through the blanks of
  // the rows above to the letter they belong to.
  for (size_t r = rows.size(); r-- > 1;) {
    std::string& lower = rows[r];
    std::string& upper = rows[r - 1];
    int lowerEnd = rowLength(lower), upperEnd = rowLength(upper);
    int first = 0;
    while (first < lowerEnd && !isLetter(lower[size_t(first)])) ++first;
    if (first >= 1 && first < lowerEnd) {
      char& hook = lower[size_t(first - 1)];
      if (hook == ' ')
        hook = BOX_UP_RIGHT;
      else if (hook == BOX_VERTICAL)
        hook = BOX_VERT_RIGHT;
      if (first - 1 < upperEnd && upper[size_t(first - 1)] == ' ')
        upper[size_t(first - 1)] = BOX_VERTICAL;
    }
    for (int x = 0; x < std::min(lowerEnd, upperEnd); ++x)
      if (upper[size_t(x)] == ' ' && isConnector(lower[size_t(x)])) upper[size_t(x)] = BOX_VERTICAL;
  }
  return rows;
}

std::vector<std::string> mapTextLines(const std::vector<std::string>& rows) {
  std::vector<std::string> lines;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    int end = rowLength(row);
    std::string line = " ";
    for (int x = 0; x < end; ++x) {
      char c = row[size_t(x)];
      if (c == ' ') {
        line += "  ";
      } else if (isConnector(c)) {
        line += ' ';
        line += c;
      } else {
        line += c;
        if (x + 1 < end) {
          bool below = r + 1 < rows.size() && size_t(x) < rows[r + 1].size() &&
                       isConnector(rows[r + 1][size_t(x)]);
          line += below ? BOX_DOWN_HORIZ : '-';
        }
      }
    }
    lines.push_back(line);
  }
  return lines;
}

std::string drawMapText(const std::vector<MapRecord>& records) {
  std::string text = "HOME\r\n";
  for (const std::string& line : mapTextLines(drawMapRows(records))) text += line + "\r\n";
  return text;
}

std::string packMapLine(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); i += 2) {
    uint8_t high = mapCode(line[i]);
    uint8_t low = i + 1 < line.size() ? mapCode(line[i + 1]) : 0;
    out += char(uint8_t(high << 4 | low));
    if (out.back() == 0) return out;
  }
  out += '\0';
  return out;
}

std::string packMapFile(int lineCount, int largestCount, int largestBlock, const std::string& mpl,
                        const std::string& mpc, const std::string& mps) {
  std::string out = "MPX";
  putBigEndian16(out, lineCount);
  putBigEndian16(out, largestCount);
  putBigEndian16(out, largestBlock);
  putBigEndian16(out, int(mpl.size()));
  putBigEndian16(out, int(mpc.size()));
  uint32_t mpsSize = uint32_t(mps.size());
  for (int shift = 24; shift >= 0; shift -= 8) out += char(uint8_t(mpsSize >> shift));
  return out + mpl + mpc + mps;
}

// ---- The walk ----

namespace {

constexpr int MAX_RECORD_FILE = 65000;
// The packed map's header keeps the sizes of NAME.MPL and NAME.MPC in two
// bytes each.
constexpr size_t MAX_MAP_PART = 0xFFFF;
constexpr int SCAN_BYTES = LINE_SIZE - 1;

// The map as the walk collects it. The record file, the card numbers of
// each map line and the keyname blocks are kept in memory; only NAME.MAP
// and, for a compilation, NAME.MPX reach the disk.
struct MapBuild {
  int mode = LIST_MODE_PROJECT;
  std::string records;  // NAME.MAP's contents while building
  int recordCount = 0;
  size_t widest = 0;
  std::vector<std::vector<int>> lineCards;  // NAME.MPL, by map line
  std::string keynameBlocks;                // NAME.MPS
  int largestCount = 0;
  int largestBlock = 0;
  // The map line being collected.
  std::vector<int> cards;
  std::string block;
  std::string letters;
  bool pending = false;

  void descend(int card, const char* keyname, char letter, int depth) {
    cards.push_back(card);
    block += keyname;
    block += '\n';
    letters.resize(size_t(depth));
    letters += letter;
    pending = true;
  }

  void writeRecord() {
    widest = std::max(widest, letters.size());
    if (mode == LIST_MODE_COMPILE) {
      keynameBlocks += block;
      keynameBlocks += '\0';
      largestBlock = std::max(largestBlock, int(block.size()) + 1);
      lineCards.push_back(cards);
      largestCount = std::max(largestCount, int(cards.size()));
    }
    ++recordCount;
    records += encodeMapRecord(letters);
  }

  // A card is finished at `depth`: a pending map line becomes a record and
  // its letters turn into the next line's indent.
  void finish(int depth) {
    if (pending) {
      writeRecord();
      std::fill(letters.begin(), letters.end(), ' ');
      cards.clear();
      block.clear();
      pending = false;
    }
    if (letters.size() > size_t(depth)) letters.resize(size_t(depth));
  }
};

struct Resume {
  int line, byte;
};
constexpr Resume RESUME_START = {0, 0};

// The work window: the one before the current one, or index 1 beside
// window 0.
int workWindowIndex() { return currentWindow == 0 ? 1 : currentWindow - 1; }

// Loads card `number` into `window`: 1, or 0 after a message.
int loadCardNumber(int number, int window, std::string* path) {
  *path = findCardFile(number);
  if (path->empty()) {
    char ext[4] = "";
    if (validCard(number)) cardExtension(number, ext);
    reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
    return 0;
  }
  clearWindow(window, 0);
  int kept = loadKeptCardFrom(number, *path, window);
  if (kept >= 0) return kept;
  if (!loadCard(number == HOMECARD ? READ_HOMECARD : READ_CARD, path->c_str(), window)) return 0;
  keepLoadedCard(number, *path);
  return 1;
}

bool escapePressed() { return readKey() == KEY_ESC; }

// The index just after a link's two reference bytes, which follow `end`
// (the link's LINK_END); a line that ends early ends the skip.
int afterReference(const uint8_t* line, int end) {
  int i = end + 1;
  for (int k = 0; k < 2 && i < SCAN_BYTES && line[i]; ++k) ++i;
  return i;
}

int referenceAt(const uint8_t* line, int end) {
  uint8_t ref[2] = {0, 0};
  if (end + 1 < SCAN_BYTES) ref[0] = line[end + 1];
  if (ref[0] && end + 2 < SCAN_BYTES) ref[1] = line[end + 2];
  return decodeCardRef(ref);
}

// The LINK_END at or after `i`, or the line's end.
int linkEnd(const uint8_t* line, int i) {
  while (i < SCAN_BYTES && line[i] && line[i] != LINK_END) ++i;
  return i;
}

// A link the walk meets on a card, in the order of the text: an Action
// link's target (letter 0), which is listed and passed over, or a link to
// follow (Door 'D', Note 'N', Graphic 'G') with the place just after it.
struct WalkLink {
  int card;
  char letter;
  Resume after;
};

// Scans the card from `from` and appends its links to `out`. Action links
// are kept to be listed; Crosslinks and, with `skipNotes`, Note links are
// passed over.
void collectLinks(const CardWindow& w, int limit, bool skipNotes, Resume from,
                  std::vector<WalkLink>& out) {
  for (int l = from.line; l < limit; ++l) {
    const uint8_t* line = w.lines[l];
    int i = l == from.line ? from.byte : 0;
    char letter = 0;
    while (i < SCAN_BYTES && line[i]) {
      // Every link code is a control byte; text runs are passed at once.
      i = firstControlByte(line, i, SCAN_BYTES);
      if (i >= SCAN_BYTES || !line[i]) break;
      uint8_t c = line[i];
      if (c == LINK_ACTION || c == LINK_CROSS || (c == LINK_NOTE && skipNotes)) {
        int end = linkEnd(line, i + 1);
        if (end >= SCAN_BYTES || !line[end]) break;
        i = afterReference(line, end);
        if (c == LINK_ACTION) out.push_back({referenceAt(line, end), 0, {l, i}});
      } else if (c == LINK_DOOR || c == LINK_NOTE || c == LINK_GRAPHIC) {
        letter = c == LINK_DOOR ? 'D' : c == LINK_NOTE ? 'N' : 'G';
        ++i;
      } else if (c == LINK_END && letter) {
        int child = referenceAt(line, i);
        i = afterReference(line, i);
        out.push_back({child, letter, {l, i}});
        letter = 0;
      } else {
        ++i;
      }
    }
  }
}

// The lines a walk scans: every line for the project list; for a
// compilation, the card's length, except on cards that are always whole.
int scanLimit(const CardWindow& w, int mode) {
  if (mode == LIST_MODE_PROJECT) return CARD_LINES;
  if (w.kind == KIND_GRAPHIC || w.kind == KIND_COMMAND || w.kind == KIND_INIT) return CARD_LINES;
  return std::clamp(cardLength, 1, CARD_LINES);
}

void showAdding(const std::string& path) {
  uint16_t text = colour(COLOUR_MENU_TEXT);
  fillCells(12, 31, 26, text);
  putText(12, 31, text, path.substr(0, 26).c_str());
}

// A card on the walk's way down: what the walk still needs of it once it
// has gone on to a child, so that climbing back reads nothing again.
struct WalkCard {
  int number = NO_CARD;
  int parent = NO_CARD;
  std::string fileName;  // names the card when one of its links is corrupt
  std::vector<WalkLink> links;
  size_t next = 0;               // the first link not yet taken
  Resume resume = RESUME_START;  // just after the last link followed
  bool hasInit = false, hasMore = false, moreFollowed = false;
  int initCard = NO_CARD, moreCard = NO_CARD;
};

// Takes what the walk needs of the card in the work window, its links
// from `from` on.
void takeCard(const CardWindow& w, int number, bool skipNotes, int mode, Resume from,
              WalkCard& card) {
  card.number = number;
  card.parent = w.parentCard;
  card.fileName = w.fileName;
  card.links.clear();
  collectLinks(w, scanLimit(w, mode), skipNotes, from, card.links);
  card.next = 0;
  card.resume = from;
  card.hasInit = w.hasInit;
  card.initCard = w.initCard;
  card.hasMore = w.hasMore;
  card.moreCard = w.moreCard;
  card.moreFollowed = false;
}

// Walks the tree from the Homecard, which is in the work window. 1 when
// every card was visited, 0 when the walk was stopped.
int walkTree(int work, bool skipNotes, int mode, MapBuild& map) {
  // The cards from the Homecard down to the one in hand; the slots are
  // kept as the walk climbs so that their link lists are reused.
  std::vector<WalkCard> way(1);
  int depth = 0;
  std::string path;
  takeCard(windows[work], HOMECARD, skipNotes, mode, RESUME_START, way[0]);
  for (;;) {
    if (escapePressed()) return 0;
    WalkCard& card = way[size_t(depth)];
    int child = NO_CARD;
    char letter = 0;
    while (card.next < card.links.size() && !letter) {
      const WalkLink& link = card.links[card.next++];
      if (link.letter) {
        child = link.card;
        letter = link.letter;
        card.resume = link.after;
      } else {
        ++listInitActionCount;
        listAdd(link.card);
      }
    }
    if (!letter && !card.moreFollowed) {
      if (card.hasInit) {
        ++listInitActionCount;
        listAdd(card.initCard);
      }
      if (card.hasMore) {
        child = card.moreCard;
        letter = 'M';
      }
      // Init is counted once and More followed once, however the walk
      // comes back to this card.
      card.moreFollowed = true;
      card.hasInit = false;
    }
    if (letter) {
      // A reference that names no card: the card holding the link is told,
      // as following the link does.
      if (!validCard(child) && child != HOMECARD) {
        reportFile(MSG_FILE_CORRUPTED, card.fileName);
        return 0;
      }
      if (!loadCardNumber(child, work, &path)) return 0;
      showAdding(path);
      map.descend(child, windows[work].keyname, letter, depth);
      if (++depth >= MAX_DESCENT) {
        showText(MESSAGE_WAIT, "Too many levels of descent to map");
        stopMacroAfterMessage();
        return 0;
      }
      listAdd(child);
      if (way.size() <= size_t(depth)) way.emplace_back();
      takeCard(windows[work], child, skipNotes, mode, RESUME_START, way[size_t(depth)]);
      continue;
    }
    int parent = card.parent;
    map.finish(depth);
    if (--depth < 0) return 1;
    // The card above is the one this card was reached from; a parent field
    // that names another card is followed as it says, and its scan goes
    // on from where the card above had reached.
    WalkCard& above = way[size_t(depth)];
    if (above.number != parent) {
      if (!loadCardNumber(parent, work, &path)) return 0;
      Resume from = above.resume;
      bool moreFollowed = above.moreFollowed;
      takeCard(windows[work], parent, skipNotes, mode, from, above);
      above.moreFollowed = moreFollowed;
      if (moreFollowed) above.hasInit = false;
    }
  }
}

// NAME.MPL with compiled indexes in place of the card numbers; false
// after message 16 when it would not fit the packed map.
bool renumberedLineCards(const MapBuild& map, std::string* mpl) {
  size_t size = 0;
  for (const auto& cards : map.lineCards) size += 2 + 2 * cards.size();
  if (size > MAX_MAP_PART) {
    reportFile(MSG_FILE_TOO_LONG, mapFileName("MPL"));
    return false;
  }
  // Every compiled index at once: a map of a large project names
  // thousands of cards, and each index alone is a count over the bitmap.
  std::vector<int> indexOf(CARD_COUNT);
  for (int n = 0, listed = 0; n < CARD_COUNT; ++n) {
    indexOf[size_t(n)] = listed + 1;
    listed += listHas(n);
  }
  mpl->reserve(size);
  for (const auto& cards : map.lineCards) {
    putLittleEndian16(*mpl, int(cards.size()));
    for (int card : cards)
      putLittleEndian16(*mpl, validCard(card) ? indexOf[size_t(card)] : compiledIndex(card));
  }
  return true;
}

// After a walk that succeeded: the map text in NAME.MAP (the records stay
// there when no map is drawn) and, for a compilation, NAME.MPX.
void finishMap(const MapBuild& map, int mode) {
  showText(MESSAGE_STAYING, "Mapping...");
  waitTicks(9);
  std::string mpl;
  bool numbered = mode != LIST_MODE_COMPILE || renumberedLineCards(map, &mpl);
  // Without a map text the records are the file as they stand.
  std::string mapFile;
  bool drawn = false;
  std::string mpc;
  if (numbered) {
    if (map.records.size() > size_t(MAX_RECORD_FILE)) {
      reportFile(MSG_FILE_TOO_LONG, mapFileName("MAP"));
    } else if (map.recordCount <= 1) {
      showText(MESSAGE_WAIT, "No point making a 1-line map");
      stopMacroAfterMessage();
    } else {
      std::vector<std::string> lines = mapTextLines(drawMapRows(decodeMapRecords(map.records)));
      mapFile = "HOME\r\n";
      drawn = true;
      for (const std::string& line : lines) {
        mapFile += line + "\r\n";
        if (mode == LIST_MODE_COMPILE) mpc += packMapLine(line);
      }
    }
  }
  writeReported(mapFileName("MAP"), drawn ? mapFile : map.records);
  bool fits = numbered;
  if (fits && mpc.size() > MAX_MAP_PART) {
    reportFile(MSG_FILE_TOO_LONG, mapFileName("MPC"));
    fits = false;
  }
  if (mode == LIST_MODE_COMPILE && !fits) listMapTooLong = 1;
  if (fits && mode == LIST_MODE_COMPILE)
    writeReported(mapFileName("MPX"), packMapFile(map.recordCount, map.largestCount,
                                                  map.largestBlock, mpl, mpc, map.keynameBlocks));
  if (stayingBoxOpen()) showText(MESSAGE_STAYING, "");
}

}  // namespace

int buildList(int skipNotes, int mode) {
  if (!homecardName[0]) return 0;
  MapBuild map;
  map.mode = mode;
  listInitActionCount = 0;
  listMapTooLong = 0;

  const int work = workWindowIndex();
  const bool setAside = windows[work].inUse != 0;
  if (setAside) backupWindow(work, BACKUP_SAVE);
  clearWindow(work, 0);
  clearProjectList();

  int built = 0;
  std::string path;
  if (loadCardNumber(HOMECARD, work, &path)) {
    const int top = 7, left = 12, bottom = 17, right = 67;
    std::vector<uint16_t> saved(size_t(rectCells(top, left, bottom, right)));
    int cursor = hideCursor();
    saveRect(saved.data(), top, left, bottom, right);
    uint16_t text = colour(COLOUR_MENU_TEXT);
    drawDialogBox(top, left, bottom, right, 0, 0, text, colour(COLOUR_MENU_BORDER));
    std::string title = std::string("Building the ") +
                        (mode == LIST_MODE_PROJECT ? "Project (.PRJ)" : "Compilation (.CMP)") +
                        " list...";
    putText(10, (SCREEN_COLS - int(title.size())) / 2, text, title.c_str());
    putText(12, 23, text, "Adding:");
    putText(15, 30, text, "Press Esc to cancel");

    dosTrustRecentListings(true);
    built = walkTree(work, skipNotes && mode == LIST_MODE_COMPILE, mode, map);
    dosTrustRecentListings(false);
    if (built) {
      listLow = listNext(LIST_UP, HOMECARD);
      listHigh = -1;
      for (int n = MAX_CARD_NUMBER; n >= 0 && listHigh < 0; --n)
        if (listHas(n)) listHigh = n;
      if (listHigh < 0) listLow = -1;
    }
    restoreRect(saved.data(), top, left, bottom, right);
    setCursorPacked(cursor);
  }

  clearWindow(work, 0);
  if (setAside)
    backupWindow(work, BACKUP_RESTORE);
  else
    clearWindow(work, 1);

  // A walk that was stopped leaves the old NAME.MAP as it was.
  if (built) finishMap(map, mode);
  return built;
}

int rebuildProjectList() {
  listValid = buildList(0, LIST_MODE_PROJECT);
  if (listValid) writeListFile(LIST_FILE_PROJECT);
  releaseFreeMemory();
  return listValid;
}
