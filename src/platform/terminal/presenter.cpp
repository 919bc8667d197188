#include "platform/terminal/presenter.h"

#include <cstring>
#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace {

constexpr int CELLS = FRAME_ROWS * FRAME_COLS;

// A style is what one SGR sequence sets: colours as ANSI indexes 0-15 and
// the rendition flags. Styles are compared as integers so that an SGR goes
// out only when the style of the next cell differs from the last one sent.
constexpr uint16_t STYLE_FG_MASK = 0x000F;
constexpr int STYLE_BG_SHIFT = 4;
constexpr uint16_t STYLE_BOLD = 0x0100;
constexpr uint16_t STYLE_UNDERLINE = 0x0200;
constexpr uint16_t STYLE_BLINK = 0x0400;
constexpr uint16_t STYLE_REVERSE = 0x0800;
constexpr uint16_t STYLE_DEFAULT_COLOURS = 0x1000;  // terminal's own colours (SGR 39/49)
constexpr uint16_t STYLE_INVISIBLE = 0x8000;        // not a rendition: the cell shows a space
constexpr uint16_t STYLE_UNKNOWN = 0xFFFF;

// The style a plain SGR 0 leaves.
constexpr uint16_t STYLE_RESET = STYLE_DEFAULT_COLOURS;

// PC colour numbers 0-7 in ANSI order (PC blue is ANSI 4, PC red ANSI 1).
constexpr uint8_t pcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint16_t colourStyle(uint8_t attr, bool blink, int colours) {
  int fg = attr & 0x0F, bg = attr >> 4;
  uint16_t style = 0;
  if (blink) {
    if (bg & 8) style |= STYLE_BLINK;
    bg &= 7;
  }
  int fgAnsi = pcToAnsi[fg & 7] | (fg & 8);
  int bgAnsi = pcToAnsi[bg & 7] | (bg & 8);
  if (colours == TERM_COLOURS_8) {
    if (fgAnsi & 8) style |= STYLE_BOLD;
    fgAnsi &= 7;
    bgAnsi &= 7;
  }
  return style | uint16_t(fgAnsi) | uint16_t(bgAnsi << STYLE_BG_SHIFT);
}

// Monochrome display attributes: foreground 1 on background 0 underlines,
// 7 behind 0 is reverse video, 0 on 0 shows nothing; the foreground's
// intensity bit is bold and bit 7 always blinks.
uint16_t monoStyle(uint8_t attr) {
  uint8_t kind = attr & 0x77;
  if (kind == 0x00) return STYLE_INVISIBLE | STYLE_RESET;
  uint16_t style = STYLE_DEFAULT_COLOURS;
  if (kind == 0x01) style |= STYLE_UNDERLINE;
  if (kind == 0x70) style |= STYLE_REVERSE;
  if (attr & 0x08) style |= STYLE_BOLD;
  if (attr & 0x80) style |= STYLE_BLINK;
  return style;
}

// UTF-8 of every code page 437 glyph, built once.
struct GlyphTable {
  char bytes[256][4];
  uint8_t length[256];
  GlyphTable() {
    std::string s;
    s.reserve(8);
    for (int i = 0; i < 256; ++i) {
      s.clear();
      appendUtf8(s, cp437ToUnicode[i]);
      std::memcpy(bytes[i], s.data(), s.size());
      length[i] = uint8_t(s.size());
    }
  }
};

const GlyphTable& glyphs() {
  static const GlyphTable table;
  return table;
}

void appendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// A parameter of 1 is the default and is left out.
void appendCount(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) appendNumber(out, n);
  out += final;
}

// CUP; a row or column parameter of 1 is left out ("CSI ;5H" is row 1).
void appendCursorMove(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row > 0) appendNumber(out, row + 1);
  if (col > 0) {
    out += ';';
    appendNumber(out, col + 1);
  }
  out += 'H';
}

// Along a row from `from` to `to`: backspaces, CUF or CUB, or CHA.
void appendColumnMove(std::string& out, int from, int to) {
  if (from == to) return;
  std::string rel, abs;
  if (to < from && from - to <= 3)
    rel.append(size_t(from - to), '\b');
  else
    appendCount(rel, to > from ? to - from : from - to, to > from ? 'C' : 'D');
  appendCount(abs, to + 1, 'G');
  out += abs.size() < rel.size() ? abs : rel;
}

