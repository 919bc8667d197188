/*
 * Shows the picture named by the current card's keyword lines and lets the user pick, draw or
 * erase rectangular cells that make up numbered hotspots. readKeywords and layOut turn the lines
 * into a Picture with a video mode and a cell grid; showPicture then switches to graphics, calls
 * showFile, loadHotspots and interact, and restores the text screen before it reports anything.
 * Hotspots are numbered by the order of their lines, and the same number selects the matching
 * LINKWORD= line. encodeHotspot and loadHotspots are two halves of one text format and must change
 * together.
 */
#include "graphics/graphic_card.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cards/card_format.h"
#include "editor/card_window.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/statusbar.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/picture_files.h"
#include "platform/screen.h"

namespace {

constexpr char KEY_FILEPATH[] = "FILEPATH=";
constexpr char KEY_RESOLUTION[] = "RESOLUTION=";
constexpr char KEY_MODE[] = "MODE=";
constexpr char KEY_DRAW[] = "DRAW=";
constexpr char KEY_ERASE[] = "ERASE=";
constexpr char KEY_HOTSPOT[] = "HOTSPOT=";
constexpr char KEY_LINKWORD[] = "LINKWORD=";
constexpr char CONTINUATION[] = "========";
// "HOTSPOT=" and the continuation mark are both eight characters, so the runs start in the same
// column on either kind of line.
constexpr int KEYWORD_WIDTH = 8;  // a continuation line's runs start after it

constexpr char TEXT_NOT_ENOUGH_DATA[] = "Not enough data to display graphic file";
constexpr char TEXT_UNRECOGNIZED[] = "Unrecognized graphics file format";
constexpr char TEXT_CANNOT_DISPLAY[] = "Unable to display the linked graphic";
constexpr char TEXT_NO_ROOM[] = "Not enough room for another hotspot";
constexpr char TEXT_INVALID[] = "Invalid file format";
constexpr char TEXT_CUT_SHORT[] = "Graphics file ends before its picture";

// How a display ended.
enum : int {
  // One int carries both outcomes: negative values are failures, positive ones hotspot numbers, so
  // a new failure code must stay below zero.
  RESULT_LEAVE = 0,  // plain leaving; above 0 a hotspot's number
  RESULT_NO_ROOM = -1,
  RESULT_INVALID = -2,
  RESULT_UNREADABLE = -3,
  RESULT_CUT_SHORT = -4,
};

// The mode asked for on MODE= and the one tried when it cannot be had.
constexpr int alternatives[][2] = {{4, 5},   {5, 4},   {6, 14},  {15, 16},
                                   {16, 15}, {17, 18}, {18, 17}, {19, 20}};

// The hand shown over a hotspot, hot spot (1, 1): screen mask, cursor mask.
constexpr uint16_t handPointer[32] = {
    0x9FFF, 0x0FFF, 0x87FF, 0xC3FF, 0xE1F9, 0xF0F0, 0xF061, 0xE021, 0xC001, 0xC001, 0x8001,
    0x8000, 0xC000, 0xE000, 0xF001, 0xFC03, 0x0000, 0x6000, 0x3000, 0x1800, 0x0C00, 0x0606,
    0x030C, 0x0D8C, 0x16DC, 0x1B7C, 0x2DBC, 0x36FE, 0x1BFE, 0x0FFE, 0x03FC, 0x0000};
// In the four-colour modes each pixel has two bits, so the hand is drawn
// in masks of its own.
constexpr uint16_t handPointerCga[32] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x03C0, 0x03C0, 0x03C0, 0x03C0, 0x03C0, 0x03C0,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0xFC00, 0xFC00, 0xFFFC, 0xFC0C, 0xFC0C, 0xFC0C,
    0x300C, 0x300C, 0x300C, 0x300C, 0x300C, 0x300C, 0x300C, 0x300C, 0x3FFC, 0x0000};

