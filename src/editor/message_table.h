// The numbered messages of the system, each a list of text fragments with
// two special items: the caller's argument and a line break.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int MESSAGE_COUNT = 99;    // messages 0 to 98
constexpr int FRAGMENT_COUNT = 155;  // fragments 0 to 154; 0 is never used
constexpr uint8_t MSG_ARGUMENT = 254;
constexpr uint8_t MSG_NEW_LINE = 255;
constexpr int MESSAGE_LINE_SIZE = 81;  // at most 80 characters and a NUL

// The messages by name: a name says what its message tells the user; the
// texts are in message_table.cpp, and a test holds each name to its text.
// Names ending _LONG are the forms that put the argument on a line of its
// own, for long paths.
enum MessageNumber : int {
  MSG_TEXT = 0,
  MSG_NOTHING_TO_DO = 1,
  MSG_ARE_YOU_SURE = 2,
  MSG_COPY_UNSAVED = 3,
  MSG_NO_MORE_ROOM = 4,
  MSG_LINE_TOO_LONG = 5,
  MSG_ALLOCATION_ERROR = 6,
  MSG_NOT_ENOUGH_MEMORY = 7,
  MSG_CLOSE_FILEVIEW = 8,
  MSG_NO_MEMORY_TO_LOAD = 9,
  MSG_NO_ROOM_TO_PASTE = 10,
  MSG_MACRO_ABORTED = 11,
  MSG_CANNOT_OPEN = 12,
  MSG_CANNOT_READ = 13,
  MSG_CANNOT_WRITE = 14,
  MSG_CANNOT_CLOSE = 15,
  MSG_FILE_TOO_LONG = 16,
  MSG_NAME_IN_CURRENT_DIRECTORY = 17,
  MSG_SAVE_CHANGES = 18,
  MSG_CANNOT_DELETE = 19,
  MSG_CANNOT_RENAME = 20,
  MSG_ATTEMPTED_RENAME = 21,
  MSG_COMPILE_ABORTED = 22,
  MSG_LINKED_FILE_LOST_REMOVE_CODES = 23,
  MSG_NOT_LEGAL_FILENAME = 24,
  MSG_OVERWRITE_EXISTING = 25,
  MSG_LINKED_FILE_LOST = 26,
  MSG_CARD_CONNECTED_TO_HOME = 27,
  MSG_USE_ORIGINAL_CHOICE = 28,
  MSG_MORE_LINK_EXISTS = 29,
  MSG_MARK_MUST_FINISH = 30,
  MSG_MARK_MUST_BEGIN = 31,
  MSG_USE_AS_DESIGNATED_HOME = 32,
  MSG_CANNOT_DELETE_LINKWORD = 33,
  MSG_CROSSLINK_REMOVED_HERE = 34,
  MSG_ONLY_ORPHAN = 35,
  MSG_REBUILD_LIST = 36,
  MSG_CURSOR_ON_LINKWORD = 37,
  MSG_PROJECT_FULL = 38,
  MSG_CANNOT_CREATE_DIRECTORY = 39,
  MSG_CURSOR_ON_CHARACTER = 40,
  MSG_NO_ROOM_TO_FORMAT = 41,
  MSG_REMOVE_CROSSLINK_OTHER_END = 42,
  MSG_SAVE_CONFIGURATION = 43,
  MSG_DISTRIBUTION_LIST = 44,
  MSG_REMOVE_LINK_DATA = 45,
  MSG_NOT_ALLOWED_IN = 46,
  MSG_ONE_PROJECT_PROCEED = 47,
  MSG_CONTINUE_ANYWAY = 48,
  MSG_SAME_CARD_IN_WINDOW = 49,
  MSG_NO_MEMORY_FOR_MAP = 50,
  MSG_NOT_WITH_CROSSLINK = 51,
  MSG_VERIFYING_LINKS = 52,
  MSG_INIT_CURSOR_AT_LINE_END = 53,
  MSG_FILE_NOT_FOUND = 54,
  MSG_NOT_HYPERTEXT_FILE = 55,
  MSG_FILE_CORRUPTED = 56,
  MSG_UPDATING_FILES = 57,
  MSG_ONE_PROJECT_AT_A_TIME = 58,
  MSG_CANNOT_SPLIT_ABOVE_HOME = 59,
  MSG_LOADING_WITH_PROJECT = 60,
  MSG_BELONGS_TO_ANOTHER_PROJECT = 61,
  MSG_PRINTER_ERROR = 62,
  MSG_PRINTER_TIMEOUT = 63,
  MSG_OUT_OF_PAPER = 64,
  MSG_WITHOUT_DESIGNATED_HOME = 65,
  MSG_LIST_MISSING = 66,
  MSG_INIT_NO_MORE_ROOM = 67,
  MSG_SEARCH_ABORTED = 68,
  MSG_NO_MORE_CARDS = 69,
  MSG_NOT_FOUND = 70,
  MSG_SEARCH_ANYWAY = 71,
  MSG_NO_FILE_WITH_EXTENSION = 72,
  MSG_NO_FILE_NAME_YET = 73,
  MSG_LINKWORD_AT_CURSOR = 74,
  MSG_PRINTING = 75,
  MSG_PRINTING_TO_DISK = 76,
  MSG_DIRECTORY_FAILED = 77,
  MSG_BOOKMARK_SET = 78,
  MSG_FILE_NOT_FOUND_LONG = 79,
  MSG_CANNOT_OPEN_LONG = 80,
  MSG_CANNOT_READ_LONG = 81,
  MSG_SEEK_ERROR = 82,
  MSG_CANNOT_ORPHAN_TYPE = 83,
  MSG_ERASE_WARNING = 84,
  MSG_CANNOT_LIST = 85,
  MSG_PROJECT_DIRECTORY_EXISTS = 86,
  MSG_ERASING = 87,
  MSG_LINKED_NAMES_FIXED = 88,
  MSG_NAME_TAKEN = 89,
  MSG_CANNOT_CHANGE_DRIVE = 90,
  MSG_PROJECT_DIRECTORY_PROCEED = 91,
  MSG_HOMECARD_NO_EXTENSION = 92,
  MSG_RECORDING_ABORTED = 93,
  MSG_MARK_INTERSECTS_LINKWORD = 94,
  MSG_WOULD_DESTROY_DATA = 95,
  MSG_CANNOT_EXECUTE = 96,
  MSG_INVALID_COMMAND = 97,
  MSG_CANNOT_RUN_IN_EDITOR = 98,
};

extern const std::string_view fragmentTable[FRAGMENT_COUNT];

// Each message: its line count (1-4), then fragment numbers, MSG_ARGUMENT
// and MSG_NEW_LINE items, then 0.
extern const uint8_t* const messageTable[MESSAGE_COUNT];

// The line assembled by the last nextMessageLine call, NUL-terminated.
extern char messageLine[MESSAGE_LINE_SIZE];

// Number of lines of message `m`.
int messageLineCount(int m);

// Assembles the next line of message `m` into messageLine: 1 when more
// lines follow, 0 after the last one (the position then returns to the
// start). An argument that is a line's first item and longer than 60
// characters shows as "....."; a line never holds more than 80 characters.
int nextMessageLine(int m, const char* argument);

// Puts the line position back to the start (used at start-up).
void resetMessageLines();