// Down by line feeds, up one row by reverse index (outside a scroll region
// neither scrolls here: they never leave the page), or CUD and CUU.
void appendRowMove(std::string& out, int from, int to) {
  if (to > from && to - from <= 3)
    out.append(size_t(to - from), '\n');
  else if (to > from)
    appendCount(out, to - from, 'B');
  else if (to == from - 1)
    out += "\x1bM";
  else if (to < from)
    appendCount(out, from - to, 'A');
}

// The shortest way to (row, col) from where the terminal's cursor is: CUP,
// relative steps, or a carriage return and steps. `fromCol` is -1 when
// only the row is known (after the last column, where terminals differ).
void appendMoveFrom(std::string& out, int fromRow, int fromCol, int row, int col) {
  std::string best, other;
  appendCursorMove(best, row, col);
  if (fromRow < 0) {
    out += best;
    return;
  }
  if (fromCol >= 0) {
    appendRowMove(other, fromRow, row);
    appendColumnMove(other, fromCol, col);
    if (other.size() < best.size()) best.swap(other);
  }
  other.assign("\r");
  appendRowMove(other, fromRow, row);
  appendColumnMove(other, 0, col);
  if (other.size() < best.size()) best.swap(other);
  out += best;
}

void appendFullSgr(std::string& out, uint16_t style) {
  if (style == STYLE_RESET) {
    out += "\x1b[m";
    return;
  }
  out += "\x1b[0";
  if (style & STYLE_BOLD) out += ";1";
  if (style & STYLE_UNDERLINE) out += ";4";
  if (style & STYLE_BLINK) out += ";5";
  if (style & STYLE_REVERSE) out += ";7";
  if (!(style & STYLE_DEFAULT_COLOURS)) {
    int fg = style & STYLE_FG_MASK, bg = (style >> STYLE_BG_SHIFT) & 0x0F;
    out += ';';
    appendNumber(out, fg < 8 ? 30 + fg : 90 + fg - 8);
    out += ';';
    appendNumber(out, bg < 8 ? 40 + bg : 100 + bg - 8);
  }
  out += 'm';
}

// From one style to another by only what differs, or by a reset with
// everything when that is shorter. A monochrome terminal may be too old
// for the codes that turn one rendition off (22, 24, 25, 27).
void appendSgr(std::string& out, uint16_t from, uint16_t to, bool mono) {
  std::string full;
  appendFullSgr(full, to);
  constexpr uint16_t flags = STYLE_BOLD | STYLE_UNDERLINE | STYLE_BLINK | STYLE_REVERSE;
  const uint16_t off = from & flags & ~to, on = to & flags & ~from;
  if (from == STYLE_UNKNOWN || (off && mono)) {
    out += full;
    return;
  }
  std::string delta = "\x1b[";
  auto param = [&](int n) {
    if (delta.size() > 2) delta += ';';
    appendNumber(delta, n);
  };
  const std::pair<uint16_t, int> renditions[] = {
      {STYLE_BOLD, 1}, {STYLE_UNDERLINE, 4}, {STYLE_BLINK, 5}, {STYLE_REVERSE, 7}};
  for (auto [flag, code] : renditions) {
    if (off & flag) param(code == 1 ? 22 : 20 + code);
    if (on & flag) param(code);
  }
  const bool fromDefault = from & STYLE_DEFAULT_COLOURS, toDefault = to & STYLE_DEFAULT_COLOURS;
  const int fg = to & STYLE_FG_MASK, bg = (to >> STYLE_BG_SHIFT) & 0x0F;
  if (toDefault && !fromDefault) {
    param(39);
    param(49);
  } else if (!toDefault) {
    if (fromDefault || fg != (from & STYLE_FG_MASK)) param(fg < 8 ? 30 + fg : 90 + fg - 8);
    if (fromDefault || bg != ((from >> STYLE_BG_SHIFT) & 0x0F))
      param(bg < 8 ? 40 + bg : 100 + bg - 8);
  }
  delta += 'm';
  out += delta.size() < full.size() ? delta : full;
}

