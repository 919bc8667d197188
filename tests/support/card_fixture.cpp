/*
 * Builds card file bytes for tests: a header of tagged fields followed by newline-ended text, or
 * the text alone for a plain card, whose other fixture fields are ignored.
 */
#include "support/card_fixture.h"

#include "editor/card_window.h"
#include "support/card_text.h"

namespace {

enum HeaderTag : uint8_t {
  HEADER_KEYNAME = 1,
  HEADER_PROJECT_DIR = 7,
  HEADER_PARENT = 23,
  HEADER_MORE = 26,
  HEADER_KIND = 30,
  HEADER_END = 31,
  HEADER_INIT = 73,
  HEADER_LOCKED = 76,
};

// The fields in the order the writer puts them, each but the end tag
// followed by a space.
std::string headerFields(const CardFixture& card) {
  std::string f = {char(HEADER_KIND), char(card.kind), ' '};
  if (card.more != NO_CARD) f += char(HEADER_MORE) + ref(card.more) + ' ';
  if (card.init != NO_CARD) f += char(HEADER_INIT) + ref(card.init) + ' ';
  // A Homecard carries its project directory in place of a parent; a parent or keyname set on one
  // is dropped.
  if (card.kind == KIND_HOME)
    f += char(HEADER_PROJECT_DIR) + card.projectDir + ' ';
  else
    f += char(HEADER_PARENT) + ref(card.parent) + ' ';
  if (card.locked) f += {char(HEADER_LOCKED), ' '};
  if (card.kind != KIND_HOME && !card.keyname.empty())
    f += char(HEADER_KEYNAME) + card.keyname + char(HEADER_KEYNAME) + ' ';
  return f + char(HEADER_END);
}

}  // namespace

std::string cardFile(const CardFixture& card) {
  if (card.kind == KIND_PLAIN) return cardText(card.lines);
  return rawCardFile(headerFields(card), cardText(card.lines));
}

std::string rawCardFile(std::string_view fields, std::string_view text) {
  // The fourth byte is the offset where the text starts: 10 bytes of fields give 14. Being one
  // byte, it limits the fields to 251 bytes.
  std::string out = std::string("\xEC\x03\x08", 3) + char(4 + fields.size());
  return out.append(fields).append(text);
}

std::string cardText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + '\n';
  // Pads with empty lines up to CARD_LINES; longer input is kept whole.
  if (lines.size() < size_t(CARD_LINES)) out.append(size_t(CARD_LINES) - lines.size(), '\n');
  return out;
}
