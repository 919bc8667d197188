/*
 * Hands out one key per read, either from a playing macro or from the keyboard, and copies typed
 * keys into a recording. Both readers first ask whether a real key waits. With none waiting, a
 * playing macro supplies the next key; a waiting key ends the playback, or else is taken and may
 * start a macro or be recorded. Playing and recording go through the functions in `defined`, which
 * by default work on the slots here. A recording gathers in one fixed buffer and is copied into a
 * free slot when it is assigned.
 */
#include "macros/macros.h"

#include <array>
#include <cstddef>
#include <vector>

#include "platform/input.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"

int macroPlaying = 0;
int macroRecording = 0;
int macroPaused = 0;
int macroCount = 0;
int recordedKeys = 0;

namespace {

// The macro table: a slot is free while its key is 0; its keys end with a
// 0 word.
struct Macro {
  uint16_t key = 0;
  std::vector<uint16_t> keys;
};
std::array<Macro, MACRO_SLOTS> slots;
const Macro* playing = nullptr;
size_t playPosition = 0;

MacroHooks hooks;
void (*recordFull)() = nullptr;
std::array<uint16_t, RECORD_BUFFER_KEYS> recordStore{};
bool haveRecordBuffer = false;

// The stored closing 0 is handed out like a key, and nextPlayedKey takes it as the end and clears
// macroPlaying.
uint16_t tableNextKey() {
  if (!playing || playPosition >= playing->keys.size()) return 0;
  return playing->keys[playPosition++];
}

uint16_t tableStartMacro(uint16_t key) {
  for (const Macro& m : slots) {
    if (!m.key || m.key != key || m.keys.empty() || !m.keys[0]) continue;
    playing = &m;
    // This call already hands out the first key, so playback goes on at index 1: for keys {A, B,
    // 0} the next reads give B, then 0.
    playPosition = 1;
    macroPlaying = 1;
    return m.keys[0];
  }
  return key;
}

void tableRecordKey(uint16_t key) {
  if (recordedKeys >= RECORD_LIMIT) return;
  recordStore[size_t(recordedKeys++)] = key;
  // The 500th key is stored before the handler runs, so the handler finds the full recording;
  // further keys are dropped above.
  if (recordedKeys >= RECORD_LIMIT && recordFull) recordFull();
}

constexpr MacroKeys tableKeys = {tableNextKey, tableStartMacro, tableRecordKey};
MacroKeys defined = tableKeys;

void clearMacroState() {
  macroPlaying = macroRecording = macroPaused = macroCount = 0;
  haveRecordBuffer = false;
  for (Macro& m : slots) m = Macro{};
  playing = nullptr;
  playPosition = 0;
}

void dropRecording() {
  haveRecordBuffer = false;
  macroRecording = 0;
  recordedKeys = 0;
}

uint16_t nextPlayedKey() {
  uint16_t k = defined.nextKey ? defined.nextKey() : 0;
  if (!k) macroPlaying = 0;
  return k;
}

uint16_t takeTypedKey(bool honourPause) {
  uint16_t key = takeKeyBuffer();
  if (honourPause && macroPaused) return key;
  // While recording, no macro starts: a key that has one is recorded as itself.
  if (!macroRecording && macroCount > 0 && defined.startMacro) {
    key = defined.startMacro(key);
  } else if (macroRecording && key != KEY_ALT_M && defined.recordKey) {
    defined.recordKey(key);
  }
  return key;
}

}  // namespace

void macrosSetup(const MacroHooks& h) {
  hooks = h;
  registerKeyReader(readKeyOrMacro);
  clearMacroState();
}

void setMacroKeys(const MacroKeys& keys) { defined = keys; }

uint16_t* recordBuffer() { return haveRecordBuffer ? recordStore.data() : nullptr; }

void resetMacroState() {
  clearMacroState();
  recordedKeys = 0;
  defined = tableKeys;
}

void setRecordFullHandler(void (*handler)()) { recordFull = handler; }

int assignRecording(uint16_t key) {
  int assigned = 0;
  if (macroRecording && recordedKeys > 0 && key) {
    // A key that has a macro already takes the new one in its place.
    unassignMacro(key);
    for (Macro& m : slots) {
      if (m.key) continue;
      m.key = key;
      // The slot gets its own copy, so the next recording can clear and refill the buffer.
      m.keys.assign(recordStore.begin(), recordStore.begin() + recordedKeys);
      m.keys.push_back(0);
      ++macroCount;
      assigned = 1;
      break;
    }
  }
  dropRecording();
  return assigned;
}

void endRecording() { dropRecording(); }

int unassignMacro(uint16_t key) {
  for (Macro& m : slots) {
    // Key 0 marks a free slot; without this test it would match one and lower macroCount wrongly.
    if (!key || m.key != key) continue;
    // `playing` points into the table, so it is let go before its slot is emptied.
    if (playing == &m) {
      playing = nullptr;
      macroPlaying = 0;
    }
    m = Macro{};
    --macroCount;
    return 1;
  }
  return 0;
}

uint16_t readKeyOrMacro() {
  if (!keyWaiting()) {
    if (macroPlaying && !macroPaused) return nextPlayedKey();
    return 0;
  }
  if (macroPlaying && !macroPaused) {
    // A real key stops the playback; it stays waiting for the next read.
    stopMacro();
    return 0;
  }
  return takeTypedKey(true);
}

uint16_t readEditorKey() {
  if (!keyWaiting()) {
    if (macroPlaying) return nextPlayedKey();
    return 0;
  }
  if (macroPlaying) {
    stopMacro();
    if (hooks.redrawMacroIndicator) hooks.redrawMacroIndicator();
    return 0;
  }
  return takeTypedKey(false);
}

int stopMacro() {
  if (macroPlaying) {
    macroPlaying = 0;
    if (hooks.playbackStopped) hooks.playbackStopped();
    return 1;
  }
  if (macroRecording) {
    dropRecording();
    if (hooks.recordingDropped) hooks.recordingDropped();
    return 1;
  }
  return 0;
}

void startRecording() {
  if (macroRecording || macroPlaying) return;
  if (macroCount >= 10) {
    if (hooks.refuseRecording) hooks.refuseRecording();
    return;
  }
  recordStore.fill(0);
  haveRecordBuffer = true;
  recordedKeys = 0;
  macroRecording = 1;
}
