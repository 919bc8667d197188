/*
 * Keeps the help file open between calls, loads single topics into a fixed page and runs the box
 * that shows them. showHelp picks the topic, opens the file when needed and loops: a key goes to
 * onKey and a left press to onLeftPress, which move the selection, scroll or load another topic,
 * and drawText then repaints from helpPage. loadTopic finds the record through the index
 * parseHelpIndex filled and accepts it only after parseHelpTopic has checked it, so the drawing
 * code can rely on its limits. The history outlives the box, so topic -1 can reopen the last one.
 */
#include "ui/help_viewer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/card_file.h"
#include "editor/colours.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/input_event.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/text_coding.h"
#include "ui/help_topics.h"

namespace {

int helpHandle = -1;  // the open help file, -1 when none is open

// The topic count is a single byte, so parseHelpIndex needs at most 4 + 4 * 255 = 1024 of these
// bytes.
constexpr int HELP_HEADER_BYTES = 1028;  // header and at most 256 index entries
constexpr int HISTORY_SIZE = 40;

// offsets and lineCounts run in parallel, both indexed by topic number; parseHelpIndex resizes
// them together.
struct HelpState {
  long fileLength = 0;
  std::vector<uint32_t> offsets;
  std::vector<uint16_t> lineCounts;
  int history[HISTORY_SIZE] = {};
  // Slot of the topic shown last, 0 to 38. The first push goes to slot 1, so Back from the first
  // topic opened leads to topic 0 in slot 0, until a shift drops that entry.
  int historyIndex = 0;
  // Top line when the box last closed. showHelp uses it only when retracing, where the topic is
  // again the one on top of the history.
  int rememberedFirstLine = 0;
};

HelpState help;

// Pushes a topic on the history; past 39 entries the oldest is dropped.
void pushHistory(int topic) {
  ++help.historyIndex;
  if (help.historyIndex >= HISTORY_SIZE - 1) {
    // At index 38 a push makes 39: slots 1 to 39 move down to 0 to 38, the index returns to 38 and
    // the new topic overwrites that slot. Slot 39 therefore never holds a topic.
    for (int i = 0; i < HISTORY_SIZE - 1; ++i) help.history[i] = help.history[i + 1];
    help.historyIndex = HISTORY_SIZE - 2;
  }
  help.history[help.historyIndex] = topic;
}

}  // namespace

void resetHelpState() {
  // The handle must be closed before the state is wiped, or nothing would remember it. Unlike
  // closeHelpFile this also forgets the history and the index.
  if (helpHandle >= 0) dosClose(helpHandle);
  helpHandle = -1;
  help = HelpState{};
}

// closeHelpFile leaves the index vectors filled, so the handle decides whether their size still
// counts.
int helpTopicCount() { return helpHandle >= 0 ? int(help.offsets.size()) : 0; }

int parseHelpIndex(const uint8_t* header, int n, std::vector<uint32_t>* offsets,
                   std::vector<uint16_t>* lineCounts) {
  // Both vectors are emptied first, so a refused header leaves no index of an earlier file behind.
  offsets->clear();
  lineCounts->clear();
  if (n < 4 || header[0] != 0xEC || header[2] != 15) return 0;
  int topics = header[3];
  // Ten topics need 4 + 40 = 44 bytes; testing this before the loop keeps it within the `n` bytes
  // that were read.
  if (n < 4 + 4 * topics) return 0;  // the index runs past the end of the file
  offsets->resize(size_t(topics));
  lineCounts->resize(size_t(topics));
  for (int i = 0; i < topics; ++i) {
    // An entry is the line count followed by three offset bytes: 0x01, 0x23, 0x45 give 0x1000 |
    // 0x2300 | 0x45 = 0x3345.
    const uint8_t* e = header + 4 + 4 * i;
    (*lineCounts)[size_t(i)] = e[0];
    // The offset's bit fields overlap: (b1 << 12) | (b2 << 8) | b3.
    (*offsets)[size_t(i)] = uint32_t(e[1]) << 12 | uint32_t(e[2]) << 8 | e[3];
  }
  return 1;
}

