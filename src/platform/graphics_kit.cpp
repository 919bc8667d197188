/*
 * Keeps one emulated display in memory: a framebuffer of palette indices, a drawing colour and
 * cursor, and a mouse pointer, all in the single `kit` object. Setting a graphics mode fills the
 * framebuffer and a text mode empties it; the drawing and mouse calls test `fb.mode` to tell which
 * applies, so a mode must be set before anything is drawn. Rectangles and pictures change the
 * stored pixels, while the pointer is drawn only into the copy made for showing. Mouse positions
 * are converted between picture pixels and the units the terminal reports, cells or window pixels.
 */
#include "platform/graphics_kit.h"

#include <algorithm>
#include <string>

#include "platform/backend.h"
#include "platform/dos_fs.h"
#include "platform/input.h"
#include "platform/picture_files.h"
#include "platform/screen.h"

namespace {

struct ModeInfo {
  int mode, width, height, pages, colours;
};

// The modes a VGA adapter offers, with their size in cells (text) or
// pixels. Best mode takes the first that fits, so for each size the one
// with the most colours comes first.
constexpr ModeInfo vgaModes[] = {
    {1, 40, 25, 8, 16},    {3, 80, 25, 8, 16},     {19, 320, 200, 1, 256}, {20, 320, 200, 4, 256},
    {13, 320, 200, 8, 16}, {4, 320, 200, 1, 4},    {5, 320, 200, 1, 4},    {14, 640, 200, 4, 16},
    {6, 640, 200, 1, 2},   {16, 640, 350, 2, 16},  {15, 640, 350, 2, 2},   {18, 640, 480, 1, 16},
    {17, 640, 480, 1, 2},  {21, 320, 400, 2, 256}, {22, 320, 240, 3, 256}, {23, 320, 480, 1, 256},
};
constexpr ModeInfo monoModes[] = {{7, 80, 25, 1, 2}, {11, 720, 348, 2, 2}};

constexpr uint32_t egaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The pointer of a freshly initialised mouse: an arrow with its hot spot
// at its tip.
constexpr uint16_t arrowPointer[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF,
    0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
    0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

// The member defaults double as the reset state, because resetGraphicsKitState assigns a fresh
// Kit. `fb.mode` of 0 means no graphics screen exists.
struct Kit {
  int currentMode = 3;
  int mouseButtons = -1;
  int pointerShown = 0;
  Framebuffer fb;
  int colour = 0;
  int cursorX = 0, cursorY = 0;
  uint16_t pointer[32] = {};
  int hotX = 0, hotY = 0;
  // Where Mouse move put the pointer, good until the next mouse report.
  int movedX = 0, movedY = 0;
  // Starts at the largest unsigned value so that a report count still near 0 does not match it and
  // pass off movedX, movedY as a real move.
  uint32_t movedReports = ~0u;
  bool pixelMouse = false;
  int cellWidth = 10, cellHeight = 20;
};

Kit kit;

bool colourAdapter() { return adapterType != 0; }

// Null when the current adapter's table has no such mode. Mode 2 has no row in either table, so
// callers that accept it test for it themselves.
const ModeInfo* findMode(int mode) {
  if (colourAdapter()) {
    for (const ModeInfo& m : vgaModes)
      if (m.mode == mode) return &m;
    return nullptr;
  }
  for (const ModeInfo& m : monoModes)
    if (m.mode == mode) return &m;
  return nullptr;
}

bool textMode(int mode) { return mode == 2 || mode == 3 || mode == 7; }

// Entries not set below stay black. With 256 colours the 16 standard colours take 0 to 15, the
// greys 16 to 31 and the cube 32 to 247, leaving 248 to 255 black.
void defaultPalette(Framebuffer& fb) {
  std::fill(std::begin(fb.palette), std::end(fb.palette), 0u);
  if (fb.colours == 2) {
    fb.palette[1] = 0xFFFFFF;
  } else if (fb.colours == 4) {
    fb.palette[1] = 0x55FFFF;
    fb.palette[2] = 0xFF55FF;
    fb.palette[3] = 0xFFFFFF;
  } else {
    std::copy(std::begin(egaColours), std::end(egaColours), fb.palette);
  }
  if (fb.colours == 256) {
    // A grey ramp, then a cube of six levels of each primary.
    for (int i = 0; i < 16; ++i) fb.palette[16 + i] = uint32_t(i * 17) * 0x010101u;
    // Red changes slowest and blue fastest: i = 47 gives levels 1, 1 and 5, so entry 79 becomes
    // 0x3333FF.
    for (int i = 0; i < 216; ++i) {
      uint32_t r = uint32_t(i / 36) * 51, g = uint32_t(i / 6 % 6) * 51, b = uint32_t(i % 6) * 51;
      fb.palette[32 + i] = r << 16 | g << 8 | b;
    }
  }
}

int clampTo(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// The whole file, read through the file layer (which hands out only
// regular files); false when it cannot be read.
bool readWhole(const char* path, std::vector<uint8_t>& out) {
  constexpr long MAX_PICTURE_FILE = 16L << 20;
  int h = dosOpenRead(path);
  if (h < 0) return false;
  long length = dosFileLength(h);
  // The cap bounds the allocation and keeps the length within int for the dosRead call below.
  bool ok = length >= 0 && length <= MAX_PICTURE_FILE;
  if (ok) {
    out.resize(size_t(length));
    // An empty file counts as read, leaving the decoder to judge it; a read shorter than the
    // length is a failure.
    ok = length == 0 || dosRead(h, out.data(), int(length)) == int(length);
  }
  dosClose(h);
  return ok;
}

}  // namespace

void resetGraphicsKitState() { kit = Kit{}; }

// The size must match exactly, while `pages` is a minimum. On a colour adapter 320 by 200 gives
// mode 19 for one page, 20 for two and 13 for eight; -1 when no row fits.
int kitBestMode(int width, int height, int pages) {
  if (colourAdapter()) {
    for (const ModeInfo& m : vgaModes)
      if (m.width == width && m.height == height && m.pages >= pages) return m.mode;
  } else {
    for (const ModeInfo& m : monoModes)
      if (m.width == width && m.height == height && m.pages >= pages) return m.mode;
  }
  return -1;
}

int kitModeAvailable(int mode, int pages) {
  if (colourAdapter() && mode == 2) return 1;
  const ModeInfo* m = findMode(mode);
  return m && m->pages >= pages ? 1 : 0;
}

void kitSetMode(int mode) {
  kit.pointerShown = 0;
  kit.currentMode = mode;
  if (textMode(mode)) {
    // Emptying the framebuffer sets `fb.mode` to 0, which turns drawing calls into no-ops and
    // makes mouse positions plain cells.
    kit.fb = Framebuffer{};
    videoMode = mode;
    // A mode set loses the screen's contents; callers redraw.
    for (int p = 0; p < 3; ++p)
      for (int i = 0; i < SCREEN_CELLS; ++i) videoPage(p)[i] = 0x0720;
    showPage(0);
    return;
  }
  if (!kitBlankScreen(mode, kit.fb)) return;
  kit.colour = 0;
  kit.cursorX = kit.cursorY = 0;
}

// Writes only to `fb`, so a caller can get a blank screen without changing the current mode. It is
// emptied first so that a refused mode leaves nothing of the earlier contents.
int kitBlankScreen(int mode, Framebuffer& fb) {
  fb = Framebuffer{};
  const ModeInfo* m = findMode(mode);
  if (textMode(mode) || !m || mode == MODE_TEXT_40) return 0;
  fb.mode = mode;
  fb.width = m->width;
  fb.height = m->height;
  fb.colours = m->colours;
  fb.pixels.assign(size_t(m->width) * size_t(m->height), 0);
  defaultPalette(fb);
  return 1;
}

int kitGetMode() { return kit.currentMode; }

const Framebuffer* kitFramebuffer() { return kit.fb.mode ? &kit.fb : nullptr; }

void kitComposeShown(std::vector<uint8_t>& out) {
  const Framebuffer& fb = kit.fb;
  // The pointer goes into this copy, so moving or hiding it never requires restoring pixels
  // beneath it.
  out = fb.pixels;
  if (!fb.mode || !kit.pointerShown) return;
  int x = 0, y = 0, b = 0;
  kitMouseState(&x, &y, &b);
  // Inversion flips at most the low four bits, even with 256 colours: pixel 5 becomes 10 where
  // both masks are set, and 15 where only the cursor mask is.
  int limit = std::min(fb.colours, 16) - 1;
  // As a mouse driver draws it: the screen mask keeps or clears a pixel,
  // the cursor mask then inverts it.
  for (int r = 0; r < 16; ++r) {
    int py = y - kit.hotY + r;
    if (py < 0 || py >= fb.height) continue;
    for (int c = 0; c < 16; ++c) {
      int px = x - kit.hotX + c;
      if (px < 0 || px >= fb.width) continue;
      uint16_t bit = uint16_t(0x8000 >> c);
      uint8_t& pixel = out[size_t(py) * size_t(fb.width) + size_t(px)];
      if (!(kit.pointer[r] & bit)) pixel = 0;
      if (kit.pointer[16 + r] & bit) pixel = uint8_t(pixel ^ limit);
    }
  }
}

int kitMouseInit() {
  kit.mouseButtons = backendMouseButtons();
  kit.pointerShown = 0;
  std::copy(std::begin(arrowPointer), std::end(arrowPointer), kit.pointer);
  kit.hotX = kit.hotY = 0;
  if (kit.fb.mode)
    kitMouseMove(kit.fb.width / 2, kit.fb.height / 2);
  else
    setMousePosition(SCREEN_COLS / 2, SCREEN_ROWS / 2);
  return kit.mouseButtons;
}

// The terminal draws its own pointer over text, so there showing and
// hiding only keeps the state that callers ask about.
void kitMouseVisible(int show) { kit.pointerShown = show ? 1 : 0; }

int kitMousePointerShown() { return kit.pointerShown; }

void kitMouseState(int* x, int* y, int* buttons) {
  readMouse(x, y, buttons);
  *buttons &= MOUSE_LEFT | MOUSE_RIGHT;
  const Framebuffer& fb = kit.fb;
  if (!fb.mode) return;
  // Until a new report comes, the exact position asked for is returned. Converting back from a
  // cell would shift it: in 320 by 200, a move to (0, 0) would read as (2, 3), the centre of the
  // first cell.
  if (mouseReportCount() == kit.movedReports) {
    *x = kit.movedX;
    *y = kit.movedY;
    return;
  }
  // Scales from the picture's size in window pixels: with cells 10 wide the picture spans 670, so
  // 335 becomes pixel 160 of 320.
  if (kit.pixelMouse) {
    *x = clampTo(int(long(*x) * fb.width / (long(PICTURE_COLS) * kit.cellWidth)), 0, fb.width - 1);
    *y = clampTo(int(long(*y) * fb.height / (long(PICTURE_ROWS) * kit.cellHeight)), 0,
                 fb.height - 1);
    return;
  }
  int left, top, right, bottom;
  pictureCellArea(*x, *y, &left, &top, &right, &bottom);
  *x = (left + right) / 2;
  *y = (top + bottom) / 2;
}

void kitMouseMove(int x, int y) {
  const Framebuffer& fb = kit.fb;
  if (!fb.mode) {
    setMousePosition(x, y);
    return;
  }
  x = clampTo(x, 0, fb.width - 1);
  y = clampTo(y, 0, fb.height - 1);
  if (kit.pixelMouse)
    setMousePosition(int(long(x) * PICTURE_COLS * kit.cellWidth / fb.width),
                     int(long(y) * PICTURE_ROWS * kit.cellHeight / fb.height));
  else
    setMousePosition(pictureCellColumn(x), pictureCellRow(y));
  kit.movedX = x;
  kit.movedY = y;
  // Read after setMousePosition, so that a count changed by that call still matches in
  // kitMouseState.
  kit.movedReports = mouseReportCount();
}

// In cell mode the pixel is widened to its whole cell: x = 100 of 320 falls in column 20, which
// covers pixels 96 to 100.
void kitMouseArea(int x, int y, int* left, int* top, int* right, int* bottom) {
  if (kit.pixelMouse || !kit.fb.mode) {
    *left = *right = x;
    *top = *bottom = y;
    return;
  }
  pictureCellArea(pictureCellColumn(x), pictureCellRow(y), left, top, right, bottom);
}

// The kit holds a single framebuffer, so the page makes no difference.
void kitMouseSetPage(int) {}

// `masks` must point to 32 words; they are copied, so the caller need not keep them.
void kitPointerShape(const uint16_t* masks, int hotX, int hotY) {
  std::copy(masks, masks + 32, kit.pointer);
  kit.hotX = hotX;
  kit.hotY = hotY;
}

void kitSetPixelMouse(bool on, int cellWidth, int cellHeight) {
  // A size of zero or less means cell reports, which also keeps zero out of the divisors in
  // kitMouseState.
  kit.pixelMouse = on && cellWidth > 0 && cellHeight > 0;
  if (kit.pixelMouse) {
    kit.cellWidth = cellWidth;
    kit.cellHeight = cellHeight;
  }
}

void kitTone(int hz, int ticks) {
  // A tick of the 18.2 Hz PC timer lasts 54.945 ms, so two ticks ask for 109 ms after truncation.
  backendTone(hz, int(ticks * 54.945));
  waitTicks(ticks);
}

void kitColour(int index) { kit.colour = index; }

// All four edges are included and clipped to the screen; reversed edges draw nothing.
void kitFilledRect(int left, int right, int top, int bottom) {
  Framebuffer& fb = kit.fb;
  if (!fb.mode) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, fb.width - 1);
  bottom = std::min(bottom, fb.height - 1);
  // The mask works because each graphics mode's colour count is a power of two: index 17 becomes 1
  // with 16 colours.
  uint8_t index = uint8_t(kit.colour & (fb.colours - 1));
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)] = index;
}

