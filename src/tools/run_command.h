// Alt-G on an Init or Command card: the command at the cursor tried out
// in the editor, where that makes sense (RUN, RUNBAT and PLAY).
#pragma once

// The most arguments a RUN command hands on, the program's name included.
constexpr int RUN_ARGUMENTS_KEPT = 11;

void runCommandAtCursor();
