// The graphics kit: video modes, the mouse and the speaker.
#pragma once
#include <cstdint>

// Text modes.
enum : int { MODE_TEXT_40 = 1, MODE_TEXT_COLOUR = 3, MODE_TEXT_MONO = 7 };

int kitBestMode(int width, int height, int pages);
int kitModeAvailable(int mode, int pages);
void kitSetMode(int mode);
int kitGetMode();
int kitMouseInit();
void kitMouseVisible(int show);
int kitMousePointerShown();
void kitMouseState(int* x, int* y, int* buttons);
void kitMouseMove(int x, int y);
// Mouse driver: the display page the pointer is drawn on.
void kitMouseSetPage(int page);
void kitTone(int hz, int ticks);

void resetGraphicsKitState();
