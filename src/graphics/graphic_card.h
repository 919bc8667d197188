// Graphic cards: the picture a card names, shown in a graphics mode, and
// its hotspots, which the author looks at, jumps to and draws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics_kit.h"

constexpr int GRID_COLUMNS = 160;
constexpr int MAX_RUNS_ON_LINE = 22;
constexpr uint8_t HOTSPOT_END = 254;

// Shows the current window's picture. viewOnly 1: any key or button ends;
// 0: the author may look at hotspots, jump to one's LINKWORD= line and draw
// new ones. 1 when it was shown and left normally, 0 after a message.
int showGraphic(int viewOnly);
// The current window's picture for the reading program: a key or the
// right button leaves (0), a left click on a hotspot answers its number
// (from 1, in the order of the HOTSPOT= lines); -1 after a message.
int pickHotspot();

// One run of grid cells of a hotspot.
struct HotspotRun {
  int row, column, length;
};
// The card lines that hold `runs` after "HOTSPOT=": 22 runs a line, the
// next lines begun with eight "=", the byte 254 after the last run.
std::vector<std::string> encodeHotspot(const std::vector<HotspotRun>& runs);

void resetGraphicsState();

// What a graphic card's 50 lines say, read as the display reads them: the
// keyword lines, and a grid of `rows` x GRID_COLUMNS cells with hotspot n
// painted as n (runs outside the grid clipped). For tests.
struct GraphicCardLines {
  std::string path;
  bool hasPath = false, hasResolution = false;
  int width = 0, height = 0, mode = 0, draw = 15, erase = 0;
  int hotspots = 0;
  std::vector<uint8_t> grid;
};
GraphicCardLines readGraphicCardLines(const uint8_t* const* lines, int rows);

// How the display shows a card's picture: the kind of file FILEPATH=
// names (by its last three characters), the video mode, and the hotspot
// grid's rows and the size of its cells in pixels. The mode is this
// adapter's.
enum PictureKind : int { PICTURE_NONE, PICTURE_SPR, PICTURE_PPR, PICTURE_PCX };
struct GraphicLayout {
  int kind = PICTURE_NONE;
  int videoMode = -1;
  int rows = 0, cellWidth = 0, cellHeight = 0;
};
enum : int {
  LAYOUT_DONE = 1,
  LAYOUT_NOT_ENOUGH_DATA = 0,  // no FILEPATH= or no RESOLUTION= line
  LAYOUT_UNRECOGNIZED = -1,    // a file of no kind shown
  LAYOUT_CANNOT_DISPLAY = -2,  // no mode for it, or hotspot cells under a pixel
};
int layOutGraphicCard(const GraphicCardLines& card, GraphicLayout* out);
// What the display says when it cannot show a card for that answer.
const char* graphicLayoutText(int answer);
// Draws a picture file's bytes on `fb`, the blank screen of the layout's
// mode, where the display places it: PICTURE_* answer.
int drawGraphicPicture(const GraphicCardLines& card, const GraphicLayout& layout,
                       const uint8_t* data, size_t size, Framebuffer& fb);
