// The presenter is judged by what a terminal makes of its bytes: every frame
// goes through libvterm and the resulting screen is compared with the page.
#include "platform/terminal/presenter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "platform/cp437.h"

namespace {

using Page = std::array<uint16_t, FRAME_ROWS * FRAME_COLS>;

constexpr uint16_t cellOf(uint8_t ch, uint8_t attr) { return uint16_t(attr << 8 | ch); }

// A terminal emulator that records what the presenter's bytes do to it.
struct Terminal {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int rows, cols;
  bool cursorVisible = true;
  bool cursorBlink = true;
  int cursorShape = 0;
  int scrolledLines = 0;

  Terminal(int r, int c) : rows(r), cols(c) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks cb{};
      cb.settermprop = &Terminal::onProp;
      cb.sb_pushline = &Terminal::onScroll;
      return cb;
    }();
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Terminal() { vterm_free(vt); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  static int onProp(VTermProp prop, VTermValue* val, void* user) {
    auto* t = static_cast<Terminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible = val->boolean;
    if (prop == VTERM_PROP_CURSORBLINK) t->cursorBlink = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) t->cursorShape = val->number;
    return 1;
  }
  static int onScroll(int, const VTermScreenCell*, void* user) {
    static_cast<Terminal*>(user)->scrolledLines++;
    return 1;
  }

  void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &p);
    return p;
  }
  // Writes `ch` everywhere outside the 80 x 25 page, leaving the cursor
  // and rendition as they were.
  void fillOutside(char ch) {
    std::string s =
        "\x1b"
        "7\x1b[0m";
    for (int r = 0; r < rows; ++r) {
      int from = r < FRAME_ROWS ? FRAME_COLS : 0;
      if (from >= cols) continue;
      s += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(from + 1) + "H";
      s += std::string(cols - from, ch);
    }
    s += "\x1b"
         "8";
    feed(s);
  }
};

// Runs a sequence of presenter outputs through a fresh terminal.
std::string present(PresenterState& s, const Page& page, int row = 0, int col = 0,
                    bool block = false, bool blink = false) {
  Frame f;
  f.cells = page.data();
  f.cursorRow = row;
  f.cursorCol = col;
  f.cursorBlock = block;
  f.blinkEnabled = blink;
  std::string out;
  presentFrame(s, f, out);
  return out;
}

// What a cell should look like on the terminal.
struct Look {
  char32_t glyph;
  int fg, bg;  // ANSI palette index, or -1 for the terminal's default colour
  bool bold = false, underline = false, blink = false, reverse = false;
};

constexpr int pcToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

char32_t glyphOf(uint8_t ch) { return ch == 0 ? U' ' : cp437ToUnicode[ch]; }

Look colourLook(uint16_t cell, bool blink) {
  uint8_t attr = cell >> 8;
  int bg = attr >> 4;
  Look l{glyphOf(cell & 0xFF), pcToAnsi[attr & 0x0F], pcToAnsi[blink ? bg & 7 : bg]};
  l.blink = blink && (attr & 0x80);
  return l;
}

std::string describe(const Look& l) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", unsigned(l.glyph));
  return code + std::string(" fg ") + std::to_string(l.fg) + " bg " + std::to_string(l.bg) +
         (l.bold ? " bold" : "") + (l.underline ? " underline" : "") + (l.blink ? " blink" : "") +
         (l.reverse ? " reverse" : "");
}

int paletteIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
  return c.indexed.idx;
}

Look lookOf(const Terminal& t, int row, int col) {
  VTermScreenCell c = t.cell(row, col);
  Look l{c.chars[0] == 0 ? U' ' : char32_t(c.chars[0]), paletteIndex(c.fg, true),
         paletteIndex(c.bg, false)};
  l.bold = c.attrs.bold;
  l.underline = c.attrs.underline != 0;
  l.blink = c.attrs.blink;
  l.reverse = c.attrs.reverse;
  return l;
}

