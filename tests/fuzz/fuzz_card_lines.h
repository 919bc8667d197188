// Card lines from fuzz input: each line of the input (ended by LF) is one
// card line, cut at the line's room; the bytes after each line's NUL hold
// `stale`, as an edited line's buffer may.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cards/card_format.h"
#include "editor/card_window.h"

inline void fuzzFillCard(CardWindow& w, const uint8_t* data, size_t size, uint8_t stale) {
  size_t at = 0;
  for (int i = 0; i < CARD_LINES; ++i) {
    std::memset(w.lines[i], stale, LINE_SIZE);
    size_t n = 0;
    while (at < size && data[at] != '\n') {
      if (n < LINE_SIZE - 1 && data[at]) w.lines[i][n++] = data[at];
      ++at;
    }
    if (at < size) ++at;
    w.lines[i][n] = 0;
    w.lines[i][LINE_SIZE - 1] = 0;
  }
}
