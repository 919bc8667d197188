/*
 * Checks the editor's message texts from three sides: the lines shown to the user, the tables they
 * are built from, and the names given to the message numbers. A message is a list of items in
 * messageTable that name texts in fragmentTable, the caller's argument or a line break.
 * nextMessageLine builds one line per call in the shared buffer messageLine and returns 1 while
 * more lines follow, 0 at the last. It keeps its place in the message between calls, so tests that
 * read lines first call resetMessageLines, or an earlier test could leave them starting partway
 * through a message.
 */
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
  // The caller decides where this starts: if the previous call left the same message unfinished,
  // the first line collected here is a later one. If the end is never reported, ten lines come
  // back, more than an expected list holds, so the caller's comparison fails as well.
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    int more = nextMessageLine(m, argument);
    // The last byte of the buffer has to be zero before the next statement reads it as a C string,
    // whatever length of argument was put in.
    EXPECT_EQ(messageLine[MESSAGE_LINE_SIZE - 1], '\0') << "message " << m;
    // The text is copied out at once because the next call builds its line in the same buffer.
    lines.emplace_back(messageLine);
    // Zero belongs to the last line, so that line is stored before leaving. A one-line message
    // thus gives a list of one, and a return value other than 0 or 1 is reported by the check that
    // follows.
    if (more == 0) break;
    EXPECT_EQ(more, 1) << "message " << m;
  }
  return lines;
}

// One row of the table: the message number, the argument put into it and the complete list of
// lines expected. The argument is a string and so cannot be null; null has its own test.
struct MessageCase {
  int message;
  std::string argument;
  std::vector<std::string> lines;
};

// The longest argument still shown whole at the start of a line. These strings have to stand above
// MESSAGE_CASES, which copies them while it is being built; objects in one source file are
// initialized in the order written. The round brackets matter too: braces would make a string of
// two characters, with the codes 60 and 'a'.
const std::string ARG60(60, 'a');
// One character over the limit. At the start of a line it is replaced as a whole by five dots, not
// cut. After "Copy unsaved in window ", which has 23 characters, its first 57 are kept, since 23 +
// 57 = 80.
const std::string ARG61(61, 'b');
// Longer than a whole line by itself. After "Unable to open file: ", which has 21 characters, 59
// of it fit, since 21 + 59 = 80.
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

// Compares complete lists, so a missing, extra or misplaced line fails just as a wrong word does.
// The argument's length is printed on failure because several rows share a message number and
// differ only in the argument.
TEST(MessageTable, AssemblesEachMessageLineByLine) {
  for (const MessageCase& c : MESSAGE_CASES) {
    // Neighbouring rows may use the same message, as those for message 0 do. The reset keeps a row
    // that stopped before its last line from shifting the next one.
    resetMessageLines();
    EXPECT_EQ(assemble(c.message, c.argument.c_str()), c.lines)
        << "message " << c.message << ", argument of " << c.argument.size();
  }
}

// Ties three things together for each message number: a row in MESSAGE_CASES, the count from
// messageLineCount and the number of lines nextMessageLine really delivers. A new message
// therefore needs a row in the table above before this passes.
TEST(MessageTable, EveryMessageFitsItsLineCountAndTheLineBuffer) {
  int covered[MESSAGE_COUNT] = {};
  // The number is used directly as an index, so rows must stay within 0 to MESSAGE_COUNT - 1;
  // unknown numbers are tested separately. Several rows for one message simply set its mark again.
  for (const MessageCase& c : MESSAGE_CASES) covered[c.message] = 1;
  for (int m = 0; m < MESSAGE_COUNT; ++m) {
    EXPECT_TRUE(covered[m]) << "no expected text for message " << m;
    int count = messageLineCount(m);
    EXPECT_GE(count, 1) << "message " << m;
    EXPECT_LE(count, 4) << "message " << m;
    // The cast gives all three entries the type const char*; a bare nullptr has a type of its own
    // and the list's type could not be deduced. The argument may change what a line says, but not
    // how many lines there are.
    for (const char* argument : {static_cast<const char*>(nullptr), "", ARG200.c_str()}) {
      resetMessageLines();
      std::vector<std::string> lines = assemble(m, argument);
      // assemble can return up to ten lines while the count is at most four, so a message that
      // never reports its end shows up here as a mismatch.
      EXPECT_EQ(static_cast<int>(lines.size()), count) << "message " << m;
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << "message " << m;
      }
    }
  }
}

