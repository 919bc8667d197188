/*
 * Builds a synthetic card project on disk from a seed: it first shapes a tree of cards in memory,
 * then writes each card as one binary file. The tree is grown, numbered, named and crosslinked in
 * that order, because card text holds the numbers and linkwords of other cards and needs them
 * settled. One random engine is shared by the tree and the text writer, so the order of every draw
 * is part of the result: adding, removing or moving a draw changes the project a seed gives.
 * Failures come back as a message, and an empty string means success.
 */
#include "project_generator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>

// The generator writes the card format from its own constants, so that a
// fault in the program's encoders cannot hide in the benchmark's input.

namespace {

// ---- The card format ----

constexpr uint8_t FILE_MARK = 0xEC, FILE_VERSION = 3, FILE_TYPE_CARD = 8;
// Tags and link codes all lie below 33, and so do the two bytes that stand for the Homecard. Other
// card references use bytes from 33 up, so their bytes cannot be taken for a code.
constexpr uint8_t TAG_KEYNAME = 1, TAG_PROJECT_DIR = 7, TAG_PARENT = 23, TAG_MORE = 26,
                  TAG_KIND = 30, TAG_END = 31, TAG_LOCKED = 76;
constexpr uint8_t KIND_GRAPHIC = 1, KIND_COMMAND = 23, KIND_CARD = 24, KIND_HOME = 25;
constexpr uint8_t LINK_GRAPHIC = 1, LINK_END = 18, LINK_NOTE = 19, LINK_DOOR = 22, LINK_ACTION = 23,
                  LINK_CROSS = 29;
constexpr int CARD_LINES = 50;
constexpr int MAX_LINE_BYTES = 120;
constexpr int MAX_LINE_COLUMNS = 80;
constexpr int MAX_KEYNAME = 32;
constexpr int HOMECARD_NUMBER = -10;
// This bounds the bytes of a line as well as its look. A link takes four bytes that fill no column
// (code, end mark, two reference bytes), so a line of 78 columns with three links is 90 bytes,
// within MAX_LINE_BYTES.
constexpr int LINKS_PER_LINE = 3;

// Appends exactly two bytes, a length that lineFits relies on. The number is split in base 200 and
// each part shifted by 33: card 12345 gives 61 and 145, written as 94 and 178. The Homecard has a
// negative number that cannot be split so, and gets a fixed pair instead.
void putReference(std::string& out, int number) {
  if (number == HOMECARD_NUMBER) {
    out += char(25);
    out += char(25);
    return;
  }
  out += char(uint8_t(number / 200 + 33));
  out += char(uint8_t(number % 200 + 33));
}

// The card number as three base-36 digits, so that it is unique to a card: 12345 gives 9, 18 and
// 33, which is "9IX". The first index is not reduced, so the number must stay below 46,656.
std::string extension(int number) {
  static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {digits[number / 1296], digits[number / 36 % 36], digits[number % 36]};
}

// ---- Deterministic choices ----

// mt19937_64's sequence is fixed by the standard; the distributions of
// <random> are not, so the draws are made here.
struct Rng {
  std::mt19937_64 engine;
  explicit Rng(uint64_t seed) : engine(seed) {}
  // Needs n of at least 1, since a zero would divide by zero; callers that draw from a list add
  // one or check its size first.
  int below(int n) { return int(engine() % uint64_t(n)); }
  // The top 53 bits fill a double's mantissa exactly, so the result is at least 0 and below 1, and
  // is the same on every platform with IEEE doubles.
  double unit() { return double(engine() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }
  // Both ends are included, and high must not be below low.
  int between(int low, int high) { return low + below(high - low + 1); }
  template <class T, size_t N>
  const T& pick(const std::array<T, N>& table) {
    return table[size_t(below(int(N)))];
  }
};

constexpr std::array<std::string_view, 96> NOUNS = {
    "river",   "harbour",  "market",  "bridge",  "garden",     "tower",   "island",  "forest",
    "valley",  "meadow",   "castle",  "village", "station",    "library", "museum",  "orchard",
    "lantern", "compass",  "journey", "voyage",  "map",        "ledger",  "letter",  "archive",
    "chapel",  "quarry",   "mill",    "canal",   "lighthouse", "coast",   "cliff",   "marsh",
    "salt",    "copper",   "timber",  "wool",    "grain",      "spice",   "cargo",   "ferry",
    "engine",  "signal",   "beacon",  "harvest", "festival",   "council", "charter", "school",
    "kitchen", "workshop", "cellar",  "attic",   "courtyard",  "gate",    "wall",    "road",
    "path",    "summit",   "glacier", "delta",   "lagoon",     "reef",    "dune",    "prairie",
    "weather", "season",   "winter",  "summer",  "storm",      "tide",    "current", "wind",
    "history", "legend",   "custom",  "recipe",  "song",       "dance",   "craft",   "trade",
    "guild",   "family",   "founder", "captain", "keeper",     "miller",  "weaver",  "potter",
    "record",  "survey",   "census",  "index",   "notes",      "sketch",  "diagram", "timeline"};

constexpr std::array<std::string_view, 40> ADJECTIVES = {
    "old",    "northern", "southern", "eastern", "western", "upper",  "lower", "great",
    "little", "hidden",   "quiet",    "busy",    "narrow",  "broad",  "early", "late",
    "first",  "second",   "royal",    "common",  "stone",   "wooden", "iron",  "golden",
    "silver", "green",    "red",      "white",   "black",   "deep",   "high",  "far",
    "near",   "winding",  "sunken",   "frozen",  "ancient", "modern", "rural", "coastal"};

constexpr std::array<std::string_view, 64> WORDS = {
    "the",    "a",       "of",      "and",      "in",       "to",     "on",      "from",
    "with",   "by",      "for",     "near",     "after",    "before", "under",   "over",
    "was",    "is",      "were",    "has",      "had",      "became", "stood",   "grew",
    "built",  "crossed", "opened",  "closed",   "carried",  "kept",   "found",   "lost",
    "people", "workers", "traders", "visitors", "children", "ships",  "carts",   "boats",
    "many",   "few",     "every",   "each",     "most",     "some",   "several", "two",
    "years",  "days",    "nights",  "mornings", "roads",    "houses", "fields",  "streets",
    "slowly", "often",   "always",  "later",    "still",    "once",   "again",   "there"};

// Repeats act as weights for how many links a card gets: 4 stands five times among the sixteen
// entries, 2 and 7 once each, for a mean of about 4.4.
constexpr std::array<int, 16> BRANCHING = {3, 3, 4, 4, 4, 5, 5, 6, 6, 3, 4, 5, 2, 7, 4, 5};

// ---- The tree ----

enum Relation : char {
  REL_HOME = 'H',
  REL_DOOR = 'D',
  REL_NOTE = 'N',
  REL_GRAPHIC = 'G',
  REL_ACTION = 'A',
  REL_MORE = 'M',
};

// Cards refer to each other here by their index in Tree::nodes. The card number is a separate
// thing, handed out later by Tree::number, and is what goes into files.
struct Node {
  int parent = -1;
  Relation relation = REL_HOME;
  int level = 0;
  std::vector<int> links;  // the cards its links lead to, in text order
  // Kept apart from links because a More card is reached through a header field and gets no link
  // in the text.
  int more = -1;
  std::vector<int> crosslinks;
  int number = HOMECARD_NUMBER;
  int numbered = 0;  // children given a number so far
  // Stays empty for the Homecard and for More cards, so text that points to one of them has to
  // supply its own words.
  std::string linkword;
  std::string keyname;
};

constexpr int HOME_NODE = 0;
constexpr int MAX_LINKS = 40;  // a card never carries more children than this

// The most cards a subtree can hold under a card with `levels` levels free
// below it, at up to eight children a card.
int64_t capacity(int levels) {
  // One level holds 8 cards, two hold 8 * (1 + 8) = 72, three 584. Zero or fewer levels hold none.
  // The loop stops once the sum reaches 2^40, far above any budget, so it cannot overflow.
  int64_t c = 0;
  for (int l = 0; l < levels && c < (int64_t(1) << 40); ++l) c = 8 * (1 + c);
  return c;
}

struct Tree {
  Rng& rng;
  std::vector<Node> nodes;