// Erasing leaves blanks in the background alone: a rendition that shows on
// a blank (underline, reverse) must be written.
bool erasable(uint16_t style) { return !(style & (STYLE_UNDERLINE | STYLE_REVERSE)); }

// Four cells at a time: rows are compared by this first, and in full only
// when it agrees.
uint64_t rowHash(const uint16_t* row) {
  uint64_t h = 0;
  for (int c = 0; c < FRAME_COLS; c += 4) {
    uint64_t word;
    std::memcpy(&word, row + c, sizeof word);
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  }
  return h;
}

// The terminal as the frame's bytes leave it.
struct Pen {
  int row = -1, col = -1;  // col -1 with a known row: past the page's last column
  uint16_t style = STYLE_UNKNOWN;
};

struct Painter {
  const PresenterState& s;
  const Frame& f;
  const uint16_t* styleOf;
  const GlyphTable& g;
  bool full, blinkChanged;
  std::string body;
  Pen pen;
  std::array<uint16_t, CELLS> shown;
  uint32_t rowsDrawn = 0;
  // A full frame starts on a screen cleared in this style.
  uint16_t clearedStyle = STYLE_RESET;
  int keepUntil = -1;  // cells before this were found cheaper written than erased

  uint8_t glyphCode(uint16_t cell) const {
    return (styleOf[cell >> 8] & STYLE_INVISIBLE) ? uint8_t(' ') : uint8_t(cell & 0xFF);
  }
  uint16_t styleAt(int i) const { return styleOf[f.cells[i] >> 8] & ~STYLE_INVISIBLE; }
  bool needed(int i) const {
    if (full) return !blankAt(i, clearedStyle);
    return f.cells[i] != shown[i] || (blinkChanged && (f.cells[i] & 0x8000));
  }
  bool blankAt(int i, uint16_t style) const {
    uint8_t code = glyphCode(f.cells[i]);
    return (code == ' ' || code == 0) && styleAt(i) == style;
  }

  bool sameRow(int row) const {
    return std::memcmp(f.cells + row * FRAME_COLS, shown.data() + row * FRAME_COLS,
                       sizeof(uint16_t) * FRAME_COLS) == 0;
  }

  void moveTo(int row, int col) {
    if (pen.row == row && pen.col == col) return;
    appendMoveFrom(body, pen.row, pen.col, row, col);
    pen.row = row;
    pen.col = col;
  }
  void setStyle(uint16_t style) {
    if (style == pen.style) return;
    appendSgr(body, pen.style, style, s.colours == TERM_MONO);
    pen.style = style;
  }

  // Rows top..bottom move up (n > 0) or down by |n|; the rows that come
  // into view are left to the drawing that follows.
  void shiftRows(int top, int bottom, int n) {
    // What the terminal fills in outside the page must stay blank.
    bool exact = s.termRows == FRAME_ROWS && s.termCols == FRAME_COLS;
    if (!exact) setStyle(STYLE_RESET);
    const int m = n > 0 ? n : -n;
    std::string byRegion, byLines;
    Pen regionPen = pen, linesPen = pen;
    if (s.scrollRegion) {
      byRegion = "\x1b[";
      if (top > 0) appendNumber(byRegion, top + 1);
      byRegion += ';';
      appendNumber(byRegion, bottom + 1);
      byRegion += 'r';
      appendCount(byRegion, m, n > 0 ? 'S' : 'T');
      byRegion += "\x1b[r";  // the region goes again; both home the cursor
      regionPen.row = regionPen.col = 0;
    }
    if (s.insertLines) {
      std::swap(body, byLines);
      Pen saved = pen;
      // Deleting pulls up what lies below the block and inserting pushes it
      // back, so rows below the block keep their place.
      if (n > 0) {
        moveTo(top, 0);
        appendCount(body, m, 'M');
        if (bottom < FRAME_ROWS - 1) {
          moveTo(bottom - m + 1, 0);
          appendCount(body, m, 'L');
        }
      } else {
        if (bottom < FRAME_ROWS - 1 || !exact) {
          moveTo(bottom - m + 1, 0);
          appendCount(body, m, 'M');
        }
        moveTo(top, 0);
        appendCount(body, m, 'L');
      }
      std::swap(body, byLines);
      linesPen = pen;
      pen = saved;
    }
    if (s.insertLines && (!s.scrollRegion || byLines.size() <= byRegion.size())) {
      body += byLines;
      pen = linesPen;
    } else {
      body += byRegion;
      pen = regionPen;
    }
    uint16_t* rows = shown.data();
    if (n > 0) {
      std::memmove(rows + top * FRAME_COLS, rows + (top + m) * FRAME_COLS,
                   sizeof(uint16_t) * FRAME_COLS * (bottom - top + 1 - m));
    } else {
      std::memmove(rows + (top + m) * FRAME_COLS, rows + top * FRAME_COLS,
                   sizeof(uint16_t) * FRAME_COLS * (bottom - top + 1 - m));
    }
    const int from = n > 0 ? bottom - m + 1 : top;
    for (int i = from * FRAME_COLS; i < (from + m) * FRAME_COLS; ++i)
      shown[i] = uint16_t(~f.cells[i]);  // unknown: drawn in full below
  }

