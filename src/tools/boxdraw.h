// BoxDraw: a drawing mode for the current card. The shifted keypad draws
// single or double lines whose corners and crossings join by themselves,
// or solid and shaded strokes; the mouse paints a chosen symbol; other
// keys type and erase. The drawing goes into the card's own lines.
#pragma once
#include <cstdint>

// Runs BoxDraw on the current window until it is left; the help screen
// comes first unless `quiet`.
void boxDraw(int quiet);

// Line styles and the direction codes of the drawing keys.
enum : int { LINE_SINGLE = 0, LINE_DOUBLE = 1 };
enum StrokeDirection : int {
  STROKE_TOP_LEFT,
  STROKE_TOP_RIGHT,
  STROKE_BOTTOM_RIGHT,
  STROKE_BOTTOM_LEFT,
  STROKE_UP,
  STROKE_DOWN,
  STROKE_LEFT,
  STROKE_RIGHT,
  STROKE_CROSS,
};

// The character a line of `style` drawn in `direction` leaves on a cell
// that shows `under`: joined to a line character already there, else the
// plain character of the style.
uint8_t strokeCharacter(int style, uint8_t under, int direction);

// Whether the symbol menu's `symbol` may become the mouse symbol: a card
// holds every character but the low codes it keeps for itself.
bool paintableSymbol(uint8_t symbol);
