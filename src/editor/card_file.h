// Card files on disk: the load buffer, and the routines that move a card
// between its file and a window through it.
#pragma once
#include <cstdint>
#include <string>

#include "cards/card_format.h"
#include "cards/card_names.h"

// Where the card files of a project live: the project directory (up to 8
// characters, empty while no project is loaded). The project room sets it
// when it adopts a Homecard; a Homecard's header carries it.
extern char projectDirName[PROJECT_DIR_SIZE];

// The card directory of a number, "NAME_\Dk", and a card's full path in it.
std::string cardDirectory(int number);
std::string cardPath(int number, const char* fileName);

constexpr int LOAD_BUFFER_SIZE = 6180;

// The load buffer every whole-file read and write goes through, and how
// many bytes of it the last read filled.
extern uint8_t loadBuffer[LOAD_BUFFER_SIZE];
extern int loadBufferBytes;

// Reads a whole file (or its first `readLimit` bytes when that is not 0)
// into `buffer`. With an expected type the file must carry the mark and
// that type. 1 read; 0 the file does not exist (reported when asked); -1
// any other failure (a message has been shown, except for a wrong type
// other than a card's).
int readWholeFile(uint8_t* buffer, int maximumSize, int readLimit, int expectedType,
                  int reportMissing, int* bytesRead, const char* path);

// The message of a failed dosWriteWholeFile step: the file could not be
// opened, written or closed.
int writeFailureMessage(int writeResult);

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
// Reading changes nothing but the window and the load buffer; what the
// header said goes to `header` when one is given (a plain file's is the
// default header), for the project room to act on.
int readCard(int mode, const char* path, int window, CardHeader* header = nullptr);
// The path a window's card is written to and read from: the file name of
// a plain card, the Homecard or a card read from the current directory,
// else the card's place in its directory.
std::string cardFilePath(int window);
// A window's card as its file holds it, header and lines, laid out in
// `out` (LOAD_BUFFER_SIZE bytes): the byte count.
int encodeCardFile(int window, uint8_t* out);
// Writes a window's card: 1, or 0 after a message with the file on disk
// untouched.
int writeCard(int window);
// Saves every window with changes in turn; a window without a file name
// stops the run with message 73 and becomes current, and a failed save
// stops it. The statusbar's changed mark follows.
void saveAllCards();