  // Estimated bytes to draw a row over what is shown, and over a blank row.
  int changeCost(int row) const {
    int n = 0;
    for (int i = row * FRAME_COLS; i < (row + 1) * FRAME_COLS; ++i) n += f.cells[i] != shown[i];
    return n ? n + 4 : 0;
  }
  int freshCost(int row) const {
    const uint16_t* r = f.cells + row * FRAME_COLS;
    int last = FRAME_COLS - 1;
    if (s.eraseChars)
      while (last > 0 && r[last] == r[last - 1]) --last;
    return last + 5;
  }

  // Finds rows of the frame that the terminal already shows elsewhere and
  // shifts them into place while that saves more than it costs.
  void shiftMovedRows() {
    // Too few changed rows to be worth a shift: the common case, kept cheap.
    int changed = 0;
    for (int r = 0; r < FRAME_ROWS; ++r) changed += !sameRow(r);
    if (changed < 3) return;
    uint64_t now[FRAME_ROWS], was[FRAME_ROWS];
    for (int r = 0; r < FRAME_ROWS; ++r) now[r] = rowHash(f.cells + r * FRAME_COLS);
    for (int shifts = 0; shifts < 4; ++shifts) {
      int cost[FRAME_ROWS], fresh[FRAME_ROWS];
      for (int r = 0; r < FRAME_ROWS; ++r) {
        was[r] = rowHash(shown.data() + r * FRAME_COLS);
        cost[r] = changeCost(r);
        fresh[r] = freshCost(r);
      }
      auto same = [&](int r, int from) {
        return now[r] == was[from] &&
               std::memcmp(f.cells + r * FRAME_COLS, shown.data() + from * FRAME_COLS,
                           sizeof(uint16_t) * FRAME_COLS) == 0;
      };
      int bestGain = 0, bestTop = 0, bestBottom = 0, bestN = 0;
      for (int n = -(FRAME_ROWS - 1); n < FRAME_ROWS; ++n) {
        if (n == 0) continue;
        const int m = n > 0 ? n : -n;
        // Runs of rows r that show row r + n of the terminal.
        for (int r = n > 0 ? 0 : m; r + (n > 0 ? n : 0) < FRAME_ROWS;) {
          if (!same(r, r + n)) {
            ++r;
            continue;
          }
          int a = r, saved = 0;
          while (r + (n > 0 ? n : 0) < FRAME_ROWS && same(r, r + n)) saved += cost[r++];
          const int b = r - 1;
          const int top = n > 0 ? a : a - m, bottom = n > 0 ? b + m : b;
          const int revealFrom = n > 0 ? b + 1 : top;
          int gain = saved - (n > 0 && bottom < FRAME_ROWS - 1 ? 14 : 10);
          for (int k = revealFrom; k < revealFrom + m; ++k) gain -= fresh[k] - cost[k];
          if (gain > bestGain) {
            bestGain = gain;
            bestTop = top;
            bestBottom = bottom;
            bestN = n;
          }
        }
      }
      if (bestGain <= 0) return;
      shiftRows(bestTop, bestBottom, bestN);
    }
  }

