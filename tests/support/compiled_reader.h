// Reads a compiled project back, for tests: the index file's header and
// tables, and every card of the part files decoded to its text, links,
// picture and hotspots, or command records.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct CompiledLink {
  int code, line, first, last, target;
  bool operator==(const CompiledLink&) const = default;
};

struct CompiledHotspot {
  int target;
  std::string definition;
  bool operator==(const CompiledHotspot&) const = default;
};

struct CompiledCard {
  int kind = 0, parent = 0, size = 0;
  int part = 0, offset = 0;  // where it stands: part number from 1, offset in it
  int more = -1, init = -1;  // compiled indexes, -1 when absent
  std::vector<CompiledLink> links;
  std::vector<std::string> lines;  // the text decoded, lines without trailing blanks
  std::string picture;             // graphic cards
  int mode = 0, width = 0, height = 0;
  std::vector<CompiledHotspot> hotspots;
  std::vector<std::string> commands;  // Init and Command cards: each record's bytes
};

struct CompiledProject {
  std::string error;  // empty when everything read
  int parts = 0, cardCount = 0, cardLength = 0, designatedHome = 0, frame = 0;
  std::string title;
  std::vector<int> partEnds, offsets, commandCards;
  std::string map;  // the packed map at the end of the index file
  std::vector<CompiledCard> cards;
};

// Reads `index` (NAME.HTX) and its part files `partBase` + 1, 2, ... in `dir`.
CompiledProject readCompiled(const std::filesystem::path& dir, const std::string& index,
                             const std::string& partBase);