bool sameLook(const Look& a, const Look& b) {
  return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold &&
         a.underline == b.underline && a.blink == b.blink && a.reverse == b.reverse;
}

// Compares every cell of the page with the terminal; reports the first few
// differences by position.
void expectScreenShows(const Terminal& t, const Page& page, bool blink) {
  int failures = 0;
  for (int i = 0; i < FRAME_ROWS * FRAME_COLS && failures < 5; ++i) {
    Look want = colourLook(page[i], blink);
    Look got = lookOf(t, i / FRAME_COLS, i % FRAME_COLS);
    if (!sameLook(want, got)) {
      ++failures;
      ADD_FAILURE() << "cell " << i / FRAME_COLS << "," << i % FRAME_COLS << ": want "
                    << describe(want) << ", got " << describe(got);
    }
  }
}

void expectOutsideIs(const Terminal& t, char32_t ch) {
  for (int r = 0; r < t.rows; ++r) {
    for (int c = r < FRAME_ROWS ? FRAME_COLS : 0; c < t.cols; ++c) {
      Look got = lookOf(t, r, c);
      ASSERT_EQ(got.glyph, ch) << "at " << r << "," << c;
      ASSERT_EQ(got.bg, -1) << "at " << r << "," << c;
    }
  }
}

// Outside escape sequences, the output must be valid UTF-8 with no C0 or C1
// control character and no DEL, but for the three that move the cursor
// (CR, LF, BS).
void expectNoControlCharacters(const std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(out.data());
  const auto* end = p + out.size();
  while (p < end) {
    if (*p == 0x1B) {
      ASSERT_LT(p + 1, end);
      if (p[1] == '[') {
        p += 2;
        while (p < end && *p >= 0x20 && *p <= 0x3F) ++p;
        ASSERT_LT(p, end) << "unterminated CSI";
        ASSERT_TRUE(*p >= 0x40 && *p <= 0x7E) << "bad CSI final byte " << int(*p);
        ++p;
      } else {
        p += 2;
      }
      continue;
    }
    if (*p == '\r' || *p == '\n' || *p == '\b') {
      ++p;
      continue;
    }
    int extra = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : -1;
    ASSERT_GE(extra, 0) << "bad UTF-8 lead byte " << int(*p);
    ASSERT_LE(p + extra, end - 1);
    char32_t c = extra == 0 ? *p : extra == 1 ? (*p & 0x1F) : (*p & 0x0F);
    for (int k = 1; k <= extra; ++k) {
      ASSERT_EQ(p[k] & 0xC0, 0x80);
      c = (c << 6) | (p[k] & 0x3F);
    }
    ASSERT_FALSE(c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) << "control U+" << uint32_t(c);
    p += extra + 1;
  }
}

// Every character code and every attribute, in a pattern that puts unlike
// neighbours side by side.
Page everyCharacterPage() {
  Page p{};
  for (int i = 0; i < FRAME_ROWS * FRAME_COLS; ++i) p[i] = cellOf(uint8_t(i), uint8_t(i * 7));
  return p;
}

// Terminal size (rows, columns) and blink mode.
class FullFrameTest : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(FullFrameTest, ShowsEveryGlyphAndColourAndNothingElse) {
  auto [rows, cols, blink] = GetParam();
  Terminal t(rows, cols);
  t.fillOutside('#');
  PresenterState s;
  Page page = everyCharacterPage();
  std::string out = present(s, page, 24, 79, false, blink);

  t.feed(out);
  expectScreenShows(t, page, blink);
  expectOutsideIs(t, U' ');
  EXPECT_EQ(t.scrolledLines, 0);
  EXPECT_EQ(t.cursor().row, 24);
  EXPECT_EQ(t.cursor().col, 79);
  expectNoControlCharacters(out);
  EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l");
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullFrameTest,
                         ::testing::Values(std::tuple{25, 80, false}, std::tuple{25, 80, true},
                                           std::tuple{30, 100, false}, std::tuple{30, 100, true}));

