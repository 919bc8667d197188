#include "tools/printing.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cards/card_format.h"
#include "cards/card_names.h"
#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "links/creating.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_list.h"
#include "tools/print_settings.h"

namespace {

constexpr int LINK_LINE_WIDTH = 70;
constexpr char LINK_SEPARATOR[] = "    ";

// Whether the question before the first Alt-F2 of the run has been answered Yes.
bool optionsConfirmed = false;
// The set-up string's bytes, put before every job: each job is a job of
// its own for the spooler, which may reset the printer between jobs.
std::string setupJob;

struct LinkLetter {
  uint8_t code;
  char letter;
};
constexpr LinkLetter linkLetters[] = {
    {LINK_DOOR, 'D'}, {LINK_GRAPHIC, 'G'}, {LINK_NOTE, 'N'}, {LINK_CROSS, 'C'}, {LINK_ACTION, 'A'},
};

char linkLetter(uint8_t code) {
  for (const LinkLetter& l : linkLetters)
    if (l.code == code) return l.letter;
  return '?';
}

std::string targetText(int number) {
  return number == HOMECARD ? "Homelink" : printedCardReference(number);
}

std::string heading(const CardWindow& w) {
  if (w.kind == KIND_HOME)
    return std::string("Homelink for \"") + (fullTitle[0] ? fullTitle : homecardName) + "\"";
  // A card of no project has no number: its file name names it.
  if (w.kind == KIND_PLAIN || w.cardNumber < 0) return std::string("\"") + w.fileName + "\"";
  std::string from = w.parentCard == HOMECARD ? "the Homelink" : printedCardReference(w.parentCard);
  return "Card " + printedCardReference(w.cardNumber) + " (From " + from + ")";
}

// Entries on lines of at most 70 characters, each followed by four spaces
// unless it fills its line; one longer than a line stands on a line alone.
std::vector<std::string> joinLinkEntries(const std::vector<std::string>& entries) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& e : entries) {
    if (!line.empty() && line.size() + e.size() > size_t(LINK_LINE_WIDTH)) {
      lines.push_back(line);
      line.clear();
    }
    line += e;
    if (e.size() > size_t(LINK_LINE_WIDTH)) {
      lines.push_back(line);
      line.clear();
    } else if (line.size() != size_t(LINK_LINE_WIDTH)) {
      line += LINK_SEPARATOR;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// What the spooler is given without a set-up string: the text as UTF-8,
// control bytes (line ends, the printer's own codes) as they are.
std::string spoolerText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text)
    if (c < 0x80)
      out += char(c);
    else
      appendUtf8(out, cp437ToUnicode[c]);
  return out;
}

// All Cards printing needs the project list; without one the writer may
// have it built.
bool projectListReady() {
  if (listValid) return true;
  if (askYesNo(MSG_LIST_MISSING, "", TOPIC_LIST_MISSING) != 1) return false;
  return rebuildProjectList() != 0;
}

// Card `card` into the scratch window: 1 loaded, 0 to be passed over, -1
// to stop. A missing or unreadable card asks whether to go on; the
// Homecard, which begins the run, stops it.
int loadForPrinting(int window, int card) {
  clearWindow(window, 0);
  std::string path = findCardFile(card);
  if (path.empty()) {
    char extension[4];
    cardExtension(card, extension);
    showMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION,
                card == HOMECARD ? homecardName : extension);
  } else if (loadCard(card == HOMECARD ? READ_HOMECARD : READ_CARD, path.c_str(), window)) {
    return 1;
  }
  if (card == HOMECARD) return -1;
  return askYesNo(MSG_CONTINUE_ANYWAY, "", TOPIC_CONTINUE_ANYWAY) == 1 ? 0 : -1;
}

bool escapePressed() { return readKey() == KEY_ESC; }

int printerErrorTopic(int message) {
  switch (message) {
    case MSG_PRINTER_TIMEOUT: return TOPIC_PRINTER_TIMEOUT;
    case MSG_OUT_OF_PAPER: return TOPIC_OUT_OF_PAPER;
    default: return TOPIC_PRINT_NOT_READY;
  }
}

// One card to the printer, with its retries: true to go on with the next.
bool sendCard(const std::string& job, bool allCards) {
  for (;;) {
    while (!printerReady())
      if (askYesNo(MSG_PRINTER_ERROR, "", TOPIC_PRINT_NOT_READY) != 1) return false;
    int bits = sendText(job);
    if (!bits) {
      if (allCards && printDelaySeconds > 0) waitTicks(printDelaySeconds);
      return true;
    }
    int message = printerErrorMessage(bits);
    if (askYesNo(message, "", printerErrorTopic(message)) != 1) return false;
    if (message == MSG_OUT_OF_PAPER && allCards) return true;
  }
}