// A null argument still produces the line it would have appeared in. Message 0, which consists of
// the argument alone, gives one empty line, not an empty list. One reset is enough, because
// message 12 has run to its end before message 0 starts.
TEST(MessageTable, NullArgumentCountsAsEmpty) {
  resetMessageLines();
  EXPECT_EQ(assemble(12, nullptr), std::vector<std::string>{"Unable to open file: "});
  EXPECT_EQ(assemble(0, nullptr), std::vector<std::string>{""});
}

// Collects the fragment numbers every message uses, checking that each
// item is a fragment, the argument or a line break and that the line
// breaks agree with the line count.
std::vector<int> fragmentUses() {
  // Indexed by fragment number, with a slot 0 that stays at zero so that no offset is needed.
  std::vector<int> uses(FRAGMENT_COUNT, 0);
  for (int m = 0; m < MESSAGE_COUNT; ++m) {
    // Item 0 holds the line count. The items proper start at index 1 and end at a zero, which is
    // why no fragment can have the number 0.
    const uint8_t* items = messageTable[m];
    // Breaks stand between lines, not after them, so counting begins at one: a message with three
    // breaks has four lines.
    int lines = 1;
    for (int i = 1; items[i] != 0; ++i) {
      // Line break and argument are item codes, not message numbers, although they share the MSG_
      // prefix. They are sorted out first so that they are not taken for fragment numbers.
      if (items[i] == MSG_NEW_LINE) {
        ++lines;
      } else if (items[i] != MSG_ARGUMENT) {
        // EXPECT is needed here because the ASSERT macros return without a value and so cannot be
        // used in a function that returns one. The test goes on after a failure, hence the second
        // comparison, which keeps a bad number from indexing past the vector.
        EXPECT_LT(items[i], FRAGMENT_COUNT) << "message " << m << " item " << i;
        // This counts uses, not messages: a fragment named twice in one message adds two.
        if (items[i] < FRAGMENT_COUNT) ++uses[items[i]];
      }
    }
    EXPECT_EQ(lines, items[0]) << "message " << m;
  }
  return uses;
}

// Finds texts that no message names any more. The two exceptions are required to be unused, so a
// message that begins to use either one fails this test until the exception is removed.
TEST(FragmentTable, EveryFragmentButTwelveAndThirtyIsUsed) {
  std::vector<int> uses = fragmentUses();
  // Zero ends an item list and is never counted; the real fragments start at 1.
  EXPECT_EQ(uses[0], 0);
  for (int f = 1; f < FRAGMENT_COUNT; ++f) {
    if (f == 12 || f == 30) {
      EXPECT_EQ(uses[f], 0) << "fragment " << f;
    } else {
      EXPECT_GT(uses[f], 0) << "fragment " << f << " \"" << fragmentTable[f] << '"';
    }
  }
  // No message shows these two texts, so the message tests would not notice a change in them. They
  // are compared directly here.
  EXPECT_EQ(fragmentTable[12], " to paste block");
  EXPECT_EQ(fragmentTable[30], "You may edit only BELOW the marked block");
}

// A text that several messages show is one fragment they all name; only
// the unused fragment 12 repeats a text.
TEST(FragmentTable, SharedTextsAreOneFragment) {
  // Views compare by their characters, not their addresses, so two separate copies of the same
  // text count as a repeat.
  std::set<std::string_view> seen;
  for (int f = 1; f < FRAGMENT_COUNT; ++f) {
    EXPECT_FALSE(fragmentTable[f].empty()) << "fragment " << f;
    // The skip comes after the check for emptiness, so fragment 12 must still have a text. Leaving
    // it out of the set lets its twin pass, whichever of the two has the lower number.
    if (f == 12) continue;
    EXPECT_TRUE(seen.insert(fragmentTable[f]).second)
        << "fragment " << f << " repeats \"" << fragmentTable[f] << '"';
  }
  std::vector<int> uses = fragmentUses();
  // The spaces belong to the fragments, because items are joined with nothing between them:
  // message 46 with "ARG" ends in "aARG". The search below needs an exact match, so "Not" does not
  // find a longer text that begins with it.
  for (std::string_view text : {"Unable to ", "Not", " enough", " memory", "File", ": "}) {
    int f = 1;
    while (f < FRAGMENT_COUNT && fragmentTable[f] != text) ++f;
    // A search without a match leaves f at FRAGMENT_COUNT. This has to be an ASSERT, as the next
    // check would otherwise read past the end of uses.
    ASSERT_LT(f, FRAGMENT_COUNT) << '"' << text << '"';
    EXPECT_GT(uses[f], 1) << '"' << text << '"';
  }
}

