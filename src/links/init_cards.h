// Init cards: the Link menu's Init item, which gives the current card its
// Init card, and Add to List, which writes the current card's number into
// the card list of the Init card in the List Window.
#pragma once

// The text of the refusal when the current card has its Init card already.
constexpr const char* INIT_LINK_EXISTS = "An Init link already exists";

// Makes the Init card of the current card, saves both, lists it and opens
// it in the window after the current one.
void createInitCard();

// Alt-F3 and the Tools menu's Add to List.
void addToList();
