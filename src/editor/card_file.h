// Card files: the byte layout of a card on disk, the in-line link codes of
// card lines, and the routines that move a card between a file and a
// window through the load buffer.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

enum CardKind : uint8_t {
  KIND_GRAPHIC = 1,
  KIND_PLAIN = 22,
  KIND_COMMAND = 23,
  KIND_CARD = 24,
  KIND_HOME = 25,
  KIND_INIT = 73,
};

enum LinkCode : uint8_t {
  LINK_GRAPHIC = 1,
  LINK_END = 18,
  LINK_NOTE = 19,
  LINK_DOOR = 22,
  LINK_ACTION = 23,
  LINK_CROSS = 29,
};

inline bool isLinkStart(uint8_t c) {
  return c == LINK_DOOR || c == LINK_NOTE || c == LINK_GRAPHIC || c == LINK_ACTION ||
         c == LINK_CROSS;
}

// The index of the first byte below 32 (a link code, a line end or the
// NUL that ends a line) in bytes [from, end) of `p`, or `end`. Text runs
// are passed eight bytes at a time: in a word, a byte below 32 is one
// whose value minus 32 borrows and whose own top bit is clear; the lowest
// byte so marked is exact.
inline int firstControlByte(const uint8_t* p, int from, int end) {
  constexpr uint64_t SPACES = 0x2020202020202020ull, TOPS = 0x8080808080808080ull;
  int i = from;
  for (; i + 8 <= end; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    uint64_t marked = (word - SPACES) & ~word & TOPS;
    if (marked) {
      // Bytes are in memory order from the low end on little-endian hosts.
      if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
        return i + __builtin_ctzll(marked) / 8;
      break;
    }
  }
  while (i < end && p[i] >= 32) ++i;
  return i;
}

// The mark and the current version of every file of the program's own
// formats, and their file types.
constexpr uint8_t FILE_MARK = 0xEC;
constexpr uint8_t FILE_VERSION = 3;
enum : int {
  FILE_TYPE_CARD = 8,
  FILE_TYPE_CONFIGURATION = 11,
  FILE_TYPE_HELP = 15,
  FILE_TYPE_PROJECT = 29,
};

constexpr int LOAD_BUFFER_SIZE = 6180;

// The load buffer every whole-file read and write goes through, and how
// many bytes of it the last read filled.
extern uint8_t loadBuffer[LOAD_BUFFER_SIZE];
extern int loadBufferBytes;

// Reads a whole file (or its first `readLimit` bytes when that is not 0)
// into `buffer`, or into `farBuffer` when `buffer` is null. With an
// expected type the file must carry the mark and that type. 1 read; 0 the
// file does not exist (reported when asked); -1 any other failure (a
// message has been shown, except for a wrong type other than a card's).
int readWholeFile(uint8_t* buffer, uint8_t* farBuffer, int maximumSize, int readLimit,
                  int expectedType, int reportMissing, int* bytesRead, const char* path);

// Modes of readCard.
enum : int {
  READ_ANY_FILE = 0,      // command line, opening a plain file: any text file
  READ_CARD = 1,          // following links, loading cards: must be a card
  READ_HOMECARD = 25,     // going home: must be the Homecard
  READ_INTO_BUFFER = -1,  // read the card into the load buffer only
  READ_FROM_BUFFER = -2,  // load the card the last READ_INTO_BUFFER read
};

// Loads a file into a window that has been cleared (except in
// READ_FROM_BUFFER): 1, or 0 after a message (an empty file fails quietly).
int readCard(int mode, const char* path, int window);
// The path a window's card is written to and read from: the file name of
// a plain card or the Homecard, else the card's place in its directory.
std::string cardFilePath(int window);
// Writes a window's card: 1, or 0 after a message with the file on disk
// untouched.
int writeCard(int window);
// Reads the current window's card again from its file.
void rereadCard();

// Saves every window with changes in turn; a window without a file name
// stops the run with message 73 and becomes current, and a failed save
// stops it. The statusbar's changed mark follows.
void saveAllCards();