TEST(Presenter, GlyphsAreTheCodePage437Pictures) {
  Terminal t(25, 80);
  PresenterState s;
  Page page{};
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
      {0x1B, U'\u2190'}, {0x41, U'A'},      {0x7F, U'\u2302'}, {0x9B, U'\u00A2'}, {0xB0, U'\u2591'},
      {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
  };
  for (size_t i = 0; i < std::size(cases); ++i) page[i] = cellOf(cases[i].first, 0x07);
  t.feed(present(s, page));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(lookOf(t, 0, int(i)).glyph, cases[i].second) << "code " << int(cases[i].first);
  }
}

TEST(Presenter, IncrementalFrameSendsOnlyTheChangedCells) {
  for (int cols : {80, 100}) {
    SCOPED_TRACE(cols);
    Terminal t(cols == 80 ? 25 : 30, cols);
    PresenterState s;
    Page page = everyCharacterPage();
    std::string first = present(s, page, 10, 20);
    t.feed(first);
    t.fillOutside('#');

    const std::pair<int, int> changes[] = {{0, 0},  {1, 1}, {3, 10},  {3, 11},  {3, 13},
                                           {5, 79}, {6, 0}, {12, 40}, {24, 78}, {24, 79}};
    for (auto [r, c] : changes) page[r * FRAME_COLS + c] = cellOf(uint8_t('a' + c % 26), 0x4E);
    std::string out = present(s, page, 10, 20);
    t.feed(out);

    expectScreenShows(t, page, false);
    expectOutsideIs(t, U'#');
    EXPECT_EQ(t.scrolledLines, 0);
    EXPECT_EQ(t.cursor().row, 10);
    EXPECT_EQ(t.cursor().col, 20);
    EXPECT_LT(out.size(), 150u);
    EXPECT_LT(out.size() * 20, first.size());
  }
}

TEST(Presenter, TypingOnARowSendsFewBytes) {
  Terminal t(25, 80);
  PresenterState s;
  Page page;
  page.fill(cellOf('x', 0x1E));
  t.feed(present(s, page, 5, 10));

  // One character typed where the cursor is, in the colour last set.
  page[5 * FRAME_COLS + 10] = cellOf('a', 0x1E);
  std::string out = present(s, page, 5, 11);
  t.feed(out);
  expectScreenShows(t, page, false);
  EXPECT_LE(out.size(), 8 + 1 + 8u);  // sync, the glyph, sync

  // Cells one apart in the colour already set: rewriting the unchanged cell
  // between them is cheaper than jumping over it, a long gap is jumped.
  for (int c : {20, 22, 24}) page[5 * FRAME_COLS + c] = cellOf('y', 0x1E);
  out = present(s, page, 5, 25);
  t.feed(out);
  expectScreenShows(t, page, false);
  EXPECT_EQ(t.cursor().col, 25);
  EXPECT_LE(out.size(), 8 + 8 + 5 + 8u);  // sync, one CUP, 5 glyphs, sync
}

TEST(Presenter, NothingChangedAppendsNothing) {
  PresenterState s;
  Page page = everyCharacterPage();
  Frame f;
  f.cells = page.data();
  f.cursorRow = 7;
  f.cursorCol = 3;
  std::string out = "earlier";
  presentFrame(s, f, out);
  ASSERT_GT(out.size(), 7u);
  EXPECT_EQ(out.rfind("earlier", 0), 0u);  // appended, not replaced

  out = "earlier";
  presentFrame(s, f, out);
  EXPECT_EQ(out, "earlier");

  f.cursorRow = 25;  // hidden stays hidden
  presentFrame(s, f, out);
  out = "earlier";
  presentFrame(s, f, out);
  EXPECT_EQ(out, "earlier");
}