// With this value a left click picks a hotspot; with another nonzero viewOnly the first button
// press simply leaves.
constexpr int VIEW_FOR_READER = 2;

int showPicture(int viewOnly, int* hotspot);

// Working data for one showing. A mode of 0 means none was asked for, and count is the number of
// the last hotspot.
struct Picture {
  std::string path;
  bool hasPath = false, hasResolution = false;
  int width = 0, height = 0;
  int mode = 0, draw = 15, erase = 0;
  PictureKind kind = PICTURE_NONE;
  int videoMode = 0;
  int rows = 0, cellWidth = 0, cellHeight = 0;
  // Both maps hold one byte per cell, row after row, with 0 for a free cell. The first has the
  // card's hotspots, the second the one being drawn, so a drawing can be dropped without touching
  // the others.
  std::vector<uint8_t> hotspotMap, newHotspot;
  int count = 0;
};

bool startsWith(const uint8_t* line, const char* key) {
  return std::strncmp(reinterpret_cast<const char*>(line), key, std::strlen(key)) == 0;
}

// Leading blanks skipped, then decimal digits (at most `digits` of them,
// and only within `length` characters); 0 without any.
int readNumber(const uint8_t* s, int length, int digits) {
  int i = 0;
  while (i < length && s[i] == ' ') ++i;
  int value = 0;
  for (int taken = 0; i < length && taken < digits && s[i] >= '0' && s[i] <= '9'; ++i, ++taken)
    value = value * 10 + (s[i] - '0');
  return value;
}

// Length of the text, at most `most`; it keeps the number readers from running past the end of a
// short line.
int fieldLength(const uint8_t* s, int most) {
  int n = 0;
  while (n < most && s[n]) ++n;
  return n;
}

// The first FILEPATH= and RESOLUTION= lines count and later ones are ignored, whereas for MODE=,
// DRAW= and ERASE= the last line wins. Lines starting with a semicolon are passed over.
void readKeywords(const uint8_t* const* lines, Picture& p) {
  for (int l = 0; l < CARD_LINES; ++l) {
    const uint8_t* line = lines[l];
    if (line[0] == ';') continue;
    if (startsWith(line, KEY_FILEPATH)) {
      if (!p.hasPath) p.path = reinterpret_cast<const char*>(line) + std::strlen(KEY_FILEPATH);
      p.hasPath = true;
    } else if (startsWith(line, KEY_RESOLUTION)) {
      if (p.hasResolution) continue;
      p.hasResolution = true;
      const uint8_t* v = line + std::strlen(KEY_RESOLUTION);
      // The value has fixed places: three characters of width, one separator of any kind, three of
      // height. "640x350" gives 640 and 350; a narrower width needs padding, as in " 64x200".
      int n = fieldLength(v, 7);
      p.width = readNumber(v, n < 3 ? n : 3, 3);
      p.height = n > 4 ? readNumber(v + 4, n - 4, 3) : 0;
    } else if (startsWith(line, KEY_MODE)) {
      p.mode = readNumber(line + 5, fieldLength(line + 5, 8), 2);
    } else if (startsWith(line, KEY_DRAW)) {
      p.draw = readNumber(line + 5, fieldLength(line + 5, 8), 2);
      if (p.draw > 15) p.draw = 15;
    } else if (startsWith(line, KEY_ERASE)) {
      p.erase = readNumber(line + 6, fieldLength(line + 6, 8), 2);
      // Too large an erase colour falls back to 0, while a draw colour is held at 15, so the two
      // stay apart.
      if (p.erase > 15) p.erase = 0;
    }
  }
}

