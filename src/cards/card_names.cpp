/*
 * Converts card numbers between integers and two stored forms, three base-36 digits and two bytes
 * in base 200, and vets or builds file-system names. Both decoders return NO_CARD for malformed or
 * too large values. The functions share no mutable state, so call order is free.
 */
#include "cards/card_names.h"

#include <cstring>

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

void cardExtension(int number, char out[4]) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Negative numbers, HOMECARD and NO_CARD included, also come out as "000", the same as card 0.
  if (number < 0 || number > MAX_CARD_NUMBER) number = 0;
  // 31999 gives 24, 24, 31, so "OOV".
  out[0] = digits[number / 1296];
  out[1] = digits[number / 36 % 36];
  out[2] = digits[number % 36];
  out[3] = 0;
}

int extensionValue(const char* digits) {
  int value = 0;
  for (int i = 0; i < 3; ++i) {
    int d = digitValue(digits[i]);
    if (d < 0) return NO_CARD;
    value = value * 36 + d;
  }
  // Three digits reach 46655 ("ZZZ"), beyond the highest card.
  return value <= MAX_CARD_NUMBER ? value : NO_CARD;
}

int cardNumberOfName(const char* name) {
  size_t n = std::strlen(name);
  return n < 3 ? NO_CARD : extensionValue(name + n - 3);
}

void encodeCardRef(int number, uint8_t out[2]) {
  if (number == HOMECARD) {
    out[0] = out[1] = 25;
    return;
  }
  // C++ division truncates, so -1 becomes 33, 32, which reads back as -1.
  out[0] = uint8_t(number / 200 + 33);
  out[1] = uint8_t(number % 200 + 33);
}

int decodeCardRef(const uint8_t* bytes) {
  if (bytes[0] == 25) return HOMECARD;
  if (bytes[0] < 33 || bytes[0] > 232 || bytes[1] < 33 || bytes[1] > 232) return NO_CARD;
  int value = (bytes[0] - 33) * 200 + (bytes[1] - 33);
  // The byte ranges alone would admit values up to 39999.
  return value <= MAX_CARD_NUMBER ? value : NO_CARD;
}

bool legalProjectDirName(const char* name, int length) {
  if (length < 1 || length > 8) return false;
  for (int i = 0; i < length; ++i) {
    uint8_t c = uint8_t(name[i]);
    // The test for c <= ' ' must come first: strchr would match a NUL to the list's own
    // terminator.
    if (c <= ' ' || c == 127 || std::strchr("\"*+,./:;<=>?[\\]|", c)) return false;
  }
  return true;
}

std::string nameStem(const uint8_t* linkword, int length) {
  std::string stem;
  // Different linkwords can share a stem: "a.b" and "a/b" both give "a_b".
  for (int i = 0; i < length && i < 8; ++i) {
    uint8_t c = linkword[i];
    switch (c) {
      case ' ':
      case ',':
      case '.':
      case '/':
      case '\\':
      case '|': c = '_'; break;
      case '"': c = '\''; break;
      case '*': c = '#'; break;
      case '+': c = '&'; break;
      case ':':
      case ';':
      case '=': c = '-'; break;
      case '<':
      case '>': c = '%'; break;
      case '?': c = '$'; break;
      case '[':
      case '{': c = '('; break;
      case ']': c = ')'; break;
      case 127: c = '^'; break;
      default: break;
    }
    stem += char(c);
  }
  return stem;
}