TEST(Presenter, CursorFollowsPositionVisibilityAndShape) {
  struct Step {
    int row, col;
    bool block;
    bool wantVisible;
    int wantShape;
  };
  const Step steps[] = {
      {3, 7, true, true, VTERM_PROP_CURSORSHAPE_BLOCK},
      {3, 8, true, true, VTERM_PROP_CURSORSHAPE_BLOCK},
      {1, 1, true, true, VTERM_PROP_CURSORSHAPE_BLOCK},
      {25, 0, true, false, VTERM_PROP_CURSORSHAPE_BLOCK},
      {0, 0, false, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {24, 79, false, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {-1, 5, false, false, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {12, 40, true, true, VTERM_PROP_CURSORSHAPE_BLOCK},
  };
  Terminal t(25, 80);
  PresenterState s;
  Page page = everyCharacterPage();
  t.feed(present(s, page, 25, 0, false));
  EXPECT_FALSE(t.cursorVisible);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.row) + "," + std::to_string(step.col));
    std::string out = present(s, page, step.row, step.col, step.block);
    t.feed(out);
    EXPECT_EQ(t.cursorVisible, step.wantVisible);
    EXPECT_EQ(t.cursorShape, step.wantShape);
    EXPECT_FALSE(t.cursorBlink);  // steady shapes only
    if (step.wantVisible) {
      EXPECT_EQ(t.cursor().row, step.row);
      EXPECT_EQ(t.cursor().col, step.col);
    }
    EXPECT_LT(out.size(), 40u);  // no cells resent for a cursor change
  }
  expectScreenShows(t, page, false);
}

TEST(Presenter, SwitchingBlinkResendsOnlyCellsWithBit7) {
  Terminal t(25, 80);
  PresenterState s;
  Page page{};
  for (int i = 0; i < FRAME_ROWS * FRAME_COLS; ++i) {
    page[i] = cellOf('x', i % 97 == 0 ? 0x9E : 0x1E);  // bright blue behind / blue behind
  }
  t.feed(present(s, page, 0, 0, false, false));
  expectScreenShows(t, page, false);
  EXPECT_EQ(lookOf(t, 0, 0).bg, 12);

  for (bool blink : {true, false}) {
    std::string out = present(s, page, 0, 0, false, blink);
    t.feed(out);
    expectScreenShows(t, page, blink);
    EXPECT_LT(out.size(), 21 * 30u);
  }
}

TEST(Presenter, EightColourTerminalUsesBoldForBrightForegrounds) {
  struct Case {
    uint8_t attr;
    bool blink;
    Look want;
  };
  const Case cases[] = {
      {0x07, false, {U'A', 7, 0}},
      {0x0E, false, {U'A', 3, 0, true}},  // yellow: bold brown
      {0x1F, false, {U'A', 7, 4, true}},  // bright white on blue
      {0x9C, false, {U'A', 1, 4, true}},  // bright background darkened
      {0xC1, false, {U'A', 4, 1}},
      {0xC1, true, {U'A', 4, 1, false, false, true}},
      {0x9C, true, {U'A', 1, 4, true, false, true}},
      {0x78, true, {U'A', 0, 7, true}},
  };
  Terminal t(25, 80);
  PresenterState s;
  s.colours = TERM_COLOURS_8;
  for (const Case& c : cases) {
    Page page{};
    page[0] = cellOf('A', c.attr);
    t.feed(present(s, page, 0, 0, false, c.blink));
    Look got = lookOf(t, 0, 0);
    EXPECT_TRUE(sameLook(got, c.want))
        << "attr " << int(c.attr) << ": want " << describe(c.want) << ", got " << describe(got);
  }
}

