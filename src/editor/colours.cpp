/*
 * Keeps the colour words in use and the three default sets they can be filled from.
 * defaultColourSet turns the display's mode and flag into a set number, and setDefaultColours
 * overwrites the whole table from that set. The table starts out all zero, so it needs filling
 * before colour() gives usable attributes.
 */
#include "editor/colours.h"

uint16_t colourItems[COLOUR_ITEM_COUNT];

// Indexed by ColourItem, so the order here must follow the enum.
const std::string_view colourItemNames[COLOUR_ITEM_COUNT] = {
    "Normal text",
    "Text being marked",
    "Marked text",
    "Door link",
    "Note link",
    "Graphic link",
    "Crosslink",
    "Text on statusbar",
    "Hilite on statusbar",
    "Dimmed item on statusbar",
    "Message on statusbar",
    "\"More\" flag",
    "Menu border",
    "Menu text",
    "Menu hilite",
    "Menu selection bar",
    "Hilite in menu selection bar",
    "Entry field in menu",
    "Message border",
    "Message text",
    "Message hilite",
    "Help border",
    "Help text",
    "Help hilite",
    "Help selection bar",
    "Action link",
};

// Rows follow ColourSet, columns ColourItem.
const uint8_t defaultColours[3][COLOUR_ITEM_COUNT] = {
    // Monochrome screen.
    {0x07, 0x01, 0x09, 0x70, 0x09, 0x09, 0x01, 0x0F, 0x09, 0x07, 0x09, 0x70, 0x0F,
     0x07, 0x09, 0x70, 0x0F, 0x0F, 0x07, 0x07, 0x0F, 0x07, 0x07, 0x0F, 0x70, 0x70},
    // Colour adapter whose screen is not colour.
    {0x17, 0x70, 0x7F, 0x4F, 0x60, 0x60, 0x1F, 0xD0, 0xDF, 0xDA, 0xDF, 0x2F, 0xE0,
     0xE0, 0xEF, 0x87, 0x8F, 0x0F, 0xE8, 0xE0, 0xEF, 0x27, 0x27, 0x2F, 0xE0, 0x4F},
    // Colour screen.
    {0x17, 0x57, 0x5F, 0x75, 0x7F, 0x7F, 0x7B, 0x71, 0x7A, 0x73, 0x7F, 0x9F, 0x71,
     0x71, 0x7A, 0x17, 0x1C, 0x0F, 0x67, 0x6F, 0x6E, 0x30, 0x3F, 0x3B, 0x5F, 0x75},
};

void setDefaultColours(int set) {
  // A number outside 0 to 2 would read past the table, so it falls back to the colour screen's
  // set.
  if (set < 0 || set > 2) set = COLOURS_COLOUR_SCREEN;
  // 0x17 is stored as 0x1700; OR-ing in 'A' (0x41) gives the cell 0x1741.
  for (int i = 0; i < COLOUR_ITEM_COUNT; ++i)
    colourItems[i] = uint16_t(defaultColours[set][i] << 8);
}

int defaultColourSet(int videoMode, int colourScreen) {
  if (videoMode == 7) return COLOURS_MONO;
  return colourScreen ? COLOURS_COLOUR_SCREEN : COLOURS_ADAPTER_NOT_COLOUR;
}
