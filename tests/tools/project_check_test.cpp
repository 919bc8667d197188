// Check Project on small projects: each fault alone gives exactly its
// finding, the example project gives none, and the command's output and
// exit status.
#include "tools/project_check.h"

#include <filesystem>
#include <string>

#include "editor/card_file.h"
#include "project/project_list.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

using Bytes = std::string;

// Keeps a small project on disk in the scenario directory. A test writes a sound project, changes
// files in it and calls check(), which scans the directory afresh each time, so a fault has to be
// on disk before the call.
class CheckProject : public ScenarioTest {
 public:
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
  }
  using ScenarioTest::writeFile;

  // Kind and project directory are set here whatever the caller passes, since writeCard puts the
  // other cards under TOUR_.
  void writeHome(CardFixture c) {
    c.kind = KIND_HOME;
    c.projectDir = "TOUR_";
    writeFile("TOUR", cardFile(c));
  }

  // A hundred cards share a directory: 0 to 99 go to D1, 100 to D2. The extension is the number in
  // base 36, so card 40 gets 014. Writing a number again under another stem adds a second file and
  // leaves the first in place.
  void writeCard(int number, const std::string& stem, CardFixture c) {
    char ext[4];
    cardExtension(number, ext);
    const std::string d = "TOUR_/D" + std::to_string(number / 100 + 1);
    std::filesystem::create_directories(dir / d);
    writeFile(d + "/" + stem + "." + ext, cardFile(c));
  }

  // A sound project: Home -Door-> 0 -Note-> 1, Home -More-> 2, and a
  // Command card 3 from an Action link of 0.
  void writeSound() {
    writeHome({.more = 2, .lines = {"Start " + linkword(LINK_DOOR, "Lions", 0)}});
    writeCard(0, "Lions",
              {.keyname = "Lions",
               .lines = {linkword(LINK_NOTE, "mane", 1) + " " + linkword(LINK_ACTION, "Roar", 3)}});
    writeCard(1, "mane", {.parent = 0, .keyname = "mane"});
    // No parent is given here or for card 0, so the fixture's default has to name the Homecard;
    // otherwise the sound project would report a wrong parent.
    writeCard(2, "_more", {.keyname = "More"});
    writeCard(3, "Roar", {.kind = KIND_COMMAND, .parent = 0, .lines = {"; roar", "RUN ROAR.EXE"}});
  }

  CheckReport check() {
    ScannedProject p;
    std::string failure;
    // ASSERT_EQ needs a function returning void, so a failed scan is only recorded here and the
    // check still runs on what p holds.
    EXPECT_EQ(scanProject("TOUR", p, &failure), 1) << failure;
    return checkProject(p);
  }

  // The problem sections of a report, heading and findings.
  static std::string problems(const CheckReport& r) {
    std::string out;
    for (const CheckSection& s : r.sections) {
      // Leaves out sections that only inform, such as the list of links to each card, so expected
      // texts hold faults alone.
      if (!s.problem) continue;
      out += s.heading + ":\n";
      for (const CheckLine& l : s.lines) out += "  " + l.text + "\n";
    }
    return out;
  }
};

TEST_F(CheckProject, ASoundProjectHasNoProblemAndEachCardNamesItsLinksIn) {
  writeSound();
  CheckReport r = check();
  EXPECT_EQ(r.problems, 0);
  EXPECT_EQ(checkReportText(r),
            "TOUR: 5 cards reached of 5; no problems found\n"
            "\n"
            "TOUR.LST:\n"
            "  There is no whole TOUR.LST: the editor builds it when it is needed\n"
            "\n"
            "The cards that link to each card:\n"
            "  TOUR: nothing\n"
            "  Lions.000: TOUR\n"
            "  mane.001: Lions.000\n"
            "  _more.002: TOUR\n"
            "  Roar.003: Lions.000\n");
}