TEST(Presenter, MonochromeUsesDisplayAttributes) {
  struct Case {
    uint8_t attr;
    Look want;
  };
  const Case cases[] = {
      {0x07, {U'A', -1, -1}},
      {0x0F, {U'A', -1, -1, true}},
      {0x17, {U'A', -1, -1}},
      {0x01, {U'A', -1, -1, false, true}},
      {0x09, {U'A', -1, -1, true, true}},
      {0x70, {U'A', -1, -1, false, false, false, true}},
      {0xF0, {U'A', -1, -1, false, false, true, true}},
      {0x87, {U'A', -1, -1, false, false, true}},
      {0x00, {U' ', -1, -1}},
      {0x08, {U' ', -1, -1}},
      {0x80, {U' ', -1, -1}},
      {0x88, {U' ', -1, -1}},
  };
  Terminal t(25, 80);
  PresenterState s;
  s.colours = TERM_MONO;
  Page page{};
  for (size_t i = 0; i < std::size(cases); ++i) page[2 * i] = cellOf('A', cases[i].attr);
  // Blink mode does not matter on a monochrome display: bit 7 always blinks.
  for (bool blink : {false, true}) {
    t.feed(present(s, page, 0, 0, false, blink));
    for (size_t i = 0; i < std::size(cases); ++i) {
      Look got = lookOf(t, 0, int(2 * i));
      EXPECT_TRUE(sameLook(got, cases[i].want))
          << "attr " << int(cases[i].attr) << ": want " << describe(cases[i].want) << ", got "
          << describe(got);
    }
  }
}

TEST(Presenter, InvalidateRepaintsEverything) {
  Terminal t(30, 100);
  PresenterState s;
  Page page = everyCharacterPage();
  std::string first = present(s, page, 25, 0, false);
  t.feed(first);

  vterm_screen_reset(t.screen, 1);  // the terminal forgot everything
  t.fillOutside('#');
  ASSERT_TRUE(t.cursorVisible);
  presenterInvalidate(s);
  std::string again = present(s, page, 25, 0, false);
  t.feed(again);

  expectScreenShows(t, page, false);
  expectOutsideIs(t, U' ');
  EXPECT_FALSE(t.cursorVisible);
  EXPECT_EQ(t.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(again, first);
}

// After a resize the cells are sent again but the terminal still has the
// cursor's visibility and shape: they are not sent again, and the screen is
// whole all the same.
TEST(Presenter, ForgettingCellsRepaintsThemButNotTheCursorModes) {
  Terminal t(25, 80);
  PresenterState s;
  Page page = everyCharacterPage();
  t.feed(present(s, page, 3, 7, true));
  // A reflow garbled the page; the modes stay.
  t.feed(
      "\x1b"
      "7\x1b[H" +
      std::string(FRAME_ROWS * FRAME_COLS, '?') +
      "\x1b"
      "8");
  presenterForgetCells(s);
  std::string again = present(s, page, 3, 7, true);
  t.feed(again);
  expectScreenShows(t, page, false);
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(again.find("\x1b[?25"), std::string::npos);
  EXPECT_EQ(again.find(" q"), std::string::npos);
}

TEST(Presenter, ChangingColourDepthRepaints) {
  Terminal t(25, 80);
  PresenterState s;
  Page page = everyCharacterPage();
  t.feed(present(s, page));
  s.colours = TERM_COLOURS_8;
  t.feed(present(s, page));
  for (int i = 0; i < FRAME_ROWS * FRAME_COLS; ++i) {
    Look got = lookOf(t, i / FRAME_COLS, i % FRAME_COLS);
    ASSERT_LT(got.fg, 8) << "cell " << i;
    ASSERT_LT(got.bg, 8) << "cell " << i;
    ASSERT_EQ(got.bold, (page[i] & 0x0800) != 0) << "cell " << i;
  }
}

}  // namespace

namespace {

// A line of text on row 5 and the cursor on it, the way the editor shows a
// card line being edited.
Page textRow(const std::string& text) {
  Page page;
  page.fill(cellOf(' ', 0x07));
  for (size_t i = 0; i < text.size(); ++i)
    page[5 * FRAME_COLS + i] = cellOf(uint8_t(text[i]), 0x07);
  return page;
}

}  // namespace

