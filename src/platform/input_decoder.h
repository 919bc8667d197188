// Terminal input decoder: bytes from an xterm-family terminal to BIOS key
// codes and mouse events. Pure: it owns no file and reads no clock; the
// caller passes the time of arrival so that a lone Esc can be told from the
// start of a sequence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_event.h"

// How long a lone Esc byte waits for a following byte before it counts as
// the Esc key.
constexpr int ESC_TIMEOUT_MS = 25;

struct DecoderState {
  uint8_t backspaceByte = 0x7F;  // the byte terminfo names for Backspace (kbs)
  bool numLock = true;           // the program's NumLock flag, for keypad keys
  std::string pending;           // bytes of an unfinished sequence
  uint64_t pendingSinceMs = 0;   // when `pending` began
  bool inPaste = false;          // inside a bracketed paste
  bool pasteCr = false;          // the last pasted byte was a CR (CR LF is one Enter)
  uint8_t mouseButtons = 0;      // buttons held, from the SGR reports seen
  uint8_t prefixShift = 0;       // Alt, while the sequence after an Esc prefix is decoded
};

// Decodes `n` bytes that arrived at `nowMs`, appending events to `out`.
// Bytes pending since ESC_TIMEOUT_MS or more before `nowMs` are first
// resolved as decodeTimeout would, so a late byte never joins an old Esc.
void decodeBytes(DecoderState& s, const uint8_t* data, size_t n, uint64_t nowMs,
                 std::vector<InputEvent>& out);

// Called when no byte has come for a while: once ESC_TIMEOUT_MS have passed
// since `pending` began, whatever is pending is decoded as typed (a lone Esc
// becomes the Esc key; Esc followed by a character, Alt with that key).
void decodeTimeout(DecoderState& s, uint64_t nowMs, std::vector<InputEvent>& out);

// Milliseconds until decodeTimeout has work to do, or -1 when nothing is pending.
int decoderTimeoutMs(const DecoderState& s, uint64_t nowMs);