// The disk file's bytes as they are now: 1 (empty when there is none), or
// 0 after message 12.
int readPrintFile(const char* name, std::string& text) {
  text.clear();
  if (!dosFileExists(name)) return 1;
  int handle = dosOpenRead(name);
  long length = handle < 0 ? -1 : dosFileLength(handle);
  if (length >= 0) {
    text.resize(size_t(length));
    int got = length ? dosRead(handle, reinterpret_cast<uint8_t*>(text.data()), int(length)) : 0;
    if (got != length) length = -1;
  }
  if (handle >= 0) dosClose(handle);
  if (length >= 0) return 1;
  reportMessage(MESSAGE_WAIT, MSG_CANNOT_OPEN, name);
  return 0;
}

// Which cards a printing run goes through and where it loads them.
struct PrintRun {
  bool allCards;
  int window;  // the current window for one card, else the scratch window
};

// The run a Print command makes: all cards only with a project loaded;
// one card needs a card in the window. False after "Nothing to do!".
bool startRun(int oneCard, PrintRun* run) {
  run->allCards = !oneCard && printAllCards && projectLoaded;
  run->window = currentWindow;
  if (run->allCards || current().inUse) return true;
  reportMessage(MESSAGE_BRIEF, MSG_NOTHING_TO_DO, "");
  return false;
}

// The cards of a run in order, each formatted and handed to `take`, which
// answers whether to go on.
template <class Take>
void forEachCard(const PrintRun& run, int printer, int progressMessage, Take take) {
  if (!run.allCards) {
    std::string text;
    formatCard(printer, run.window, text);
    take(text);
    return;
  }
  WorkWindow work(workWindow());
  showMessage(MESSAGE_STAYING, progressMessage, "");
  for (int card = HOMECARD; card != NO_CARD; card = listNext(LIST_UP, card)) {
    if (escapePressed()) break;
    int loaded = loadForPrinting(work.window, card);
    if (loaded < 0) break;
    if (loaded == 0) continue;
    std::string text;
    formatCard(printer, work.window, text);
    if (!take(text)) break;
  }
  if (stayingBoxOpen()) showMessage(MESSAGE_STAYING, progressMessage, "");
  work.release();
  updateStatusbar(STATUS_ALL);
}

}  // namespace

std::string printedCardReference(int number) {
  if (number < 0) return "-";
  return std::to_string(number / 100) + "\\" + std::to_string(number % 100);
}

void formatCard(int printer, int window, std::string& out) {
  const CardWindow& w = windows[window];
  const std::string margin(size_t(printer ? printLeftMargin : 0), ' ');
  int lineEnds = 0;
  auto endLine = [&] {
    out += "\r\n";
    ++lineEnds;
  };
  if (printer)
    for (int i = 0; i < printTopMargin; ++i) endLine();
  out += margin + heading(w);
  for (int i = 0; i <= printHeader; ++i) endLine();

  std::vector<std::string> entries;
  const int count = includeExtension ? CARD_LINES : cardLength;
  for (int i = 0; i < count && i < CARD_LINES; ++i) {
    const uint8_t* line = w.lines[i];
    const int n = cardLineLength(line);
    if (n > 0) out += margin;
    std::string linkword;
    uint8_t linkType = 0;
    for (int p = 0; p < n; ++p) {
      uint8_t c = line[p];
      if (isLinkStart(c)) {
        linkType = c;
        linkword.clear();
        if (bracketLinkwords) out += '{';
        continue;
      }
      if (c == LINK_END) {
        if (bracketLinkwords) out += '}';
        int target = p + 2 < n ? decodeCardRef(line + p + 1) : NO_CARD;
        if (linkType)
          entries.push_back(std::string(1, linkLetter(linkType)) + ":" + linkword + ":" +
                            targetText(target));
        linkType = 0;
        p += 2;
        continue;
      }
      char shown = c < ' ' && !keepCtrlCodes ? ' ' : char(c);
      out += shown;
      if (linkType) linkword += shown;
    }
    endLine();
  }
  if (w.hasMore) entries.push_back("More:" + printedCardReference(w.moreCard));

  if (!entries.empty()) {
    for (int i = 0; i < printFooter; ++i) endLine();
    for (const std::string& line : joinLinkEntries(entries)) {
      out += margin + line;
      endLine();
    }
  }
  if (printer)
    while (lineEnds < printLinesPerPage) endLine();
  else
    out += "###\r\n";
}

std::string setupStringBytes(const char* setup) {
  std::string bytes;
  const char* p = setup;
  while (*p) {
    const char* comma = std::strchr(p, ',');
    const char* end = comma ? comma : p + std::strlen(p);
    if (end > p) {
      int value = 0;
      for (const char* d = p; d < end && d < p + 3; ++d)
        if (*d >= '0' && *d <= '9') value = value * 10 + (*d - '0');
      bytes += char(uint8_t(value));
    }
    p = comma ? comma + 1 : end;
  }
  return bytes;
}

int printerReady() { return printCommandFound() ? 1 : 0; }

int sendSetupString() {
  setupJob.clear();
  if (!printerSetup[0]) return 1;
  if (!printerReady()) {
    showText(MESSAGE_WAIT, "Printer not ready");
    stopMacroAfterMessage();
    return 0;
  }
  setupJob = setupStringBytes(printerSetup);
  return 1;
}

