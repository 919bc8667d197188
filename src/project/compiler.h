// Compile Project: the project turned into the form the reading program
// shows. The Homecard and every card of the compilation list, in card
// number order, go into part files (NAM_.1, NAM_.2, ...) of compact
// records with compressed text; the index file NAME.HTX ties them
// together with the packed map; NAME.CMP keeps the compilation list and
// NAME.DOC tells the writer which files to ship. Card files are only read.
#pragma once
#include <cstdint>

// File types of the compiled files.
enum : int {
  FILE_TYPE_PART = 6,
  FILE_TYPE_COMPILED_INDEX = 9,
};

constexpr int INDEX_HEADER_BYTES = 160;
constexpr int PART_FILE_LIMIT = 65000;
constexpr int PART_HEADER_BYTES = 3;
// A text card's link count is one byte.
constexpr int MAX_CARD_LINKS = 255;

// The whole command, after the Project menu's "Are you sure?": asks
// whether the options were verified, builds the compilation list, saves
// the windows with changes and compiles. 1 when the project was compiled,
// else 0 (a message has been shown, or the writer stopped it). Nothing
// compiled earlier is replaced unless the whole compile succeeds.
int compileProject();
