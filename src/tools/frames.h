// Frames: the Frame Type box that chooses a style of the frame table
// (platform/screen.h), and Frame Block, which draws a frame around a
// marked column block in the card's own lines.
#pragma once

// 1-6 for the frame style shown as that number, -1 for None, 0 for Cancel.
int frameTypeBox();

// Tools, Frame Block (Ctrl-F9): a frame of the chosen style on the edges
// of the column block marked in the current window.
void frameBlock();
