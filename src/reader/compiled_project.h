// A compiled project read back for the reading program: the index file
// NAME.HTX and its part files NAM_.1, NAM_.2, ... taken whole and checked
// before anything is shown. Every offset, length and index is held
// against the size of its file and of the tables it points into, so a
// damaged or hostile project is refused with a message that names the
// file and what is wrong in it, and never read past its bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The most part files an index may name (the compiler's part table).
constexpr int MAX_PART_FILES = 500;

struct ReaderLink {
  int code = 0;             // LINK_DOOR, LINK_NOTE, LINK_GRAPHIC, LINK_ACTION, LINK_CROSS
  int line = 0;             // card line, 0-based
  int first = 0, last = 0;  // screen columns of the linkword's first and last character
  int target = 0;           // compiled index
};

struct ReaderHotspot {
  int target = 0;
  std::string definition;  // the runs, three bytes each (row, column, length, each + 33)
};

// One record of an Init or Command card.
struct ReaderCommand {
  int code = 0;                    // COMMAND_* of project/commands.h
  std::vector<int> cards;          // RANDOM INCLUDE and EXCLUDE: compiled indexes
  std::vector<std::string> words;  // RUN: the program and its arguments; RUNBAT, PLAY: one text
};

struct ReaderCard {
  int kind = 0;
  int parent = 0;
  int more = -1, init = -1;  // compiled indexes, -1 when absent
  std::vector<ReaderLink> links;
  // Text cards: Cardlength lines of 80 code page 437 bytes, cells the
  // text leaves unwritten as spaces.
  std::vector<std::string> lines;
  // Graphic cards.
  std::string picture;
  int mode = 0, width = 0, height = 0;
  std::vector<ReaderHotspot> hotspots;
  // Init and Command cards.
  std::vector<ReaderCommand> commands;
};

struct ReaderProject {
  std::string indexName;  // as opened
  int cardLength = 24, designatedHome = 0, frame = 0;
  std::string title;              // the Full Title, or the Homecard's name
  std::vector<ReaderCard> cards;  // by compiled index; the Homecard is 0
  std::vector<int> commandCards;
  std::string map;  // the packed map, as the index file ends
};

// The part file names of an index file name: its base name with the last
// character replaced by "_", then "." (TOUR.HTX gives TOU_.).
std::string partBaseOf(const std::string& indexName);

// Reads `indexName` (a DOS name) and its part files beside it: 1, or 0
// with `*error` saying which file is at fault and how.
int readCompiledProject(const std::string& indexName, ReaderProject* project, std::string* error);

// The same checks over bytes in memory: `parts[n]` is part file n + 1.
// 1, or 0 with `*error`.
int parseCompiledProject(const std::string& indexName, const std::string& index,
                         const std::vector<std::string>& parts, ReaderProject* project,
                         std::string* error);

// The number of part files the index claims, or -1 when the index is not
// one; readCompiledProject reads that many.
int compiledPartCount(const std::string& index);
