// The Keystroke Macros box: recording, assigning a recording to a key and
// unassigning one, from the editor (Alt-M, the Tools menu), BoxDraw and
// FileView. Playback itself lives in the key reader (macros room).
#pragma once

// The box; the caller redraws the statusbar afterwards.
void macroBox();
// A recording that filled the record buffer: says so and asks for its key.
void recordBufferFull();
