#include "editor/message_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Takes every line of message `m`, checking that each call but the last
// reports more lines to come. Stops after 10 lines so a missing end cannot
// hang the test.
std::vector<std::string> assemble(int m, const char* argument) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    int more = nextMessageLine(m, argument);
    EXPECT_EQ(messageLine[MESSAGE_LINE_SIZE - 1], '\0') << "message " << m;
    lines.emplace_back(messageLine);
    if (more == 0) break;
    EXPECT_EQ(more, 1) << "message " << m;
  }
  return lines;
}

struct MessageCase {
  int message;
  std::string argument;
  std::vector<std::string> lines;
};

const std::string ARG60(60, 'a');
const std::string ARG61(61, 'b');
const std::string ARG200(200, 'c');

// Every message with the argument "ARG", then the argument rules.
const std::vector<MessageCase> MESSAGE_CASES = {
    {0, "ARG", {"ARG"}},
    {1, "ARG", {"Nothing to do!"}},
    {2, "ARG", {"Are you sure?"}},
    {3, "ARG", {"Copy unsaved in window ARG"}},
    {4, "ARG", {"No more room"}},
    {5, "ARG", {"Line is too long"}},
    {6, "ARG", {"Memory allocation error"}},
    {7, "ARG", {"Not enough memory"}},
    {8, "ARG", {"Please select \"Close\" in FileView to free memory"}},
    {9, "ARG", {"Not enough memory to load ARG"}},
    {10, "ARG", {"Not enough room to paste block"}},
    {11, "ARG", {"Macro aborted"}},
    {12, "ARG", {"Unable to open file: ARG"}},
    {13, "ARG", {"Unable to read file: ARG"}},
    {14, "ARG", {"Unable to write to file: ARG"}},
    {15, "ARG", {"Unable to close file: ARG"}},
    {16, "ARG", {"File too long: ARG"}},
    {17, "ARG", {"You must name a file in the current directory"}},
    {18, "ARG", {"Save changes?"}},
    {19, "ARG", {"Unable to delete file: ARG"}},
    {20, "ARG", {"Unable to rename file: ARG"}},
    {21, "ARG", {"Attempted rename was: ARG"}},
    {22, "ARG", {"Compile aborted"}},
    {23, "ARG", {"Unable to locate linked file.  Remove codes?"}},
    {24, "ARG", {"Not a legal filename"}},
    {25, "ARG", {"Overwrite existing file of that name?"}},
    {26, "ARG", {"Unable to locate linked file"}},
    {27, "ARG", {"Process aborted.  The current card", "is connected to Home by link ARG"}},
    {28, "ARG", {"Use original choice?"}},
    {29, "ARG", {"A More link already exists"}},
    {30, "ARG", {"Mark must finish at or beyond end of linkword"}},
    {31, "ARG", {"Mark must begin at beginning of linkword"}},
    {32, "ARG", {"Use card in current window as Designated Home?"}},
    {33, "ARG", {"Can't delete a linkword", "Use Unlink on the Link Menu"}},
    {34, "ARG", {"Crosslink data removed from this end only"}},
    {35,
     "ARG",
     {"ARGinked card has child links of its own, so we can only",
      "\"orphan\" it, not delete it.  Do you wish to proceed?"}},
    {36, "ARG", {"The project list should be rebuilt.", "Shall we do this now?"}},
    {37, "ARG", {"Cursor must be on a linkword"}},
    {38, "ARG", {"32,000 cards have been made.  Project full!"}},
    {39, "ARG", {"Unable to create a new directory"}},
    {40, "ARG", {"Cursor must be on a character"}},
    {41, "ARG", {"Not enough room to format properly"}},
    {42, "ARG", {"Remove Crosslink from the other end too?"}},
    {43, "ARG", {"Save project configuration file?"}},
    {44,
     "ARG",
     {"Look in ARGfor a list of the files", "that you will distribute with your project."}},
    {45, "ARG", {"Remove link data anyway?"}},
    {46, "ARG", {"This isn't allowed in aARG"}},
    {47, "ARG", {"Only one project at a time can be loaded", "Do you wish to proceed?"}},
    {48, "ARG", {"Continue anyway?"}},
    {49, "ARG", {"That window holds a copy of the same card"}},
    {50, "ARG", {"Not enough memory to build map"}},
    {51, "ARG", {"Can't do that with a Crosslink"}},
    {52, "ARG", {"Verifying chain of links... "}},
    {53, "ARG", {"Init card: Cursor must be at end of line"}},
    {54, "ARG", {"File not found: ARG"}},
    {55, "ARG", {"Not a hypertext file: ARG"}},
    {56, "ARG", {"File has been corrupted: ARG"}},
    {57, "ARG", {"Updating files... "}},
    {58,
     "ARG",
     {"Only one project at a time can be loaded.  Add this to",
      "a link in another window, OR: save it, exit to DOS, and",
      "load from the command line to begin a new project."}},
    {59, "ARG", {"Can't split above the Homecard"}},
    {60, "ARG", {"Loading with project file: ARG", "Do you wish to proceed?"}},
    {61, "ARG", {"File appears to belong to another project"}},
    {62, "ARG", {"Undetermined printer error.  Try again?"}},
    {63, "ARG", {"Timeout.  Try again?"}},
    {64, "ARG", {"Out of paper.", "Press Enter when ready"}},
    {65, "ARG", {"Do without a Designated Home?"}},
    {66, "ARG", {"Project list missing.  Build now?"}},
    {67, "ARG", {"Init card: No more room"}},
    {68, "ARG", {"Search aborted"}},
    {69, "ARG", {"No more cards to search"}},
    {70, "ARG", {"Not found"}},
    {71, "ARG", {" search anyway?"}},
    {72, "ARG", {"Unable to find file with this extension: ARG"}},
    {73, "ARG", {"This file hasn't been named yet"}},
    {74, "ARG", {"There is already a linkword at the cursor"}},
    {75, "ARG", {"Printing... ", "Press ESC to abort"}},
    {76, "ARG", {"Printing to disk... ", "Press ESC to abort"}},
    {77, "ARG", {"Unable to ARG directory... ", "Process aborted"}},
    {78, "ARG", {"Bookmark set"}},
    {79, "ARG", {"File not found: ", "ARG"}},
    {80, "ARG", {"Unable to open file: ", "ARG"}},
    {81, "ARG", {"Unable to read file: ", "ARG"}},
    {82, "ARG", {"Seek error... Unable to read", "ARG"}},
    {83, "ARG", {"This type cannot be orphaned"}},
    {84,
     "ARG",
     {"WARNING!  This command will ERASE your project!",
      "ALL of its files and directories will be DELETED!",
      "(Only *compiled* files will not be touched.)", "Think now... Do you wish to proceed?"}},
    {85, "ARG", {"Unable to list ARG"}},
    {86,
     "ARG",
     {"The project directory ARG already exists... ",
      "Please choose a more distinctive filename."}},
    {87, "ARG", {"Erasing... ", "Press ESC to abort"}},
    {88, "ARG", {"Filenames of linked cards can only be changed by Corvane"}},
    {89, "ARG", {"File with that name already exists... ", "Try again?"}},
    {90, "ARG", {"Unable to change to that drive"}},
    {91, "ARG", {"The project directory ARG", "Do you wish to proceed?"}},
    {92,
     "ARG",
     {"To avoid confusion with file extensions reserved for use",
      "by Corvane, Homecard files (and files that could become",
      "Homecards) must be named *without* a \".\" extension."}},
    {93, "ARG", {"Recording aborted"}},
    {94, "ARG", {"Mark must not intersect a linkword"}},
    {95, "ARG", {"This would destroy data... "}},
    {96, "ARG", {"Unable to find or execute: ARG"}},
    {97, "ARG", {"Invalid command "}},
    {98, "ARG", {"This command cannot be run in CV.EXE"}},
    // An argument leading a line shows unchanged up to 60 characters.
    {0, "", {""}},
    {0, ARG60, {ARG60}},
    {0, ARG61, {"....."}},
    {35,
     ARG61,
     {".....inked card has child links of its own, so we can only",
      "\"orphan\" it, not delete it.  Do you wish to proceed?"}},
    {79, ARG61, {"File not found: ", "....."}},
    {80, ARG60, {"Unable to open file: ", ARG60}},
    // After other text it is appended as it is, up to the line's 80 characters.
    {3, ARG61, {"Copy unsaved in window " + ARG61.substr(0, 57)}},
    {12, ARG200, {"Unable to open file: " + ARG200.substr(0, 59)}},
    {44,
     "\\CV\\",
     {"Look in \\CV\\for a list of the files", "that you will distribute with your project."}},
};

