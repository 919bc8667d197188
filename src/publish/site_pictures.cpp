/*
 * Turns a graphic card's text lines into a PNG of its screen and a list of pixel rectangles for
 * its hotspots. drawSitePicture runs the steps in order: read the keywords, lay out, load the
 * picture file, draw over a blank screen, encode, pair hotspots with links, and last cut the grid
 * into areas. The first step that fails leaves its reason in `fault` and returns, so size, links
 * and areas are filled only once the PNG exists. The links handed back point into the ScanCard
 * passed in, which must therefore outlive the result.
 */
#include "publish/site_pictures.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "cards/card_format.h"
#include "graphics/graphic_card.h"
#include "platform/dos_fs.h"

namespace {

constexpr long MAX_PICTURE_FILE = 16L << 20;  // as the display takes

// Case counts, and a line shorter than the key does not match.
bool begins(const std::string& line, const char* key) {
  return line.compare(0, std::strlen(key), key) == 0;
}

// A name that climbs out of the current directory's tree before any link
// is met: absolute, on a drive, or with a ".." part.
bool leadsOutside(const std::string& path) {
  // An empty name is refused here too, which also lets path[0] be read in the later tests.
  if (path.empty() || path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':'))
    return true;
  size_t start = 0;
  for (;;) {
    // Both slashes part the name, and a part must be exactly "..": A\..\B is refused at its second
    // part, while ..A passes.
    size_t end = path.find_first_of("\\/", start);
    if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
      return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// The picture file's bytes, or the reason they cannot be had.
bool readPicture(const std::string& path, std::vector<uint8_t>& data, std::string* fault) {
  const std::string named = "the picture " + path;
  if (leadsOutside(path)) {
    *fault = named + " is not named within the project's directory";
    return false;
  }
  // The test above looks at the name's text only; links show up when the file is opened, and the
  // refusal's kind then picks the message.
  int h = dosOpenConfinedRead(path.c_str());
  if (h < 0) {
    const DosRefusal& refused = dosLastRefusal();
    *fault = refused.kind == REFUSED_LINK          ? named + " is reached through a symbolic link"
             : refused.kind == REFUSED_NOT_REGULAR ? named + " is not a file"
                                                   : named + " cannot be opened";
    return false;
  }
  long length = dosFileLength(h);
  // The limit is tested before the buffer is made, and it also keeps the length within the int
  // that dosRead takes.
  bool ok = length >= 0 && length <= MAX_PICTURE_FILE;
  if (ok) {
    data.resize(size_t(length));
    // An empty file passes with no bytes and is left to drawGraphicPicture to judge.
    ok = length == 0 || dosRead(h, data.data(), int(length)) == int(length);
  }
  dosClose(h);
  if (!ok) *fault = named + " cannot be read";
  return ok;
}

// Hotspot n's link: on the LINKWORD= line after the HOTSPOT= line and its
// continuation lines.
std::vector<const ScanLink*> hotspotLinks(const ScanCard& c) {
  std::vector<const ScanLink*> links;
  const int count = int(c.lines.size());
  for (int l = 0; l < count; ++l) {
    if (!begins(c.lines[size_t(l)], "HOTSPOT=")) continue;
    int next = l + 1;
    while (next < count && begins(c.lines[size_t(next)], "=")) ++next;
    const ScanLink* found = nullptr;
    if (next < count && begins(c.lines[size_t(next)], "LINKWORD="))
      for (const ScanLink& k : c.links)
        if (k.line == next) {
          found = &k;
          break;
        }
    links.push_back(found);
  }
  return links;
}

// libpng calls this for each piece of output; its io pointer is the string that writePng handed to
// png_set_write_fn.
void writeBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// A string needs no flushing, but a null function here would make libpng fall back on its own,
// which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

// libpng leaves by longjmp on an error, so nothing here needs destroying
// but libpng's own structures.
bool writePng(const Framebuffer& fb, const png_color* palette, int entries, png_bytepp rows,
              std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Any libpng error below comes back here with a nonzero value. `out` may then hold part of a
  // file, which encodePng drops by returning an empty string.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, writeBytes, flushNothing);
  // The header goes in before the palette, whose length libpng holds against the depth and colour
  // type.
  png_set_IHDR(png, info, png_uint_32(fb.width), png_uint_32(fb.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, entries);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string encodePng(const Framebuffer& fb) {
  if (fb.width <= 0 || fb.height <= 0) return "";
  // A picture may leave indexes past the mode's colours on the screen; the
  // display shows those in the palette's colours too.
  int entries = std::clamp(fb.colours, 1, 256);
  // With 16 colours and a pixel of 200 the palette grows to 201 entries. A pixel is at most 255,
  // so 256 entries always suffice.
  for (uint8_t p : fb.pixels) entries = std::max(entries, p + 1);
  png_color palette[256];
  // A palette entry holds red, green and blue from the high byte down: 0xAA5500 gives AA, 55, 00.
  for (int i = 0; i < entries; ++i)
    palette[i] = {png_byte(fb.palette[i] >> 16), png_byte(fb.palette[i] >> 8),
                  png_byte(fb.palette[i])};
  // The rows point straight into the framebuffer, one byte a pixel with no padding between rows,
  // so nothing is copied. The cast only meets libpng's type.
  std::vector<png_bytep> rows(size_t(fb.height));
  for (int y = 0; y < fb.height; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(fb.pixels.data() + size_t(y) * size_t(fb.width));
  std::string out;
  if (!writePng(fb, palette, entries, rows.data(), &out)) return "";
  return out;
}

SitePicture drawSitePicture(const ScanCard& c) {
  SitePicture s;
  // The display reads a card's 50 lines as the editor holds them.
  std::vector<std::string> held(CARD_LINES);
  // Missing lines stay empty and lines past CARD_LINES are dropped.
  for (size_t i = 0; i < c.lines.size() && i < held.size(); ++i) held[i] = c.lines[i];
  // These pointers lead into `held`, which must stay unchanged until the grid has been read from
  // them further down.
  const uint8_t* lines[CARD_LINES];
  for (int i = 0; i < CARD_LINES; ++i)
    lines[i] = reinterpret_cast<const uint8_t*>(held[size_t(i)].c_str());

  // The number of grid rows comes out of the layout, so this first reading asks for none and
  // serves the keywords alone.
  GraphicCardLines keywords = readGraphicCardLines(lines, 0);
  GraphicLayout layout;
  const int laid = layOutGraphicCard(keywords, &layout);
  if (laid != LAYOUT_DONE) {
    s.fault = std::string("the picture cannot be shown: ") + graphicLayoutText(laid);
    return s;
  }
  std::vector<uint8_t> data;
  if (!readPicture(keywords.path, data, &s.fault)) return s;
  Framebuffer fb;
  kitBlankScreen(layout.videoMode, fb);
  const int drawn = drawGraphicPicture(keywords, layout, data.data(), data.size(), fb);
  if (drawn != PICTURE_SHOWN) {
    s.fault = "the picture " + keywords.path +
              (drawn == PICTURE_TRUNCATED ? " ends before its picture does"
                                          : " is not a picture file of its kind");
    return s;
  }
  s.png = encodePng(fb);
  if (s.png.empty()) {
    s.fault = "the picture " + keywords.path + " cannot be written as PNG";
    return s;
  }
  s.width = fb.width;
  s.height = fb.height;
  s.links = hotspotLinks(c);

  // Now that the layout has given the row count, the same lines are read again for the grid.
  const GraphicCardLines grid = readGraphicCardLines(lines, layout.rows);
  for (int row = 0; row < layout.rows; ++row)
    for (int col = 0; col < GRID_COLUMNS;) {
      const int number = grid.grid[size_t(row) * GRID_COLUMNS + size_t(col)];
      // `end` stops one past the run: hotspot 3 in columns 2 to 4 gives col 2 and end 5, at a cell
      // width of 8 the pixels 16 to 40.
      int end = col + 1;
      while (end < GRID_COLUMNS && grid.grid[size_t(row) * GRID_COLUMNS + size_t(end)] == number)
        ++end;
      // Zero marks a cell that belongs to no hotspot.
      if (number) {
        // A run under one of the same span and hotspot lengthens its
        // rectangle: a round shape is a few rectangles, not one a row.
        const HotspotArea run{col * layout.cellWidth, row * layout.cellHeight,
                              end * layout.cellWidth, (row + 1) * layout.cellHeight, number};
        // Only a rectangle that ends exactly where this row begins can grow. At a cell height of
        // 14, equal runs in rows 0 and 1 become one rectangle from 0 to 28; a run of another width
        // starts a new one.
        auto above = std::find_if(s.areas.rbegin(), s.areas.rend(), [&](const HotspotArea& a) {
          return a.bottom == run.top && a.left == run.left && a.right == run.right &&
                 a.hotspot == number;
        });
        if (above != s.areas.rend())
          above->bottom = run.bottom;
        else
          s.areas.push_back(run);
      }
      // The loop header has no step of its own: the next run starts where this one ended.
      col = end;
    }
  return s;
}