// Call it only while no file is open, as the assignment at the end does not close an earlier
// handle. That assignment comes last, so after a failure helpHandle is still -1 and the next
// showHelp tries again.
int openHelpFile() {
  std::string path = findDataFile(HELP_FILE_NAME);
  if (path.empty()) {
    showMessage(MESSAGE_WAIT, MSG_FILE_NOT_FOUND, HELP_FILE_NAME);
    return 0;
  }
  int handle = dosOpenHostRead(path);
  if (handle < 0) {
    bool notFile = dosLastRefusal().kind == REFUSED_NOT_REGULAR;
    showMessage(MESSAGE_WAIT, notFile ? MSG_CANNOT_READ : MSG_CANNOT_OPEN, HELP_FILE_NAME);
    return 0;
  }
  // The index gives only starting offsets; loadTopic needs the file length as the end of the last
  // topic.
  long length = dosFileLength(handle);
  uint8_t header[HELP_HEADER_BYTES] = {};
  // A file shorter than the buffer is no error: parseHelpIndex judges the index by the count
  // actually read.
  int got = dosRead(handle, header, HELP_HEADER_BYTES);
  if (got < 0) {
    dosClose(handle);
    showMessage(MESSAGE_WAIT, MSG_CANNOT_READ, HELP_FILE_NAME);
    return 0;
  }
  if (!parseHelpIndex(header, got, &help.offsets, &help.lineCounts)) {
    dosClose(handle);
    showMessage(MESSAGE_WAIT, MSG_FILE_CORRUPTED, HELP_FILE_NAME);
    return 0;
  }
  help.fileLength = length;
  helpHandle = handle;
  return 1;
}

void closeHelpFile() {
  if (helpHandle >= 0) dosClose(helpHandle);
  helpHandle = -1;
}

// Bytes 2 and 3 hold the text length and byte 4 tells whether a reference table follows. Without
// one the text starts at byte 5; with three references it starts at 6 + 4 * 3 = 18. After a
// refusal `out` may hold some references, so callers must drop it, as loadTopic does.
int parseHelpTopic(const uint8_t* record, int n, int lineCount, HelpTopicRecord* out) {
  out->references.clear();
  out->textOffset = out->textLength = 0;
  if (lineCount > HELP_PAGE_LINES || n < 5) return 0;
  // High byte first: 0x01, 0x2C is a length of 300.
  int length = record[2] << 8 | record[3];
  int text = 5;
  if (record[4]) {
    if (n < 6) return 0;
    int count = record[5];
    if (count > HELP_MAX_REFERENCES) return 0;
    text = 6 + 4 * count;
    if (text > n) return 0;
    for (int j = 0; j < count; ++j) {
      const uint8_t* e = record + 6 + 4 * j;
      HelpReference r{e[0], e[1], e[2], e[3]};
      // drawText relies on these limits when it indexes its 68-cell row. Text column 0 is cell 3,
      // so a reference ending in column 63, with the bar's extra cell, reaches cell 3 + 64 = 67,
      // the last one.
      if (r.line >= lineCount || r.firstCol > r.lastCol || r.lastCol >= HELP_TEXT_WIDTH) return 0;
      out->references.push_back(r);
    }
  }
  if (text + length > n) return 0;
  out->textOffset = text;
  out->textLength = length;
  return 1;
}

