// Music strings: the tones a string plays and the time it takes.
#include "platform/music.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/headless/headless.h"

namespace {

using Tones = std::vector<std::pair<int, int>>;

Tones played() {
  Tones t;
  for (const HeadlessTone& tone : headlessTones()) t.push_back({tone.hz, tone.ms});
  return t;
}

// Each case from the start values: length 4, octave 4, style 1 (1/8 of a
// note silent), tempo 120 (a quarter note lasts half a second).
TEST(Music, TonesAndTimesOfMusicStrings) {
  const struct {
    const char* text;
    Tones tones;
    int totalMs;
  } cases[] = {
      {"C", {{523, 438}}, 500},           {"cde", {{523, 438}, {587, 438}, {659, 438}}, 1500},
      {"O3A", {{440, 438}}, 500},         {"A#", {{932, 438}}, 500},
      {"B#E#F", {{698, 438}}, 500},       {"A.", {{880, 656}}, 750},
      {"A..", {{880, 766}}, 875},         {"L8A", {{880, 219}}, 250},
      {"L1A", {{880, 1750}}, 2000},       {"T240A", {{880, 219}}, 250},
      {"S0A", {{880, 469}}, 500},         {"S2A", {{880, 375}}, 500},
      {"PA", {{880, 438}}, 1000},         {"O+A O-O-A", {{1760, 438}, {440, 438}}, 1000},
      {"O0C", {{33, 438}}, 500},          {"O6B", {{3951, 438}}, 500},
      {"O7L65T20S3A", {{880, 438}}, 500}, {"L8A$A", {{880, 219}}, 250},
      {"X,(A)", {{880, 438}}, 500},       {"", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    headlessReset();
    kitMusic(c.text);
    EXPECT_EQ(played(), c.tones);
    EXPECT_EQ(headlessClockUs(), uint64_t(c.totalMs) * 1000);
  }
}

// Each string starts again from the start values.
TEST(Music, EveryStringStartsFresh) {
  headlessReset();
  kitMusic("O2L8T60S2");
  kitMusic("A");
  EXPECT_EQ(played(), (Tones{{880, 438}}));
}

}  // namespace
