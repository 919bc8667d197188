// The picture presenter judged by what a terminal receives: half-blocks
// through libvterm (colour for colour, and the text page back whole after
// the picture), the kitty and sixel bytes, the choice of means, and the
// mouse reported in pixels while a picture is shown.
#include "platform/terminal/picture_presenter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <string>
#include <vector>

#include "platform/input_decoder.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_modes.h"

namespace {

// Hands a test picture to the presenter and judges the bytes that come out. Half-blocks are fed to
// a libvterm terminal and read back cell by cell, while kitty and sixel output is checked as text.
// PicturePresenterState carries over from presentPicture to the next call, so a repeat can send
// nothing and endPicture can undo what was set. Further tests cover the choice of means and the
// terminal's replies, which the input decoder turns into events. Vterm owns its handle and frees
// it once, so copying is ruled out.
struct Vterm {
  VTerm* vt;
  VTermScreen* screen;
  Vterm() {
    vt = vterm_new(30, 100);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Vterm() { vterm_free(vt); }
  Vterm(const Vterm&) = delete;
  Vterm& operator=(const Vterm&) = delete;
  void feed(const std::string& b) { vterm_input_write(vt, b.data(), b.size()); }
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
    return c;
  }
};

// 640 x 480 in 16 colours: red on the left half, blue on the right, a
// white band over the top quarter.
Framebuffer picture() {
  Framebuffer fb;
  fb.mode = 18;
  fb.width = 640;
  fb.height = 480;
  fb.colours = 16;
  fb.pixels.resize(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      fb.pixels[size_t(y) * 640 + size_t(x)] = y < 120 ? 15 : x < 320 ? 4 : 1;
  fb.palette[1] = 0x0000AA;
  fb.palette[4] = 0xAA0000;
  fb.palette[15] = 0xFFFFFF;
  return fb;
}

uint32_t expected(int col, int halfRow) {
  int y = (2 * halfRow + 1) * 480 / 100, x = (2 * col + 1) * 640 / (2 * PICTURE_COLS);
  return y < 120 ? 0xFFFFFF : x < 320 ? 0xAA0000 : 0x0000AA;
}

// Takes the colour by value because the conversion rewrites it in place.
uint32_t rgbOf(VTermScreen* screen, VTermColor c) {
  vterm_screen_convert_color_to_rgb(screen, &c);
  return uint32_t(c.rgb.red) << 16 | uint32_t(c.rgb.green) << 8 | c.rgb.blue;
}

TEST(PicturePresenter, HalfBlocksShowEachPixelPairAndLeaveNothingBehind) {
  Framebuffer fb = picture();
  PicturePresenterState s;
  s.means = MEANS_HALFBLOCK;
  s.trueColour = true;
  PresenterState text;
  std::array<uint16_t, FRAME_ROWS * FRAME_COLS> page;
  for (size_t i = 0; i < page.size(); ++i) page[i] = uint16_t(0x1700 | ('A' + i % 26));
  Frame f;
  f.cells = page.data();
  Vterm t;
  std::string out;
  presentFrame(text, f, out);
  presentPicture(s, fb, fb.pixels, out);
  t.feed(out);
  for (int row = 0; row < PICTURE_ROWS; ++row)
    for (int col = 0; col < PICTURE_COLS; ++col) {
      VTermScreenCell c = t.cell(row, col);
      // The glyph is the upper half block: its foreground paints the upper pixel and its
      // background the lower one, half-rows 2 * row and 2 * row + 1.
      ASSERT_EQ(c.chars[0], 0x2580u) << row << "," << col;
      ASSERT_EQ(rgbOf(t.screen, c.fg), expected(col, 2 * row)) << row << "," << col;
      ASSERT_EQ(rgbOf(t.screen, c.bg), expected(col, 2 * row + 1)) << row << "," << col;
    }
  EXPECT_EQ(t.cell(0, PICTURE_COLS).chars[0], 0u);  // the page's text is gone beside it

  out.clear();
  presentPicture(s, fb, fb.pixels, out);
  EXPECT_EQ(out, "");  // the same picture again sends nothing

  out.clear();
  endPicture(s, out);
  // The text presenter still believes its page is on the terminal; unless it is told to forget,
  // the unchanged frame would send nothing and the screen would stay cleared.
  presenterInvalidate(text);
  presentFrame(text, f, out);
  t.feed(out);
  for (int row = 0; row < FRAME_ROWS; ++row)
    for (int col = 0; col < FRAME_COLS; ++col)
      ASSERT_EQ(t.cell(row, col).chars[0], uint32_t(page[size_t(row) * 80 + size_t(col)] & 0xFF))
          << row << "," << col;
}

TEST(PicturePresenter, HalfBlocksIn256ColoursUseTheCube) {
  Framebuffer fb = picture();
  PicturePresenterState s;
  s.trueColour = false;
  std::string out;
  presentPicture(s, fb, fb.pixels, out);
  Vterm t;
  t.feed(out);
  VTermScreenCell c = t.cell(0, 0);
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.fg));
  // A cube index is 16 + 36 * red + 6 * green + blue, so level 5 in all three gives 231 and red 3
  // alone gives 124.
  EXPECT_EQ(c.fg.indexed.idx, 231);  // white
  c = t.cell(24, 0);
  EXPECT_EQ(c.fg.indexed.idx, 124);  // 0xAA0000: red level 3 of the cube
  EXPECT_EQ(out.find("38;2;"), std::string::npos);
}