// Editing keys through the terminal: a typed character or a deleted one
// shifts the row in the terminal (ICH, DCH) instead of resending it, a
// cursor that only moves is sent bare and short, and the result is always
// the page, on a terminal exactly 80 columns wide.
TEST(Presenter, EditingKeysCostFewBytes) {
  const std::string text = "The quick brown fox jumps over the lazy dog 0123456789";
  Terminal t(25, 80);
  PresenterState s;
  s.insertDelete = true;
  t.feed(present(s, textRow(text), 5, 10));

  struct Step {
    const char* what;
    std::string text;
    int col;
    size_t budget;
  } steps[] = {
      {"cursor right", text, 11, 8},
      {"cursor left", text, 10, 8},
      {"cursor far along the row", text, 40, 8},
      {"cursor to another row", text, 40, 8},
      {"typed mid-line", text.substr(0, 40) + "x" + text.substr(40), 41, 40},
      {"typed again", text.substr(0, 40) + "xy" + text.substr(40), 42, 40},
      {"deleted before the cursor", text.substr(0, 40) + "x" + text.substr(40), 41, 40},
      {"deleted at the cursor", text, 40, 40},
  };
  int row = 5;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (std::string(step.what) == "cursor to another row") row = 6;
    if (std::string(step.what) == "typed mid-line") row = 5;
    Page page = textRow(step.text);
    std::string out = present(s, page, row, step.col);
    t.feed(out);
    expectScreenShows(t, page, false);
    EXPECT_EQ(t.cursor().row, row);
    EXPECT_EQ(t.cursor().col, step.col);
    EXPECT_LE(out.size(), step.budget);
  }
}

// A wider terminal would move what lies right of the page: rows are then
// resent, never shifted.
TEST(Presenter, NoShiftingOnAWiderTerminal) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  Terminal t(25, 100);
  PresenterState s;
  t.feed(present(s, textRow(text), 5, 10));
  t.fillOutside('#');
  Page page = textRow(text.substr(0, 10) + "x" + text.substr(10));
  std::string out = present(s, page, 5, 11);
  t.feed(out);
  expectScreenShows(t, page, false);
  expectOutsideIs(t, U'#');
  EXPECT_EQ(out.find("\x1b[@"), std::string::npos);
}

namespace {

// What a terminal shows, cell by cell, compared with what a fresh terminal
// shows after the same page drawn whole.
void expectSameAsFullRedraw(const Terminal& t, const PresenterState& caps, const Page& page,
                            int row, int col) {
  Terminal fresh(t.rows, t.cols);
  PresenterState s;
  s.colours = caps.colours;
  fresh.feed(present(s, page, row, col));
  int failures = 0;
  for (int r = 0; r < t.rows && failures < 5; ++r)
    for (int c = 0; c < t.cols && failures < 5; ++c) {
      Look want = lookOf(fresh, r, c), got = lookOf(t, r, c);
      if (!sameLook(want, got)) {
        ++failures;
        ADD_FAILURE() << "cell " << r << "," << c << ": want " << describe(want) << ", got "
                      << describe(got);
      }
    }
  EXPECT_EQ(t.cursor().row, row);
  EXPECT_EQ(t.cursor().col, col);
}

std::string escaped(const std::string& bytes) {
  std::string t;
  for (char ch : bytes) t += ch == '\x1b' ? std::string("\\e") : std::string(1, ch);
  return t;
}

// A page laid out as the editor lays one out: a statusbar on the first or
// the last row, a card area with or without a frame, lines of text in
// card colours, blank rows.
struct Layout {
  bool statusbarAtTop;
  bool framed;
  int topRow() const { return (statusbarAtTop ? 1 : 0) + (framed ? 1 : 0); }
  int bottomRow() const { return (statusbarAtTop ? 24 : 23) - (framed ? 1 : 0); }
};

struct Lcg {
  uint32_t state;
  int next(int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 8) % uint32_t(n));
  }
};

void drawLine(Page& page, int row, const std::string& text, uint8_t attr, const Layout& l) {
  int from = l.framed ? 1 : 0, to = l.framed ? FRAME_COLS - 1 : FRAME_COLS;
  for (int c = from; c < to; ++c) {
    size_t k = size_t(c - from);
    page[row * FRAME_COLS + c] = cellOf(k < text.size() ? uint8_t(text[k]) : ' ', attr);
  }
}