// Goes by the last three characters in lower case, so "A.PCX" and "a.pcx" are of the same kind.
PictureKind kindOf(const std::string& path) {
  if (path.size() < 3) return PICTURE_NONE;
  char ext[4] = {};
  for (int i = 0; i < 3; ++i) {
    char c = path[path.size() - 3 + size_t(i)];
    ext[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  if (!std::strcmp(ext, "spr")) return PICTURE_SPR;
  if (!std::strcmp(ext, "ppr")) return PICTURE_PPR;
  if (!std::strcmp(ext, "pcx")) return PICTURE_PCX;
  return PICTURE_NONE;
}

// MODE= counts for PCX pictures only; the other kinds, and a PCX without it, get a mode by picture
// size. Returns -1 when neither the mode asked for nor its alternative can be had.
int chooseMode(const Picture& p) {
  if (p.kind == PICTURE_PCX && p.mode > 0) {
    if (kitModeAvailable(p.mode, 1)) return p.mode;
    for (const auto& a : alternatives)
      if (a[0] == p.mode && kitModeAvailable(a[1], 1)) return a[1];
    return -1;
  }
  return kitBestMode(p.width, p.height, 1);
}

// The display's mode for the picture and its hotspot grid: LAYOUT_* answer.
int layOut(Picture& p) {
  // Path and size are checked before the file type, so a card lacking either gets the message
  // about missing data.
  if (!p.hasPath || !p.hasResolution) return LAYOUT_NOT_ENOUGH_DATA;
  p.kind = kindOf(p.path);
  if (p.kind == PICTURE_NONE) return LAYOUT_UNRECOGNIZED;
  p.videoMode = chooseMode(p);
  // The hotspot grid needs cells at least a pixel wide and high.
  p.rows = p.height % 50 ? 60 : 50;
  // Mode 11 has a fixed grid of 50 rows, 7 pixels high. Elsewhere the height decides: 350 divides
  // by 50 and gives 50 rows of 7 pixels, 480 does not and gives 60 rows of 8.
  if (p.videoMode == 11) p.rows = 50;
  p.cellWidth = p.width / GRID_COLUMNS;
  p.cellHeight = p.videoMode == 11 ? 7 : p.height / p.rows;
  // hotspotAt and centredCells divide by the cell sizes, so a zero must be stopped here.
  if (p.videoMode < 0 || p.cellWidth == 0 || p.cellHeight == 0) return LAYOUT_CANNOT_DISPLAY;
  return LAYOUT_DONE;
}

// Cells of `map` set to `number` for every run of each HOTSPOT= line; runs
// outside the grid are clipped to it.
void loadHotspots(const uint8_t* const* lines, Picture& p) {
  for (int l = 0; l < CARD_LINES; ++l) {
    if (!startsWith(lines[l], KEY_HOTSPOT)) continue;
    // Counted even when the line holds no usable run, so that numbers keep following the order of
    // the lines.
    int number = ++p.count;
    int line = l;
    const uint8_t* s = lines[l] + std::strlen(KEY_HOTSPOT);
    for (;;) {
      if (*s == HOTSPOT_END) break;
      // Fewer than three characters are left. The tests run left to right and stop at the closing
      // zero, so nothing behind it is read.
      if (*s == 0 || s[1] == 0 || s[2] == 0) {
        // The runs go on after the keyword's width on the next line.
        if (++line >= CARD_LINES || fieldLength(lines[line], KEYWORD_WIDTH) < KEYWORD_WIDTH) break;
        s = lines[line] + KEYWORD_WIDTH;
        continue;
      }
      // Each value is stored as a character 33 higher. Characters 34, 43 and 38 mean row 1, column
      // 10, length 5, which sets columns 10 to 14.
      int row = s[0] - 33, col = s[1] - 33, len = s[2] - 33;
      s += 3;
      // The run has already been stepped over, so a bad row skips just that run.
      if (row < 0 || row >= p.rows) continue;
      for (int c = col < 0 ? 0 : col; c < col + len && c < GRID_COLUMNS; ++c)
        p.hotspotMap[size_t(row) * GRID_COLUMNS + size_t(c)] = uint8_t(number);
    }
  }
}

int showFile(const Picture& p) {
  int answer;
  if (p.kind == PICTURE_PCX) {
    kitGraphicsCursor(0, 0);
    answer = kitShowPcx(p.path.c_str(), 0);
  } else {
    // Pixel runs start from the picture's bottom row, PCX from the top left corner.
    kitGraphicsCursor(0, p.height - 1);
    answer = kitShowPixelRuns(p.path.c_str(), p.width, p.kind == PICTURE_PPR ? 1 : 0);
  }
  switch (answer) {
    case PICTURE_SHOWN: return RESULT_LEAVE;
    case PICTURE_UNREADABLE: return RESULT_UNREADABLE;
    case PICTURE_TRUNCATED: return RESULT_CUT_SHORT;
    default: return RESULT_INVALID;
  }
}

struct Pointer {
  bool overHotspot = false;
  int x = -1, y = -1;
};

// Number of the hotspot under a pixel, 0 for none. The sign of x and y is tested as well as the
// cell, because division rounds toward zero and -1 would land in cell 0.
int hotspotAt(const Picture& p, int x, int y) {
  int col = x / p.cellWidth, row = y / p.cellHeight;
  if (x < 0 || y < 0 || col >= GRID_COLUMNS || row >= p.rows) return 0;
  return p.hotspotMap[size_t(row) * GRID_COLUMNS + size_t(col)];
}

// The hand over a hotspot, the default pointer elsewhere.
void followPointer(const Picture& p, Pointer& ptr, int x, int y, bool force) {
  // `force` is for the first call, when no pointer shape has been set yet.
  if (!force && x == ptr.x && y == ptr.y) return;
  ptr.x = x;
  ptr.y = y;
  bool over = hotspotAt(p, x, y) != 0;
  if (over && (!ptr.overHotspot || force)) {
    bool cga = p.videoMode == 4 || p.videoMode == 5;
    kitPointerShape(cga ? handPointerCga : handPointer, 1, 1);
    kitMouseVisible(1);
  } else if (!over && (ptr.overHotspot || force)) {
    // Starting the mouse afresh brings the default pointer back; the move then returns it to where
    // the user had it.
    kitMouseInit();
    kitMouseMove(x, y);
    kitMouseVisible(1);
  }
  ptr.overHotspot = over;
}

// The grid cells along one axis whose centres lie in pixels from..to;
// when none does (an area narrower than a cell, as a pointer reported in
// pixels covers), the cell that pixel `at` lies in.
void centredCells(int from, int to, int at, int size, int cells, int* first, int* last) {
  // With 8-pixel cells and an area from 10 to 30, centres lie at 4, 12, 20 and 28: first is 21 / 8
  // - 1 = 1 and last is 26 / 8 = 3. Adding two sizes and taking one away again rounds up without
  // dividing a slightly negative number.
  int half = size / 2;
  *first = std::max((from - half + 2 * size - 1) / size - 1, 0);
  *last = std::min(to < half ? -1 : (to - half) / size, cells - 1);
  // An area of the single pixel 9 gives first 1 and last 0, so the cell is taken from 9 / 8 = 1.
  if (*first > *last) *first = *last = std::clamp(at / size, 0, cells - 1);
}

// Paints (or erases) every grid cell whose centre lies in the area the
// pointer covers at pixel (x, y), so that a pointer that jumps a cell at a
// time leaves no stripes unpainted.
void paintArea(Picture& p, int x, int y, bool erase, bool* refused) {
  int left, top, right, bottom;
  kitMouseArea(x, y, &left, &top, &right, &bottom);
  int firstCol, lastCol, firstRow, lastRow;
  centredCells(left, right, x, p.cellWidth, GRID_COLUMNS, &firstCol, &lastCol);
  centredCells(top, bottom, y, p.cellHeight, p.rows, &firstRow, &lastRow);
  // The number the hotspot will get if it is saved; 0 frees the cell.
  int number = erase ? 0 : p.count + 1;
  bool hidden = false;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = firstCol; col <= lastCol; ++col) {
      size_t at = size_t(row) * GRID_COLUMNS + size_t(col);
      // Cells of hotspots already on the card are neither painted nor erased; the caller hears of
      // it through `refused`.
      if (p.hotspotMap[at]) {
        *refused = true;
        continue;
      }
      // Cells already in the wanted state are left alone, so a resting pointer is not hidden and
      // shown again at each reading.
      if (p.newHotspot[at] == number) continue;
      if (!hidden) kitMouseVisible(0);
      hidden = true;
      p.newHotspot[at] = uint8_t(number);
      // Erasing fills the cell with the erase colour; it does not bring back the picture
      // underneath.
      kitColour(erase ? p.erase : p.draw);
      int px = col * p.cellWidth, py = row * p.cellHeight;
      // The arguments go left, right, top, bottom.
      kitFilledRect(px, px + p.cellWidth, py, py + p.cellHeight);
    }
  }
  if (hidden) kitMouseVisible(1);
}