// Each message name with the first line its message shows for the argument
// "ARG"; the lines differ, so a name on the wrong number shows another.
struct NamedMessage {
  MessageNumber name;
  const char* firstLine;
};

// The rows follow the message numbers for ease of reading, but the test does not rely on their
// order. Each message must have exactly one row, so adding a message means adding a row here as
// well as in MESSAGE_CASES.
const NamedMessage MESSAGE_NAMES[] = {
    {MSG_TEXT, "ARG"},
    {MSG_NOTHING_TO_DO, "Nothing to do!"},
    {MSG_ARE_YOU_SURE, "Are you sure?"},
    {MSG_COPY_UNSAVED, "Copy unsaved in window ARG"},
    {MSG_NO_MORE_ROOM, "No more room"},
    {MSG_LINE_TOO_LONG, "Line is too long"},
    {MSG_ALLOCATION_ERROR, "Memory allocation error"},
    {MSG_NOT_ENOUGH_MEMORY, "Not enough memory"},
    {MSG_CLOSE_FILEVIEW, "Please select \"Close\" in FileView to free memory"},
    {MSG_NO_MEMORY_TO_LOAD, "Not enough memory to load ARG"},
    {MSG_NO_ROOM_TO_PASTE, "Not enough room to paste block"},
    {MSG_MACRO_ABORTED, "Macro aborted"},
    {MSG_CANNOT_OPEN, "Unable to open file: ARG"},
    {MSG_CANNOT_READ, "Unable to read file: ARG"},
    {MSG_CANNOT_WRITE, "Unable to write to file: ARG"},
    {MSG_CANNOT_CLOSE, "Unable to close file: ARG"},
    {MSG_FILE_TOO_LONG, "File too long: ARG"},
    {MSG_NAME_IN_CURRENT_DIRECTORY, "You must name a file in the current directory"},
    {MSG_SAVE_CHANGES, "Save changes?"},
    {MSG_CANNOT_DELETE, "Unable to delete file: ARG"},
    {MSG_CANNOT_RENAME, "Unable to rename file: ARG"},
    {MSG_ATTEMPTED_RENAME, "Attempted rename was: ARG"},
    {MSG_COMPILE_ABORTED, "Compile aborted"},
    {MSG_LINKED_FILE_LOST_REMOVE_CODES, "Unable to locate linked file.  Remove codes?"},
    {MSG_NOT_LEGAL_FILENAME, "Not a legal filename"},
    {MSG_OVERWRITE_EXISTING, "Overwrite existing file of that name?"},
    {MSG_LINKED_FILE_LOST, "Unable to locate linked file"},
    {MSG_CARD_CONNECTED_TO_HOME, "Process aborted.  The current card"},
    {MSG_USE_ORIGINAL_CHOICE, "Use original choice?"},
    {MSG_MORE_LINK_EXISTS, "A More link already exists"},
    {MSG_MARK_MUST_FINISH, "Mark must finish at or beyond end of linkword"},
    {MSG_MARK_MUST_BEGIN, "Mark must begin at beginning of linkword"},
    {MSG_USE_AS_DESIGNATED_HOME, "Use card in current window as Designated Home?"},
    {MSG_CANNOT_DELETE_LINKWORD, "Can't delete a linkword"},
    {MSG_CROSSLINK_REMOVED_HERE, "Crosslink data removed from this end only"},
    {MSG_ONLY_ORPHAN, "ARGinked card has child links of its own, so we can only"},
    {MSG_REBUILD_LIST, "The project list should be rebuilt."},
    {MSG_CURSOR_ON_LINKWORD, "Cursor must be on a linkword"},
    {MSG_PROJECT_FULL, "32,000 cards have been made.  Project full!"},
    {MSG_CANNOT_CREATE_DIRECTORY, "Unable to create a new directory"},
    {MSG_CURSOR_ON_CHARACTER, "Cursor must be on a character"},
    {MSG_NO_ROOM_TO_FORMAT, "Not enough room to format properly"},
    {MSG_REMOVE_CROSSLINK_OTHER_END, "Remove Crosslink from the other end too?"},
    {MSG_SAVE_CONFIGURATION, "Save project configuration file?"},
    {MSG_DISTRIBUTION_LIST, "Look in ARGfor a list of the files"},
    {MSG_REMOVE_LINK_DATA, "Remove link data anyway?"},
    {MSG_NOT_ALLOWED_IN, "This isn't allowed in aARG"},
    {MSG_ONE_PROJECT_PROCEED, "Only one project at a time can be loaded"},
    {MSG_CONTINUE_ANYWAY, "Continue anyway?"},
    {MSG_SAME_CARD_IN_WINDOW, "That window holds a copy of the same card"},
    {MSG_NO_MEMORY_FOR_MAP, "Not enough memory to build map"},
    {MSG_NOT_WITH_CROSSLINK, "Can't do that with a Crosslink"},
    {MSG_VERIFYING_LINKS, "Verifying chain of links... "},
    {MSG_INIT_CURSOR_AT_LINE_END, "Init card: Cursor must be at end of line"},
    {MSG_FILE_NOT_FOUND, "File not found: ARG"},
    {MSG_NOT_HYPERTEXT_FILE, "Not a hypertext file: ARG"},
    {MSG_FILE_CORRUPTED, "File has been corrupted: ARG"},
    {MSG_UPDATING_FILES, "Updating files... "},
    {MSG_ONE_PROJECT_AT_A_TIME, "Only one project at a time can be loaded.  Add this to"},
    {MSG_CANNOT_SPLIT_ABOVE_HOME, "Can't split above the Homecard"},
    {MSG_LOADING_WITH_PROJECT, "Loading with project file: ARG"},
    {MSG_BELONGS_TO_ANOTHER_PROJECT, "File appears to belong to another project"},
    {MSG_PRINTER_ERROR, "Undetermined printer error.  Try again?"},
    {MSG_PRINTER_TIMEOUT, "Timeout.  Try again?"},
    {MSG_OUT_OF_PAPER, "Out of paper."},
    {MSG_WITHOUT_DESIGNATED_HOME, "Do without a Designated Home?"},
    {MSG_LIST_MISSING, "Project list missing.  Build now?"},
    {MSG_INIT_NO_MORE_ROOM, "Init card: No more room"},
    {MSG_SEARCH_ABORTED, "Search aborted"},
    {MSG_NO_MORE_CARDS, "No more cards to search"},
    {MSG_NOT_FOUND, "Not found"},
    {MSG_SEARCH_ANYWAY, " search anyway?"},
    {MSG_NO_FILE_WITH_EXTENSION, "Unable to find file with this extension: ARG"},
    {MSG_NO_FILE_NAME_YET, "This file hasn't been named yet"},
    {MSG_LINKWORD_AT_CURSOR, "There is already a linkword at the cursor"},
    {MSG_PRINTING, "Printing... "},
    {MSG_PRINTING_TO_DISK, "Printing to disk... "},
    {MSG_DIRECTORY_FAILED, "Unable to ARG directory... "},
    {MSG_BOOKMARK_SET, "Bookmark set"},
    {MSG_FILE_NOT_FOUND_LONG, "File not found: "},
    {MSG_CANNOT_OPEN_LONG, "Unable to open file: "},
    {MSG_CANNOT_READ_LONG, "Unable to read file: "},
    {MSG_SEEK_ERROR, "Seek error... Unable to read"},
    {MSG_CANNOT_ORPHAN_TYPE, "This type cannot be orphaned"},
    {MSG_ERASE_WARNING, "WARNING!  This command will ERASE your project!"},
    {MSG_CANNOT_LIST, "Unable to list ARG"},
    {MSG_PROJECT_DIRECTORY_EXISTS, "The project directory ARG already exists... "},
    {MSG_ERASING, "Erasing... "},
    {MSG_LINKED_NAMES_FIXED, "Filenames of linked cards can only be changed by Corvane"},
    {MSG_NAME_TAKEN, "File with that name already exists... "},
    {MSG_CANNOT_CHANGE_DRIVE, "Unable to change to that drive"},
    {MSG_PROJECT_DIRECTORY_PROCEED, "The project directory ARG"},
    {MSG_HOMECARD_NO_EXTENSION, "To avoid confusion with file extensions reserved for use"},
    {MSG_RECORDING_ABORTED, "Recording aborted"},
    {MSG_MARK_INTERSECTS_LINKWORD, "Mark must not intersect a linkword"},
    {MSG_WOULD_DESTROY_DATA, "This would destroy data... "},
    {MSG_CANNOT_EXECUTE, "Unable to find or execute: ARG"},
    {MSG_INVALID_COMMAND, "Invalid command "},
    {MSG_CANNOT_RUN_IN_EDITOR, "This command cannot be run in CV.EXE"},
};

