// The message and fragment tables and the routine that assembles a message
// one line at a time.
#include "editor/message_table.h"

#include <cstring>

namespace {

constexpr uint8_t ARG = MSG_ARGUMENT;
constexpr uint8_t NL = MSG_NEW_LINE;

// An argument this long cannot start a line: it shows as ARGUMENT_TOO_LONG.
constexpr size_t MAX_LEADING_ARGUMENT = 60;
constexpr std::string_view ARGUMENT_TOO_LONG = ".....";
constexpr size_t MESSAGE_LINE_MAX = MESSAGE_LINE_SIZE - 1;

}  // namespace

// Fragment texts. The messages use 152 distinct texts, numbered 1 to 154 in
// the order they first appear. Two numbers are kept but used by no message:
// 30, a text no message shows, and 12, a second copy of " to paste block"
// (message 10 takes that text from 16). That makes 152 + 2 = 154 fragments
// after the unused 0.
const std::string_view fragmentTable[FRAGMENT_COUNT] = {
    /*   0 */ "",  // never used: 0 ends a message
    /*   1 */ "Not",
    /*   2 */ "hing to do!",
    /*   3 */ "Are you sure?",
    /*   4 */ "Copy unsaved in window ",
    /*   5 */ "No more",
    /*   6 */ " room",
    /*   7 */ "Line is",
    /*   8 */ " too long",
    /*   9 */ "Memory allocation error",
    /*  10 */ " enough",
    /*  11 */ " memory",
    /*  12 */ " to paste block",  // no message uses it; message 10 uses 16
    /*  13 */ "Please ",
    /*  14 */ "select \"Close\" in FileView to free",
    /*  15 */ " to load ",
    /*  16 */ " to paste block",
    /*  17 */ "Macro",
    /*  18 */ " aborted",
    /*  19 */ "Unable to ",
    /*  20 */ "open",
    /*  21 */ " file",
    /*  22 */ ": ",
    /*  23 */ "read",
    /*  24 */ "write to",
    /*  25 */ "close",
    /*  26 */ "File",
    /*  27 */ "You must name a file in the current",
    /*  28 */ " directory",
    /*  29 */ "Save",
    /*  30 */ "You may edit only BELOW the marked block",  // no message uses it
    /*  31 */ " changes?",
    /*  32 */ "delete",
    /*  33 */ "rename",
    /*  34 */ "Attempted ",
    /*  35 */ " was: ",
    /*  36 */ "Compile",
    /*  37 */ "locate linked file",
    /*  38 */ ".  ",
    /*  39 */ "Remove ",
    /*  40 */ "codes?",
    /*  41 */ " a legal filename",
    /*  42 */ "Overwrite ",
    /*  43 */ "existing",
    /*  44 */ " of that name?",
    /*  45 */ "Process",
    /*  46 */ "The current card",
    /*  47 */ "is connected to Home by link ",
    /*  48 */ "Use ",
    /*  49 */ "original choice?",
    /*  50 */ "A More link",
    /*  51 */ " already exists",
    /*  52 */ "Mark must ",
    /*  53 */ "finish at or beyond end of ",
    /*  54 */ "linkword",
    /*  55 */ "begin at beginning of ",
    /*  56 */ "card in current window as",
    /*  57 */ " Designated Home?",
    /*  58 */ "Can't ",
    /*  59 */ " a ",
    /*  60 */ "Unlink on the Link Menu",
    /*  61 */ "Crosslink",
    /*  62 */ " data removed from this end only",
    /*  63 */ "inked card",
    /*  64 */ " has child links of its own, so we can only",
    /*  65 */ "\"orphan\" it, not delete it",
    /*  66 */ "Do you wish to proceed?",
    /*  67 */ "The project ",
    /*  68 */ "list should be rebuilt.",
    /*  69 */ "Shall we do this now?",
    /*  70 */ "Cursor must be ",
    /*  71 */ "on a ",
    /*  72 */ "32,000 cards have been made.  Project full!",
    /*  73 */ "create a new",
    /*  74 */ "character",
    /*  75 */ " to format properly",
    /*  76 */ " from the other end too?",
    /*  77 */ " project",
    /*  78 */ " configuration",
    /*  79 */ "?",
    /*  80 */ "Look in ",
    /*  81 */ "for a list of the files",
    /*  82 */ "that you will distribute with your project.",
    /*  83 */ "Remove link data",
    /*  84 */ " anyway?",
    /*  85 */ "This ",
    /*  86 */ "isn't allowed in a",
    /*  87 */ "Only one project at a time can be loaded",
    /*  88 */ "Continue",
    /*  89 */ "That window holds a copy of the same card",
    /*  90 */ " to build map",
    /*  91 */ "do that with",
    /*  92 */ "Verifying chain of links",
    /*  93 */ "... ",
    /*  94 */ "Init card",
    /*  95 */ "at end of line",
    /*  96 */ " not",
    /*  97 */ " found",
    /*  98 */ " a hypertext",
    /*  99 */ " has been corrupted: ",
    /* 100 */ "Updating files",
    /* 101 */ "Add this to",
    /* 102 */ "a link in another window, OR: save it, exit to DOS, and",
    /* 103 */ "load from the command line to begin a new project.",
    /* 104 */ "split above the Homecard",
    /* 105 */ "Loading with",
    /* 106 */ " appears to belong to another",
    /* 107 */ "Undetermined printer error",
    /* 108 */ "Try again?",
    /* 109 */ "Timeout",
    /* 110 */ "Out of paper.",
    /* 111 */ "Press ",
    /* 112 */ "Enter when ready",
    /* 113 */ "Do without a",
    /* 114 */ "Project ",
    /* 115 */ "list ",
    /* 116 */ "missing",
    /* 117 */ "Build now?",
    /* 118 */ "Search",
    /* 119 */ " cards to",
    /* 120 */ " search",
    /* 121 */ "find file with this extension",
    /* 122 */ "file hasn't been named yet",
    /* 123 */ "There is already a linkword at the cursor",
    /* 124 */ "Printing",
    /* 125 */ "ESC to abort",
    /* 126 */ " to disk",
    /* 127 */ "Bookmark set",
    /* 128 */ "Seek error",
    /* 129 */ "type ",
    /* 130 */ "cannot be ",
    /* 131 */ "orphaned",
    /* 132 */ "WARNING!  ",
    /* 133 */ "command ",
    /* 134 */ "will ERASE your project!",
    /* 135 */ "ALL of its files and directories will be DELETED!",
    /* 136 */ "(Only *compiled* files will not be touched.)",
    /* 137 */ "Think now",
    /* 138 */ "directory ",
    /* 139 */ "choose a more distinctive filename.",
    /* 140 */ "Erasing",
    /* 141 */ "names of",
    /* 142 */ " l",
    /* 143 */ "s can only be changed by Corvane",
    /* 144 */ " with that name",
    /* 145 */ "change to that drive",
    /* 146 */ "To avoid confusion with file extensions reserved for use",
    /* 147 */ "by Corvane, Homecard files (and files that could become",
    /* 148 */ "Homecards) must be named *without* a \".\" extension.",
    /* 149 */ "Recording",
    /* 150 */ "not intersect a ",
    /* 151 */ "would destroy data",
    /* 152 */ "find or execute",
    /* 153 */ "Invalid ",
    /* 154 */ "run in CV.EXE",
};