  int add(int parent, Relation relation) {
    // The push_back can move the whole vector, so no reference to a node may be kept across a
    // call; grow looks its node up by index each time for this reason. A child's index is always
    // higher than its parent's, which name depends on.
    Node n;
    n.parent = parent;
    n.relation = relation;
    n.level = nodes[size_t(parent)].level + 1;
    nodes.push_back(n);
    return int(nodes.size()) - 1;
  }

  Relation childRelation(bool actionTaken) {
    // One draw decides: 4% Action, 5% Graphic, 22% Note, the rest Door. Once a card has its
    // Action, that first 4% falls through to Graphic, so a card starts with at most one Action
    // link.
    double r = rng.unit();
    if (r < 0.04 && !actionTaken) return REL_ACTION;
    if (r < 0.09) return REL_GRAPHIC;
    if (r < 0.31) return REL_NOTE;
    return REL_DOOR;
  }

  // Places `budget` descendants under node `at`: its link children, a More
  // chain now and then, and their own subtrees, split unevenly so that some
  // branches run deep and others stay shallow.
  void grow(int at, int budget) {
    if (budget <= 0) return;
    const int levels = GENERATOR_MAX_LEVEL - nodes[size_t(at)].level;
    // The most cards one child can account for: itself and all that fits below it. At the deepest
    // level but one this is 1, so children there get no descendants and the level limit holds.
    const int64_t childRoom = 1 + capacity(levels - 1);
    const Relation rel = nodes[size_t(at)].relation;
    int rest = budget;

    int more = -1, moreShare = 0;
    bool canMore = rel == REL_HOME || rel == REL_DOOR || rel == REL_MORE;
    if (canMore && budget >= 4 && rng.chance(0.07)) {
      // The More card takes a tenth to about a third of the budget, counting itself: of 100 cards
      // a draw of 0.5 gives 1 + 22 = 23. The cap at budget - 1 leaves at least one card for the
      // links, so k below is never zero.
      moreShare = 1 + int(budget * (0.1 + 0.25 * rng.unit()));
      moreShare = int(std::min<int64_t>({moreShare, budget - 1, childRoom}));
      more = add(at, REL_MORE);
      nodes[size_t(at)].more = more;
      rest -= moreShare;
    }

    int k = std::min(at == HOME_NODE ? rng.between(6, 10) : rng.pick(BRANCHING), rest);
    // Rounded up: with 60 cards to place and room for 9 per child, at least 7 children are needed,
    // even if the draw gave 4. A budget within capacity(levels) never needs more than 8, well
    // under MAX_LINKS.
    int needed = int((rest + childRoom - 1) / childRoom);
    k = std::min(std::max(k, needed), MAX_LINKS);
    std::vector<int> children;
    std::vector<double> weight;
    bool actionTaken = false;
    for (int i = 0; i < k; ++i) {
      Relation r = childRelation(actionTaken);
      actionTaken = actionTaken || r == REL_ACTION;
      children.push_back(add(at, r));
      double w = rng.unit();
      // The weight decides who gets descendants: Doors most, Notes a tenth as much. Graphic and
      // Action cards get zero and so remain leaves unless they are turned into a Door below.
      weight.push_back(r == REL_DOOR ? w : r == REL_NOTE ? 0.1 * w : 0.0);
    }
    nodes[size_t(at)].links = children;

    // The cards below the children, shared out by weight; a child never
    // gets more than its levels can hold.
    int sub = rest - k;
    double total = 0;
    for (double w : weight) total += w;
    // No child may take descendants although some are due, so the last one is made a Door and gets
    // them all, up to its room.
    if (sub > 0 && total <= 0) {
      nodes[size_t(children.back())].relation = REL_DOOR;
      weight.back() = 1;
      total = 1;
    }
    std::vector<int> share(size_t(k), 0);
    int given = 0;
    for (int i = 0; i < k && sub > 0; ++i) {
      // Rounded down, so some cards usually remain. With 10 to share and weights 0.5, 0.3 and
      // 0.05, the shares are 5, 3 and 0, and 2 are left for the loop below.
      share[size_t(i)] =
          int(std::min<int64_t>(int64_t(sub * weight[size_t(i)] / total), childRoom - 1));
      given += share[size_t(i)];
    }
    // What rounding and the room limits left over goes round the children
    // that can hold it, heaviest first.
    std::vector<int> order(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) order[size_t(i)] = i;
    // The sort is stable so that equal weights, the zeros above all, keep their order. Otherwise
    // the same seed could give different trees under different standard libraries.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return weight[size_t(a)] > weight[size_t(b)]; });
    while (given < sub) {
      bool placed = false;
      for (int i : order) {
        if (given == sub) break;
        if (weight[size_t(i)] <= 0 || share[size_t(i)] >= childRoom - 1) continue;
        // A child takes as much of the remainder as it can hold, not one card at a time, so the
        // heaviest child with room often gets it all.
        int extra = int(std::min<int64_t>(sub - given, childRoom - 1 - share[size_t(i)]));
        share[size_t(i)] += extra;
        given += extra;
        placed = true;
      }
      if (placed) continue;
      // Only leaves have room left: one of them becomes a Door. There is
      // always one, since the budget fits the room by construction.
      auto leaf =
          std::find_if(order.begin(), order.end(), [&](int i) { return weight[size_t(i)] <= 0; });
      // Leaving the loop here prevents an endless one; the tree then comes out too small, which
      // generateProject detects by counting nodes.
      if (leaf == order.end()) break;
      nodes[size_t(children[size_t(*leaf)])].relation = REL_DOOR;
      // From here on the weight only marks who may have descendants, so any positive value will
      // do; the next pass then fills this child.
      weight[size_t(*leaf)] = 1e-9;
    }
    // Recursion waits until shares and relations are final, because a child's relation decides
    // whether it may have a More card. A share of zero returns at once and uses no draws.
    for (int i = 0; i < k; ++i) grow(children[size_t(i)], share[size_t(i)]);
    if (more >= 0) grow(more, moreShare - 1);
  }

