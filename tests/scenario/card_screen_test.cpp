// A card named on the command line, on screen: its text and linkwords in
// their colours, the statusbar naming it, nothing written.
#include <string>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

class CardScreen : public ScenarioTest {};

// Each linkword is written as raw bytes: a code for its link type, the word, \x12 to end it, then
// the reference to its card. The spans further down pair each code with the colour expected for
// it.
TEST_F(CardScreen, HomecardIsDrawnWithEachLinkTypeInItsColour) {
  std::string line0 = "Meet \x16lions\x12" + ref(0) + ", \x13zebras\x12" + ref(1) +
                      " and \x01maps\x12" + ref(2) + ".";
  // The literal is split after \x1D because a hex escape takes in every hex digit that follows,
  // and the f and a of "far" would become part of it.
  std::string line1 = "\x17Run\x12" + ref(3) +
                      " or go \x1D"
                      "far\x12" +
                      ref(4) + " away";
  std::string bytes =
      cardFile({.kind = KIND_HOME, .projectDir = "SAFARI_", .lines = {line0, line1}});
  writeFile("SAFARI", bytes);
  // The name is given in small letters while the file is SAFARI, so the run also covers finding
  // the file and showing its name in capitals.
  RunResult r = run({"safari"}, "");
  ASSERT_TRUE(r.idle);

  // Link codes and references take up no columns, so the words close up as the reader sees them.
  EXPECT_EQ(screenRow(1).substr(0, 31), "Meet lions, zebras and maps.   ");
  EXPECT_EQ(screenRow(2).substr(0, 22), "Run or go far away    ");
  struct Span {
    int row, first, last;
    int item;
  } spans[] = {
      {1, 0, 4, COLOUR_NORMAL_TEXT},   {1, 5, 9, COLOUR_DOOR_LINK},
      {1, 10, 11, COLOUR_NORMAL_TEXT}, {1, 12, 17, COLOUR_NOTE_LINK},
      {1, 18, 22, COLOUR_NORMAL_TEXT}, {1, 23, 26, COLOUR_GRAPHIC_LINK},
      {1, 27, 79, COLOUR_NORMAL_TEXT}, {2, 0, 2, COLOUR_ACTION_LINK},
      {2, 3, 9, COLOUR_NORMAL_TEXT},   {2, 10, 12, COLOUR_CROSSLINK},
      {2, 13, 79, COLOUR_NORMAL_TEXT},
  };
  // The spans cover all 80 columns of both rows, so a link colour running on into a comma or the
  // blank tail is caught. The attribute is the high byte of a colour value.
  for (const Span& s : spans)
    for (int c = s.first; c <= s.last; ++c)
      EXPECT_EQ(attrAt(s.row, c), colour(s.item) >> 8) << "row " << s.row << " column " << c;

  const CardWindow& w = windows[0];
  EXPECT_EQ(w.kind, KIND_HOME);
  EXPECT_EQ(w.cardNumber, HOMECARD);
  EXPECT_EQ(projectLoaded, 1);
  EXPECT_STREQ(projectDirName, "SAFARI_");
  EXPECT_NE(screenRow(0).find("\"SAFARI\""), std::string::npos) << "the name as typed, in capitals";
  EXPECT_EQ(readFile("SAFARI"), bytes) << "opening a card writes nothing";
}

// The length is passed explicitly so that the file holds exactly these eight bytes. The program
// has to end by itself with exit code 0 instead of staying in the editor.
TEST_F(CardScreen, DamagedCardOnTheCommandLineEndsTheProgram) {
  writeFile("broken", std::string("\xEC\x03\x08\x30\x1E\x19 \x1F", 8));
  RunResult r = run({"broken"}, "<Wait 1><Esc>");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