Page layoutPage(const Layout& l, const std::vector<std::string>& lines, int top, uint8_t attr) {
  Page page;
  page.fill(cellOf(' ', attr));
  int bar = l.statusbarAtTop ? 0 : 24;
  for (int c = 0; c < FRAME_COLS; ++c) page[bar * FRAME_COLS + c] = cellOf(' ', 0x70);
  std::string status = "Esc:Menu  Line " + std::to_string(top + 1);
  for (size_t i = 0; i < status.size(); ++i) page[bar * FRAME_COLS + i] = cellOf(status[i], 0x70);
  if (l.framed) {
    int first = l.topRow() - 1, last = l.bottomRow() + 1;
    for (int c = 0; c < FRAME_COLS; ++c) {
      page[first * FRAME_COLS + c] = cellOf(0xCD, 0x1F);
      page[last * FRAME_COLS + c] = cellOf(0xCD, 0x1F);
    }
    for (int r = l.topRow(); r <= l.bottomRow(); ++r) {
      page[r * FRAME_COLS] = cellOf(0xBA, 0x1F);
      page[r * FRAME_COLS + FRAME_COLS - 1] = cellOf(0xBA, 0x1F);
    }
  }
  for (int r = l.topRow(); r <= l.bottomRow(); ++r) {
    size_t line = size_t(top + r - l.topRow());
    drawLine(page, r, line < lines.size() ? lines[line] : "", attr, l);
  }
  return page;
}

}  // namespace

// Terminal size, colour depth and what the terminal can do: whatever the
// presenter chooses to send, the terminal ends up showing what a full
// redraw of the same page shows, through scrolling, typing, boxes and
// colour changes in every layout.
TEST(Presenter, IncrementalFramesShowWhatAFullRedrawShows) {
  struct Config {
    int rows, cols, colours;
    bool erase, lines, region;
  };
  const Config configs[] = {
      {25, 80, TERM_COLOURS_16, true, true, true},  {25, 80, TERM_COLOURS_16, true, true, false},
      {25, 80, TERM_COLOURS_16, true, false, true}, {25, 80, TERM_COLOURS_8, false, false, false},
      {30, 100, TERM_COLOURS_16, true, true, true}, {30, 100, TERM_COLOURS_16, true, true, false},
      {25, 80, TERM_MONO, true, true, true},        {30, 100, TERM_MONO, true, false, true},
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i)
    lines.push_back(i % 7 == 3 ? ""
                               : "Line " + std::to_string(i + 1) + ": the quick brown fox " +
                                     std::string(size_t(i % 30), char('a' + i % 26)));
  for (const Config& cfg : configs) {
    for (const Layout layout :
         {Layout{true, false}, Layout{false, false}, Layout{true, true}, Layout{false, true}}) {
      SCOPED_TRACE(std::to_string(cfg.rows) + "x" + std::to_string(cfg.cols) + " colours " +
                   std::to_string(cfg.colours) + (cfg.erase ? " erase" : "") +
                   (cfg.lines ? " lines" : "") + (cfg.region ? " region" : "") +
                   (layout.statusbarAtTop ? " bar top" : " bar bottom") +
                   (layout.framed ? " framed" : ""));
      Terminal t(cfg.rows, cfg.cols);
      PresenterState s;
      s.colours = cfg.colours;
      s.eraseChars = cfg.erase;
      s.insertLines = cfg.lines;
      s.scrollRegion = cfg.region;
      s.insertDelete = cfg.cols == FRAME_COLS;
      s.termRows = cfg.rows;
      s.termCols = cfg.cols;
      Lcg rng{uint32_t(cfg.rows * 7 + cfg.colours + layout.framed * 3 + layout.statusbarAtTop)};
      std::vector<std::string> text = lines;
      int top = 0;
      uint8_t attr = 0x1E;
      for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE(step);
        switch (rng.next(6)) {
          case 0:
          case 1:  // scroll by a line or a few, either way
            top = std::clamp(top + (rng.next(2) ? 1 : -1) * (1 + rng.next(3) * rng.next(2)), 0, 40);
            break;
          case 2: {  // a character typed or deleted in a line
            std::string& line = text[size_t(top + rng.next(20))];
            if (rng.next(2) || line.empty())
              line.insert(line.size() / 2, 1, 'x');
            else
              line.erase(line.size() / 2, 1);
            break;
          }
          case 3:  // the card's colours
            attr = rng.next(3) ? 0x1E : 0x70;
            break;
          case 4:  // now and then the whole page again
            if (rng.next(4) == 0) presenterInvalidate(s);
            break;
          default: break;
        }
        Page page = layoutPage(layout, text, top, attr);
        if (rng.next(5) == 0) {  // a box over part of the page
          int r0 = 3 + rng.next(10), c0 = rng.next(40);
          for (int r = r0; r < r0 + 6; ++r)
            for (int c = c0; c < c0 + 30; ++c)
              page[r * FRAME_COLS + c] = cellOf(r == r0 ? 0xC4 : 'm', 0x4F);
        }
        int row = layout.topRow() + rng.next(20), col = rng.next(70);
        t.feed(present(s, page, row, col));
        expectSameAsFullRedraw(t, s, page, row, col);
        if (HasFailure()) return;
      }
    }
  }
}