// Every cell passed over between two readings of a held button, however
// far the pointer went between them.
void paintStroke(Picture& p, int fromX, int fromY, int x, int y, bool erase, bool* refused) {
  int left, top, right, bottom;
  kitMouseArea(x, y, &left, &top, &right, &bottom);
  // Steps are about half the pointer's area, so neighbouring stamps overlap. The + 2 keeps a step
  // at 1 or more for an area of one pixel.
  int stepX = (right - left + 2) / 2, stepY = (bottom - top + 2) / 2;
  int dx = x - fromX, dy = y - fromY;
  // For a move of 20 pixels with a step of 4 there are 5 stamps between, at 3, 6, 10, 13 and 16,
  // before the one at the end point.
  int steps = std::max(std::abs(dx) / stepX, std::abs(dy) / stepY);
  for (int i = 1; i <= steps; ++i)
    paintArea(p, fromX + dx * i / (steps + 1), fromY + dy * i / (steps + 1), erase, refused);
  paintArea(p, x, y, erase, refused);
}

bool lineEmpty(const uint8_t* line) { return line[0] == 0; }

// Writes the new hotspot after the card's last hotspot or LINKWORD= line,
// and only where every line it needs is empty.
int saveHotspot(CardWindow& w, Picture& p) {
  // The drawn cells are gathered row by row into horizontal runs; an area of several rows becomes
  // at least one run for each.
  std::vector<HotspotRun> runs;
  for (int row = 0; row < p.rows; ++row)
    for (int col = 0; col < GRID_COLUMNS;) {
      if (!p.newHotspot[size_t(row) * GRID_COLUMNS + size_t(col)]) {
        ++col;
        continue;
      }
      int start = col;
      while (col < GRID_COLUMNS && p.newHotspot[size_t(row) * GRID_COLUMNS + size_t(col)]) ++col;
      runs.push_back({row, start, col - start});
    }
  // Nothing drawn: the card stays as it is.
  if (runs.empty()) return RESULT_LEAVE;
  std::vector<std::string> lines = encodeHotspot(runs);
  lines.push_back(KEY_LINKWORD);
  // The search goes on to the end of the card, so the last matching line decides. Behind it the
  // new hotspot gets the highest number, and its LINKWORD= line is the last one too.
  int start = -1;
  for (int l = 0; l < CARD_LINES; ++l)
    if (startsWith(w.lines[l], KEY_HOTSPOT) || startsWith(w.lines[l], CONTINUATION) ||
        startsWith(w.lines[l], KEY_LINKWORD))
      start = l + 1;
  if (start < 0)
    for (int l = 0; l < CARD_LINES && start < 0; ++l)
      if (lineEmpty(w.lines[l])) start = l;
  if (start < 0 || start + int(lines.size()) > CARD_LINES) return RESULT_NO_ROOM;
  // All the lines are checked before the first is written, so a refusal leaves the card unchanged.
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lineEmpty(w.lines[start + int(i)])) return RESULT_NO_ROOM;
  for (size_t i = 0; i < lines.size(); ++i)
    std::memcpy(w.lines[start + int(i)], lines[i].c_str(), lines[i].size() + 1);
  w.modified = 1;
  for (size_t i = 0; i < p.newHotspot.size(); ++i)
    if (p.newHotspot[i]) p.hotspotMap[i] = uint8_t(p.count + 1);
  // The new number is above zero, which makes showPicture put the cursor on the new LINKWORD=
  // line.
  return ++p.count;
}