// Each fault made in the sound project gives exactly its finding.
TEST_F(CheckProject, EachFaultGivesExactlyItsFinding) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the fixture comes in as an
    // argument and its helpers must be public.
    void (*make)(CheckProject&);
    const char* expected;
  };
  static const Case cases[] = {
      {"missing card file",
       [](CheckProject& t) {
         t.writeCard(
             0, "Lions",
             {.keyname = "Lions",
              .lines = {linkword(LINK_NOTE, "mane", 1) + " " + linkword(LINK_ACTION, "Roar", 3),
                        linkword(LINK_CROSS, "gone", 40)}});
       },
       "Links to card files that do not exist:\n"
       "  Lions.000 line 2: Crosslink \"gone\" leads to card 014, which has no file\n"},
      {"wrong parent",
       [](CheckProject& t) { t.writeCard(1, "mane", {.parent = HOMECARD, .keyname = "mane"}); },
       "Cards whose parent field does not name the card that links to them:\n"
       "  mane.001: reached by Lions.000 line 1: Note link \"mane\", but its parent is TOUR\n"},
      {"orphan with its subtree",
       [](CheckProject& t) {
         // Card 6 names card 5 as its parent and is linked from it, so it is listed below the
         // orphan and gives no finding of its own.
         t.writeCard(5, "{lost", {.lines = {linkword(LINK_DOOR, "below", 6)}});
         t.writeCard(6, "below", {.parent = 5});
       },
       "Orphans and their subtrees:\n"
       "  TOUR_\\D1\\{lost.005\n"
       "    below it: TOUR_\\D1\\below.006\n"},
      {"card file nothing reaches",
       [](CheckProject& t) {
         // Card 1 now has two files: mane.001 stays the linked one and other.001 is the surplus.
         t.writeCard(7, "stray", {});
         t.writeCard(1, "other", {.parent = 0});
       },
       "Card files that nothing reaches:\n"
       "  TOUR_\\D1\\other.001 (another file has its extension)\n"
       "  TOUR_\\D1\\stray.007\n"},
      {"invalid command lines",
       [](CheckProject& t) {
         t.writeCard(3, "Roar",
                     {.kind = KIND_COMMAND,
                      .parent = 0,
                      .lines = {"RUN ROAR.EXE", "RANDOM SOME", "", "PLAY (C D", "RUNBAT GO"}});
       },
       "Init and Command cards with lines that are no command:\n"
       "  Roar.003 line 2: RANDOM SOME\n"
       "  Roar.003 line 4: PLAY (C D\n"},
      {"unreadable card", [](CheckProject& t) { t.writeFile("TOUR_/D1/mane.001", "plain text"); },
       "Card files that cannot be read:\n"
       "  TOUR_\\D1\\mane.001: not a card file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the cards the last case added; without this {lost.005 would turn up in every later
    // case. The Homecard lies outside TOUR_ and is overwritten by writeSound.
    std::filesystem::remove_all(dir / "TOUR_");
    writeSound();
    c.make(*this);
    EXPECT_EQ(problems(check()), c.expected);
  }
}

TEST_F(CheckProject, TheListFileIsComparedWithWhatIsReached) {
  writeSound();
  // Card 1 left out, card 9 (no file) listed.
  std::string list(LIST_FILE_BYTES, '\0');
  // One bit for each card, lowest bit first: 1 | 4 | 8 lists cards 0, 2 and 3. In the next byte,
  // value 2 is bit 1, card 8 + 1 = 9.
  list[0] = char(1 | 4 | 8);
  list[1] = char(2);
  list[LIST_BITMAP_BYTES + 1] = 0, list[LIST_BITMAP_BYTES + 3] = 9;
  writeFile("TOUR.LST", list);
  EXPECT_EQ(problems(check()),
            "Cards in TOUR.LST that the Homecard does not reach:\n"
            "  card 009\n"
            "Cards the Homecard reaches that TOUR.LST leaves out:\n"
            "  mane.001\n");
}

TEST_F(CheckProject, OneWayCrosslinksAreToldButAreNoProblem) {
  writeSound();
  // The target -10 leads to the Homecard, which has no crosslink back to card 1.
  writeCard(1, "mane",
            {.parent = 0, .keyname = "mane", .lines = {linkword(LINK_CROSS, "home", -10)}});
  CheckReport r = check();
  EXPECT_EQ(r.problems, 0);
  // Stops the test here if a section is missing, before sections[1] is indexed.
  ASSERT_EQ(r.sections.size(), 3u);
  EXPECT_EQ(r.sections[1].heading, "Crosslinks without a return crosslink");
  ASSERT_EQ(r.sections[1].lines.size(), 1u);
  EXPECT_EQ(r.sections[1].lines[0].text, "mane.001 line 1: Crosslink \"home\" to TOUR");
}

TEST_F(CheckProject, TheExampleProjectHasNoProblem) {
  // Copies what is inside the directory, not the directory itself, so its Homecard lands where
  // check() looks for TOUR.
  std::filesystem::copy(std::filesystem::path(CORVANE_SOURCE_DIR) / ".." / "examples" / "tour", dir,
                        std::filesystem::copy_options::recursive);
  CheckReport r = check();
  EXPECT_EQ(r.problems, 0) << checkReportText(r);
}

TEST_F(CheckProject, TheCommandPrintsTheReportAndAnswersByItsProblems) {
  writeSound();
  testing::internal::CaptureStdout();
  EXPECT_EQ(checkCommand("TOUR"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 42),
            "TOUR: 5 cards reached of 5; no problems fo");
  // Card 0 still links to card 1, so the changed parent makes one problem, and the status goes
  // from 0 to 1. Status 2 below means that nothing could be checked.
  writeCard(1, "mane", {.parent = HOMECARD});
  testing::internal::CaptureStdout();
  EXPECT_EQ(checkCommand("TOUR"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 40),
            "TOUR: 5 cards reached of 5; 1 problem fo");
  testing::internal::CaptureStderr();
  EXPECT_EQ(checkCommand("NONE"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "corvane: There is no Homecard NONE in this directory\n");
}

TEST_F(CheckProject, TheCommandPrintsEachByteAsItsGlyph) {
  writeSound();
  // The text must be no command, or the report would not quote it. In code page 437, byte 0x82 is
  // e-acute and 0x7F the house sign, expected below as UTF-8; the tilde stays as it is.
  writeCard(3, "Roar", {.kind = KIND_COMMAND, .parent = 0, .lines = {"CAF\x82 \x7f~"}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(checkCommand("TOUR"), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n  Roar.003 line 1: CAF\xc3\xa9 \xe2\x8c\x82~\n"), std::string::npos) << out;
}

}  // namespace
