/*
 * Turns a composed screen of palette indices into terminal bytes, as kitty graphics, sixel or
 * half-block text, and appends them to the caller's string. choosePictureMeans picks the means;
 * presentPicture then compares pixels and palette with the copies kept in PicturePresenterState
 * and calls one of three encoders when something changed. Half-blocks and sixel scale the picture
 * here through sample, while kitty sends it unscaled and lets the terminal fit it to the cells.
 * endPicture undoes what presentPicture switched on and clears the copies, so the next picture
 * starts afresh.
 */
#include "platform/terminal/picture_presenter.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int KITTY_IMAGE = 7401;  // the one image id the program uses
// Kitty takes at most 4096 base64 digits a packet, and all but the last must hold a multiple of 4.
constexpr size_t KITTY_CHUNK = 4096;

void appendNumber(std::string& out, long v) {
  char buf[24];
  int n = std::snprintf(buf, sizeof buf, "%ld", v);
  out.append(buf, size_t(n));
}

// Nearest entry of the xterm 256-colour cube or grey ramp.
int cubeIndex(uint32_t rgb) {
  int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  // Cube levels are 0, 95, 135, 175, 215 and 255, so the cuts lie about halfway: 130 gives (130 -
  // 35) / 40 = 2, which is 135.
  auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
  int lr = level(r), lg = level(g), lb = level(b);
  auto value = [](int l) { return l ? 55 + l * 40 : 0; };
  int cube = 16 + 36 * lr + 6 * lg + lb;
  int cr = value(lr), cg = value(lg), cb = value(lb);
  long cubeDist = long(r - cr) * (r - cr) + long(g - cg) * (g - cg) + long(b - cb) * (b - cb);
  int grey = (r + g + b) / 3;
  // The ramp runs from 8 to 238 in steps of 10. Mid grey 128 gives entry 12, an exact match, and
  // beats the cube's 135, so the result is 244.
  int gi = grey > 238 ? 23 : grey < 8 ? 0 : (grey - 8) / 10;
  int gv = 8 + gi * 10;
  long greyDist = long(r - gv) * (r - gv) + long(g - gv) * (g - gv) + long(b - gv) * (b - gv);
  return greyDist < cubeDist ? 232 + gi : cube;
}

void appendColour(std::string& out, bool trueColour, bool background, uint32_t rgb) {
  out += background ? "\x1b[48;" : "\x1b[38;";
  if (trueColour) {
    out += "2;";
    appendNumber(out, rgb >> 16 & 0xFF);
    out += ';';
    appendNumber(out, rgb >> 8 & 0xFF);
    out += ';';
    appendNumber(out, rgb & 0xFF);
  } else {
    out += "5;";
    appendNumber(out, cubeIndex(rgb));
  }
  out += 'm';
}

// The pixel shown at (x, y) of a picture `w` x `h` of the layout's pixels.
uint8_t sample(const Framebuffer& fb, const std::vector<uint8_t>& px, long x, long w, long y,
               long h) {
  // Samples at pixel centres: shrinking 320 pixels to 80, x = 0 reads column 2 and x = 79 reads
  // 318. With x below w the result stays inside the picture.
  long sx = (2 * x + 1) * fb.width / (2 * w), sy = (2 * y + 1) * fb.height / (2 * h);
  return px[size_t(sy) * size_t(fb.width) + size_t(sx)];
}

void halfBlocks(const PicturePresenterState& s, const Framebuffer& fb,
                const std::vector<uint8_t>& px, std::string& out) {
  // No 24-bit colour has the top byte set, so the first cell sends both colours. Later rows
  // inherit them, since moving the cursor leaves colours alone.
  uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;
  for (int row = 0; row < PICTURE_ROWS; ++row) {
    out += "\x1b[";
    appendNumber(out, row + 1);
    out += ";1H";
    for (int col = 0; col < PICTURE_COLS; ++col) {
      uint32_t top = fb.palette[sample(fb, px, col, PICTURE_COLS, 2 * row, 2 * PICTURE_ROWS)];
      uint32_t bottom =
          fb.palette[sample(fb, px, col, PICTURE_COLS, 2 * row + 1, 2 * PICTURE_ROWS)];
      if (top != fg) appendColour(out, s.trueColour, false, fg = top);
      if (bottom != bg) appendColour(out, s.trueColour, true, bg = bottom);
      out += "\xe2\x96\x80";  // U+2580 upper half block
    }
  }
  out += "\x1b[0m";
}

constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void kitty(const Framebuffer& fb, const std::vector<uint8_t>& px, std::string& out) {
  std::string rgb;
  rgb.reserve(px.size() * 3);
  for (uint8_t p : px) {
    uint32_t c = fb.palette[p];
    rgb += char(c >> 16);
    rgb += char(c >> 8);
    rgb += char(c);
  }
  std::string data;
  data.reserve(rgb.size() / 3 * 4 + 4);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    // Through uint8_t first: where char is signed, a byte from 0x80 up would otherwise extend its
    // sign over the other bits. Pure red, FF 00 00, becomes "/wAA".
    uint32_t v = uint32_t(uint8_t(rgb[i])) << 16;
    if (i + 1 < rgb.size()) v |= uint32_t(uint8_t(rgb[i + 1])) << 8;
    if (i + 2 < rgb.size()) v |= uint8_t(rgb[i + 2]);
    data += base64Digits[v >> 18 & 63];
    data += base64Digits[v >> 12 & 63];
    data += i + 1 < rgb.size() ? base64Digits[v >> 6 & 63] : '=';
    data += i + 2 < rgb.size() ? base64Digits[v & 63] : '=';
  }
  out += "\x1b[1;1H";
  // A 320 x 200 picture makes 256,000 digits: 62 full packets and one of 2,048. Only the first
  // carries the picture's keys; m=0 marks the last.
  for (size_t at = 0; at < data.size() || at == 0; at += KITTY_CHUNK) {
    bool more = at + KITTY_CHUNK < data.size();
    out += "\x1b_G";
    if (at == 0) {
      // q=2 silences the terminal's replies, which would otherwise arrive as input, and C=1 keeps
      // the cursor in place.
      out += "a=T,f=24,q=2,C=1,i=";
      appendNumber(out, KITTY_IMAGE);
      out += ",s=";
      appendNumber(out, fb.width);
      out += ",v=";
      appendNumber(out, fb.height);
      out += ",c=";
      appendNumber(out, PICTURE_COLS);
      out += ",r=";
      appendNumber(out, PICTURE_ROWS);
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, KITTY_CHUNK);
    out += "\x1b\\";
    if (data.empty()) break;
  }
}

