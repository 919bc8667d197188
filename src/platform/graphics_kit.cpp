#include "platform/graphics_kit.h"

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/screen.h"

namespace {

struct ModeInfo {
  int mode, width, height, pages;
};

// The modes a VGA adapter offers, with their size in cells (text) or pixels.
constexpr ModeInfo vgaModes[] = {
    {1, 40, 25, 8},    {3, 80, 25, 8},    {4, 320, 200, 1},  {6, 640, 200, 1},  {13, 320, 200, 8},
    {14, 640, 200, 4}, {16, 640, 350, 2}, {17, 640, 480, 1}, {18, 640, 480, 1}, {19, 320, 200, 1},
    {20, 320, 200, 4}, {21, 320, 400, 2}, {22, 320, 240, 3}, {23, 320, 480, 1},
};
constexpr ModeInfo monoModes[] = {{7, 80, 25, 1}, {11, 720, 348, 2}};

int currentMode = 3;
int mouseButtons = -1;
int pointerShown = 0;

bool colourAdapter() { return adapterType != 0; }

}  // namespace

void resetGraphicsKitState() {
  currentMode = 3;
  mouseButtons = -1;
  pointerShown = 0;
}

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
  if (colourAdapter()) {
    for (const ModeInfo& m : vgaModes)
      if (m.mode == mode) return m.pages >= pages ? 1 : 0;
    return mode == 2 ? 1 : 0;
  }
  for (const ModeInfo& m : monoModes)
    if (m.mode == mode) return m.pages >= pages ? 1 : 0;
  return 0;
}

void kitSetMode(int mode) {
  pointerShown = 0;
  currentMode = mode;
  if (mode == 2 || mode == 3 || mode == 7) {
    videoMode = mode;
    // A mode set loses the screen's contents; callers redraw.
    for (int p = 0; p < 3; ++p)
      for (int i = 0; i < SCREEN_CELLS; ++i) videoPage(p)[i] = 0x0720;
    showPage(0);
  }
}

int kitGetMode() { return currentMode; }

int kitMouseInit() {
  mouseButtons = backendMouseButtons();
  pointerShown = 0;
  setMousePosition(SCREEN_COLS / 2, SCREEN_ROWS / 2);
  return mouseButtons;
}

// The terminal draws its own pointer, so showing and hiding only keeps the
// state that callers ask about.
void kitMouseVisible(int show) { pointerShown = show ? 1 : 0; }

int kitMousePointerShown() { return pointerShown; }

void kitMouseState(int* x, int* y, int* buttons) {
  readMouse(x, y, buttons);
  *buttons &= MOUSE_LEFT | MOUSE_RIGHT;
}

void kitMouseMove(int x, int y) { setMousePosition(x, y); }

void kitMouseSetPage(int) {}

void kitTone(int hz, int ticks) {
  backendTone(hz, int(ticks * 54.945));
  waitTicks(ticks);
}
