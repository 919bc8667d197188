// The ASCII table: the codes 32-255 on two pages and the low codes a card
// may hold; the one chosen goes back to the caller, which types it.
#pragma once
#include <cstdint>

// The code chosen, 0 when the table was closed without a choice.
uint8_t asciiTable();
// The page shown first at the next opening (0 for 32-143, 1 for 144-255).
extern int asciiPage;