  // Card numbers in the order an author would have made the cards: mostly
  // going on from the newest card, now and then back to an older one.
  void number() {
    // Holds the numbered cards that have, or had, children still to number. Each turn either
    // numbers one child or drops a finished card, so the loop ends with every card but Home
    // numbered once, from 0 up without gaps, and each after its parent.
    std::vector<int> open = {HOME_NODE};
    int next = 0;
    while (!open.empty()) {
      size_t i = rng.chance(0.65) ? open.size() - 1 : size_t(rng.below(int(open.size())));
      Node& n = nodes[size_t(open[i])];
      int count = int(n.links.size()) + (n.more >= 0 ? 1 : 0);
      if (n.numbered >= count) {
        // The order of the list matters only through its last entry, so a finished card is removed
        // by moving the last one into its place.
        open[i] = open.back();
        open.pop_back();
        continue;
      }
      // Links are numbered in text order and the More card after them.
      int child = n.numbered < int(n.links.size()) ? n.links[size_t(n.numbered)] : n.more;
      ++n.numbered;
      Node& c = nodes[size_t(child)];
      c.number = next++;
      if (!c.links.empty() || c.more >= 0) open.push_back(child);
    }
  }

  void name() {
    for (size_t i = 1; i < nodes.size(); ++i) {
      Node& n = nodes[i];
      if (n.relation == REL_MORE) continue;
      std::string word(rng.pick(NOUNS));
      if (n.relation == REL_ACTION)
        n.linkword = std::string(rng.chance(0.5) ? "show the " : "play the ") + word;
      else if (n.relation == REL_GRAPHIC)
        n.linkword = word + (rng.chance(0.5) ? " picture" : " plan");
      else if (rng.chance(0.45))
        n.linkword = std::string(rng.pick(ADJECTIVES)) + " " + word;
      else
        n.linkword = word;
      n.keyname = n.linkword;
      // This works only on a lower-case first letter, which all the word tables and the two Action
      // prefixes have.
      n.keyname[0] = char(n.keyname[0] - 'a' + 'A');
    }
    // A More card goes on with its parent's keyname; parents are made
    // before their children, so each chain is named from its top.
    for (size_t i = 1; i < nodes.size(); ++i) {
      Node& n = nodes[i];
      if (n.relation != REL_MORE) continue;
      const Node& p = nodes[size_t(n.parent)];
      std::string base = n.parent == HOME_NODE ? std::string("Home") : p.keyname;
      // The suffix is added only once along a chain: "River" is followed by "River, more", and the
      // card after that is "River, more" again.
      if (base.size() < 6 || base.compare(base.size() - 6, 6, ", more") != 0) base += ", more";
      n.keyname = base.substr(0, MAX_KEYNAME);
    }
  }

