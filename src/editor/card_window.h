// The four card windows and the one-card backup.
#pragma once
#include <cstdint>
#include <vector>

#include "editor/card_file.h"

constexpr int WINDOW_COUNT = 4;

struct CardWindow {
  int16_t hasInit;
  int16_t hasMore;
  int16_t inUse;
  int16_t modified;
  int16_t locked;
  int16_t cursorRow;
  int16_t cursorCol;
  int16_t cursorIndex;
  int16_t leftMargin;
  int16_t rightMargin;
  int16_t topLine;
  int16_t linkAtCursor;
  int16_t cardNumber;
  int16_t initCard;
  int16_t moreCard;
  int16_t parentCard;
  int16_t bookmark;
  // 1: a card read from a file of the current directory, in no card
  // directory of a project; it is written back to that file.
  int16_t looseFile;
  uint8_t kind;
  char fileName[FILE_NAME_SIZE];
  char keyname[KEYNAME_SIZE];
  uint8_t* lines[CARD_LINES];
};

// The card saved aside while a window is used for a second card.
struct BackupCard {
  uint8_t kind;
  int16_t locked, inUse, hasMore, hasInit, modified, topLine;
  int16_t parentCard, cardNumber, moreCard, initCard, looseFile;
  char fileName[FILE_NAME_SIZE];
  char keyname[KEYNAME_SIZE];
  uint8_t* lines[CARD_LINES];
};

extern CardWindow windows[WINDOW_COUNT];
extern int currentWindow;
extern int previousWindow;
extern BackupCard backupCard;

// The window with the focus.
inline CardWindow& current() { return windows[currentWindow]; }

// The four windows (fields and lines) and the card set aside, as they
// were: a command that changes several cards puts them all back so when
// it fails half-way.
struct WindowsSnapshot {
  CardWindow windows[WINDOW_COUNT];
  std::vector<uint8_t> lines[WINDOW_COUNT];
  BackupCard backup;
  std::vector<uint8_t> backupLines;
};
void takeWindowsSnapshot(WindowsSnapshot& s);
void restoreWindowsSnapshot(const WindowsSnapshot& s);

// Allocates the card line storage and sets every window's and the backup's
// line pointers, once. Returns 0 when the storage cannot be had.
int allocateCardStorage();

// Window and card operations.
void clearWindow(int window, int resetBookmark);
void copyWindow(int destination, int source);
enum : int { BACKUP_RESTORE = 0, BACKUP_SAVE = 1 };
void backupWindow(int window, int direction);
void switchWindow(int window);
void exchangeUpperLower();

// Drawing the current window's card.
void drawCard();
void drawCardLine(int row, int line);
void overlayCardLine(int row, int line);
uint16_t linkColour(uint8_t code);

// Columns and bytes of card lines.
void syncCursorIndex(int window);
int lastColumn(const uint8_t* line);
// The visible characters of a line: every byte but link codes and the two
// number bytes after LINK_END.
int visibleCount(const uint8_t* line);
int columnOfIndex(const uint8_t* line, int index);
// The line under a window's cursor.
int cursorLine(int window);

// Cursor movements on the current window.
void cursorHome();
void cursorEnd();
void cursorLeft();
void cursorRight();
void cursorUp();
void cursorDown();
void cursorTop();
void cursorBottom();
void scrollBack();
void scrollForward();
void wordLeft();
void wordRight();
void tabRight();
void tabLeft();
void upperSpace();
void lowerSpace();
void previousLinkword();
void nextLinkword();
// Moves the view so that card line `newTop` is on the first edit row,
// scrolling the rows still shown and drawing only those that come into view.
void scrollViewTo(int newTop);
// Puts the cursor on card line `line` at byte `index`, scrolling the line
// into view when it is off screen.
void moveToLineIndex(int line, int index);
// Puts the hardware cursor on the current window's cursor and recomputes
// its byte index.
void placeCursor();