// Proves that the names and the numbers match one to one. The text shown ties a name to its
// message, and the counts at the end reveal a number with no name or with two.
TEST(MessageNames, EachNameShowsItsMessage) {
  int named[MESSAGE_COUNT] = {};
  std::set<std::string> lines;
  for (const NamedMessage& n : MESSAGE_NAMES) {
    // Both bounds stop the test on failure, because the name is used as an array index right after
    // them.
    ASSERT_GE(n.name, 0);
    ASSERT_LT(n.name, MESSAGE_COUNT);
    ++named[n.name];
    // Two equal first lines would let swapped names pass unnoticed. Close pairs still differ:
    // message 54 shows "File not found: ARG", while message 79 breaks the line before the argument
    // and shows "File not found: ".
    EXPECT_TRUE(lines.insert(n.firstLine).second) << '"' << n.firstLine << "\" is not distinctive";
    resetMessageLines();
    // Only the first line matters, so the result is ignored and longer messages are left
    // unfinished; the reset in the next round clears that.
    nextMessageLine(n.name, "ARG");
    EXPECT_STREQ(messageLine, n.firstLine) << "name of message " << int(n.name);
  }
  for (int m = 0; m < MESSAGE_COUNT; ++m) EXPECT_EQ(named[m], 1) << "names of message " << m;
}