  // A typed or deleted character moves the rest of its row by one cell:
  // the terminal shifts the row (ICH, DCH) and the cells after it stay.
  void shiftMovedCells() {
    for (int row = 0; row < FRAME_ROWS; ++row) {
      const uint16_t* now = f.cells + row * FRAME_COLS;
      uint16_t* was = shown.data() + row * FRAME_COLS;
      int c = 0;
      while (c < FRAME_COLS && now[c] == was[c]) ++c;
      if (c >= FRAME_COLS - 4) continue;
      int differing = 0;
      for (int k = c; k < FRAME_COLS; ++k) differing += now[k] != was[k];
      if (differing < 5) continue;
      bool inserted =
          std::memcmp(now + c + 1, was + c, sizeof(uint16_t) * (FRAME_COLS - 1 - c)) == 0;
      bool deleted = !inserted && std::memcmp(now + c, was + c + 1,
                                              sizeof(uint16_t) * (FRAME_COLS - 1 - c)) == 0;
      if (!inserted && !deleted) continue;
      moveTo(row, c);
      body += inserted ? "\x1b[@" : "\x1b[P";
      rowsDrawn |= 1u << row;
      if (inserted) {
        std::memmove(was + c + 1, was + c, sizeof(uint16_t) * (FRAME_COLS - 1 - c));
        was[c] = uint16_t(~now[c]);  // the blank opened: written below
      } else {
        std::memmove(was + c, was + c + 1, sizeof(uint16_t) * (FRAME_COLS - 1 - c));
        was[FRAME_COLS - 1] = uint16_t(~now[FRAME_COLS - 1]);  // filled by the terminal: rewritten
      }
    }
  }

  // Erases the run of blanks starting at `i` when that is shorter than
  // writing it; returns the cells erased (0: write them).
  int eraseRun(int i) {
    const int row = i / FRAME_COLS, col = i % FRAME_COLS;
    const uint16_t style = styleAt(i);
    if (i < keepUntil || !s.eraseChars || !blankAt(i, style) || !erasable(style)) return 0;
    int end = col, lastNeeded = col;
    while (end < FRAME_COLS && blankAt(row * FRAME_COLS + end, style)) {
      if (needed(row * FRAME_COLS + end)) lastNeeded = end;
      ++end;
    }
    bool more = false;  // cells after the run still to draw on this row
    for (int k = end; k < FRAME_COLS && !more; ++k) more = needed(row * FRAME_COLS + k);
    // Blank to the end of the page: erased at once where the page is the
    // whole terminal.
    int last = row * FRAME_COLS + end;
    if (end == FRAME_COLS && s.termRows == FRAME_ROWS && s.termCols == FRAME_COLS)
      while (last < CELLS && blankAt(last, style)) ++last;
    std::string erase;
    if (last == CELLS && row < FRAME_ROWS - 1) {
      moveTo(row, col);
      setStyle(style);
      body += "\x1b[J";
      for (int k = i; k < CELLS; ++k) {
        if (needed(k)) rowsDrawn |= 1u << (k / FRAME_COLS);
        shown[k] = f.cells[k];
      }
      return CELLS - i;
    }
    if (end == FRAME_COLS && s.termCols == FRAME_COLS)
      erase = "\x1b[K";
    else
      appendCount(erase, end - col, 'X');
    // Erasing leaves the cursor where it was: going on past the run costs
    // about a CUF more.
    size_t cost = erase.size() + (more ? erase.size() : 0);
    if (cost >= size_t(lastNeeded - col + 1)) {
      keepUntil = row * FRAME_COLS + end;
      return 0;
    }
    moveTo(row, col);
    setStyle(style);
    body += erase;
    for (int k = col; k < end; ++k) shown[row * FRAME_COLS + k] = f.cells[row * FRAME_COLS + k];
    rowsDrawn |= 1u << row;
    return end - col;
  }

