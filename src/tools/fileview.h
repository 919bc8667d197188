// FileView: a read-only viewer for any text file, of any length, holding
// at most VIEW_BUFFER_SIZE bytes of it. The writer pages through it,
// searches it for the Find text, and marks screen rows that the paste
// buffer then carries into a card. Return keeps the file and the page
// for the next visit; Close lets the file go.
#pragma once

constexpr int VIEW_BUFFER_SIZE = 32000;
constexpr int VIEW_ROWS = 23;  // screen rows 1 to 23 show the text
constexpr int VIEW_COLS = 80;

// The Window menu's FileView... and Alt-V.
void runFileView();
// Whether FileView holds a file between visits.
bool fileViewOpen();
// At exit, and for a fresh run: the file closed, the view forgotten, the
// file picker back in the current directory.
void closeFileView();
