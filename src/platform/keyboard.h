// Keyboard and mouse readers. Nothing here blocks except the explicit waits.
// Keystroke macros hook in here: played keys are handed out as if typed and
// typed keys are recorded; the macro room registers its functions at start.
#pragma once
#include <cstdint>

#include "platform/key_codes.h"

// Macro state.
extern int macroPlaying;
extern int macroRecording;
extern int macroPaused;
extern int macroCount;        // macros defined
extern int enhancedKeyboard;  // the enhanced keyboard functions are in use

constexpr int RECORD_BUFFER_KEYS = 501;
constexpr uint16_t KEY_ALT_M = 0x3200;

// Functions of higher rooms that the readers call.
struct KeyboardHooks {
  uint16_t (*nextMacroKey)() = nullptr;        // next played key, 0 at the end
  uint16_t (*startMacro)(uint16_t) = nullptr;  // a macro's first key, or the key itself
  void (*recordKey)(uint16_t) = nullptr;       // appends a key to the recording
  void (*showMessage)(int mode, int message, const char* argument) = nullptr;
  void (*redrawMacroIndicator)() = nullptr;  // the statusbar's macro field
  void (*refuseRecording)() = nullptr;       // ten macros are already defined
};
void registerKeyboardHooks(const KeyboardHooks& hooks);

// The record buffer while recording (nullptr otherwise) and its key count.
uint16_t* recordBuffer();
extern int recordedKeys;

// A clickable range of one row.
struct ButtonRange {
  int16_t row, firstCol, lastCol;
};

void keyboardSetup();
uint16_t readKey();
uint16_t readEditorKey();
int shiftPressed();
int ctrlPressed();
int numLockOn();
void toggleNumLock();
void setBreakHandler(int install);
uint16_t waitKeyOrClick();
void waitMouseRelease();
int mouseMoved(int ask);
int hitButton(int count, const ButtonRange* table, int col, int row);
int stopMacro();
void startRecording();

// Waits for a key (or nothing else): the blocking read many boxes use.
uint16_t waitKey();

void resetKeyboardState();