int sendText(const std::string& text) {
  // A set-up string speaks to the printer in its own character set, so
  // the text goes with it as it is.
  std::string job = printerSetup[0] ? setupJob + text : spoolerText(text);
  return runPrintCommand(job) ? 0 : PRINTER_IO_ERROR;
}

int printerErrorMessage(int bits) {
  if (bits == PRINTER_TIMEOUT) return MSG_PRINTER_TIMEOUT;
  if (bits == PRINTER_OUT_OF_PAPER) return MSG_OUT_OF_PAPER;
  return MSG_PRINTER_ERROR;
}

void printToDisk(int oneCard) {
  PrintRun run;
  if (!startRun(oneCard, &run)) return;
  const char* name = printFileName[0] ? printFileName : "untitled";
  std::string text;
  if (run.allCards) {
    bool exists = dosFileExists(name);
    if (exists && askYesNo(MSG_OVERWRITE_EXISTING, "", TOPIC_OVERWRITE_PRINT_FILE) != 1) return;
    if (!projectListReady()) return;
    if (exists && dosDeleteFile(name) != 1) {
      reportMessage(MESSAGE_WAIT, MSG_CANNOT_DELETE, name);
      return;
    }
  } else if (!readPrintFile(name, text)) {
    return;
  }
  forEachCard(run, 0, MSG_PRINTING_TO_DISK, [&](const std::string& card) {
    text += card;
    return true;
  });
  int result =
      dosWriteWholeFile(name, reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
  if (result != WRITE_DONE) reportMessage(MESSAGE_WAIT, writeFailureMessage(result), name);
}

void printToPrinterPort(int oneCard) {
  PrintRun run;
  if (!startRun(oneCard, &run)) return;
  if (!sendSetupString()) return;
  if (run.allCards && !projectListReady()) return;
  forEachCard(run, 1, MSG_PRINTING,
              [&](const std::string& card) { return sendCard(card, run.allCards); });
}

void printFromMenu() {
  if (printToPrinter)
    printToPrinterPort(0);
  else
    printToDisk(0);
}

void printCurrentCard() {
  if (!current().inUse) {
    reportMessage(MESSAGE_BRIEF, MSG_NOTHING_TO_DO, "");
    return;
  }
  markBlock(MARK_UNMARK);
  if (!optionsConfirmed) {
    if (askYesNoText("Have you set all your options on the Print Menus?",
                     TOPIC_PRINT_OPTIONS_SET) != 1)
      return;
    optionsConfirmed = true;
  }
  if (printToPrinter)
    printToPrinterPort(1);
  else
    printToDisk(1);
}

namespace {

constexpr int SETUP_FIELD_WIDTH = 60;

bool setupStringLegal(const char* text) {
  for (const char* p = text; *p; ++p)
    if ((*p < '0' || *p > '9') && *p != ',') return false;
  return true;
}

void showSetupField(int row, const char* text) {
  int n = int(std::strlen(text));
  for (int i = 0; i < SETUP_FIELD_WIDTH; ++i)
    putCell(row, 10 + i, i < n ? uint8_t(text[i]) : ' ', colour(COLOUR_ENTRY_FIELD));
}

}  // namespace

void editSetupString() {
  constexpr int TOP = 7, LEFT = 6, BOTTOM = 16, RIGHT = 73, FIRST_ROW = 11;
  static uint16_t saved[(BOTTOM - TOP + 1) * (RIGHT - LEFT + 1)];
  saveRect(saved, TOP, LEFT, BOTTOM, RIGHT);
  const uint16_t text = colour(COLOUR_MENU_TEXT);
  drawDialogBox(TOP, LEFT, BOTTOM, RIGHT, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(8, 21, text, "Setup String  (Example: 27,48,112...)");
  putText(15, 18, text, "F1:Help");
  putText(15, 35, text, "Esc:Cancel");
  putText(15, 53, text, "F10:Done");
  char fields[2][SETUP_FIELD_WIDTH + 1] = {};
  const size_t length = strnlen(printerSetup, PRINTER_SETUP_MAX);
  for (size_t i = 0; i < length; ++i)
    fields[i / SETUP_FIELD_WIDTH][i % SETUP_FIELD_WIDTH] = printerSetup[i];
  for (int i = 0; i < 2; ++i) showSetupField(FIRST_ROW + i, fields[i]);
  int field = 0;
  for (;;) {
    int answer = editTextField(FIRST_ROW + field, 10, SETUP_FIELD_WIDTH, TOPIC_PRINTER_SETUP,
                               KEY_F10, colour(COLOUR_ENTRY_FIELD), fields[field], 0, nullptr);
    if (answer == 1) {
      field = 1 - field;
      continue;
    }
    if (answer != -1) break;
    if (!setupStringLegal(fields[0]) || !setupStringLegal(fields[1])) {
      showText(MESSAGE_WAIT, "Contains illegal characters");
      continue;
    }
    std::snprintf(printerSetup, sizeof printerSetup, "%s%s", fields[0], fields[1]);
    break;
  }
  restoreRect(saved, TOP, LEFT, BOTTOM, RIGHT);
}

void resetPrintingState() {
  optionsConfirmed = false;
  setupJob.clear();
}
