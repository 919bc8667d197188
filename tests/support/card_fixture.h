// Card files for test fixtures: a card described by its fields and lines,
// laid out as the card writer lays it out, and a raw form for headers a
// test lays out byte by byte.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/card_file.h"
#include "project/project.h"

struct CardFixture {
  uint8_t kind = KIND_CARD;
  int parent = HOMECARD;  // not written for the Homecard
  int more = NO_CARD;     // NO_CARD: no More field
  int init = NO_CARD;     // NO_CARD: no Init field
  bool locked = false;
  // "" leaves the keyname field out (the writer always writes one, "---"
  // for a card without a keyname); never written for the Homecard.
  std::string keyname = {};
  std::string projectDir = {};          // the Homecard's project directory
  std::vector<std::string> lines = {};  // line bytes from line 0; the rest are empty
};

// The file the writer makes of `card`: the header (none for a plain card),
// then 50 lines, each ended by a line feed.
std::string cardFile(const CardFixture& card);

// The mark, version 3, the card file type and the header length (4 more
// than the fields), then `fields` as given (the end tag too, when wanted)
// and `text`.
std::string rawCardFile(std::string_view fields, std::string_view text);
// `lines`, then empty lines to 50, each ended by a line feed.
std::string cardText(const std::vector<std::string>& lines);
