// Picture files decoded into a graphics screen: PCX as published, and the
// program's own pixel-run files (docs/pictures.md). Every run is bounded
// by the file and the screen: nothing is written outside the framebuffer
// and nothing read past the data.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/graphics_kit.h"

// Draws the PCX picture in `data` with its top left at (x, y), clipped to
// the screen, and takes its palette into the screen's. PICTURE_* answer.
int decodePcx(const uint8_t* data, size_t size, Framebuffer& fb, int x, int y);

// Draws a pixel-run picture `width` pixels wide with its lower left at
// (x, y): standard (packed 0) or packed (packed 1). PICTURE_* answer.
int decodePixelRuns(const uint8_t* data, size_t size, int width, int packed, Framebuffer& fb, int x,
                    int y);
