// Accented characters by composition: after the base letter the writer
// types the grave accent or the tilde and, for vowels, an accent key; the
// letter before the cursor becomes the composed character.
#pragma once
#include <cstdint>

// The character before `position` of `line` (a card line when `inCard`,
// else a text field's buffer) composed with what follows. 0 when it was
// composed or nothing is to be typed; otherwise the character to type
// instead (the accent itself, typed twice).
uint8_t composeAccent(uint8_t* line, int position, int inCard);

// The composition tables, for tests: the character `base` becomes with no
// further key (0 when it needs one), and with accent key `key` (0 when it
// does not fit).
uint8_t directComposition(uint8_t base);
uint8_t vowelComposition(uint8_t base, uint16_t key);
