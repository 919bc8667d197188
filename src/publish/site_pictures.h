// A graphic card's picture on a published site: the screen the display
// shows it on, drawn from the picture file the card names, as a PNG file,
// and its hotspots as rectangles of pixels with the links they lead to.
#pragma once
#include <string>
#include <vector>

#include "platform/graphics_kit.h"
#include "tools/project_scan.h"

// One run of a hotspot's grid cells in pixels of the picture; right and
// bottom lie just past it.
struct HotspotArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  int hotspot = 0;  // from 1, in the order of the HOTSPOT= lines
};

struct SitePicture {
  std::string png;    // empty when the picture cannot be shown
  std::string fault;  // then why, naming the picture file
  int width = 0, height = 0;
  // By hotspot number less one: the link of the LINKWORD= line that
  // follows the hotspot's lines, as the reading program pairs them, or
  // null when there is none.
  std::vector<const ScanLink*> links;
  std::vector<HotspotArea> areas;  // row by row, left to right
};

// Draws card `c`'s picture as the display shows it on this adapter. The
// picture file is named as the editor opens it, from the current
// directory, and must lie in that directory's tree: an absolute name, one
// with "..", or one reached through a symbolic link is refused.
SitePicture drawSitePicture(const ScanCard& c);

// The screen as an 8-bit palette PNG, the same bytes on every run; empty
// when libpng fails.
std::string encodePng(const Framebuffer& fb);