namespace {

// The help box and the rows of its text.
constexpr int BOX_TOP = 4, BOX_LEFT = 5, BOX_BOTTOM = 23, BOX_RIGHT = 74;
// The text takes rows 6 to 21 and, at 64 characters a line, columns 9 to 72. Row 22 is left for
// the end mark.
constexpr int TEXT_TOP = 6, TEXT_LEFT = 9, TEXT_ROWS = 16;
constexpr int END_MARK_ROW = 22, END_MARK_COL = 38;
constexpr int LABEL_ROW = 23;
// These are the places of H, E and B in the label string drawBox writes from column 52. Change
// both together, since onLeftPress takes four cells from each column as the label.
constexpr int HELP_LABEL_COL = 54, EXIT_LABEL_COL = 60, BACK_LABEL_COL = 66;

// The expanded topic: line k of the text at bytes 64k to 64k + 63.
uint8_t helpPage[EXPAND_AREA_SIZE];

struct Viewer {
  int topic = TOPIC_CONTENTS;
  int lineCount = 0;
  std::vector<HelpReference> references;
  // Index into references, or -1 for none. It has to be an entry on screen: afterScroll and
  // showFrom see to that after the view moves.
  int selected = -1;
  int firstLine = 0;
};

bool onScreen(const Viewer& v, const HelpReference& r) {
  return r.line >= v.firstLine && r.line < v.firstLine + TEXT_ROWS;
}

// First in the record's order, which need not be the topmost on screen.
int firstOnScreen(const Viewer& v) {
  for (size_t i = 0; i < v.references.size(); ++i)
    if (onScreen(v, v.references[i])) return int(i);
  return -1;
}

// True at once for a topic of 16 lines or fewer, so such a topic does not scroll down.
bool lastLineShown(const Viewer& v) { return v.firstLine + TEXT_ROWS >= v.lineCount; }

void drawText(const Viewer& v) {
  uint16_t text = colour(COLOUR_HELP_TEXT), hilite = colour(COLOUR_HELP_HILITE),
           bar = colour(COLOUR_HELP_SELECTION_BAR);
  // The interior's columns, box edge to box edge.
  constexpr int FIRST = BOX_LEFT + 1, COLUMNS = BOX_RIGHT - BOX_LEFT - 1;
  // Each row is composed whole, blanks included, before it is put on screen. An old selection bar
  // or a longer line therefore needs no separate erasing.
  for (int r = 0; r < TEXT_ROWS; ++r) {
    int line = v.firstLine + r;
    uint8_t chars[COLUMNS];
    uint16_t attrs[COLUMNS];
    std::memset(chars, ' ', sizeof chars);
    for (uint16_t& a : attrs) a = text;
    if (line < v.lineCount && line < HELP_PAGE_LINES) {
      const uint8_t* bytes = helpPage + line * HELP_TEXT_WIDTH;
      // A zero byte ends the line; the cells after it keep their blanks.
      for (int c = 0; c < HELP_TEXT_WIDTH && bytes[c]; ++c) chars[TEXT_LEFT - FIRST + c] = bytes[c];
      for (size_t i = 0; i < v.references.size(); ++i) {
        const HelpReference& ref = v.references[i];
        if (ref.line != line) continue;
        bool chosen = int(i) == v.selected;
        // The selected reference is barred with one cell on each side.
        int from = ref.firstCol - (chosen ? 1 : 0), to = ref.lastCol + (chosen ? 1 : 0);
        for (int c = from; c <= to; ++c) attrs[TEXT_LEFT - FIRST + c] = chosen ? bar : hilite;
      }
    }
    for (int c = 0; c < COLUMNS; ++c) putCell(TEXT_TOP + r, FIRST + c, chars[c], attrs[c]);
  }
  // Cleared at each draw, because the mark has to vanish when the reader scrolls up from the end.
  fillCells(END_MARK_ROW, END_MARK_COL, 3, text);
  if (lastLineShown(v)) {
    putCell(END_MARK_ROW, END_MARK_COL, '-', text);
    putCell(END_MARK_ROW, END_MARK_COL + 1, 4, text);
    putCell(END_MARK_ROW, END_MARK_COL + 2, '-', text);
  }
}

void drawBox() {
  uint16_t border = colour(COLOUR_HELP_BORDER), hilite = colour(COLOUR_HELP_HILITE);
  clearRect(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT, colour(COLOUR_HELP_TEXT));
  drawFrame(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT, 1, border);
  putText(BOX_TOP, 36, border, "\xB5 HELP \xC6");
  putText(LABEL_ROW, 52, border, "\xB5 Help  Exit  Back \xC6");
  putCell(LABEL_ROW, HELP_LABEL_COL, 'H', hilite);
  putCell(LABEL_ROW, EXIT_LABEL_COL, 'E', hilite);
  putCell(LABEL_ROW, BACK_LABEL_COL, 'B', hilite);
}

void helpFault(int message) { showMessage(MESSAGE_WAIT, message, HELP_FILE_NAME); }

// Reads, checks and expands topic `topic` into the page: 1, or 0 after
// the message that ends the viewer.
int loadTopic(int topic, Viewer& v) {
  // A reference's target is not checked when its record is parsed, so this test is what keeps such
  // numbers inside the index.
  if (topic < 0 || topic >= helpTopicCount()) {
    showMessage(MESSAGE_WAIT, MSG_TEXT, "Help call out of range");
    return 0;
  }
  long offset = long(help.offsets[size_t(topic)]);
  // A record runs up to the start of the next topic's. Offsets that do not ascend give a size
  // below 5 and are refused as damage.
  long end = topic + 1 < helpTopicCount() ? long(help.offsets[size_t(topic) + 1]) : help.fileLength;
  long size = std::min<long>(end - offset, HELP_RECORD_LIMIT);
  if (size < 5 || offset >= help.fileLength) {
    helpFault(MSG_FILE_CORRUPTED);
    return 0;
  }
  if (!dosSeek(helpHandle, offset)) {
    helpFault(MSG_SEEK_ERROR);
    return 0;
  }
  int got = dosRead(helpHandle, loadBuffer, int(size));
  if (got < 0) {
    helpFault(MSG_CANNOT_READ);
    return 0;
  }
  HelpTopicRecord record;
  int lines = help.lineCounts[size_t(topic)];
  if (!parseHelpTopic(loadBuffer, got, lines, &record)) {
    helpFault(MSG_FILE_CORRUPTED);
    return 0;
  }
  // Zeroed first so that no text of the topic shown before remains where the new one writes
  // nothing.
  std::memset(helpPage, 0, sizeof helpPage);
  // A text too long for the page is shown as far as it went.
  expandText(loadBuffer + record.textOffset, record.textLength, HELP_TEXT_WIDTH, helpPage);
  v.topic = topic;
  v.lineCount = lines;
  // `selected` still refers to the old list here. Every caller goes on to showFrom, which chooses
  // again from the new one.
  v.references = std::move(record.references);
  v.firstLine = 0;
  return 1;
}

// Keeps the selection on screen after a scroll.
void afterScroll(Viewer& v) {
  // With nothing selected it stays that way, even if the scroll brings a reference into view.
  if (v.selected >= 0 && !onScreen(v, v.references[size_t(v.selected)]))
    v.selected = firstOnScreen(v);
}

void scrollDown(Viewer& v) {
  if (!lastLineShown(v)) ++v.firstLine;
  afterScroll(v);
}

void scrollUp(Viewer& v) {
  if (v.firstLine > 0) --v.firstLine;
  afterScroll(v);
}

// Steps to the next reference in list order while that one is on screen; otherwise scrolls one
// line.
void moveRight(Viewer& v) {
  int next = v.selected + 1;
  if (v.selected >= 0 && next < int(v.references.size()) && onScreen(v, v.references[size_t(next)]))
    v.selected = next;
  else
    scrollDown(v);
}

void moveLeft(Viewer& v) {
  int previous = v.selected - 1;
  if (v.selected >= 0 && previous >= 0 && onScreen(v, v.references[size_t(previous)]))
    v.selected = previous;
  else
    scrollUp(v);
}

// Down (direction 1) or Up (-1): the nearest line on screen beyond the
// selected reference's that holds a reference, preferring one in the
// same column; with none, as Right or Left.
void moveVertically(Viewer& v, int direction) {
  if (v.selected < 0) {
    direction > 0 ? scrollDown(v) : scrollUp(v);
    return;
  }
  const HelpReference from = v.references[size_t(v.selected)];
  int bestLine = -1;
  for (const HelpReference& r : v.references) {
    if (!onScreen(v, r) || (r.line - from.line) * direction <= 0) continue;
    if (bestLine < 0 || (r.line - bestLine) * direction < 0) bestLine = r.line;
  }
  if (bestLine < 0) {
    direction > 0 ? moveRight(v) : moveLeft(v);
    return;
  }
  int choice = -1;
  for (size_t i = 0; i < v.references.size(); ++i) {
    const HelpReference& r = v.references[i];
    if (r.line != bestLine) continue;
    // The first reference of the line is the fallback; one starting in the same column replaces it
    // and ends the search.
    if (choice < 0) choice = int(i);
    if (r.firstCol == from.firstCol) {
      choice = int(i);
      break;
    }
  }
  v.selected = choice;
}

void showFrom(Viewer& v, int firstLine) {
  // Page Up and End may ask for a line before the first: End on a 10-line topic gives 10 - 16 =
  // -6, shown from 0.
  v.firstLine = std::max(firstLine, 0);
  v.selected = firstOnScreen(v);
}

// The reference under the cell (`x`, `y`): from the cell before its first
// character to its last; -1 when none.
int referenceAt(const Viewer& v, int x, int y) {
  for (size_t i = 0; i < v.references.size(); ++i) {
    const HelpReference& r = v.references[i];
    if (!onScreen(v, r) || y != TEXT_TOP + r.line - v.firstLine) continue;
    if (x >= TEXT_LEFT + r.firstCol - 1 && x <= TEXT_LEFT + r.lastCol) return int(i);
  }
  return -1;
}

// LEAVE and FAULT both end the loop in showHelp; FAULT also stops a running macro.
enum Leave { STAY, LEAVE, FAULT };

// Goes to `topic` as a new step of the history.
Leave goTo(Viewer& v, int topic) {
  pushHistory(topic);
  if (!loadTopic(topic, v)) return FAULT;
  showFrom(v, 0);
  return STAY;
}

Leave goBack(Viewer& v) {
  if (help.historyIndex <= 0) return STAY;
  // The topic left is dropped, so there is no way forward to it again.
  help.history[help.historyIndex] = 0;
  --help.historyIndex;
  if (!loadTopic(help.history[help.historyIndex], v)) return FAULT;
  showFrom(v, 0);
  return STAY;
}

Leave goHome(Viewer& v) {
  return goTo(v, v.topic == TOPIC_CONTENTS ? TOPIC_VIEWER : TOPIC_CONTENTS);
}

Leave onKey(Viewer& v, uint16_t key) {
  uint16_t k = plainKey(key);
  // Letters are matched on the low byte alone, the other keys on the whole code.
  uint8_t ch = uint8_t(k);
  if (k == KEY_ESC || ch == 'E' || ch == 'e') return LEAVE;
  if (k == KEY_ENTER) {
    if (v.selected >= 0) return goTo(v, v.references[size_t(v.selected)].target);
    return STAY;
  }
  if (ch == 'H' || ch == 'h' || k == KEY_F1) return goHome(v);
  if (ch == 'B' || ch == 'b' || k == KEY_ALT_F1) return goBack(v);
  switch (k) {
    // Grey minus and plus walk the topics by number, and each step is one that Back can undo.
    case KEY_GREY_MINUS:
      if (v.topic == TOPIC_CONTENTS) {
        beep();
        return STAY;
      }
      return goTo(v, v.topic - 1);
    case KEY_GREY_PLUS:
      if (v.topic + 1 >= helpTopicCount()) {
        beep();
        return STAY;
      }
      return goTo(v, v.topic + 1);
    case KEY_DOWN: moveVertically(v, 1); break;
    case KEY_UP: moveVertically(v, -1); break;
    case KEY_RIGHT:
      if (v.selected < 0)
        scrollDown(v);
      else
        moveRight(v);
      break;
    case KEY_LEFT:
      if (v.selected < 0)
        scrollUp(v);
      else
        moveLeft(v);
      break;
    case KEY_PGDN: {
      int after = v.firstLine + TEXT_ROWS;
      if (after >= v.lineCount) break;
      showFrom(v, after + 1 == v.lineCount ? v.firstLine + 1 : after);
      break;
    }
    case KEY_PGUP: showFrom(v, v.firstLine - TEXT_ROWS); break;
    case KEY_HOME: showFrom(v, 0); break;
    case KEY_END: showFrom(v, v.lineCount - TEXT_ROWS); break;
    default: break;
  }
  return STAY;
}

// A left press: the edges scroll while the button is held; anything else
// acts once the button is released.
Leave onLeftPress(Viewer& v, int x, int y) {
  bool topEdge = y == BOX_TOP && x >= BOX_LEFT + 1 && x <= BOX_RIGHT - 1;
  // Stops at column 51 because the labels' part of the border starts at 52.
  bool bottomEdge = y == BOX_BOTTOM && x >= BOX_LEFT + 1 && x <= 51;
  if (topEdge || bottomEdge) {
    for (;;) {
      // Scrolling comes before the button is tested, so a short click still moves one line. The
      // loop has to draw for itself, as showHelp repaints only after the return.
      topEdge ? scrollUp(v) : scrollDown(v);
      drawText(v);
      waitTicks(1);
      int mx, my, b;
      kitMouseState(&mx, &my, &b);
      if (!(b & MOUSE_LEFT)) return STAY;
    }
  }
  // What follows uses the position of the press, not of the release.
  waitMouseRelease();
  if (y == LABEL_ROW && x >= HELP_LABEL_COL && x <= HELP_LABEL_COL + 3) return goHome(v);
  if (y == LABEL_ROW && x >= EXIT_LABEL_COL && x <= EXIT_LABEL_COL + 3) return LEAVE;
  if (y == LABEL_ROW && x >= BACK_LABEL_COL && x <= BACK_LABEL_COL + 3) return goBack(v);
  int hit = referenceAt(v, x, y);
  if (hit >= 0) {
    v.selected = hit;
    return goTo(v, v.references[size_t(hit)].target);
  }
  return STAY;
}

}  // namespace