  void drawCells() {
    for (int i = 0; i < CELLS; ++i) {
      if (i % FRAME_COLS == 0 && !full && !blinkChanged && sameRow(i / FRAME_COLS)) {
        i += FRAME_COLS - 1;
        continue;
      }
      if (!needed(i)) continue;
      const int row = i / FRAME_COLS, col = i % FRAME_COLS;
      // The most of a big change: the next cell in the style already set.
      const uint8_t fast = glyphCode(f.cells[i]);
      if (pen.row == row && pen.col == col && col + 1 < FRAME_COLS && fast != ' ' && fast != 0 &&
          styleAt(i) == pen.style) {
        body.append(g.bytes[fast], g.length[fast]);
        shown[i] = f.cells[i];
        rowsDrawn |= 1u << row;
        pen.col = col + 1;
        continue;
      }
      if (int erased = eraseRun(i)) {
        i += erased - 1;
        continue;
      }
      const uint16_t cell = f.cells[i];
      rowsDrawn |= 1u << row;
      const uint16_t cellStyle = styleAt(i);
      if (pen.row != row || pen.col != col) {
        // A short run of unchanged cells in the current style costs less to
        // write again than to jump over.
        // No move is shorter than 3 bytes or longer than 8.
        bool rewrite = false;
        if (pen.row == row && pen.col >= 0 && pen.col < col && cellStyle == pen.style) {
          int gap = 0;
          rewrite = true;
          for (int j = row * FRAME_COLS + pen.col; j < i && rewrite; ++j) {
            gap += g.length[glyphCode(f.cells[j])];
            rewrite = gap <= 8 && styleAt(j) == pen.style;
          }
          if (rewrite && gap > 3) {
            std::string move;
            appendMoveFrom(move, pen.row, pen.col, row, col);
            rewrite = gap <= int(move.size());
          }
        }
        if (rewrite) {
          for (int j = row * FRAME_COLS + pen.col; j < i; ++j) {
            uint8_t code = glyphCode(f.cells[j]);
            body.append(g.bytes[code], g.length[code]);
          }
          pen.col = col;
        } else {
          moveTo(row, col);
        }
      }
      setStyle(cellStyle);
      const uint8_t code = glyphCode(cell);
      body.append(g.bytes[code], g.length[code]);
      shown[i] = cell;
      // After the last column the cursor either waits to wrap or has left
      // the page, depending on the terminal's width: only its row is known.
      pen.col = col + 1 < FRAME_COLS ? col + 1 : -1;
    }
  }
};

}  // namespace