void kitGraphicsCursor(int x, int y) {
  kit.cursorX = x;
  kit.cursorY = y;
}

// The second parameter is ignored. Without a graphics mode the answer is PICTURE_NOT_PCX, given
// before the file is opened.
int kitShowPcx(const char* path, int) {
  std::vector<uint8_t> data;
  if (!kit.fb.mode) return PICTURE_NOT_PCX;
  if (!readWhole(path, data)) return PICTURE_UNREADABLE;
  return decodePcx(data.data(), data.size(), kit.fb, kit.cursorX, kit.cursorY);
}

int kitShowPixelRuns(const char* path, int width, int packed) {
  std::vector<uint8_t> data;
  if (!kit.fb.mode) return PICTURE_NOT_PCX;
  if (!readWhole(path, data)) return PICTURE_UNREADABLE;
  return decodePixelRuns(data.data(), data.size(), width, packed, kit.fb, kit.cursorX, kit.cursorY);
}

int pictureCellColumn(int x) {
  // A width of 1 stands in when no graphics mode is set, avoiding a division by zero.
  int w = kit.fb.width > 0 ? kit.fb.width : 1;
  return clampTo(int(long(x) * PICTURE_COLS / w), 0, PICTURE_COLS - 1);
}

int pictureCellRow(int y) {
  int h = kit.fb.height > 0 ? kit.fb.height : 1;
  return clampTo(int(long(y) * PICTURE_ROWS / h), 0, PICTURE_ROWS - 1);
}

void pictureCellArea(int col, int row, int* left, int* top, int* right, int* bottom) {
  long w = kit.fb.width > 0 ? kit.fb.width : 1, h = kit.fb.height > 0 ? kit.fb.height : 1;
  col = clampTo(col, 0, PICTURE_COLS - 1);
  row = clampTo(row, 0, PICTURE_ROWS - 1);
  // Pixel x is shown in cell x * COLS / width: a cell holds the pixels
  // from the first whose cell is it to the one before the next cell's.
  auto first = [](long cell, long size, long cells) {
    // Division rounds up to undo the rounding down in pictureCellColumn and pictureCellRow. For
    // 320 pixels, column 1 starts at 386 / 67 = 5, so column 0 ends at 4; the last column ends at
    // 319.
    return int((cell * size + cells - 1) / cells);
  };
  *left = first(col, w, PICTURE_COLS);
  *right = first(col + 1, w, PICTURE_COLS) - 1;
  *top = first(row, h, PICTURE_ROWS);
  *bottom = first(row + 1, h, PICTURE_ROWS) - 1;
}
