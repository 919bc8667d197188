// A generator of large, realistic projects for the benchmarks: a Homecard
// and up to 32,000 cards in their card directories, linked as one tree of
// Door, Note, Graphic and Action links and More chains, with a few
// Crosslinks across it. The same name, size and seed always give the same
// bytes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

constexpr int GENERATOR_MAX_CARDS = 32000;
// The deepest walk level a card is put at (the Homecard's children are at
// level 1; a More card is one level below the card it continues).
constexpr int GENERATOR_MAX_LEVEL = 15;

// What a generated project holds.
struct GeneratedProject {
  int cards = 0;
  int doorLinks = 0, noteLinks = 0, graphicLinks = 0, actionLinks = 0, crossLinks = 0;
  int moreCards = 0;
  int deepestLevel = 0;
  // Card loads a walk of the whole tree makes: the Homecard and every card
  // it descends to (all but the Action links' targets), each once.
  int walkLoads = 0;
  uint64_t bytes = 0;
  // Every file written, relative to the directory, with '/' separators:
  // the Homecard first, then cards 0 to cards - 1 in number order.
  std::vector<std::string> files;
};

// Writes project `name` (1 to 7 of A-Z, 0-9; the Homecard's file is NAME and
// the card directory NAME_) with `cards` cards (1 to 32,000) into the
// existing directory `dir`. Returns an empty string, or what went wrong.
std::string generateProject(const std::filesystem::path& dir, const std::string& name, int cards,
                            uint64_t seed, GeneratedProject* out);
