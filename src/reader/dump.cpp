/*
 * Builds one string from a loaded project and leaves the project itself unchanged. dumpProject
 * walks the cards by index and takes the words for kinds, links and commands from small helpers,
 * while text out of the cards goes through lineAsUtf8, which converts it and cuts its blanks. No
 * state is kept between calls.
 */
#include "reader/dump.h"

#include "cards/card_format.h"
#include "platform/cp437.h"
#include "project/commands.h"

namespace {

const char* kindName(int kind) {
  switch (kind) {
    case KIND_HOME: return "Homecard";
    case KIND_GRAPHIC: return "graphic";
    case KIND_INIT: return "Init";
    case KIND_COMMAND: return "command";
    default: return "text";
  }
}

const char* linkName(int code) {
  switch (code) {
    case LINK_DOOR: return "Door";
    case LINK_NOTE: return "Note";
    case LINK_GRAPHIC: return "Graphic";
    case LINK_ACTION: return "Action";
    default: return "Crosslink";
  }
}

// RANDOM ALL and RANDOM JUMP return at once, without operands. The other commands go on to the two
// loops, which add card numbers first and then words, each after a blank. A code without a case of
// its own is written as PLAY.
std::string commandText(const ReaderCommand& c) {
  std::string out;
  switch (c.code) {
    case COMMAND_RANDOM_INCLUDE: out = "RANDOM INCLUDE"; break;
    case COMMAND_RANDOM_EXCLUDE: out = "RANDOM EXCLUDE"; break;
    case COMMAND_RANDOM_ALL: return "RANDOM ALL";
    case COMMAND_RANDOM_JUMP: return "RANDOM JUMP";
    case COMMAND_RUNBAT: out = "RUNBAT"; break;
    case COMMAND_RUN: out = "RUN"; break;
    default: out = "PLAY"; break;
  }
  for (int card : c.cards) out += " " + std::to_string(card);
  for (const std::string& w : c.words) out += " " + lineAsUtf8(w);
  return out;
}

}  // namespace

std::string lineAsUtf8(const std::string& line) {
  std::string out;
  size_t end = line.find_last_not_of(' ');
  if (end == std::string::npos) return out;
  // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
  for (size_t i = 0; i <= end; ++i) appendUtf8(out, cp437ToUnicode[uint8_t(line[i])]);
  return out;
}

std::string dumpProject(const ReaderProject& p) {
  std::string out = "project \"" + lineAsUtf8(p.title) + "\", " + std::to_string(p.cards.size()) +
                    " cards, " + std::to_string(p.cardLength) + " lines, frame " +
                    std::to_string(p.frame) + ", home " + std::to_string(p.designatedHome) + "\n";
  for (size_t i = 0; i < p.cards.size(); ++i) {
    const ReaderCard& c = p.cards[i];
    out += "card " + std::to_string(i) + " " + kindName(c.kind) + ", parent " +
           std::to_string(c.parent);
    if (c.more >= 0) out += ", More " + std::to_string(c.more);
    if (c.init >= 0) out += ", Init " + std::to_string(c.init);
    out += "\n";
    // Blank lines at the card's end are left out; those between text lines stay as a bare "| ".
    size_t used = c.lines.size();
    while (used > 0 && c.lines[used - 1].find_first_not_of(' ') == std::string::npos) --used;
    for (size_t l = 0; l < used; ++l) out += "| " + lineAsUtf8(c.lines[l]) + "\n";
    // Both first and last belong to the link, so columns 4 to 8 take 5 characters.
    for (const ReaderLink& l : c.links)
      out += "link " + std::string(linkName(l.code)) + " \"" +
             lineAsUtf8(
                 c.lines[size_t(l.line)].substr(size_t(l.first), size_t(l.last - l.first + 1))) +
             "\" line " + std::to_string(l.line) + " to " + std::to_string(l.target) + "\n";
    if (c.kind == KIND_GRAPHIC) {
      out += "picture " + lineAsUtf8(c.picture) + " mode " + std::to_string(c.mode) + " " +
             std::to_string(c.width) + "x" + std::to_string(c.height) + "\n";
      // A run takes three bytes, so a definition of 12 bytes counts as 4 runs.
      for (const ReaderHotspot& h : c.hotspots)
        out += "hotspot to " + std::to_string(h.target) + ", " +
               std::to_string(h.definition.size() / 3) + " runs\n";
    }
    for (const ReaderCommand& cmd : c.commands) out += "command " + commandText(cmd) + "\n";
  }
  return out;
}