// Runs until the user leaves or a hotspot is chosen. H goes from EDITING to DRAWING; there Enter
// saves and ends the display, while Esc drops the drawing and goes back to EDITING. Waiting keys
// are handled before the mouse is read.
int interact(CardWindow& w, Picture& p, int viewOnly) {
  enum { EDITING, DRAWING } state = EDITING;
  Pointer ptr;
  int x, y, b;
  kitMouseState(&x, &y, &b);
  followPointer(p, ptr, x, y, true);
  bool refusedBefore = false;
  int held = 0, heldX = 0, heldY = 0;  // the button held at the last reading, and where
  for (;;) {
    uint16_t key = readKey();
    if (key) {
      if (viewOnly) return RESULT_LEAVE;  // the reader's too
      if (state == EDITING) {
        if (key == KEY_ESC) return RESULT_LEAVE;
        if (key == KEY_ENTER) beep();
        if ((key & 0xFF) == 'h' || (key & 0xFF) == 'H') {
          kitTone(880, 4);
          waitTicks(4);
          kitTone(880, 4);
          state = DRAWING;
        }
      } else if (key == KEY_ESC) {
        std::fill(p.newHotspot.begin(), p.newHotspot.end(), 0);
        // The painted cells have covered the picture, so it is drawn again from its file, which
        // can fail this time.
        int shown = showFile(p);
        if (shown != RESULT_LEAVE) return shown;
        state = EDITING;
      } else if (key == KEY_ENTER) {
        return saveHotspot(w, p);
      }
      continue;
    }
    kitMouseState(&x, &y, &b);
    followPointer(p, ptr, x, y, false);
    if (b && viewOnly == VIEW_FOR_READER) {
      // The hotspot is looked up before the wait, so moving the pointer with the button down does
      // not change the choice.
      int number = b & MOUSE_LEFT ? hotspotAt(p, x, y) : 0;
      waitMouseRelease();
      // A left click beside the hotspots keeps the picture up; a right click leaves with 0.
      if (number || (b & MOUSE_RIGHT)) return number;
    } else if (b && viewOnly) {
      waitMouseRelease();
      return RESULT_LEAVE;
    }
    if (state == EDITING && (b & MOUSE_RIGHT)) {
      waitMouseRelease();
      return RESULT_LEAVE;
    }
    if (state == EDITING && (b & MOUSE_LEFT)) {
      int number = hotspotAt(p, x, y);
      waitMouseRelease();
      if (number) return number;
    }
    if (state == DRAWING && b) {
      bool refused = false;
      // The left button draws, even with another held; without it, a button erases.
      bool erase = !(b & MOUSE_LEFT);
      // The same buttons as at the last reading continue a stroke. A new press paints only where
      // it is, so no line is drawn from the previous stroke's end.
      if (held == b)
        paintStroke(p, heldX, heldY, x, y, erase, &refused);
      else
        paintArea(p, x, y, erase, &refused);
      // One beep on running into an existing hotspot, not one per reading while the pointer stays
      // there.
      if (refused && !refusedBefore) beep();
      refusedBefore = refused;
      heldX = x;
      heldY = y;
    } else {
      refusedBefore = false;
    }
    held = state == DRAWING ? b : 0;
    platformWait(-1);
  }
}