TEST(MessageTable, AssemblesEachMessageLineByLine) {
  for (const MessageCase& c : MESSAGE_CASES) {
    resetMessageLines();
    EXPECT_EQ(assemble(c.message, c.argument.c_str()), c.lines)
        << "message " << c.message << ", argument of " << c.argument.size();
  }
}

TEST(MessageTable, EveryMessageFitsItsLineCountAndTheLineBuffer) {
  int covered[MESSAGE_COUNT] = {};
  for (const MessageCase& c : MESSAGE_CASES) covered[c.message] = 1;
  for (int m = 0; m < MESSAGE_COUNT; ++m) {
    EXPECT_TRUE(covered[m]) << "no expected text for message " << m;
    int count = messageLineCount(m);
    EXPECT_GE(count, 1) << "message " << m;
    EXPECT_LE(count, 4) << "message " << m;
    for (const char* argument : {static_cast<const char*>(nullptr), "", ARG200.c_str()}) {
      resetMessageLines();
      std::vector<std::string> lines = assemble(m, argument);
      EXPECT_EQ(static_cast<int>(lines.size()), count) << "message " << m;
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << "message " << m;
      }
    }
  }
}

TEST(MessageTable, NullArgumentCountsAsEmpty) {
  resetMessageLines();
  EXPECT_EQ(assemble(12, nullptr), std::vector<std::string>{"Unable to open file: "});
  EXPECT_EQ(assemble(0, nullptr), std::vector<std::string>{""});
}

