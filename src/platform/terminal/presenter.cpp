#include "platform/terminal/presenter.h"

#include <cstring>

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

int numberLength(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// CUP; the column parameter is left out for column 0.
void appendCursorMove(std::string& out, int row, int col) {
  out += "\x1b[";
  appendNumber(out, row + 1);
  if (col > 0) {
    out += ';';
    appendNumber(out, col + 1);
  }
  out += 'H';
}

int cursorMoveLength(int row, int col) {
  return 3 + numberLength(row + 1) + (col > 0 ? 1 + numberLength(col + 1) : 0);
}

// The shortest way from a known cursor position (row, col >= 0) to another:
// a relative step along the row or column, backspaces, or CUP.
void appendMoveFrom(std::string& out, int fromRow, int fromCol, int row, int col) {
  int absolute = cursorMoveLength(row, col);
  if (fromRow == row && fromCol >= 0) {
    int left = fromCol - col;
    if (left > 0 && left <= 3 && left < absolute) {
      out.append(size_t(left), '\b');
      return;
    }
    int right = col - fromCol;
    if (right > 0 && 3 + (right > 1 ? numberLength(right) : 0) < absolute) {
      out += "\x1b[";
      if (right > 1) appendNumber(out, right);
      out += 'C';
      return;
    }
  }
  if (fromCol == col && fromRow >= 0 && (row == fromRow + 1 || row == fromRow - 1) &&
      3 < absolute) {
    out += row > fromRow ? "\x1b[B" : "\x1b[A";
    return;
  }
  appendCursorMove(out, row, col);
}

void appendSgr(std::string& out, uint16_t style) {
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

  // The frame's body is built apart: only a frame that changes cells is
  // wrapped in synchronized update; a cursor that just moved is sent bare.
  std::string body;
  bool cellsSent = false;

  // Where the terminal's cursor is; -1 when not known.
  int termRow = full ? -1 : s.lastCursorRow;
  int termCol = full ? -1 : s.lastCursorCol;
  uint16_t style = full ? STYLE_UNKNOWN : s.lastStyle;
  int visible = full ? -1 : s.lastCursorVisible;

  // Hide first, so that a terminal that draws as it goes shows no cursor
  // running along the changed cells.
  if (!cursorOnPage && visible != 0) {
    body += "\x1b[?25l";
    visible = 0;
  }
  if (full) {
    body += "\x1b[0m\x1b[H\x1b[2J";
    termRow = termCol = 0;
    style = STYLE_RESET;
    cellsSent = true;
  }

  auto moveTo = [&](int row, int col) {
    if (termRow == row && termCol == col) return;
    if (termRow >= 0 && termCol >= 0)
      appendMoveFrom(body, termRow, termCol, row, col);
    else
      appendCursorMove(body, row, col);
    termRow = row;
    termCol = col;
  };

  // What the terminal shows, as the body changes it.
  std::array<uint16_t, CELLS> shown = s.last;

  // A row whose text moved right or left by one cell from its first change
  // is shifted by the terminal: the cells after it need not be sent.
  if (!full && !blinkChanged && s.insertDelete) {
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
      cellsSent = true;
      if (inserted) {
        std::memmove(was + c + 1, was + c, sizeof(uint16_t) * (FRAME_COLS - 1 - c));
        was[c] = uint16_t(~now[c]);  // the blank opened: written below
      } else {
        std::memmove(was + c, was + c + 1, sizeof(uint16_t) * (FRAME_COLS - 1 - c));
        was[FRAME_COLS - 1] = uint16_t(~now[FRAME_COLS - 1]);  // filled by the terminal: rewritten
      }
    }
  }

  auto glyphCode = [&](uint16_t cell) {
    return (styleOf[cell >> 8] & STYLE_INVISIBLE) ? uint8_t(' ') : uint8_t(cell & 0xFF);
  };

  for (int i = 0; i < CELLS; ++i) {
    const uint16_t cell = f.cells[i];
    if (!full && cell == shown[i] && !(blinkChanged && (cell & 0x8000))) continue;
    const int row = i / FRAME_COLS, col = i % FRAME_COLS;
    cellsSent = true;

    if (termRow != row || termCol != col) {
      // A short run of unchanged cells in the current style costs less to
      // write again than to jump over.
      bool rewrite = false;
      if (termRow == row && termCol < col) {
        int budget = cursorMoveLength(row, col);
        rewrite = true;
        for (int j = row * FRAME_COLS + termCol; j < i && rewrite; ++j) {
          budget -= g.length[glyphCode(f.cells[j])];
          rewrite = budget >= 0 && (styleOf[f.cells[j] >> 8] & ~STYLE_INVISIBLE) == style;
        }
      }
      if (rewrite) {
        for (int j = row * FRAME_COLS + termCol; j < i; ++j) {
          uint8_t code = glyphCode(f.cells[j]);
          body.append(g.bytes[code], g.length[code]);
        }
        termCol = col;
      } else {
        moveTo(row, col);
      }
    }

    const uint16_t cellStyle = styleOf[cell >> 8] & ~STYLE_INVISIBLE;
    if (cellStyle != style) {
      appendSgr(body, cellStyle);
      style = cellStyle;
    }
    const uint8_t code = glyphCode(cell);
    body.append(g.bytes[code], g.length[code]);

    // After the last column the cursor either waits to wrap or has left the
    // page, depending on the terminal's width: never rely on it.
    termRow = col + 1 < FRAME_COLS ? row : -1;
    termCol = col + 1 < FRAME_COLS ? col + 1 : -1;
  }

  if (cursorOnPage) {
    if (termRow != f.cursorRow || termCol != f.cursorCol) moveTo(f.cursorRow, f.cursorCol);
    if (visible != 1) {
      body += "\x1b[?25h";
      visible = 1;
    }
  }
  const int shape = f.cursorBlock ? 2 : 4;
  if (full || s.lastCursorShape != shape) {
    body += "\x1b[";
    appendNumber(body, shape);
    body += " q";
  }

  if (!body.empty()) {
    if (cellsSent) out += "\x1b[?2026h";
    out += body;
    if (cellsSent) out += "\x1b[?2026l";
  }
  std::memcpy(s.last.data(), f.cells, sizeof(uint16_t) * CELLS);
  s.valid = true;
  s.sentColours = s.colours;
  s.lastCursorRow = termRow;
  s.lastCursorCol = termCol;
  s.lastCursorVisible = visible;
  s.lastCursorShape = shape;
  s.lastBlink = int(f.blinkEnabled);
  s.lastStyle = style;
}

void presenterInvalidate(PresenterState& s) {
  s.valid = false;
  s.lastCursorRow = s.lastCursorCol = -1;
  s.lastCursorVisible = -1;
  s.lastCursorShape = -1;
  s.lastBlink = -1;
  s.lastStyle = STYLE_UNKNOWN;
}