// Skips what is outside the alphabet, padding included, and writes 3 bytes per 4 characters; a
// shorter last group is dropped. The picture's 921600 bytes divide by 3, so nothing is lost here.
std::string decodeBase64(const std::string& s) {
  std::string out;
  uint32_t v = 0;
  int n = 0;
  for (char ch : s) {
    int d = ch >= 'A' && ch <= 'Z'   ? ch - 'A'
            : ch >= 'a' && ch <= 'z' ? ch - 'a' + 26
            : ch >= '0' && ch <= '9' ? ch - '0' + 52
            : ch == '+'              ? 62
            : ch == '/'              ? 63
                                     : -1;
    if (d < 0) continue;
    v = v << 6 | uint32_t(d);
    if (++n == 4) {
      out += char(v >> 16);
      out += char(v >> 8);
      out += char(v);
      v = 0;
      n = 0;
    }
  }
  return out;
}

TEST(PicturePresenter, KittySendsTheScreenInChunksAndDeletesItAfter) {
  Framebuffer fb = picture();
  PicturePresenterState s;
  s.means = MEANS_KITTY;
  std::string out;
  presentPicture(s, fb, fb.pixels, out);
  size_t first = out.find("\x1b_G");
  ASSERT_NE(first, std::string::npos);
  // s and v are the size in pixels, c and r the cells to fill, and m=1 says that more chunks
  // follow; the last one carries m=0.
  std::string head = "\x1b_Ga=T,f=24,q=2,C=1,i=7401,s=640,v=480,c=67,r=25,m=1;";
  EXPECT_EQ(out.substr(first, head.size()), head);
  std::string payload;
  size_t chunks = 0;
  // Only the text between the semicolon and the closing escape is payload, so the joined chunks
  // form one base64 string.
  for (size_t at = first; at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    size_t semi = out.find(';', at), end = out.find("\x1b\\", at);
    ASSERT_LE(end - semi - 1, 4096u);
    payload += out.substr(semi + 1, end - semi - 1);
    ++chunks;
  }
  EXPECT_GT(chunks, 1u);
  EXPECT_NE(out.rfind("m=0;"), std::string::npos);
  std::string rgb = decodeBase64(payload);
  ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
  EXPECT_EQ(rgb.substr(0, 3), "\xFF\xFF\xFF");
  EXPECT_EQ(rgb.substr((479 * 640 + 639) * 3, 3), std::string("\x00\x00\xAA", 3));
  out.clear();
  endPicture(s, out);
  EXPECT_EQ(out, "\x1b_Ga=d,d=I,q=2,i=7401\x1b\\\x1b[0m\x1b[2J");
}