void showHelp(int topic) {
  kitMouseVisible(0);
  // Retracing reads the top of the history and pushes nothing, so repeated retraces do not
  // lengthen it.
  bool retrace = topic < 0;
  if (retrace)
    topic = help.history[help.historyIndex];
  else
    pushHistory(topic);
  if (helpHandle < 0 && !openHelpFile()) {
    stopMacro();
    return;
  }
  Viewer v;
  // Loaded before the box is drawn, so a damaged first topic gives its message with the screen
  // behind untouched.
  if (!loadTopic(topic, v)) {
    stopMacro();
    return;
  }
  std::vector<uint16_t> saved(size_t(rectCells(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT)));
  int cursor = hideCursor();
  saveRect(saved.data(), BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT);
  drawBox();
  // Held to the topic's last line: 30 remembered for a 20-line topic becomes 19, and an empty
  // topic gives 0.
  showFrom(v, retrace ? std::min(help.rememberedFirstLine, std::max(v.lineCount - 1, 0)) : 0);
  drawText(v);
  kitMouseVisible(1);
  Leave leave = STAY;
  while (leave == STAY) {
    int x = 0, y = 0, b = 0;
    const uint16_t k = waitBoxInput(&x, &y, &b);
    // A zero key means the input came from the mouse.
    leave = k ? onKey(v, k) : b == MOUSE_RIGHT ? LEAVE : onLeftPress(v, x, y);
    if (leave == STAY) drawText(v);
  }
  help.rememberedFirstLine = v.firstLine;
  kitMouseVisible(0);
  restoreRect(saved.data(), BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT);
  setCursorPacked(cursor);
  if (leave == FAULT) stopMacro();
}