  void crosslink() {
    for (size_t i = 0; i < nodes.size(); ++i) {
      Node& n = nodes[i];
      if (n.relation == REL_GRAPHIC || n.relation == REL_ACTION || !rng.chance(0.06)) continue;
      int count = rng.chance(0.2) ? 2 : 1;
      for (int c = 0; c < count && nodes.size() > 1; ++c) {
        // Home is a target in one case of twenty; otherwise any other node is drawn, index 1 to
        // the last. A card that draws itself gets no link for that turn, and the same target may
        // come up twice.
        int target = rng.chance(0.05) ? HOME_NODE : 1 + rng.below(int(nodes.size()) - 1);
        if (target != int(i)) n.crosslinks.push_back(target);
      }
    }
  }
};

// ---- Card text ----

struct Token {
  // A token is never split between lines, so a linkword of two words stays whole.
  enum Kind { WORD, LINK, PARAGRAPH } kind = WORD;
  std::string bytes;
  // Columns on the screen, which for a link is less than its bytes: "old mill" fills 8 columns but
  // takes 12 bytes.
  int width = 0;
};

Token word(std::string text) {
  Token t;
  t.width = int(text.size());
  t.bytes = std::move(text);
  return t;
}

Token link(uint8_t code, const std::string& linkword, int number) {
  Token t;
  t.kind = Token::LINK;
  t.bytes += char(code);
  t.bytes += linkword;
  t.bytes += char(LINK_END);
  putReference(t.bytes, number);
  t.width = int(linkword.size());
  return t;
}

// Words laid into lines of at most `width` columns, one blank between
// tokens, at most three links a line.
std::vector<std::string> layOut(const std::vector<Token>& tokens, int width) {
  std::vector<std::string> lines;
  std::string line;
  int columns = 0, links = 0;
  auto flush = [&] {
    if (!line.empty()) lines.push_back(line);
    line.clear();
    columns = links = 0;
  };
  for (const Token& t : tokens) {
    if (t.kind == Token::PARAGRAPH) {
      // Ending the line first and then adding an empty one leaves a blank line between paragraphs.
      flush();
      lines.emplace_back();
      continue;
    }
    int gap = line.empty() ? 0 : 1;
    // The gap is counted before the test, so a line may end exactly at width. A token wider than
    // the line would still get one of its own.
    if (columns + gap + t.width > width || (t.kind == Token::LINK && links == LINKS_PER_LINE)) {
      flush();
      gap = 0;
    }
    if (gap) line += ' ';
    line += t.bytes;
    columns += gap + t.width;
    if (t.kind == Token::LINK) ++links;
  }
  flush();
  return lines;
}

struct Writer {
  Rng& rng;
  const Tree& tree;

