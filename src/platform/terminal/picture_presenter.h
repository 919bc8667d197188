// Picture presenter: shows a graphics mode's screen in the terminal by the
// best means it has, on the cells from the top left that the kit's
// picture layout names (PICTURE_COLS x PICTURE_ROWS), and takes it away
// again so that the text presenter can repaint the page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics_kit.h"

enum : int {
  MEANS_HALFBLOCK = 0,  // upper-half-block cells, two pixels a cell
  MEANS_SIXEL = 1,
  MEANS_KITTY = 2,  // the kitty graphics protocol
};

struct PicturePresenterState {
  int means = MEANS_HALFBLOCK;
  bool trueColour = true;               // half-blocks in 24-bit colour, else the 256-colour cube
  int cellWidth = 10, cellHeight = 20;  // a cell in pixels, for sixel
  bool shown = false;                   // a picture is on the terminal
  // The terminal can report the mouse in pixels of its window (and told
  // the cell size): it does so while a picture is shown, so that the
  // pointer is followed to the picture's pixel.
  bool pixelMouse = false;
  bool pixelMouseOn = false;  // the terminal was last told to report pixels
  std::vector<uint8_t> lastPixels;
  std::vector<uint32_t> lastPalette;
};

// The means to use: `override` (CORVANE_GRAPHICS: kitty, sixel or
// halfblock) when it names one, else half-blocks inside tmux (which passes
// neither protocol on unless told to), else the best the terminal said it has.
int choosePictureMeans(const char* override, bool inTmux, bool kittyGraphics, bool sixel);

// Appends the bytes that show `pixels` (the composed screen of `fb`);
// nothing when the same picture is already shown. Pixel mouse reports
// are turned on with the first picture.
void presentPicture(PicturePresenterState& s, const Framebuffer& fb,
                    const std::vector<uint8_t>& pixels, std::string& out);
// Appends the bytes that take a shown picture away (a kitty image is
// deleted) and put the mouse back to reports in cells; the caller then
// repaints the text page in full.
void endPicture(PicturePresenterState& s, std::string& out);
