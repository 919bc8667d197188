// The project map as the index file carries it at its end: a 17-byte
// header, then each map line's compiled card indexes, the map lines packed
// at 4 bits a character, and each line's keynames. It is read only when
// the reader asks for the map, and every count, size and index is held
// against the bytes and the project before use: a damaged map is refused
// with what is wrong in it, and the cards stay readable.
#pragma once
#include <string>
#include <vector>

struct ReaderMapLine {
  std::string drawing;                // code page 437, as the map text draws it
  std::vector<int> cards;             // compiled indexes, one for each letter
  std::vector<std::string> keynames;  // one for each card
  std::vector<int> letterColumns;     // each card's letter in `drawing`; empty without one
};

struct ReaderMap {
  std::vector<ReaderMapLine> lines;  // none when the project has no map
};

// Reads the packed map `bytes` of a project of `cardCount` cards: 1, or 0
// with `*error`. A map of one line carries no drawing (the list build
// makes none), only its cards.
int parseCompiledMap(const std::string& bytes, int cardCount, ReaderMap* map, std::string* error);