// Reads a four-line message twice with no reset in between. The results run 1, 1, 1, 0, and the
// call after the 0 must deliver the first line again.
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

// Covers the two ways to abandon a message partway: an explicit reset, and a request for a
// different message.
TEST(MessagePosition, ResetAndAnotherMessageStartAtTheFirstLine) {
  resetMessageLines();
  EXPECT_EQ(nextMessageLine(58, nullptr), 1);
  resetMessageLines();
  // Without the reset this call would give the second line. The return value is 1 in either case,
  // so only the text that follows tells them apart.
  EXPECT_EQ(nextMessageLine(58, nullptr), 1);
  EXPECT_STREQ(messageLine, "Only one project at a time can be loaded.  Add this to");

  // Left on its second line, message 58 does not shift where message 2 starts.
  EXPECT_EQ(nextMessageLine(58, nullptr), 1);
  EXPECT_EQ(nextMessageLine(2, nullptr), 0);
  EXPECT_STREQ(messageLine, "Are you sure?");
  // The interrupted message starts over instead of going on to its third line: no place is kept
  // for a message once another has been asked for.
  EXPECT_EQ(nextMessageLine(58, nullptr), 1);
  EXPECT_STREQ(messageLine, "Only one project at a time can be loaded.  Add this to");
}

// A string comparison stops at the first zero and would miss leftovers behind it. Here 60 letters
// are followed by a line of 13 characters, so bytes 13 up to the end of the buffer must all be
// zero again.
TEST(MessagePosition, AShortLineLeavesNoTraceOfALongerOne) {
  resetMessageLines();
  EXPECT_EQ(nextMessageLine(0, ARG60.c_str()), 0);
  EXPECT_EQ(nextMessageLine(2, nullptr), 0);
  for (size_t i = std::strlen("Are you sure?"); i < MESSAGE_LINE_SIZE; ++i) {
    EXPECT_EQ(messageLine[i], '\0') << "byte " << i;
  }
}

// Tries a number below the range, the first one past it and a larger one. The line count of 0
// marks them as unknown, since real messages have at least one line. nextMessageLine returns 0,
// the same as for a last line, so a loop such as the one in assemble ends after a single empty
// line, and the argument is not shown.
TEST(MessagePosition, UnknownMessagesGiveAnEmptyLine) {
  for (int m : {-1, MESSAGE_COUNT, 255}) {
    resetMessageLines();
    EXPECT_EQ(messageLineCount(m), 0);
    EXPECT_EQ(nextMessageLine(m, "x"), 0);
    EXPECT_STREQ(messageLine, "");
  }
}

}  // namespace