void sixel(const PicturePresenterState& s, const Framebuffer& fb, const std::vector<uint8_t>& px,
           std::string& out) {
  long w = long(PICTURE_COLS) * s.cellWidth, h = long(PICTURE_ROWS) * s.cellHeight;
  out += "\x1b[1;1H\x1bP0;1;0q\"1;1;";
  appendNumber(out, w);
  out += ';';
  appendNumber(out, h);
  // Pixel values must stay within the registers defined here, 0-15 when fb.colours is below 256.
  int colours = fb.colours < 256 ? 16 : 256;
  for (int i = 0; i < colours; ++i) {
    uint32_t c = fb.palette[i];
    out += '#';
    appendNumber(out, i);
    out += ";2;";
    // Sixel colour parts are percentages: 128 becomes 50.
    appendNumber(out, long(c >> 16 & 0xFF) * 100 / 255);
    out += ';';
    appendNumber(out, long(c >> 8 & 0xFF) * 100 / 255);
    out += ';';
    appendNumber(out, long(c & 0xFF) * 100 / 255);
  }
  std::vector<uint8_t> band(size_t(w) * 6);
  std::vector<uint8_t> bits(static_cast<size_t>(w));
  for (long top = 0; top < h; top += 6) {
    bool used[256] = {};
    for (long y = 0; y < 6; ++y)
      for (long x = 0; x < w; ++x) {
        // The last band may be short: a height of 400 leaves 4 rows. Rows past the end mark no
        // colour as used and set no bits below.
        uint8_t p = top + y < h ? sample(fb, px, x, w, top + y, h) : 0;
        band[size_t(y * w + x)] = p;
        if (top + y < h) used[p] = true;
      }
    bool first = true;
    for (int c = 0; c < 256; ++c) {
      if (!used[c]) continue;
      // '$' goes back to the band's left edge, so each colour is laid over the ones before; its
      // unset bits leave their pixels alone.
      if (!first) out += '$';
      first = false;
      out += '#';
      appendNumber(out, c);
      for (long x = 0; x < w; ++x) {
        uint8_t v = 0;
        // Bit 0 is the band's top row: a colour in rows 0 and 2 gives 5, sent as 63 + 5 = 'D'.
        for (int y = 0; y < 6 && top + y < h; ++y)
          if (band[size_t(y * w + x)] == c) v |= uint8_t(1 << y);
        bits[size_t(x)] = v;
      }
      for (long x = 0; x < w;) {
        long n = 1;
        while (x + n < w && bits[size_t(x + n)] == bits[size_t(x)]) ++n;
        char ch = char(63 + bits[size_t(x)]);
        // A repeat such as "!4D" takes three bytes, so it saves nothing for runs of up to three.
        if (n > 3) {
          out += '!';
          appendNumber(out, n);
          out += ch;
        } else {
          out.append(size_t(n), ch);
        }
        x += n;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
}

}  // namespace

int choosePictureMeans(const char* override, bool inTmux, bool kittyGraphics, bool sixelToo) {
  // A null or unknown override falls through to detection; the match is exact, including case.
  if (override) {
    if (!std::strcmp(override, "kitty")) return MEANS_KITTY;
    if (!std::strcmp(override, "sixel")) return MEANS_SIXEL;
    if (!std::strcmp(override, "halfblock")) return MEANS_HALFBLOCK;
  }
  if (inTmux) return MEANS_HALFBLOCK;
  if (kittyGraphics) return MEANS_KITTY;
  if (sixelToo) return MEANS_SIXEL;
  return MEANS_HALFBLOCK;
}

void presentPicture(PicturePresenterState& s, const Framebuffer& fb,
                    const std::vector<uint8_t>& pixels, std::string& out) {
  if (s.pixelMouse && !s.pixelMouseOn) {
    out += "\x1b[?1016h";
    s.pixelMouseOn = true;
  }
  // Pixels are indices, so a palette change alone must also repaint. All 256 entries are compared,
  // whatever fb.colours says.
  std::vector<uint32_t> palette(fb.palette, fb.palette + 256);
  if (s.shown && pixels == s.lastPixels && palette == s.lastPalette) return;
  // The cursor stays hidden afterwards. presentFrame shows it again only if its state does not
  // already record it as visible; presenterInvalidate resets that record, presenterForgetCells
  // does not.
  out += "\x1b[?2026h\x1b[?25l";
  // Only the first picture clears the screen; later ones overwrite the same cells.
  if (!s.shown) out += "\x1b[0m\x1b[2J";
  if (s.means == MEANS_KITTY)
    kitty(fb, pixels, out);
  else if (s.means == MEANS_SIXEL)
    sixel(s, fb, pixels, out);
  else
    halfBlocks(s, fb, pixels, out);
  out += "\x1b[?2026l";
  s.shown = true;
  s.lastPixels = pixels;
  s.lastPalette = std::move(palette);
}

void endPicture(PicturePresenterState& s, std::string& out) {
  // Cell reports again even when the picture itself was already taken
  // away (as after a resize): SGR-pixel replaces SGR, so SGR comes back.
  if (s.pixelMouseOn) {
    out += "\x1b[?1016l\x1b[?1006h";
    s.pixelMouseOn = false;
  }
  if (!s.shown) return;
  if (s.means == MEANS_KITTY) {
    out += "\x1b_Ga=d,d=I,q=2,i=";
    appendNumber(out, KITTY_IMAGE);
    out += "\x1b\\";
  }
  out += "\x1b[0m\x1b[2J";
  s.shown = false;
  s.lastPixels.clear();
  s.lastPalette.clear();
}