void report(const char* text) {
  showText(MESSAGE_WAIT, text);
  stopMacroAfterMessage();
}

// The cursor on the n-th LINKWORD= line, just after the keyword.
void cursorToLinkword(CardWindow& w, int number) {
  // Counts the lines as hotspots are counted, from 1. With fewer such lines than `number` the
  // cursor stays where it is.
  int seen = 0;
  for (int l = 0; l < CARD_LINES; ++l) {
    if (w.lines[l][0] == ';' || !startsWith(w.lines[l], KEY_LINKWORD)) continue;
    if (++seen == number) {
      moveToLineIndex(l, int(std::strlen(KEY_LINKWORD)));
      return;
    }
  }
}

}  // namespace

// Writes what loadHotspots reads. The run in row 1, column 10, length 5 becomes characters 34, 43
// and 38; the offset of 33 keeps zeros and blanks out of the text.
std::vector<std::string> encodeHotspot(const std::vector<HotspotRun>& runs) {
  std::vector<std::string> lines(1, KEY_HOTSPOT);
  int onLine = 0;
  for (const HotspotRun& r : runs) {
    // A new line is begun only when another run needs it, so no continuation line is left without
    // runs.
    if (onLine == MAX_RUNS_ON_LINE) {
      lines.push_back(CONTINUATION);
      onLine = 0;
    }
    lines.back() += char(r.row + 33);
    lines.back() += char(r.column + 33);
    lines.back() += char(r.length + 33);
    ++onLine;
  }
  lines.back() += char(HOTSPOT_END);
  return lines;
}

