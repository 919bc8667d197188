#include "macros/macros.h"

#include <array>

#include "platform/input.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"

int macroPlaying = 0;
int macroRecording = 0;
int macroPaused = 0;
int macroCount = 0;
int recordedKeys = 0;

namespace {

MacroHooks hooks;
MacroKeys defined;
std::array<uint16_t, RECORD_BUFFER_KEYS> recordStore{};
bool haveRecordBuffer = false;

void clearMacroState() {
  macroPlaying = macroRecording = macroPaused = macroCount = 0;
  haveRecordBuffer = false;
}

uint16_t nextPlayedKey() {
  uint16_t k = defined.nextKey ? defined.nextKey() : 0;
  if (!k) macroPlaying = 0;
  return k;
}

uint16_t takeTypedKey(bool honourPause) {
  uint16_t key = takeKeyBuffer();
  if (honourPause && macroPaused) return key;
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
  defined = MacroKeys{};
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
    haveRecordBuffer = false;
    macroRecording = 0;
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