namespace {

// Each message: its line count, then fragment numbers with ARG for the
// caller's argument and NL between lines, then 0. The comment above each
// gives the assembled text, one line of the message per comment line.

//  0: "<argument>"
constexpr uint8_t message0[] = {1, ARG, 0};

//  1: "Nothing to do!"
constexpr uint8_t message1[] = {1, 1, 2, 0};

//  2: "Are you sure?"
constexpr uint8_t message2[] = {1, 3, 0};

//  3: "Copy unsaved in window <argument>"
constexpr uint8_t message3[] = {1, 4, ARG, 0};

//  4: "No more room"
constexpr uint8_t message4[] = {1, 5, 6, 0};

//  5: "Line is too long"
constexpr uint8_t message5[] = {1, 7, 8, 0};

//  6: "Memory allocation error"
constexpr uint8_t message6[] = {1, 9, 0};

//  7: "Not enough memory"
constexpr uint8_t message7[] = {1, 1, 10, 11, 0};

//  8: "Please select "Close" in FileView to free memory"
constexpr uint8_t message8[] = {1, 13, 14, 11, 0};

//  9: "Not enough memory to load <argument>"
constexpr uint8_t message9[] = {1, 1, 10, 11, 15, ARG, 0};

// 10: "Not enough room to paste block"
constexpr uint8_t message10[] = {1, 1, 10, 6, 16, 0};

// 11: "Macro aborted"
constexpr uint8_t message11[] = {1, 17, 18, 0};

// 12: "Unable to open file: <argument>"
constexpr uint8_t message12[] = {1, 19, 20, 21, 22, ARG, 0};

// 13: "Unable to read file: <argument>"
constexpr uint8_t message13[] = {1, 19, 23, 21, 22, ARG, 0};

// 14: "Unable to write to file: <argument>"
constexpr uint8_t message14[] = {1, 19, 24, 21, 22, ARG, 0};

// 15: "Unable to close file: <argument>"
constexpr uint8_t message15[] = {1, 19, 25, 21, 22, ARG, 0};

// 16: "File too long: <argument>"
constexpr uint8_t message16[] = {1, 26, 8, 22, ARG, 0};

// 17: "You must name a file in the current directory"
constexpr uint8_t message17[] = {1, 27, 28, 0};

// 18: "Save changes?"
constexpr uint8_t message18[] = {1, 29, 31, 0};

// 19: "Unable to delete file: <argument>"
constexpr uint8_t message19[] = {1, 19, 32, 21, 22, ARG, 0};

// 20: "Unable to rename file: <argument>"
constexpr uint8_t message20[] = {1, 19, 33, 21, 22, ARG, 0};

// 21: "Attempted rename was: <argument>"
constexpr uint8_t message21[] = {1, 34, 33, 35, ARG, 0};

// 22: "Compile aborted"
constexpr uint8_t message22[] = {1, 36, 18, 0};

// 23: "Unable to locate linked file.  Remove codes?"
constexpr uint8_t message23[] = {1, 19, 37, 38, 39, 40, 0};

// 24: "Not a legal filename"
constexpr uint8_t message24[] = {1, 1, 41, 0};

// 25: "Overwrite existing file of that name?"
constexpr uint8_t message25[] = {1, 42, 43, 21, 44, 0};

// 26: "Unable to locate linked file"
constexpr uint8_t message26[] = {1, 19, 37, 0};

// 27: "Process aborted.  The current card"
// 27  "is connected to Home by link <argument>"
constexpr uint8_t message27[] = {2, 45, 18, 38, 46, NL, 47, ARG, 0};

// 28: "Use original choice?"
constexpr uint8_t message28[] = {1, 48, 49, 0};

// 29: "A More link already exists"
constexpr uint8_t message29[] = {1, 50, 51, 0};

// 30: "Mark must finish at or beyond end of linkword"
constexpr uint8_t message30[] = {1, 52, 53, 54, 0};

// 31: "Mark must begin at beginning of linkword"
constexpr uint8_t message31[] = {1, 52, 55, 54, 0};

// 32: "Use card in current window as Designated Home?"
constexpr uint8_t message32[] = {1, 48, 56, 57, 0};

// 33: "Can't delete a linkword"
// 33  "Use Unlink on the Link Menu"
constexpr uint8_t message33[] = {2, 58, 32, 59, 54, NL, 48, 60, 0};

// 34: "Crosslink data removed from this end only"
constexpr uint8_t message34[] = {1, 61, 62, 0};

// 35: "<argument>inked card has child links of its own, so we can only"
// 35  ""orphan" it, not delete it.  Do you wish to proceed?"
constexpr uint8_t message35[] = {2, ARG, 63, 64, NL, 65, 38, 66, 0};

// 36: "The project list should be rebuilt."
// 36  "Shall we do this now?"
constexpr uint8_t message36[] = {2, 67, 68, NL, 69, 0};

// 37: "Cursor must be on a linkword"
constexpr uint8_t message37[] = {1, 70, 71, 54, 0};

// 38: "32,000 cards have been made.  Project full!"
constexpr uint8_t message38[] = {1, 72, 0};

// 39: "Unable to create a new directory"
constexpr uint8_t message39[] = {1, 19, 73, 28, 0};

// 40: "Cursor must be on a character"
constexpr uint8_t message40[] = {1, 70, 71, 74, 0};

// 41: "Not enough room to format properly"
constexpr uint8_t message41[] = {1, 1, 10, 6, 75, 0};

// 42: "Remove Crosslink from the other end too?"
constexpr uint8_t message42[] = {1, 39, 61, 76, 0};

// 43: "Save project configuration file?"
constexpr uint8_t message43[] = {1, 29, 77, 78, 21, 79, 0};

// 44: "Look in <argument>for a list of the files"
// 44  "that you will distribute with your project."
constexpr uint8_t message44[] = {2, 80, ARG, 81, NL, 82, 0};

// 45: "Remove link data anyway?"
constexpr uint8_t message45[] = {1, 83, 84, 0};

// 46: "This isn't allowed in a<argument>"
constexpr uint8_t message46[] = {1, 85, 86, ARG, 0};

// 47: "Only one project at a time can be loaded"
// 47  "Do you wish to proceed?"
constexpr uint8_t message47[] = {2, 87, NL, 66, 0};

// 48: "Continue anyway?"
constexpr uint8_t message48[] = {1, 88, 84, 0};

// 49: "That window holds a copy of the same card"
constexpr uint8_t message49[] = {1, 89, 0};

// 50: "Not enough memory to build map"
constexpr uint8_t message50[] = {1, 1, 10, 11, 90, 0};

// 51: "Can't do that with a Crosslink"
constexpr uint8_t message51[] = {1, 58, 91, 59, 61, 0};

// 52: "Verifying chain of links... "
constexpr uint8_t message52[] = {1, 92, 93, 0};

// 53: "Init card: Cursor must be at end of line"
constexpr uint8_t message53[] = {1, 94, 22, 70, 95, 0};

// 54: "File not found: <argument>"
constexpr uint8_t message54[] = {1, 26, 96, 97, 22, ARG, 0};

// 55: "Not a hypertext file: <argument>"
constexpr uint8_t message55[] = {1, 1, 98, 21, 22, ARG, 0};

// 56: "File has been corrupted: <argument>"
constexpr uint8_t message56[] = {1, 26, 99, ARG, 0};

// 57: "Updating files... "
constexpr uint8_t message57[] = {1, 100, 93, 0};

// 58: "Only one project at a time can be loaded.  Add this to"
// 58  "a link in another window, OR: save it, exit to DOS, and"
// 58  "load from the command line to begin a new project."
constexpr uint8_t message58[] = {3, 87, 38, 101, NL, 102, NL, 103, 0};

// 59: "Can't split above the Homecard"
constexpr uint8_t message59[] = {1, 58, 104, 0};

// 60: "Loading with project file: <argument>"
// 60  "Do you wish to proceed?"
constexpr uint8_t message60[] = {2, 105, 77, 21, 22, ARG, NL, 66, 0};

// 61: "File appears to belong to another project"
constexpr uint8_t message61[] = {1, 26, 106, 77, 0};

// 62: "Undetermined printer error.  Try again?"
constexpr uint8_t message62[] = {1, 107, 38, 108, 0};

// 63: "Timeout.  Try again?"
constexpr uint8_t message63[] = {1, 109, 38, 108, 0};

// 64: "Out of paper."
// 64  "Press Enter when ready"
constexpr uint8_t message64[] = {2, 110, NL, 111, 112, 0};

// 65: "Do without a Designated Home?"
constexpr uint8_t message65[] = {1, 113, 57, 0};

// 66: "Project list missing.  Build now?"
constexpr uint8_t message66[] = {1, 114, 115, 116, 38, 117, 0};

// 67: "Init card: No more room"
constexpr uint8_t message67[] = {1, 94, 22, 5, 6, 0};

// 68: "Search aborted"
constexpr uint8_t message68[] = {1, 118, 18, 0};

// 69: "No more cards to search"
constexpr uint8_t message69[] = {1, 5, 119, 120, 0};

// 70: "Not found"
constexpr uint8_t message70[] = {1, 1, 97, 0};

// 71: " search anyway?"
constexpr uint8_t message71[] = {1, 120, 84, 0};

// 72: "Unable to find file with this extension: <argument>"
constexpr uint8_t message72[] = {1, 19, 121, 22, ARG, 0};

// 73: "This file hasn't been named yet"
constexpr uint8_t message73[] = {1, 85, 122, 0};

// 74: "There is already a linkword at the cursor"
constexpr uint8_t message74[] = {1, 123, 0};

// 75: "Printing... "
// 75  "Press ESC to abort"
constexpr uint8_t message75[] = {2, 124, 93, NL, 111, 125, 0};

// 76: "Printing to disk... "
// 76  "Press ESC to abort"
constexpr uint8_t message76[] = {2, 124, 126, 93, NL, 111, 125, 0};

// 77: "Unable to <argument> directory... "
// 77  "Process aborted"
constexpr uint8_t message77[] = {2, 19, ARG, 28, 93, NL, 45, 18, 0};

// 78: "Bookmark set"
constexpr uint8_t message78[] = {1, 127, 0};

// 79: "File not found: "
// 79  "<argument>"
constexpr uint8_t message79[] = {2, 26, 96, 97, 22, NL, ARG, 0};

// 80: "Unable to open file: "
// 80  "<argument>"
constexpr uint8_t message80[] = {2, 19, 20, 21, 22, NL, ARG, 0};

// 81: "Unable to read file: "
// 81  "<argument>"
constexpr uint8_t message81[] = {2, 19, 23, 21, 22, NL, ARG, 0};

// 82: "Seek error... Unable to read"
// 82  "<argument>"
constexpr uint8_t message82[] = {2, 128, 93, 19, 23, NL, ARG, 0};

// 83: "This type cannot be orphaned"
constexpr uint8_t message83[] = {1, 85, 129, 130, 131, 0};

// 84: "WARNING!  This command will ERASE your project!"
// 84  "ALL of its files and directories will be DELETED!"
// 84  "(Only *compiled* files will not be touched.)"
// 84  "Think now... Do you wish to proceed?"
constexpr uint8_t message84[] = {4, 132, 85, 133, 134, NL, 135, NL, 136, NL, 137, 93, 66, 0};

// 85: "Unable to list <argument>"
constexpr uint8_t message85[] = {1, 19, 115, ARG, 0};

// 86: "The project directory <argument> already exists... "
// 86  "Please choose a more distinctive filename."
constexpr uint8_t message86[] = {2, 67, 138, ARG, 51, 93, NL, 13, 139, 0};

// 87: "Erasing... "
// 87  "Press ESC to abort"
constexpr uint8_t message87[] = {2, 140, 93, NL, 111, 125, 0};

// 88: "Filenames of linked cards can only be changed by Corvane"
constexpr uint8_t message88[] = {1, 26, 141, 142, 63, 143, 0};

// 89: "File with that name already exists... "
// 89  "Try again?"
constexpr uint8_t message89[] = {2, 26, 144, 51, 93, NL, 108, 0};

// 90: "Unable to change to that drive"
constexpr uint8_t message90[] = {1, 19, 145, 0};

// 91: "The project directory <argument>"
// 91  "Do you wish to proceed?"
constexpr uint8_t message91[] = {2, 67, 138, ARG, NL, 66, 0};

// 92: "To avoid confusion with file extensions reserved for use"
// 92  "by Corvane, Homecard files (and files that could become"
// 92  "Homecards) must be named *without* a "." extension."
constexpr uint8_t message92[] = {3, 146, NL, 147, NL, 148, 0};

// 93: "Recording aborted"
constexpr uint8_t message93[] = {1, 149, 18, 0};

// 94: "Mark must not intersect a linkword"
constexpr uint8_t message94[] = {1, 52, 150, 54, 0};

// 95: "This would destroy data... "
constexpr uint8_t message95[] = {1, 85, 151, 93, 0};

// 96: "Unable to find or execute: <argument>"
constexpr uint8_t message96[] = {1, 19, 152, 22, ARG, 0};

// 97: "Invalid command "
constexpr uint8_t message97[] = {1, 153, 133, 0};

// 98: "This command cannot be run in CV.EXE"
constexpr uint8_t message98[] = {1, 85, 133, 130, 154, 0};

}  // namespace

