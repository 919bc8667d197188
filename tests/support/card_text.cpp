/*
 * Builds card line bytes from short readable text, so that fixtures and expected values in tests
 * share one notation.
 */
#include "support/card_text.h"

#include "editor/card_file.h"
#include "project/project.h"

std::string ref(int number) {
  uint8_t b[2];
  encodeCardRef(number, b);
  return std::string{char(b[0]), char(b[1])};
}

std::string linkword(uint8_t code, std::string_view word, int target) {
  return std::string(1, char(code)) + std::string(word) + char(LINK_END) + ref(target);
}

uint8_t linkCode(char letter) {
  switch (letter) {
    case 'D': return LINK_DOOR;
    case 'N': return LINK_NOTE;
    case 'G': return LINK_GRAPHIC;
    case 'A': return LINK_ACTION;
    default: return LINK_CROSS;
  }
}

// A "{" takes the letter after it as part of the code, so "{Dman}" gives the Door code, "man",
// LINK_END and two number bytes. A "{" that ends the text is copied as it stands.
std::string encode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 1 < text.size())
      out += char(linkCode(text[++i]));
    else if (text[i] == '}')
      out += {char(LINK_END), char(33), char(77)};
    else
      out += text[i];
  }
  return out;
}

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}