TEST(PicturePresenter, SixelFillsTheCellsWithThePalette) {
  Framebuffer fb = picture();
  PicturePresenterState s;
  s.means = MEANS_SIXEL;
  s.cellWidth = 8;
  s.cellHeight = 16;
  std::string out;
  presentPicture(s, fb, fb.pixels, out);
  // 67 columns of 8 pixels and 25 rows of 16 come to 536 by 400.
  EXPECT_NE(out.find("\x1bP0;1;0q\"1;1;536;400"), std::string::npos);
  // Sixel colours are percentages: 0xAA is 170 of 255, cut down to 66.
  EXPECT_NE(out.find("#4;2;66;0;0"), std::string::npos);
  EXPECT_NE(out.find("#15;2;100;100;100"), std::string::npos);
  // 400 rows are 67 bands of six; the first lies in the white band
  // alone, and the band across red and blue has both.
  size_t start = out.find("#15", out.find("#15;2;100;100;100") + 5);
  EXPECT_EQ(out.substr(start, 9), "#15!536~-");
  // '~' sets all six pixels of a column and '?' none; blue fills the right 268 columns, then '$'
  // goes back to the line's start for red on the left.
  EXPECT_NE(out.find("-#1!268?!268~$#4!268~!268?-"), std::string::npos);
  size_t bands = 0;
  for (char ch : out) bands += ch == '-';
  EXPECT_EQ(bands, 67u);
  std::string tail = "-\x1b\\\x1b[?2026l";
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST(PicturePresenter, TheMeansComesFromTheOverrideTmuxAndTheTerminal) {
  // A known override wins over tmux and over missing support; an unknown one counts as none.
  // Without one, tmux forces half-blocks, and kitty goes before sixel.
  struct Case {
    const char* override;
    bool tmux, kitty, sixel;
    int means;
  } cases[] = {
      {nullptr, false, true, true, MEANS_KITTY},
      {nullptr, false, false, true, MEANS_SIXEL},
      {nullptr, false, false, false, MEANS_HALFBLOCK},
      {nullptr, true, true, true, MEANS_HALFBLOCK},
      {"sixel", true, false, false, MEANS_SIXEL},
      {"kitty", false, false, false, MEANS_KITTY},
      {"halfblock", false, true, true, MEANS_HALFBLOCK},
      {"other", false, false, true, MEANS_SIXEL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choosePictureMeans(c.override, c.tmux, c.kitty, c.sixel), c.means)
        << (c.override ? c.override : "-") << c.tmux << c.kitty << c.sixel;
}

TEST(PicturePresenter, TheTerminalsAnswersAreRead) {
  DecoderState d;
  std::vector<InputEvent> out;
  std::string bytes = "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[?62;4;22c\x1b[?1;2c";
  decodeBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].reply, REPLY_KITTY_GRAPHICS);
  EXPECT_EQ(out[1].reply, REPLY_CELL_SIZE);
  // The height sits in the upper 16 bits, the width in the lower.
  EXPECT_EQ(out[1].value, 20 << 16 | 9);
  EXPECT_EQ(out[2].reply, REPLY_DEVICE_ATTRS);
  // Attribute 4 in the list stands for sixel; the second list lacks it and gives 0.
  EXPECT_EQ(out[2].value, 1);
  EXPECT_EQ(out[3].value, 0);
}

}  // namespace

namespace {

TEST(PixelMouse, TheTerminalIsAskedAndItsAnswerRead) {
  std::string enter = enterModes;
  size_t query = enter.find("\x1b[?1016$p");
  ASSERT_NE(query, std::string::npos);
  EXPECT_LT(query, enter.find("\x1b[c"));  // before the answer every terminal gives
  // States 1 and 2 mean the terminal knows the mode, set or reset; 0 is unknown and 4 permanently
  // off. A report on another mode yields no event.
  struct Case {
    const char* reply;
    int events, value;
  } cases[] = {
      {"\x1b[?1016;1$y", 1, 1}, {"\x1b[?1016;2$y", 1, 1}, {"\x1b[?1016;0$y", 1, 0},
      {"\x1b[?1016;4$y", 1, 0}, {"\x1b[?1006;1$y", 0, 0},
  };
  for (const Case& c : cases) {
    DecoderState d;
    std::vector<InputEvent> out;
    std::string bytes = c.reply;
    decodeBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, out);
    ASSERT_EQ(int(out.size()), c.events) << bytes.substr(1);
    if (c.events) {
      EXPECT_EQ(out[0].reply, REPLY_PIXEL_MOUSE) << bytes.substr(1);
      EXPECT_EQ(out[0].value, c.value) << bytes.substr(1);
    }
  }
}

TEST(PixelMouse, PixelReportsAreOnOnlyWhileAPictureIsShown) {
  Framebuffer fb = picture();
  for (bool offered : {true, false}) {
    PicturePresenterState s;
    s.pixelMouse = offered;
    std::string first, again, end;
    presentPicture(s, fb, fb.pixels, first);
    // A changed pixel is needed here, as an identical picture would send nothing and prove nothing
    // about the mode.
    fb.pixels[0] = 4;
    presentPicture(s, fb, fb.pixels, again);
    // A resize sends the picture again in full; leaving then still ends the mode.
    s.shown = false;
    endPicture(s, end);
    EXPECT_EQ(first.find("\x1b[?1016h") != std::string::npos, offered);
    EXPECT_EQ(again.find("\x1b[?1016"), std::string::npos);
    // Pixel reports go off before SGR cell reports are asked for again.
    EXPECT_EQ(end, offered ? "\x1b[?1016l\x1b[?1006h" : "");
    fb.pixels[0] = 15;
  }
  // At exit, and from the signal handlers, pixels go before SGR cells do.
  std::string leave = leaveModes;
  ASSERT_NE(leave.find("\x1b[?1016l"), std::string::npos);
  EXPECT_LT(leave.find("\x1b[?1016l"), leave.find("\x1b[?1006l"));
}

}  // namespace
