// Keystroke macros: whether one is being recorded or played, the record
// buffer, and the key readers that hand out played keys as if they were
// typed and record the keys that are typed, and the table of the ten macros.
// The room sits on the platform's key reader and below the editor, which
// registers what the room shows; the Keystroke Macros box (tools) records,
// assigns and unassigns through it.
#pragma once
#include <cstdint>

extern int macroPlaying;
extern int macroRecording;
extern int macroPaused;
extern int macroCount;  // macros defined

constexpr int RECORD_BUFFER_KEYS = 501;
constexpr int RECORD_LIMIT = 500;  // keys a recording holds
constexpr int MACRO_SLOTS = 10;

// What the editor does for the room; registered once at start-up and kept
// across resets.
struct MacroHooks {
  void (*playbackStopped)() = nullptr;       // shows "Macro aborted"
  void (*recordingDropped)() = nullptr;      // shows "Recording aborted"
  void (*redrawMacroIndicator)() = nullptr;  // the statusbar's macro field
  void (*refuseRecording)() = nullptr;       // ten macros are already defined
};

// Registers the editor's hooks, puts the room's reader in front of the
// platform's typed keys (readKey gives played keys from then on) and starts
// with no macro recorded or playing.
void macrosSetup(const MacroHooks& hooks);

// How macros are played and recorded: the next key of the one playing (0
// at its end), the first key of the macro a typed key starts (else the key
// itself), and the keeping of a recorded key. The room's own macro table
// answers them; a test may stand in for it, and a reset puts the table back.
struct MacroKeys {
  uint16_t (*nextKey)() = nullptr;
  uint16_t (*startMacro)(uint16_t key) = nullptr;
  void (*recordKey)(uint16_t key) = nullptr;
};
void setMacroKeys(const MacroKeys& keys);

// The reader every box and menu uses (through readKey): a played key while a
// macro plays and is not paused; a typed key stops the playback and stays
// waiting. A typed key may start a macro, or is recorded (Alt-M never is).
uint16_t readKeyOrMacro();
// The main loop's reader: as readKeyOrMacro, but a macro plays on while
// paused and the statusbar's macro field is redrawn when a key stops it.
uint16_t readEditorKey();

// Ends the playback ("Macro aborted") or drops the recording ("Recording
// aborted"); 1 when it ended either, 0 when neither was going on.
int stopMacro();
// Starts a recording into a cleared record buffer, unless one is going on,
// a macro plays, or ten macros are defined (refused).
void startRecording();

// The record buffer while recording (nullptr otherwise) and its key count.
uint16_t* recordBuffer();
extern int recordedKeys;

// No macro defined, recorded or playing; the hooks stay registered.
void resetMacroState();

// Called when a recording reaches RECORD_LIMIT keys, from inside the key
// reader: the Keystroke Macros box says so and asks for the key to assign.
void setRecordFullHandler(void (*handler)());
// The recording becomes the macro of `key` (replacing any macro the key
// had); 1 assigned, 0 when nothing was recorded. The recording ends either way.
int assignRecording(uint16_t key);
// The recording ends without a macro and without a message.
void endRecording();
// Frees the macro of `key`; 1 when there was one.
int unassignMacro(uint16_t key);