// Collects the fragment numbers every message uses, checking that each
// item is a fragment, the argument or a line break and that the line
// breaks agree with the line count.
std::vector<int> fragmentUses() {
  std::vector<int> uses(FRAGMENT_COUNT, 0);
  for (int m = 0; m < MESSAGE_COUNT; ++m) {
    const uint8_t* items = messageTable[m];
    int lines = 1;
    for (int i = 1; items[i] != 0; ++i) {
      if (items[i] == MSG_NEW_LINE) {
        ++lines;
      } else if (items[i] != MSG_ARGUMENT) {
        EXPECT_LT(items[i], FRAGMENT_COUNT) << "message " << m << " item " << i;
        if (items[i] < FRAGMENT_COUNT) ++uses[items[i]];
      }
    }
    EXPECT_EQ(lines, items[0]) << "message " << m;
  }
  return uses;
}

TEST(FragmentTable, EveryFragmentButTwelveAndThirtyIsUsed) {
  std::vector<int> uses = fragmentUses();
  EXPECT_EQ(uses[0], 0);
  for (int f = 1; f < FRAGMENT_COUNT; ++f) {
    if (f == 12 || f == 30) {
      EXPECT_EQ(uses[f], 0) << "fragment " << f;
    } else {
      EXPECT_GT(uses[f], 0) << "fragment " << f << " \"" << fragmentTable[f] << '"';
    }
  }
  EXPECT_EQ(fragmentTable[12], " to paste block");
  EXPECT_EQ(fragmentTable[30], "You may edit only BELOW the marked block");
}

// A text that several messages show is one fragment they all name; only
// the unused fragment 12 repeats a text.
TEST(FragmentTable, SharedTextsAreOneFragment) {
  std::set<std::string_view> seen;
  for (int f = 1; f < FRAGMENT_COUNT; ++f) {
    EXPECT_FALSE(fragmentTable[f].empty()) << "fragment " << f;
    if (f == 12) continue;
    EXPECT_TRUE(seen.insert(fragmentTable[f]).second)
        << "fragment " << f << " repeats \"" << fragmentTable[f] << '"';
  }
  std::vector<int> uses = fragmentUses();
  for (std::string_view text : {"Unable to ", "Not", " enough", " memory", "File", ": "}) {
    int f = 1;
    while (f < FRAGMENT_COUNT && fragmentTable[f] != text) ++f;
    ASSERT_LT(f, FRAGMENT_COUNT) << '"' << text << '"';
    EXPECT_GT(uses[f], 1) << '"' << text << '"';
  }
}

TEST(MessagePosition, RunsThroughTheLinesAndStartsAgain) {
  resetMessageLines();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(nextMessageLine(84, nullptr), 1);
    EXPECT_STREQ(messageLine, "WARNING!  This command will ERASE your project!");
    EXPECT_EQ(nextMessageLine(84, nullptr), 1);
    EXPECT_STREQ(messageLine, "ALL of its files and directories will be DELETED!");
    EXPECT_EQ(nextMessageLine(84, nullptr), 1);
    EXPECT_STREQ(messageLine, "(Only *compiled* files will not be touched.)");
    EXPECT_EQ(nextMessageLine(84, nullptr), 0);
    EXPECT_STREQ(messageLine, "Think now... Do you wish to proceed?");
  }
}

TEST(MessagePosition, ResetAndAnotherMessageStartAtTheFirstLine) {
  resetMessageLines();
  EXPECT_EQ(nextMessageLine(58, nullptr), 1);
  resetMessageLines();
  EXPECT_EQ(nextMessageLine(58, nullptr), 1);
  EXPECT_STREQ(messageLine, "Only one project at a time can be loaded.  Add this to");

  // Left on its second line, message 58 does not shift where message 2 starts.
  EXPECT_EQ(nextMessageLine(58, nullptr), 1);
  EXPECT_EQ(nextMessageLine(2, nullptr), 0);
  EXPECT_STREQ(messageLine, "Are you sure?");
  EXPECT_EQ(nextMessageLine(58, nullptr), 1);
  EXPECT_STREQ(messageLine, "Only one project at a time can be loaded.  Add this to");
}

TEST(MessagePosition, AShortLineLeavesNoTraceOfALongerOne) {
  resetMessageLines();
  EXPECT_EQ(nextMessageLine(0, ARG60.c_str()), 0);
  EXPECT_EQ(nextMessageLine(2, nullptr), 0);
  for (size_t i = std::strlen("Are you sure?"); i < MESSAGE_LINE_SIZE; ++i) {
    EXPECT_EQ(messageLine[i], '\0') << "byte " << i;
  }
}

TEST(MessagePosition, UnknownMessagesGiveAnEmptyLine) {
  for (int m : {-1, MESSAGE_COUNT, 255}) {
    resetMessageLines();
    EXPECT_EQ(messageLineCount(m), 0);
    EXPECT_EQ(nextMessageLine(m, "x"), 0);
    EXPECT_STREQ(messageLine, "");
  }
}

}  // namespace
