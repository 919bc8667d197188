// `cvread --dump`: every card of a compiled project as UTF-8 text, for
// scripts and tests.
#pragma once
#include <string>

#include "reader/compiled_project.h"

// One block a card: a head line ("card 3 text, parent 0, More 4"), its
// text lines with their trailing blanks cut, each after "| ", and its
// links, hotspots or commands each on a line of its own.
std::string dumpProject(const ReaderProject& project);

// A card line's code page 437 bytes as UTF-8, trailing blanks cut.
std::string lineAsUtf8(const std::string& line);
