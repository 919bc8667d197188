// The characters a line stroke leaves: every join of a stroke onto a line
// character already in the cell, and the plain characters elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "tools/boxdraw.h"

namespace {

std::string cp437(const char* utf8) {
  std::string out;
  EXPECT_TRUE(utf8ToCp437(utf8, out)) << utf8;
  return out;
}

TEST(BoxDrawJoins, EveryStrokeOverEveryLineCharacter) {
  struct Row {
    int style;
    const char* under;
    const char* byDirection;  // directions 0-8
  } rows[] = {
      {LINE_SINGLE, "│", "┌┐┘└││┤├┼"},
      {LINE_SINGLE, "─", "┌┐┘└┴┬──┼"},
      {LINE_SINGLE, "║", "╓╖╜╙││╢╟╫"},
      {LINE_SINGLE, "═", "╒╕╛╘╧╤──╪"},
      {LINE_DOUBLE, "│", "╒╕╛╘║║╡╞╪"},
      {LINE_DOUBLE, "─", "╓╖╜╙╨╥══╫"},
      {LINE_DOUBLE, "║", "╔╗╝╚║║╣╠╬"},
      {LINE_DOUBLE, "═", "╔╗╝╚╩╦══╬"},
      // Any other cell takes the style's own character.
      {LINE_SINGLE, " ", "┌┐┘└││──┼"},
      {LINE_SINGLE, "┼", "┌┐┘└││──┼"},
      {LINE_DOUBLE, "a", "╔╗╝╚║║══╬"},
      {LINE_DOUBLE, "╬", "╔╗╝╚║║══╬"},
  };
  for (const Row& r : rows) {
    std::string under = cp437(r.under), want = cp437(r.byDirection);
    ASSERT_EQ(want.size(), 9u);
    for (int d = STROKE_TOP_LEFT; d <= STROKE_CROSS; ++d)
      EXPECT_EQ(strokeCharacter(r.style, uint8_t(under[0]), d), uint8_t(want[size_t(d)]))
          << "style " << r.style << " over " << r.under << " direction " << d;
  }
}

TEST(BoxDrawJoins, SymbolsACardCannotHoldAreNotPainted) {
  for (int c : {1, 18, 19, 22, 23, 29, 30, 31}) EXPECT_FALSE(paintableSymbol(uint8_t(c))) << c;
  for (int c : {16, 17, 24, 25, 26, 27, 0x20, 0xB3, 0xDB, 0xFE})
    EXPECT_TRUE(paintableSymbol(uint8_t(c))) << c;
}

}  // namespace