// Does nothing: the picture's data lives in a local Picture for each call, and the tables here are
// constant.
void resetGraphicsState() {}

GraphicCardLines readGraphicCardLines(const uint8_t* const* lines, int rows) {
  Picture p;
  readKeywords(lines, p);
  p.rows = rows;
  // A negative row count gives an empty grid; loadHotspots then skips the runs but still counts
  // the hotspots.
  p.hotspotMap.assign(size_t(GRID_COLUMNS) * size_t(rows < 0 ? 0 : rows), 0);
  loadHotspots(lines, p);
  GraphicCardLines r;
  r.path = p.path;
  r.hasPath = p.hasPath;
  r.hasResolution = p.hasResolution;
  r.width = p.width;
  r.height = p.height;
  r.mode = p.mode;
  r.draw = p.draw;
  r.erase = p.erase;
  r.hotspots = p.count;
  r.grid = std::move(p.hotspotMap);
  return r;
}

int layOutGraphicCard(const GraphicCardLines& card, GraphicLayout* out) {
  Picture p;
  p.path = card.path;
  p.hasPath = card.hasPath;
  p.hasResolution = card.hasResolution;
  p.width = card.width;
  p.height = card.height;
  p.mode = card.mode;
  // The layout is handed out whatever the answer, so a caller must check for LAYOUT_DONE before
  // using its sizes.
  const int laid = layOut(p);
  *out = GraphicLayout{p.kind, p.videoMode, p.rows, p.cellWidth, p.cellHeight};
  return laid;
}

const char* graphicLayoutText(int answer) {
  switch (answer) {
    case LAYOUT_NOT_ENOUGH_DATA: return TEXT_NOT_ENOUGH_DATA;
    case LAYOUT_UNRECOGNIZED: return TEXT_UNRECOGNIZED;
    case LAYOUT_CANNOT_DISPLAY: return TEXT_CANNOT_DISPLAY;
    default: return "";
  }
}

int drawGraphicPicture(const GraphicCardLines& card, const GraphicLayout& layout,
                       const uint8_t* data, size_t size, Framebuffer& fb) {
  // Placed as showFile places it through the kit's graphics cursor.
  if (layout.kind == PICTURE_PCX) return decodePcx(data, size, fb, 0, 0);
  return decodePixelRuns(data, size, card.width, layout.kind == PICTURE_PPR ? 1 : 0, fb, 0,
                         card.height - 1);
}