void presentFrame(PresenterState& s, const Frame& f, std::string& out) {
  const GlyphTable& g = glyphs();
  out.reserve(out.size() + CELLS * 4 + 512);

  // Style of each attribute under this frame's blink mode and colour depth.
  uint16_t styleOf[256];
  for (int a = 0; a < 256; ++a) {
    styleOf[a] = s.colours == TERM_MONO ? monoStyle(uint8_t(a))
                                        : colourStyle(uint8_t(a), f.blinkEnabled, s.colours);
  }

  if (s.valid && s.sentColours != s.colours) s.valid = false;
  const bool full = !s.valid;
  // Switching blink changes how every cell with attribute bit 7 looks.
  const bool blinkChanged = !full && s.colours != TERM_MONO && s.lastBlink != int(f.blinkEnabled);

  const bool cursorOnPage =
      f.cursorRow >= 0 && f.cursorRow < FRAME_ROWS && f.cursorCol >= 0 && f.cursorCol < FRAME_COLS;
  int visible = s.lastCursorVisible;

  // The body is drawn from where the terminal's cursor is, and once more
  // from where the cursor must end, saved there (DECSC) and restored after
  // the cells: a small change far from the cursor is often shorter so.
  auto paint = [&](int saveFirst) {
    Painter p{s, f, styleOf, g, full, blinkChanged, {}, {}, s.last, 0};
    p.body.reserve(saveFirst ? 128 : CELLS * 4 + 512);
    if (!full) {
      p.pen.row = s.lastCursorRow;
      p.pen.col = s.lastCursorRow >= 0 ? s.lastCursorCol : -1;
      p.pen.style = s.lastStyle;
    }
    // Hide first, so that a terminal that draws as it goes shows no cursor
    // running along the changed cells.
    if (!cursorOnPage && visible != 0) p.body += "\x1b[?25l";
    if (full) {
      p.body += "\x1b[H";
      p.pen = Pen{0, 0, STYLE_UNKNOWN};
      // Where the page is the whole terminal, it is cleared in the style of
      // most of its blanks, which then need no sending.
      if (s.eraseChars && s.termRows == FRAME_ROWS && s.termCols == FRAME_COLS) {
        int count[256] = {};
        int best = -1;
        for (int i = 0; i < CELLS; ++i) {
          uint8_t attr = uint8_t(f.cells[i] >> 8), code = p.glyphCode(f.cells[i]);
          if ((code == ' ' || code == 0) && erasable(p.styleAt(i)) &&
              ++count[attr] > (best < 0 ? 0 : count[best]))
            best = attr;
        }
        if (best >= 0) p.clearedStyle = uint16_t(styleOf[best] & ~STYLE_INVISIBLE);
      }
      p.setStyle(p.clearedStyle);
      p.body += "\x1b[2J";
      p.rowsDrawn = 1;
    }
    Pen saved;
    if (saveFirst) {
      p.moveTo(f.cursorRow, f.cursorCol);
      // Saved in the style of the first change, it is the style that stays.
      for (int i = 0; i < CELLS && saveFirst == 2; ++i)
        if (p.needed(i)) {
          p.setStyle(p.styleAt(i));
          break;
        }
      p.body +=
          "\x1b"
          "7";
      saved = p.pen;
    }
    if (!full && !blinkChanged && (s.insertLines || s.scrollRegion)) p.shiftMovedRows();
    if (!full && !blinkChanged && s.insertDelete) p.shiftMovedCells();
    p.drawCells();
    if (saveFirst) {
      if (p.pen.row != saved.row || p.pen.col != saved.col || p.pen.style != saved.style)
        p.body +=
            "\x1b"
            "8";
      p.pen = saved;
    }
    if (cursorOnPage) p.moveTo(f.cursorRow, f.cursorCol);
    return p;
  };
  Painter direct = paint(0);
  std::optional<Painter> saving, styled;
  if (cursorOnPage && !full && direct.body.size() < 64 &&
      (s.lastCursorRow != f.cursorRow || s.lastCursorCol != f.cursorCol)) {
    saving.emplace(paint(1));
    styled.emplace(paint(2));
  }
  // On a tie the style of the change stays: the next such change is shorter.
  Painter* p = &direct;
  if (saving && saving->body.size() < p->body.size()) p = &*saving;
  if (styled && styled->body.size() <= p->body.size()) p = &*styled;

  std::string& body = p->body;
  if (cursorOnPage && visible != 1) {
    body += "\x1b[?25h";
    visible = 1;
  }
  if (!cursorOnPage) visible = 0;
  const int shape = f.cursorBlock ? 2 : 4;
  if (s.lastCursorShape != shape) {
    body += "\x1b[";
    appendNumber(body, shape);
    body += " q";
  }

  if (!body.empty()) {
    // Only a change over several rows is worth holding back until whole.
    const bool sync = full || __builtin_popcount(p->rowsDrawn) >= 3;
    if (sync) out += "\x1b[?2026h";
    out += body;
    if (sync) out += "\x1b[?2026l";
  }
  std::memcpy(s.last.data(), f.cells, sizeof(uint16_t) * CELLS);
  s.valid = true;
  s.sentColours = s.colours;
  s.lastCursorRow = p->pen.row;
  s.lastCursorCol = p->pen.col;
  s.lastCursorVisible = visible;
  s.lastCursorShape = shape;
  s.lastBlink = int(f.blinkEnabled);
  s.lastStyle = p->pen.style;
}

void presenterForgetCells(PresenterState& s) {
  s.valid = false;
  s.lastCursorRow = s.lastCursorCol = -1;
  s.lastBlink = -1;
  s.lastStyle = STYLE_UNKNOWN;
}

void presenterInvalidate(PresenterState& s) {
  presenterForgetCells(s);
  s.lastCursorVisible = -1;
  s.lastCursorShape = -1;
}
