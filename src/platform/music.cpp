#include "platform/music.h"

#include <cctype>
#include <cmath>

#include "platform/backend.h"

namespace {

struct Music {
  int length = 4, octave = 4, style = 1, tempo = 120;
};

// Semitones above C of the notes A to G.
constexpr int noteSemitone[7] = {9, 11, 0, 2, 4, 5, 7};
// The part of each note left silent, in sixteenths, by style.
constexpr int silentSixteenths[3] = {1, 2, 4};

// The decimal number at `*p`, moving past it; -1 when there is none.
int readNumber(const char** p) {
  if (!std::isdigit(uint8_t(**p))) return -1;
  int value = 0;
  while (std::isdigit(uint8_t(**p))) {
    if (value < 1000) value = value * 10 + (**p - '0');
    ++*p;
  }
  return value;
}

// How much the dots at `*p` lengthen a note (in quarters of it), moving
// past the one or two that count.
int readDots(const char** p) {
  int quarters = 4;
  if (**p == '.') {
    quarters += 2;
    ++*p;
    if (**p == '.') {
      quarters += 1;
      ++*p;
    }
  }
  return quarters;
}

// One note's time in milliseconds, `quarters` quarters of its length.
double noteMs(const Music& m, int quarters) {
  return 240000.0 / (m.length * m.tempo) * quarters / 4.0;
}

void rest(double ms) { backendSleep(int(std::lround(ms))); }

void play(int hz, double ms, int style) {
  int whole = int(std::lround(ms));
  int sounding = int(std::lround(ms * (16 - silentSixteenths[style]) / 16.0));
  backendTone(hz, sounding);
  backendSleep(sounding);
  backendSleep(whole - sounding);
}

}  // namespace

void kitMusic(const char* text) {
  Music m;
  const char* p = text;
  while (*p && *p != '$') {
    char c = char(std::toupper(uint8_t(*p++)));
    if (c >= 'A' && c <= 'G') {
      int semitone = noteSemitone[c - 'A'];
      bool sharp = *p == '#';
      if (sharp) ++p;
      int quarters = readDots(&p);
      if (sharp && (c == 'B' || c == 'E')) continue;
      if (sharp) ++semitone;
      double hz = 440.0 * std::pow(2.0, m.octave - 3 + (semitone - 9) / 12.0);
      play(int(std::lround(hz)), noteMs(m, quarters), m.style);
    } else if (c == 'P') {
      rest(noteMs(m, readDots(&p)));
    } else if (c == 'O' && (*p == '+' || *p == '-')) {
      int octave = m.octave + (*p == '+' ? 1 : -1);
      ++p;
      if (octave >= 0 && octave <= 6) m.octave = octave;
    } else if (c == 'L' || c == 'O' || c == 'S' || c == 'T') {
      int n = readNumber(&p);
      if (c == 'L' && n >= 1 && n <= 64) m.length = n;
      if (c == 'O' && n >= 0 && n <= 6) m.octave = n;
      if (c == 'S' && n >= 0 && n <= 2) m.style = n;
      if (c == 'T' && n >= 32 && n <= 255) m.tempo = n;
    }
  }
}