  // A sentence of `count` words; the first capitalised, the last with a
  // full stop when `ends`.
  void sentence(std::vector<Token>& out, int count, bool capital, bool ends) {
    for (int i = 0; i < count; ++i) {
      std::string w(rng.chance(0.3) ? rng.pick(NOUNS) : rng.pick(WORDS));
      if (i == 0 && capital) w[0] = char(w[0] - 'a' + 'A');
      if (i == count - 1 && ends) w += '.';
      out.push_back(word(w));
    }
  }

  uint8_t linkCode(Relation r) {
    switch (r) {
      case REL_NOTE: return LINK_NOTE;
      case REL_GRAPHIC: return LINK_GRAPHIC;
      case REL_ACTION: return LINK_ACTION;
      default: return LINK_DOOR;
    }
  }

  // The body of a card that carries links: sentences with the links among
  // their words, crosslinks in between, paragraphs now and then. `dense`
  // keeps the filler short for a card with many links.
  std::vector<Token> body(const Node& n, bool dense) {
    std::vector<Token> out;
    std::vector<Token> links;
    for (int child : n.links) {
      const Node& c = tree.nodes[size_t(child)];
      links.push_back(link(linkCode(c.relation), c.linkword, c.number));
    }
    for (int target : n.crosslinks) {
      const Node& t = tree.nodes[size_t(target)];
      // Home and More cards have no linkword, so fixed words stand in for it.
      std::string words = target == HOME_NODE      ? std::string("home")
                          : t.relation == REL_MORE ? std::string("more")
                                                   : t.linkword;
      Token x = link(LINK_CROSS, words, t.number);
      // Inserted at a random place from before the first link to after the last, which leaves the
      // card's own links in their order.
      links.insert(links.begin() + rng.below(int(links.size()) + 1), x);
    }
    bool capital = true;
    for (const Token& l : links) {
      int before = dense ? 1 : rng.between(2, 9);
      sentence(out, before, capital, false);
      out.push_back(l);
      // The sentence runs on through the link, so the next words start small unless a full stop
      // follows first.
      capital = false;
      if (dense) continue;
      if (rng.chance(0.5)) {
        sentence(out, rng.between(1, 5), false, true);
        capital = true;
        if (rng.chance(0.2)) out.push_back(Token{Token::PARAGRAPH, "", 0});
      }
    }
    // Text after the last link closes the sentence: a link is never the
    // last thing on a card, and two links always have a word between them.
    sentence(out, rng.between(2, 6), capital, true);
    if (!dense)
      for (int s = rng.between(0, 3); s > 0; --s) sentence(out, rng.between(5, 14), true, true);
    return out;
  }

