// FileView: a read-only viewer for any text file, of any length, holding
// at most VIEW_BUFFER_SIZE bytes of it. The writer pages through it,
// searches it for the Find text, and marks screen rows that the paste
// buffer then carries into a card. Return keeps the file and the page
// for the next visit; Close lets the file go.
#pragma once
#include <string>
#include <vector>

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

// For tests: the file offsets where the rows of the file at `path` begin,
// read through a held part of `held` bytes, walking forward from the start
// and back from the end (given in file order). The view of a visit is left
// as it was.
struct FileViewRows {
  bool opened = false;
  std::vector<long> forward, backward;
  std::vector<std::string> text;  // each forward row as shown
};
FileViewRows fileViewRows(const char* path, int held);