// What the editor's commonest changes cost on a terminal that has all the
// means (xterm's, at exactly 80 x 25), each checked through the terminal.
TEST(Presenter, CommonChangesCostFewBytes) {
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i)
    lines.push_back("Line " + std::to_string(i + 10) + ": the quick brown fox jumps over it");
  const Layout layout{true, false};
  Terminal t(25, 80);
  PresenterState s;
  s.eraseChars = s.insertLines = s.scrollRegion = s.insertDelete = true;
  s.termRows = 25;
  s.termCols = 80;
  Page page = layoutPage(layout, lines, 0, 0x1E);
  t.feed(present(s, page, 3, 20));

  // The statusbar's line field shows the cursor's line; `digit` stands in
  // for it where only the cursor moves.
  struct Step {
    const char* what;
    int top, row;
    char digit;
    size_t budget;
    bool sync;
  };
  const Step steps[] = {
      {"scroll down a line", 1, 3, 0, 100, false},
      {"scroll up a line", 0, 3, 0, 100, false},
      {"cursor down, first in the statusbar's colour", 0, 4, '2', 20, false},
      {"cursor up", 0, 3, '1', 13, false},
      {"cursor down", 0, 4, '2', 12, false},
      {"a window with no card", 100, 4, 0, 50, true},
      {"page down", 23, 4, 0, 1700, true},
      {"page up", 0, 4, 0, 1700, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    page = layoutPage(layout, lines, step.top, 0x1E);
    if (step.digit) page[15] = cellOf(uint8_t(step.digit), 0x70);
    std::string out = present(s, page, step.row, 20);
    t.feed(out);
    expectSameAsFullRedraw(t, s, page, step.row, 20);
    EXPECT_LE(out.size(), step.budget) << escaped(out);
    EXPECT_EQ(out.find("\x1b[?2026h") != std::string::npos, step.sync);
  }

  // A character typed mid-line, in the colour last set.
  page = layoutPage(layout, lines, 0, 0x1E);
  t.feed(present(s, page, 3, 20));
  std::string typed = lines[2];
  typed.insert(19, 1, 'x');
  drawLine(page, 3, typed, 0x1E, layout);
  std::string out = present(s, page, 3, 21);
  t.feed(out);
  expectSameAsFullRedraw(t, s, page, 3, 21);
  EXPECT_LE(out.size(), 8u);

  // A word whose foreground alone changes sends only the foreground.
  for (int c = 30; c < 35; ++c)
    page[7 * FRAME_COLS + c] = (page[7 * FRAME_COLS + c] & 0x00FF) | 0x1A00;
  out = present(s, page, 3, 21);
  t.feed(out);
  expectSameAsFullRedraw(t, s, page, 3, 21);
  EXPECT_NE(out.find("\x1b[92m"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[0;"), std::string::npos) << out;
}