  std::vector<std::string> graphicLines(const Node& n) {
    std::vector<std::string> lines;
    // Six columns beyond the keyname leave room for the label's border and blanks; with less, the
    // padding length computed for the label could go below zero and wrap round.
    int w = rng.between(int(n.keyname.size()) + 6, 70);
    lines.push_back("+" + std::string(size_t(w - 2), '-') + "+");
    for (int r = rng.between(2, 8); r > 0; --r) {
      std::string row(size_t(w - 2), ' ');
      for (char& c : row)
        if (rng.chance(0.2)) c = "*#.o~^"[rng.below(6)];
      lines.push_back("|" + row + "|");
    }
    std::string label = "| " + n.keyname;
    label += std::string(size_t(w - 1) - label.size(), ' ') + "|";
    lines.push_back(label);
    lines.push_back("+" + std::string(size_t(w - 2), '-') + "+");
    return lines;
  }

  std::vector<std::string> commandLines(const Node& n) {
    // The last word of the linkword, cut to the eight characters of a DOS file name: "show the
    // lighthouse" gives LIGHTHOU in lower case, "lighthou.PCX".
    std::string file = n.linkword.substr(n.linkword.rfind(' ') + 1).substr(0, 8);
    std::vector<std::string> lines = {"SCREEN CLEAR", "SHOW " + file + ".PCX",
                                      "WAIT " + std::to_string(rng.between(1, 9))};
    if (rng.chance(0.5)) lines.push_back("PLAY " + std::to_string(rng.between(1, 20)));
    lines.push_back("RETURN");
    return lines;
  }

