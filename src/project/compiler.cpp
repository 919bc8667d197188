#include "project/compiler.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "project/commands.h"
#include "project/kept_cards.h"
#include "project/project.h"
#include "project/project_list.h"
#include "project/text_coding.h"

namespace {

constexpr uint8_t HOTSPOT_END = 0xFE;
constexpr int TITLE_OFFSET = 31;
constexpr int TITLE_BYTES = 33;
constexpr int MAP_CHUNK = 6000;
constexpr int TEXT_CARD_FIXED = 16;      // bytes 0-15 of a compiled text card
constexpr int GRAPHIC_NAME_OFFSET = 15;  // where a graphic card's picture name starts
constexpr int COMMAND_RECORDS_OFFSET = 7;
constexpr int LINK_RECORD_BYTES = 6;

// The compile box and where its lines go.
constexpr int BOX_TOP = 7, BOX_LEFT = 16, BOX_BOTTOM = 17, BOX_RIGHT = 63;
constexpr int ROW_CREATING = 11, ROW_BUILDING = 12, ROW_ADDING = 13;

void put16(uint8_t* at, int value) {
  at[0] = uint8_t(value >> 8);
  at[1] = uint8_t(value);
}
void append16(std::string& out, int value) {
  out += char(uint8_t(value >> 8));
  out += char(uint8_t(value));
}
void appendLittle16(std::string& out, int value) {
  out += char(uint8_t(value));
  out += char(uint8_t(value >> 8));
}

std::string capitals(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

std::string extensionOf(int card) {
  char ext[4] = "";
  if (card >= 0 && card <= MAX_CARD_NUMBER) cardExtension(card, ext);
  return ext;
}

// One compile: what it has built so far, kept in memory until every card
// is compiled, so that a compile that stops replaces nothing.
struct Compile {
  std::vector<std::string> parts;  // each part file's bytes
  std::vector<int> partEnds;       // the part table
  std::vector<int> offsets;        // by compiled index
  std::vector<int> commandCards;   // compiled indexes of Init and Command cards
  std::string pictures;            // the picture list, a line per graphic card
  int badReference = NO_CARD;      // the first reference to a card outside the list
  std::vector<int> indexOf;        // by card number: its compiled index, -1 when not listed
};

Compile* compiling = nullptr;

// The compiled index of a card a compiled card refers to. A card outside
// the compilation list has none: it is noted, and the card referring to
// it stops the compile.
int referenceIndex(int card) {
  if (card == HOMECARD) return 0;
  if (compiling && card >= 0 && card < int(compiling->indexOf.size()) &&
      compiling->indexOf[size_t(card)] >= 0)
    return compiling->indexOf[size_t(card)];
  if (compiling && compiling->badReference == NO_CARD) compiling->badReference = card;
  return 0;
}

// A card's parent: the Homecard and a card without parent give 0.
int parentIndex(const CardWindow& w) {
  if (w.kind == KIND_HOME || w.parentCard == NO_CARD) return 0;
  return referenceIndex(w.parentCard);
}

void reportText(const std::string& text) {
  showText(MESSAGE_WAIT, text.c_str());
  stopMacroAfterMessage();
}

// ---- Text cards ----

struct LinkRecord {
  uint8_t code, line, first, last;
  int target;
};

// The links of the card's first cardLength lines, in text order. Note
// links count only when Note cards are compiled; a start code without its
// end and reference on the line is no link.
std::vector<LinkRecord> cardLinks(const CardWindow& w) {
  std::vector<LinkRecord> links;
  int count = cardLength < 1 ? 1 : cardLength > CARD_LINES ? CARD_LINES : cardLength;
  for (int l = 0; l < count; ++l) {
    const uint8_t* line = w.lines[l];
    int n = cardLineLength(line), column = 0;
    for (int i = 0; i < n;) {
      uint8_t c = line[i];
      if (c == LINK_END) {
        i += 3;
        continue;
      }
      if (!isLinkStart(c)) {
        ++i, ++column;
        continue;
      }
      int end = i + 1;
      while (end < n && line[end] != LINK_END) ++end;
      if (end + 2 >= n) break;
      int width = end - i - 1;
      if (c != LINK_NOTE || includeNotes)
        links.push_back({c, uint8_t(l), uint8_t(column), uint8_t(column + width - 1),
                         decodeCardRef(line + end + 1)});
      column += width;
      i = end + 3;
    }
  }
  return links;
}

// A text card's lines kept for coding its text later: coding depends on
// the lines alone, so many cards' are coded at once by a few threads.
struct TextToCode {
  size_t index = 0;  // the card's compiled index
  int count = 0;     // lines
  size_t at = 0;     // where its lines start in the kept lines, each NUL-ended
};

// Builds the compiled text card at the start of the load buffer, its text
// left for later in `lines` and `code`: its size so far, or 0 after a
// message (too many links for the count byte).
int compileTextCard(size_t index, std::string& lines, std::vector<TextToCode>& code) {
  const CardWindow& w = windows[currentWindow];
  std::vector<LinkRecord> links = cardLinks(w);
  if (links.size() > size_t(MAX_CARD_LINKS)) {
    reportText(std::string(w.fileName) + " has more than 255 links:\nit cannot be compiled");
    return 0;
  }
  std::memset(loadBuffer, 0, 512);
  loadBuffer[0] = FILE_MARK;
  loadBuffer[1] = w.kind;
  put16(loadBuffer + 6, parentIndex(w));
  int p = TEXT_CARD_FIXED;
  loadBuffer[p++] = w.hasMore ? 1 : 0;
  if (w.hasMore) put16(loadBuffer + p, referenceIndex(w.moreCard)), p += 2;
  loadBuffer[p++] = w.hasInit ? 1 : 0;
  if (w.hasInit) put16(loadBuffer + p, referenceIndex(w.initCard)), p += 2;
  int flag = p++;
  loadBuffer[flag] = 0;
  if (!links.empty()) {
    loadBuffer[flag] = 1;
    loadBuffer[p++] = uint8_t(links.size());
    for (const LinkRecord& r : links) {
      loadBuffer[p] = r.code;
      loadBuffer[p + 1] = r.line;
      loadBuffer[p + 2] = r.first;
      loadBuffer[p + 3] = r.last;
      put16(loadBuffer + p + 4, referenceIndex(r.target));
      p += LINK_RECORD_BYTES;
    }
  }
  put16(loadBuffer + 2, p);
  TextToCode t;
  t.index = index;
  t.count = cardLength < 1 ? 1 : cardLength > CARD_LINES ? CARD_LINES : cardLength;
  t.at = lines.size();
  for (int l = 0; l < t.count; ++l) {
    lines.append(reinterpret_cast<const char*>(w.lines[l]), size_t(cardLineLength(w.lines[l])));
    lines += '\0';
  }
  code.push_back(t);
  return p;
}

// Codes the text of every text card kept in `code` onto its card in
// `cards`, a few threads sharing the cards: each writes only the cards it
// took.
void codeTexts(const std::string& lines, const std::vector<TextToCode>& code,
               std::vector<std::string>& cards) {
  constexpr int THREADS = 4;
  constexpr size_t SHARE = 64;  // cards a thread takes at a time
  std::atomic<size_t> next{0};
  auto work = [&] {
    std::vector<const uint8_t*> at;
    for (size_t first = next.fetch_add(SHARE); first < code.size(); first = next.fetch_add(SHARE)) {
      for (size_t k = first; k < code.size() && k < first + SHARE; ++k) {
        const TextToCode& t = code[k];
        at.clear();
        const uint8_t* line = reinterpret_cast<const uint8_t*>(lines.data()) + t.at;
        for (int l = 0; l < t.count; ++l) {
          at.push_back(line);
          line += cardLineLength(line) + 1;
        }
        std::string coded = encodeLines(at.data(), t.count, CARD_TEXT_WIDTH);
        std::string& card = cards[t.index];
        int room = LOAD_BUFFER_SIZE - int(card.size());
        int n = int(coded.size()) < room ? int(coded.size()) : room;
        put16(reinterpret_cast<uint8_t*>(card.data()) + 4, n);
        card.append(coded, 0, size_t(n));
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < THREADS && code.size() > SHARE * size_t(t); ++t) helpers.emplace_back(work);
  work();
  for (std::thread& h : helpers) h.join();
}

// ---- Graphic cards ----

bool begins(const uint8_t* line, const char* word) {
  return std::strncmp(reinterpret_cast<const char*>(line), word, std::strlen(word)) == 0;
}

// The first card line that begins with `keyword`, or -1.
int keywordLine(const CardWindow& w, const char* keyword) {
  for (int l = 0; l < CARD_LINES; ++l)
    if (begins(w.lines[l], keyword)) return l;
  return -1;
}

// A number as picture lines write it: leading blanks, then decimal digits
// up to the first other character (0 without digits), from `text`.
int readNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && std::isdigit(uint8_t(text[i])); ++i) value = value * 10 + text[i] - '0';
  return value;
}

std::string lineText(const uint8_t* line, int from) {
  int n = cardLineLength(line);
  return from < n ? std::string(reinterpret_cast<const char*>(line) + from, size_t(n - from)) : "";
}

// The hotspot a LINKWORD= line on card line `l` belongs to: its target and
// definition bytes, or false when the lines around it do not make one.
bool hotspotOf(const CardWindow& w, int l, int* target, std::string* definition) {
  const uint8_t* line = w.lines[l];
  int n = cardLineLength(line);
  int end = 0;
  while (end < n && line[end] != LINK_END) ++end;
  if (end + 2 >= n) return false;
  const uint8_t* above = w.lines[l - 1];
  int aboveLength = cardLineLength(above);
  if (aboveLength < 12 || above[aboveLength - 1] != HOTSPOT_END) return false;
  int first = l - 1;
  while (first > 0 && w.lines[first][0] == '=') --first;
  if (first == 0 || !begins(w.lines[first], "HOTSPOT=")) return false;
  definition->clear();
  for (int k = first; k < l; ++k) {
    std::string part = lineText(w.lines[k], 8);
    size_t stop = part.find(char(HOTSPOT_END));
    if (stop != std::string::npos) part.resize(stop);
    *definition += part;
  }
  *target = decodeCardRef(line + end + 1);
  return true;
}

// Builds the compiled graphic card at the start of the load buffer and
// its line of the picture list: the card's size.
int compileGraphicCard(std::string* pictureLine) {
  const CardWindow& w = windows[currentWindow];
  std::string card(GRAPHIC_NAME_OFFSET, '\0');
  card[0] = char(FILE_MARK);
  card[1] = char(w.kind);
  int parent = parentIndex(w);
  card[4] = char(uint8_t(parent >> 8));
  card[5] = char(uint8_t(parent));

  int l = keywordLine(w, "FILEPATH=");
  std::string path = l >= 0 ? lineText(w.lines[l], 9) : "";
  std::string name =
      path.substr(path.find_last_of('\\') == std::string::npos ? 0 : path.find_last_of('\\') + 1);
  if (name.empty()) name = "UNTITLED.PIC";
  *pictureLine = (path.empty() ? std::string("UNTITLED.PIC") : capitals(path)) + "\r\n";
  card += name;
  card += '\0';

  l = keywordLine(w, "MODE=");
  int mode = 0;
  if (l >= 0) {
    std::string digits = lineText(w.lines[l], 5);
    for (size_t i = 0; i < digits.size() && i < 2 && std::isdigit(uint8_t(digits[i])); ++i)
      mode = mode * 10 + digits[i] - '0';
  }
  card += char(uint8_t(mode));

  int width = 0, height = 0;
  l = keywordLine(w, "RESOLUTION=");
  if (l >= 0) {
    std::string value = lineText(w.lines[l], 11);
    width = readNumber(value.substr(0, 3));
    height = value.size() > 4 ? readNumber(value.substr(4, 3)) : 0;
  }
  if (width == 0 || height == 0) width = 320, height = 200;
  append16(card, width);
  append16(card, height);

  std::string hotspots;
  int count = 0;
  for (int k = 1; k < CARD_LINES; ++k) {
    int target = NO_CARD;
    std::string definition;
    if (!begins(w.lines[k], "LINKWORD=") || !hotspotOf(w, k, &target, &definition)) continue;
    append16(hotspots, referenceIndex(target));
    hotspots += definition;
    hotspots += char(HOTSPOT_END);
    ++count;
  }
  card += char(uint8_t(count));
  card += hotspots;
  int size = int(card.size()) < LOAD_BUFFER_SIZE ? int(card.size()) : LOAD_BUFFER_SIZE;
  put16(reinterpret_cast<uint8_t*>(card.data()) + 2, size);
  std::memcpy(loadBuffer, card.data(), size_t(size));
  return size;
}

// ---- Init and Command cards ----

int compileCommandCard() {
  const CardWindow& w = windows[currentWindow];
  std::memset(loadBuffer, 0, 512);
  loadBuffer[0] = FILE_MARK;
  loadBuffer[1] = w.kind;
  put16(loadBuffer + 4, parentIndex(w));
  int line = 0, column = 0, output = COMMAND_RECORDS_OFFSET, count = 0;
  commandCardIndex = referenceIndex;
  while (encodeCommand(&line, &column, &output)) ++count;
  commandCardIndex = compiledIndex;
  loadBuffer[6] = uint8_t(count);
  put16(loadBuffer + 2, output);
  return output;
}

// ---- The index file ----

std::string indexHeader(int parts, int cards, int commandCards) {
  std::string h(INDEX_HEADER_BYTES, '\0');
  auto at = [&](int i) -> uint8_t* { return reinterpret_cast<uint8_t*>(h.data()) + i; };
  h[0] = char(FILE_MARK);
  h[1] = char(FILE_VERSION);
  h[2] = char(FILE_TYPE_COMPILED_INDEX);
  put16(at(3), INDEX_HEADER_BYTES);
  put16(at(5), parts);
  put16(at(7), cards);
  h[16] = char(uint8_t(cardLength));
  put16(at(18), designatedHome == HOMECARD ? 0 : compiledIndex(designatedHome));
  put16(at(20), commandCards);
  h[22] = char(uint8_t(frameType));
  std::string title = fullTitle;
  if (title.empty())
    title = std::string(homecardName).substr(0, std::string(homecardName).find('.'));
  title = title.substr(0, TITLE_BYTES - 1);
  std::memcpy(at(TITLE_OFFSET), title.data(), title.size());
  return h;
}

// Reads a whole file of any length into `out` through the load buffer: 1,
// or 0 after message 12 or 13 with its name.
int readMapFile(const std::string& name, std::string* out) {
  int handle = dosOpenRead(name.c_str());
  if (handle < 0) {
    reportFile(MSG_CANNOT_OPEN, name);
    return 0;
  }
  for (;;) {
    int n = dosRead(handle, loadBuffer, MAP_CHUNK);
    if (n < 0) {
      dosClose(handle);
      reportFile(MSG_CANNOT_READ, name);
      return 0;
    }
    if (n == 0) break;
    out->append(reinterpret_cast<const char*>(loadBuffer), size_t(n));
  }
  dosClose(handle);
  return 1;
}

// ---- Names ----

// The name between the two 0xF0 of the project label.
std::string labelName() {
  std::string label = projectLabel;
  size_t a = label.find('\xF0');
  size_t b = a == std::string::npos ? std::string::npos : label.find('\xF0', a + 1);
  if (b == std::string::npos) return label;
  return label.substr(a + 1, b - a - 1);
}

// NAME, the base of the files beside the Homecard.
std::string homecardBase() {
  std::string name = homecardName;
  return name.substr(0, name.find('.')).substr(0, 8);
}

std::string partBaseName() {
  std::string base = labelName();
  if (!base.empty()) base.back() = '_';
  return base + ".";
}

// ---- The listing ----

constexpr const char* DISTRIBUTION_NOTE =
    "The following files of the Corvane Reader must be included when you\r\n"
    "distribute your compiled project:\r\n\r\n"
    "CVREAD.EXE..................the reading program\r\n"
    "CVREAD.HLP..................its help file\r\n\r\n"
    "You may also wish to add README and GO.BAT files as described in Help\r\n"
    "under Making Hypertext --> Making a Project --> Distributing Your Work\r\n";

constexpr const char* NO_MAP_NOTE =
    "The project has no map: its map is too large for the compiled project.\r\n\r\n";

std::string listingText(const std::string& indexName, const std::string& partBase, int parts,
                        const std::string& pictures, bool noMap) {
  std::string text = std::string("The compiled version of \"") + homecardName +
                     "\" consists of the following files:\r\n\r\n";
  text += capitals(indexName) + "\r\n";
  for (int n = 1; n <= parts; ++n) text += capitals(partBase) + std::to_string(n) + "\r\n";
  text += "\r\n";
  if (noMap) text += NO_MAP_NOTE;
  if (!pictures.empty())
    text += "...along with the following graphics:\r\n\r\n" + pictures + "\r\n";
  return text + DISTRIBUTION_NOTE;
}

// ---- The compile box ----

void showInBox(int row, int col, int width, const std::string& text) {
  uint16_t attr = colour(COLOUR_MENU_TEXT);
  fillCells(row, col, width, attr);
  putText(row, col, attr, text.substr(0, size_t(width)).c_str());
}

void drawCompileBox() {
  uint16_t text = colour(COLOUR_MENU_TEXT);
  drawDialogBox(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(8, (79 - int(std::strlen(projectLabel))) / 2, text, projectLabel);
  putText(ROW_CREATING, 23, text, "Creating:");
  putText(ROW_BUILDING, 23, text, "Building:");
  putText(ROW_ADDING, 23, text, "Adding:");
  putText(16, 31, text, "Press Esc to cancel");
}

bool escapeWaiting() {
  if (!keyWaiting()) return false;
  return readKey() == KEY_ESC;
}

// ---- Compiling the cards ----

// Loads card `number` into the current window: 1, or 0 after a message.
int loadForCompile(int number) {
  clearWindow(currentWindow, 0);
  std::string path;
  int kept = loadKeptCard(number, currentWindow, &path);
  if (kept == 0) return 0;
  if (kept < 0) {
    path = findCardFile(number);
    if (path.empty()) {
      reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, extensionOf(number).c_str());
      return 0;
    }
    if (!loadCard(number == HOMECARD ? READ_HOMECARD : READ_CARD, path.c_str(), currentWindow))
      return 0;
  }
  showInBox(ROW_ADDING, 31, 27, current().fileName);
  return 1;
}

// Compiles the card in the current window at the start of the load
// buffer (a text card's text left in `lines` and `code`): its size so
// far, or 0 after a message.
int compileCard(Compile& c, int index, std::string& lines, std::vector<TextToCode>& code) {
  const CardWindow& w = current();
  c.badReference = NO_CARD;
  int size = 0;
  std::string picture;
  if (w.kind == KIND_GRAPHIC) {
    size = compileGraphicCard(&picture);
  } else if (w.kind == KIND_INIT || w.kind == KIND_COMMAND) {
    size = compileCommandCard();
  } else {
    size = compileTextCard(size_t(index), lines, code);
  }
  if (size <= 0) return 0;
  if (c.badReference != NO_CARD) {
    reportText(std::string(w.fileName) + " refers to card " + extensionOf(c.badReference) +
               ",\nwhich is not in the compiled project");
    return 0;
  }
  if (w.kind == KIND_GRAPHIC) c.pictures += picture;
  if (w.kind == KIND_INIT || w.kind == KIND_COMMAND) c.commandCards.push_back(index);
  return size;
}

// Compiles every card into the part files in memory: 1, or 0 when a card
// stopped it or the writer pressed Esc.
int compileCards(Compile& c, const std::vector<int>& order) {
  const std::string base = partBaseName();
  std::string part;
  int lastInPart = -1;
  auto openPart = [&]() {
    part.assign({char(FILE_MARK), char(FILE_VERSION), char(FILE_TYPE_PART)});
    lastInPart = -1;
    showInBox(ROW_BUILDING, 33, 13, base + std::to_string(c.parts.size() + 1));
  };
  // Every card is read and compiled but for the coding of its text,
  // which is done for many cards at once, their lines kept only until
  // then; the parts are laid out last.
  constexpr size_t CODED_TOGETHER = 4096;
  std::vector<std::string> cards(order.size());
  std::string lines;
  std::vector<TextToCode> code;
  for (size_t index = 0; index < order.size(); ++index) {
    if (!loadForCompile(order[index])) return 0;
    int size = compileCard(c, int(index), lines, code);
    if (size <= 0) return 0;
    cards[index].assign(reinterpret_cast<const char*>(loadBuffer), size_t(size));
    if (code.size() >= CODED_TOGETHER) {
      codeTexts(lines, code, cards);
      lines.clear();
      code.clear();
    }
    if (index + 1 < order.size() && escapeWaiting()) return 0;
  }
  codeTexts(lines, code, cards);
  openPart();
  for (size_t index = 0; index < order.size(); ++index) {
    int size = int(cards[index].size());
    if (int(part.size()) + size > PART_FILE_LIMIT) {
      // The part ends before this card, which opens the next one.
      c.partEnds.push_back(lastInPart - 1);
      c.parts.push_back(part);
      if (escapeWaiting()) return 0;
      openPart();
    }
    c.offsets[index] = int(part.size());
    part += cards[index];
    std::string().swap(cards[index]);
    lastInPart = int(index);
  }
  c.partEnds.push_back(lastInPart);
  c.parts.push_back(part);
  return 1;
}

// The Designated Home must be a compiled card too.
int designatedHomeListed() {
  if (designatedHome == HOMECARD || listHas(designatedHome)) return 1;
  reportText("The Designated Home, card " + extensionOf(designatedHome) +
             ",\nis not in the compiled project");
  return 0;
}

// Writes the compiled project: the part files, NAME.CMP and the index
// file that ties them together, flushed together before any replaces the
// file of an earlier compile. 1, or 0 after a message.
int writeCompiled(const Compile& c, const std::string& indexName, const std::string& compilation,
                  const std::string& map) {
  const std::string base = partBaseName();
  std::string index =
      indexHeader(int(c.parts.size()), int(c.offsets.size()), int(c.commandCards.size()));
  for (int end : c.partEnds) append16(index, end);
  for (int offset : c.offsets) appendLittle16(index, offset);
  for (int card : c.commandCards) appendLittle16(index, card);
  index += map;

  std::vector<std::string> names;
  std::vector<const std::string*> contents;
  for (size_t n = 0; n < c.parts.size(); ++n) {
    names.push_back(base + std::to_string(n + 1));
    contents.push_back(&c.parts[n]);
  }
  names.push_back(listFileName(LIST_FILE_COMPILATION));
  contents.push_back(&compilation);
  names.push_back(indexName);
  contents.push_back(&index);
  std::vector<DosWholeFile> files;
  for (size_t i = 0; i < names.size(); ++i)
    files.push_back({names[i].c_str(), reinterpret_cast<const uint8_t*>(contents[i]->data()),
                     int(contents[i]->size())});
  int failed = -1;
  int r = dosWriteWholeFiles(files.data(), int(files.size()), &failed);
  if (r == WRITE_DONE) return 1;
  reportFile(writeFailureMessage(r), failed >= 0 ? names[size_t(failed)] : indexName);
  return 0;
}

int writeListing(const std::string& indexName, const Compile& c) {
  std::string name = capitals(homecardBase()) + ".DOC";
  if (!writeReported(name, listingText(indexName, partBaseName(), int(c.parts.size()), c.pictures,
                                       listMapTooLong != 0)))
    return 0;
  reportMessage(MESSAGE_WAIT, MSG_DISTRIBUTION_LIST, (name + " ").c_str());
  return 1;
}

// What follows the list build, whatever the outcome: the compilation list
// made for the compile is put away again.
void afterListBuild(const std::string& mapName) {
  if (dosFileExists(mapName.c_str())) dosDeleteFile(mapName.c_str());
  if (listValid && !readListFile(listFileName(LIST_FILE_PROJECT).c_str())) listValid = 0;
}

int compileSaved(Compile& c, const std::string& mapName) {
  const std::string compilation = encodeListFile();
  std::vector<int> order{HOMECARD};
  for (int n = listNext(LIST_UP, HOMECARD); n >= 0; n = listNext(LIST_UP, n)) order.push_back(n);
  c.offsets.assign(order.size(), 0);
  // Every compiled index at hand at once: a compile looks one up for each
  // reference of each card.
  c.indexOf.assign(MAX_CARD_NUMBER + 1, -1);
  for (size_t i = 1; i < order.size(); ++i) c.indexOf[size_t(order[i])] = int(i);

  const int window = currentWindow;
  const CardWindow kept = windows[window];
  backupWindow(window, BACKUP_SAVE);
  std::vector<uint16_t> saved(size_t(rectCells(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT)));
  saveRect(saved.data(), BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT);
  drawCompileBox();
  const std::string indexName = labelName() + ".HTX";
  showInBox(ROW_CREATING, 33, 13, indexName);

  compiling = &c;
  // The card directories do not change while the cards are read.
  dosTrustRecentListings(true);
  int done = compileCards(c, order);
  dosTrustRecentListings(false);
  releaseKeptCards();
  compiling = nullptr;
  std::string map;
  if (done) {
    fillCells(ROW_BUILDING, 23, 22, colour(COLOUR_MENU_TEXT));
    // A map too large for its format was left out on purpose: the index
    // file ends with an empty packed map, as a project without links has.
    if (listMapTooLong)
      map = packMapFile(0, 0, 0, "", "", "");
    else if (!readMapFile(mapName, &map))
      done = 0;
    done = done && writeCompiled(c, indexName, compilation, map);
  }

  // The window gets its card back as it was, cursor and all.
  clearWindow(window, 0);
  backupWindow(window, BACKUP_RESTORE);
  windows[window] = kept;

  if (done) {
    uint16_t text = colour(COLOUR_MENU_TEXT);
    clearRect(11, 23, 16, 60, text);
    putText(11, 28, text, "Compiled successfully!");
    putText(14, 27, text, "Press any key to continue");
    kitMouseVisible(1);
    waitKeyOrClick();
    kitMouseVisible(0);
  }
  restoreRect(saved.data(), BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT);
  if (done) writeListing(indexName, c);
  return done;
}

// Saves every window whose card has changed: 1, or 0 after "Compile
// aborted".
int saveChangedCards() {
  for (int w = 0; w < WINDOW_COUNT; ++w) {
    if (!windows[w].inUse || !windows[w].modified) continue;
    // What the list build read of this card is out of date now.
    forgetKeptCard(windows[w].cardNumber);
    if (!writeCard(w)) {
      reportMessage(MESSAGE_WAIT, MSG_COMPILE_ABORTED, "");
      return 0;
    }
  }
  return 1;
}

}  // namespace

int compileProject() {
  if (!projectLoaded || !homecardName[0]) return 0;
  if (askYesNoText("Have you verified your Project Options?", TOPIC_VERIFY_PROJECT_OPTIONS) != 1)
    return 0;
  int cursor = hideCursor();
  const std::string mapName = homecardBase() + ".MPX";
  // A map left by an earlier run must not stand in for this one's.
  if (dosFileExists(mapName.c_str())) dosDeleteFile(mapName.c_str());
  int done = 0;
  // The compile reads no card file the list build has just read.
  startKeepingCards();
  readCardsAhead();
  if (buildList(includeNotes ? 0 : 1, LIST_MODE_COMPILE) && designatedHomeListed() &&
      saveChangedCards()) {
    Compile c;
    done = compileSaved(c, mapName);
  }
  releaseKeptCards();
  afterListBuild(mapName);
  releaseFreeMemory();
  setCursorPacked(cursor);
  return done;
}