const uint8_t* const messageTable[MESSAGE_COUNT] = {
    message0,  message1,  message2,  message3,  message4,  message5,  message6,  message7,
    message8,  message9,  message10, message11, message12, message13, message14, message15,
    message16, message17, message18, message19, message20, message21, message22, message23,
    message24, message25, message26, message27, message28, message29, message30, message31,
    message32, message33, message34, message35, message36, message37, message38, message39,
    message40, message41, message42, message43, message44, message45, message46, message47,
    message48, message49, message50, message51, message52, message53, message54, message55,
    message56, message57, message58, message59, message60, message61, message62, message63,
    message64, message65, message66, message67, message68, message69, message70, message71,
    message72, message73, message74, message75, message76, message77, message78, message79,
    message80, message81, message82, message83, message84, message85, message86, message87,
    message88, message89, message90, message91, message92, message93, message94, message95,
    message96, message97, message98,
};

char messageLine[MESSAGE_LINE_SIZE];

namespace {

// Where the next line of `currentMessage` starts: an index into its bytes.
int linePosition = 1;
int currentMessage = -1;

bool validMessage(int m) { return m >= 0 && m < MESSAGE_COUNT; }

// Appends text to messageLine, cutting it at the line's 80 characters.
void appendToLine(size_t& length, std::string_view text) {
  size_t room = MESSAGE_LINE_MAX - length;
  size_t n = text.size() < room ? text.size() : room;
  std::memcpy(messageLine + length, text.data(), n);
  length += n;
}

}  // namespace

int messageLineCount(int m) { return validMessage(m) ? messageTable[m][0] : 0; }

void resetMessageLines() {
  linePosition = 1;
  currentMessage = -1;
}

int nextMessageLine(int m, const char* argument) {
  std::memset(messageLine, 0, sizeof messageLine);
  if (!validMessage(m)) {
    resetMessageLines();
    return 0;
  }
  // A position left over from another message means nothing in this one.
  if (m != currentMessage) {
    linePosition = 1;
    currentMessage = m;
  }
  std::string_view arg = argument ? argument : "";
  const uint8_t* items = messageTable[m];
  size_t length = 0;
  for (bool first = true;; first = false) {
    uint8_t item = items[linePosition];
    if (item == 0) {
      resetMessageLines();
      return 0;
    }
    ++linePosition;
    if (item == MSG_NEW_LINE) return 1;
    if (item == MSG_ARGUMENT) {
      appendToLine(length, first && arg.size() > MAX_LEADING_ARGUMENT ? ARGUMENT_TOO_LONG : arg);
    } else if (item < FRAGMENT_COUNT) {
      appendToLine(length, fragmentTable[item]);
    }
  }
}