  // The card's 50 lines, or an empty vector when its text cannot fit.
  std::vector<std::string> text(const Node& n, int index) {
    std::vector<std::string> lines;
    if (n.relation == REL_GRAPHIC) return pad(graphicLines(n));
    if (n.relation == REL_ACTION) return pad(commandLines(n));
    const std::string& title = n.keyname;
    int width = rng.between(64, 78);
    // The first try uses full sentences; if that passes 50 lines, the body is made anew with one
    // filler word before each link. The failed try has used its draws, which is harmless as it
    // happens alike on each run with the seed.
    for (bool dense : {false, true}) {
      lines.clear();
      bool centred = index == HOME_NODE || rng.chance(0.4);
      // Centred on column 40: a title of 17 characters gets 40 - 8 = 32 blanks before it.
      lines.push_back(std::string(centred ? size_t(40 - int(title.size()) / 2) : 0, ' ') + title);
      lines.emplace_back();
      for (std::string& l : layOut(body(n, dense), width)) lines.push_back(std::move(l));
      if (int(lines.size()) <= CARD_LINES) return pad(lines);
    }
    return {};
  }

  static std::vector<std::string> pad(std::vector<std::string> lines) {
    // This would also cut off surplus lines silently, so callers must pass no more than 50.
    lines.resize(CARD_LINES);
    return lines;
  }
};

// Checks bytes and columns separately, as link codes, end marks and references take bytes but no
// columns. The two bytes after an end mark are skipped without being looked at.
bool lineFits(const std::string& line) {
  int columns = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    uint8_t c = uint8_t(line[i]);
    if (c == LINK_END) {
      i += 2;  // the reference
    } else if (c != LINK_DOOR && c != LINK_NOTE && c != LINK_GRAPHIC && c != LINK_ACTION &&
               c != LINK_CROSS) {
      ++columns;
    }
  }
  return line.size() <= size_t(MAX_LINE_BYTES) && columns <= MAX_LINE_COLUMNS;
}

}  // namespace

