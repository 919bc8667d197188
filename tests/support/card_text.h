// Card bytes for test fixtures: card references and a notation for card
// lines with linkwords.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The two bytes that stand for card `number` (the Homecard as 25, 25).
std::string ref(int number);

// A linkword: its start code, the word, LINK_END and the reference to
// card `target`.
std::string linkword(uint8_t code, std::string_view word, int target);

// The start code of a linkword by its letter: D, N, G, A; any other gives
// a Crosslink.
uint8_t linkCode(char letter);
// Card line notation: "{D", "{N", "{G", "{A" and "{C" open a Door, Note,
// Graphic, Action or Crosslink linkword; "}" closes it with LINK_END and
// the two card-number bytes of card 44.
std::string encode(std::string_view text);

std::string repeat(std::string_view text, int times);
