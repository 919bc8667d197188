#include "project/commands.h"

#include <cstring>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "project/project_list.h"

int (*commandCardIndex)(int card) = compiledIndex;

namespace {

constexpr int LAST_LINE = CARD_LINES - 1;
constexpr int RANDOM_FORM_COLUMN = 7;   // after "RANDOM" and its separator
constexpr int RANDOM_LIST_COLUMN = 15;  // after "INCLUDE," or "EXCLUDE,"
constexpr int RANDOM_DONE_COLUMN = 11;  // after "ALL" or "JUMP"
constexpr int RUNBAT_COLUMN = 7;        // after "RUNBAT" and its separator
constexpr int RUN_COLUMN = 4;
constexpr int PLAY_COLUMN = 4;
constexpr int GROUP_WIDTH = 4;  // three base-36 digits and a separator

// The current card's lines as the commands read them: a column at or past
// the end of a line is the end of the line, whatever the line's buffer
// still holds beyond its NUL.
struct CommandText {
  const CardWindow& w;
  int length(int line) const { return cardLineLength(w.lines[line]); }
  uint8_t at(int line, int column) const {
    return column >= 0 && column < length(line) ? w.lines[line][column] : 0;
  }
  bool startsWith(int line, int column, const char* word) const {
    int n = int(std::strlen(word));
    if (column + n > length(line)) return false;
    return std::memcmp(w.lines[line] + column, word, size_t(n)) == 0;
  }
  // Empty lines and comments hold no command.
  bool idle(int line) const { return length(line) == 0 || w.lines[line][0] == ';'; }
};

// The record being written into the load buffer; a record that would run
// past the buffer is no command.
struct Record {
  int start;
  int end;
  bool overflow = false;
  explicit Record(int at) : start(at), end(at) {}
  void put(uint8_t b) {
    if (end >= LOAD_BUFFER_SIZE) {
      overflow = true;
      return;
    }
    loadBuffer[end++] = b;
  }
  void put16(int value) {
    put(uint8_t(value >> 8));
    put(uint8_t(value));
  }
  void store16(int at, int value) {
    if (at + 1 < LOAD_BUFFER_SIZE) {
      loadBuffer[at] = uint8_t(value >> 8);
      loadBuffer[at + 1] = uint8_t(value);
    }
  }
};

// Where a command ends: the line it ended on and the column after it.
struct Place {
  int line, column;
};

// INCLUDE and EXCLUDE: the card list from column 15 (continuing on the
// next line after a line that ends with ","). The number of cards written.
int encodeCardList(const CommandText& t, Place& at, Record& r) {
  int count = 0;
  for (;;) {
    char digits[4] = {char(t.at(at.line, at.column)), char(t.at(at.line, at.column + 1)),
                      char(t.at(at.line, at.column + 2)), 0};
    int card = extensionValue(digits);
    if (card < 0) {
      int n = t.length(at.line);
      if (n > 0 && t.w.lines[at.line][n - 1] == ',' && at.line < LAST_LINE &&
          !t.idle(at.line + 1)) {
        ++at.line;
        at.column = 0;
        continue;
      }
      return count;
    }
    at.column += GROUP_WIDTH;
    if (!listContains(card)) return count;
    r.put16(commandCardIndex(card));
    ++count;
  }
}

int encodeRandom(const CommandText& t, Place& at, Record& r) {
  struct Form {
    const char* word;
    int code;
  };
  static constexpr Form FORMS[] = {
      {"INCLUDE,", COMMAND_RANDOM_INCLUDE},
      {"ALL", COMMAND_RANDOM_ALL},
      {"EXCLUDE,", COMMAND_RANDOM_EXCLUDE},
      {"JUMP", COMMAND_RANDOM_JUMP},
  };
  for (const Form& f : FORMS) {
    if (!t.startsWith(at.line, RANDOM_FORM_COLUMN, f.word)) continue;
    r.put(uint8_t(f.code));
    r.put16(0);
    if (f.code == COMMAND_RANDOM_ALL || f.code == COMMAND_RANDOM_JUMP) {
      at.column = RANDOM_DONE_COLUMN;
      return 1;
    }
    at.column = RANDOM_LIST_COLUMN;
    return encodeCardList(t, at, r) > 0;
  }
  return 0;
}

int encodeRunBat(const CommandText& t, Place& at, Record& r) {
  r.put(COMMAND_RUNBAT);
  r.put16(0);
  int n = t.length(at.line);
  for (int c = RUNBAT_COLUMN; c < n; ++c) r.put(t.at(at.line, c));
  r.put(0);
  at.column = n;
  return n > RUNBAT_COLUMN;
}

// RUN's stored length counts only the argument characters (beside the
// three record bytes): the reading program reads the record that way.
int encodeRun(const CommandText& t, Place& at, Record& r, int* storedLength) {
  r.put(COMMAND_RUN);
  r.put16(0);
  int countAt = r.end;
  r.put(0);
  int n = t.length(at.line), count = 0, characters = 0;
  for (int c = RUN_COLUMN; c < n;) {
    while (c < n && t.at(at.line, c) == ' ') ++c;
    if (c >= n) break;
    while (c < n && t.at(at.line, c) != ' ') {
      r.put(t.at(at.line, c++));
      ++characters;
    }
    r.put(0);
    ++count;
  }
  if (countAt < LOAD_BUFFER_SIZE) loadBuffer[countAt] = uint8_t(count);
  at.column = n;
  *storedLength = 3 + characters;
  return count > 0;
}

int encodePlay(const CommandText& t, Place& at, Record& r) {
  if (t.at(at.line, PLAY_COLUMN) != '(') return 0;
  r.put(COMMAND_PLAY);
  r.put16(0);
  int c = PLAY_COLUMN;
  for (;;) {
    uint8_t ch = t.at(at.line, c++);
    if (ch == 0) return 0;
    if (ch == ' ') continue;
    if (ch == ',') {
      if (at.line >= LAST_LINE) return 0;
      ++at.line;
      c = 0;
      continue;
    }
    if (ch == ')') {
      r.put('$');
      at.column = c;
      return 1;
    }
    r.put(ch);
  }
}

}  // namespace

int encodeCommand(int* line, int* column, int* output) {
  const CommandText t{windows[currentWindow]};
  Place at{*line, 0};
  if (at.line < 0) at.line = 0;
  if (*column > 0) {
    if (at.line >= LAST_LINE) return 0;
    ++at.line;
  }
  while (at.line <= LAST_LINE && t.idle(at.line)) ++at.line;
  if (at.line > LAST_LINE) return 0;

  Record r(*output);
  int valid = 0, storedLength = -1;
  if (t.startsWith(at.line, 0, "RANDOM"))
    valid = encodeRandom(t, at, r);
  else if (t.startsWith(at.line, 0, "RUNBAT"))
    valid = encodeRunBat(t, at, r);
  else if (t.startsWith(at.line, 0, "RUN"))
    valid = encodeRun(t, at, r, &storedLength);
  else if (t.startsWith(at.line, 0, "PLAY"))
    valid = encodePlay(t, at, r);
  if (!valid || r.overflow) return 0;

  r.store16(r.start + 1, storedLength >= 0 ? storedLength : r.end - r.start);
  *line = at.line;
  *column = at.column;
  *output = r.end;
  return 1;
}