std::string generateProject(const std::filesystem::path& dir, const std::string& name, int cards,
                            uint64_t seed, GeneratedProject* out) {
  // Seven characters, because the underscore added for the project directory makes eight, the
  // longest DOS name.
  if (name.empty() || name.size() > 7 || !std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      }))
    return "project name must be 1 to 7 of A-Z and 0-9";
  if (cards < 1 || cards > GENERATOR_MAX_CARDS) return "cards must be 1 to 32000";

  Rng rng(seed);
  Tree tree{rng, {}};
  // Home must be there before grow runs; the defaults of Node already describe it, with level 0,
  // no parent and the Homecard's number.
  tree.nodes.emplace_back();
  tree.grow(HOME_NODE, cards);
  if (int(tree.nodes.size()) != cards + 1) return "the tree came out the wrong size";
  tree.number();
  tree.name();
  tree.crosslink();
  // Set after name, which leaves Home alone and calls it "Home" for its More chain.
  tree.nodes[HOME_NODE].keyname = "The " + name + " project";

  const std::string projectDir = name + "_";
  // The inverse of the numbering, so that files can be written by card number. Home is left out,
  // as its negative number is no index.
  std::vector<int> byNumber(size_t(cards), -1);
  for (size_t i = 1; i < tree.nodes.size(); ++i) byNumber[size_t(tree.nodes[i].number)] = int(i);

  GeneratedProject g;
  g.cards = cards;
  std::error_code ec;
  // One directory per hundred cards, matching the path built in write: 250 cards need D1 to D3,
  // and card 249 goes to 249 / 100 + 1 = 3.
  for (int d = 1; d <= (cards - 1) / 100 + 1; ++d) {
    std::filesystem::create_directories(dir / projectDir / ("D" + std::to_string(d)), ec);
    if (ec) return "cannot make " + (dir / projectDir).string() + ": " + ec.message();
  }

  Writer writer{rng, tree};
  // Writes one card and adds it to the totals; returns an empty string or the error. It draws from
  // the shared engine through writer.text, so the order of calls shapes the text.
  auto write = [&](int index) -> std::string {
    const Node& n = tree.nodes[size_t(index)];
    std::string bytes;
    bytes += char(FILE_MARK);
    bytes += char(FILE_VERSION);
    bytes += char(FILE_TYPE_CARD);
    bytes += char(0);  // the header length, once it is known
    // The fields in the order the editor writes them.
    uint8_t kind = n.relation == REL_HOME      ? KIND_HOME
                   : n.relation == REL_GRAPHIC ? KIND_GRAPHIC
                   : n.relation == REL_ACTION  ? KIND_COMMAND
                                               : KIND_CARD;
    bytes += char(TAG_KIND);
    bytes += char(kind);
    bytes += ' ';
    if (n.more >= 0) {
      bytes += char(TAG_MORE);
      putReference(bytes, tree.nodes[size_t(n.more)].number);
      bytes += ' ';
    }
    if (index == HOME_NODE) {
      bytes += char(TAG_PROJECT_DIR);
      bytes += projectDir;
      bytes += ' ';
    } else {
      bytes += char(TAG_PARENT);
      putReference(bytes, tree.nodes[size_t(n.parent)].number);
      bytes += ' ';
      if (kind == KIND_GRAPHIC || kind == KIND_COMMAND) {
        // A flag: the tag stands alone, without a value.
        bytes += char(TAG_LOCKED);
        bytes += ' ';
      }
      bytes += char(TAG_KEYNAME);
      bytes += n.keyname.substr(0, MAX_KEYNAME);
      bytes += char(TAG_KEYNAME);
      bytes += ' ';
    }
    bytes += char(TAG_END);
    // Counts the whole header, from the mark to the end tag: a Door card with keyname "River" and
    // no More card has 20 bytes. With the keyname held to 32 the length fits its single byte
    // easily.
    bytes[3] = char(uint8_t(bytes.size()));

    std::vector<std::string> lines = writer.text(n, index);
    if (lines.empty()) return "card text does not fit in 50 lines";
    for (const std::string& line : lines) {
      if (!lineFits(line)) return "a card line is too long";
      bytes += line;
      bytes += '\n';
    }

    std::string file;
    if (index == HOME_NODE) {
      file = name;
    } else {
      std::string stem;
      if (n.relation == REL_MORE) {
        // The parent's three digits and "_more" fill the eight characters. Card 12345, the More
        // card of card 37, becomes D124/011_more.9IX.
        if (n.parent != HOME_NODE) stem = extension(tree.nodes[size_t(n.parent)].number);
        stem += "_more";
      } else {
        // Cutting can give two cards the same stem, but the extension carries the number and keeps
        // the names apart.
        stem = n.linkword.substr(0, 8);
        std::replace(stem.begin(), stem.end(), ' ', '_');
      }
      file = projectDir + "/D" + std::to_string(n.number / 100 + 1) + "/" + stem + "." +
             extension(n.number);
    }
    std::ofstream f(dir / file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // Closed before the test, so that an error in flushing the last bytes is seen too.
    f.close();
    if (!f) return "cannot write " + (dir / file).string();
    // Relative to dir, so whoever opens these names must have dir as the current directory.
    g.files.push_back(file);
    g.bytes += bytes.size();
    return "";
  };

  // Home goes first, then the cards by number, stopping at the first error; files written by then
  // stay on disk.
  std::string error = write(HOME_NODE);
  for (int number = 0; number < cards && error.empty(); ++number)
    error = write(byNumber[size_t(number)]);
  if (!error.empty()) return error;

  // Counted from the finished tree, since grow may have turned other cards into Doors.
  for (size_t i = 1; i < tree.nodes.size(); ++i) {
    const Node& n = tree.nodes[i];
    g.deepestLevel = std::max(g.deepestLevel, n.level);
    switch (n.relation) {
      case REL_DOOR: ++g.doorLinks; break;
      case REL_NOTE: ++g.noteLinks; break;
      case REL_GRAPHIC: ++g.graphicLinks; break;
      case REL_ACTION: ++g.actionLinks; break;
      case REL_MORE: ++g.moreCards; break;
      case REL_HOME: break;
    }
  }
  for (const Node& n : tree.nodes) g.crossLinks += int(n.crosslinks.size());
  // Home and every card except the Actions: 1,000 cards with 30 Actions make 971 loads.
  g.walkLoads = 1 + cards - g.actionLinks;
  // The caller's struct is filled only on success, and out may be null.
  if (out) *out = std::move(g);
  return "";
}
