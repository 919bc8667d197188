// The graphics kit's music strings, played on the speaker.
#pragma once

// Plays `text` up to its "$" (or its end) and returns afterwards. Each
// call starts from length 4, octave 4, style 1 and tempo 120. A to G play
// a note ("#" after it the semitone above; B# and E# are passed over), one
// "." after it lengthens it by half and a second by a further quarter; Ln
// (1-64) sets the note length, On (0-6), O+ and O- the octave (A is 440 Hz
// in octave 3); P rests one note; Sn (0-2) leaves 1/16, 1/8 or 1/4 of each
// note silent; Tn (32-255) sets the tempo, a note of length n lasting
// 240 / (n x tempo) seconds. Other characters and values out of range are
// passed over.
void kitMusic(const char* text);
