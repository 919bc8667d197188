// The file picker: the names of a directory on the whole screen, five
// columns of 22, one chosen with the keys or the mouse. In the editor it
// picks from the current directory; while FileView runs (anyDirectoryMode)
// it also walks into subdirectories and up to the parent, and the name
// comes back with its directory.
#pragma once
#include <string>

// 1 with the chosen name in `name` (which holds `size` bytes), 0 when the
// writer cancelled. A name the buffer cannot hold whole is refused with a
// beep and the picker stays.
int pickFile(char* name, int size);

// What choosing a file in directory `dir` gives in any-directory mode:
// the bare name in `entryDir`, the directory where the picker started,
// else the directory, a backslash unless it ends in one, and the name.
std::string pickedPath(const std::string& dir, const std::string& entryDir,
                       const std::string& file);
// The parent of a DOS directory path such as "C:\A\B"; empty for a root.
std::string parentDirectory(const std::string& dir);
