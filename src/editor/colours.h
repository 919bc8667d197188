// The 26 named colour items every picture is drawn in. Each is a colour
// word: the attribute in the high byte, the low byte zero, so that a cell
// is the character OR-ed into it.
#pragma once
#include <cstdint>
#include <string_view>

enum ColourItem : int {
  COLOUR_NORMAL_TEXT,
  COLOUR_TEXT_BEING_MARKED,
  COLOUR_MARKED_TEXT,
  COLOUR_DOOR_LINK,
  COLOUR_NOTE_LINK,
  COLOUR_GRAPHIC_LINK,
  COLOUR_CROSSLINK,
  COLOUR_STATUSBAR_TEXT,
  COLOUR_STATUSBAR_HILITE,
  COLOUR_STATUSBAR_DIMMED,
  COLOUR_STATUSBAR_MESSAGE,
  COLOUR_MORE_FLAG,
  COLOUR_MENU_BORDER,
  COLOUR_MENU_TEXT,
  COLOUR_MENU_HILITE,
  COLOUR_MENU_SELECTION_BAR,
  COLOUR_MENU_SELECTION_HILITE,
  COLOUR_ENTRY_FIELD,
  COLOUR_MESSAGE_BORDER,
  COLOUR_MESSAGE_TEXT,
  COLOUR_MESSAGE_HILITE,
  COLOUR_HELP_BORDER,
  COLOUR_HELP_TEXT,
  COLOUR_HELP_HILITE,
  COLOUR_HELP_SELECTION_BAR,
  COLOUR_ACTION_LINK,
  COLOUR_ITEM_COUNT
};

// The three default sets.
enum ColourSet : int { COLOURS_MONO, COLOURS_ADAPTER_NOT_COLOUR, COLOURS_COLOUR_SCREEN };

extern uint16_t colourItems[COLOUR_ITEM_COUNT];
extern const std::string_view colourItemNames[COLOUR_ITEM_COUNT];
// Default attribute bytes, by set and item.
extern const uint8_t defaultColours[3][COLOUR_ITEM_COUNT];

inline uint16_t colour(int item) { return colourItems[item]; }

// Fills the colour items from a default set.
void setDefaultColours(int set);
// The default set for the display in use: monochrome in mode 7, else by
// the colour-screen flag.
int defaultColourSet(int videoMode, int colourScreen);