// Returns 1 after a normal end and 0 after a message. The hotspot number is dropped here, as
// showPicture has already moved the cursor for it.
int showGraphic(int viewOnly) {
  int hotspot = 0;
  return showPicture(viewOnly, &hotspot);
}

int pickHotspot() {
  int hotspot = 0;
  // Three outcomes: -1 when a message was shown instead, 0 when the reader left without choosing,
  // otherwise the hotspot's number.
  return showPicture(VIEW_FOR_READER, &hotspot) ? hotspot : -1;
}

namespace {

int showPicture(int viewOnly, int* hotspot) {
  CardWindow& w = current();
  Picture p;
  readKeywords(w.lines, p);
  const int laid = layOut(p);
  // A picture that cannot be displayed is let through for now, so that a missing file is reported
  // in preference to it.
  if (laid != LAYOUT_DONE && laid != LAYOUT_CANNOT_DISPLAY) {
    report(graphicLayoutText(laid));
    return 0;
  }
  // A name the writer typed is used as written; only a regular file is opened.
  if (!dosFileExists(p.path.c_str())) {
    bool other = dosLastRefusal().kind == REFUSED_NOT_REGULAR;
    reportMessage(MESSAGE_WAIT, other ? MSG_CANNOT_OPEN_LONG : MSG_FILE_NOT_FOUND_LONG,
                  p.path.c_str());
    return 0;
  }
  if (laid == LAYOUT_CANNOT_DISPLAY) {
    report(TEXT_CANNOT_DISPLAY);
    return 0;
  }

  int textMode = videoMode;
  // Setting a mode loses the video memory: all of it comes back as it was.
  std::vector<uint16_t> pages;
  for (int i = 0; i < 3; ++i) pages.insert(pages.end(), videoPage(i), videoPage(i) + PAGE_WORDS);
  int shownPage = displayedPageNumber();
  int cursorRow, cursorCol;
  getCursor(&cursorRow, &cursorCol);
  bool blinking = blinkEnabled();
  kitMouseVisible(0);
  kitSetMode(p.videoMode);
  kitMouseInit();

  int result = showFile(p);
  if (result == RESULT_LEAVE) {
    // The maps can be sized only now that layOut has set the number of rows, and must be before
    // loadHotspots writes into them.
    p.hotspotMap.assign(size_t(GRID_COLUMNS) * size_t(p.rows), 0);
    p.newHotspot.assign(size_t(GRID_COLUMNS) * size_t(p.rows), 0);
    loadHotspots(w.lines, p);
    result = interact(w, p, viewOnly);
  }

  kitMouseVisible(0);
  // The text mode comes back before the saved pages are copied, since setting it would wipe them;
  // the page and cursor follow.
  kitSetMode(textMode);
  kitMouseInit();
  kitMouseSetPage(0);
  if (!blinking) blinkOff();
  for (int i = 0; i < 3; ++i)
    std::copy(pages.begin() + long(i) * PAGE_WORDS, pages.begin() + long(i + 1) * PAGE_WORDS,
              videoPage(i));
  showPage(shownPage);
  setCursor(cursorRow, cursorCol);

  // Messages wait until here because they need the text screen.
  switch (result) {
    case RESULT_NO_ROOM: report(TEXT_NO_ROOM); return 0;
    case RESULT_INVALID: report(TEXT_INVALID); return 0;
    case RESULT_CUT_SHORT: report(TEXT_CUT_SHORT); return 0;
    case RESULT_UNREADABLE:
      reportMessage(MESSAGE_WAIT, MSG_CANNOT_OPEN_LONG, p.path.c_str());
      return 0;
    case RESULT_LEAVE: return 1;
    default:
      *hotspot = result;
      // The reader only wants the number; the writer's cursor is moved to the matching link line
      // and the card redrawn.
      if (viewOnly == VIEW_FOR_READER) return 1;
      cursorToLinkword(w, result);
      drawCard();
      return 1;
  }
}

}  // namespace
