// The file-name field of the file dialogs: a name typed in a field of the
// box the caller has drawn, or chosen with the file picker, checked
// against what a file name in the current directory may hold.
#pragma once
#include "platform/keyboard.h"

// While FileView runs the picker takes any path, directories included, and
// the field takes whatever it returns.
extern int anyDirectoryMode;
// The bytes of askFileName's buffer while anyDirectoryMode is set: room
// for a name with its directory, however narrow the field.
constexpr int ANY_DIRECTORY_NAME_SIZE = 160;

// The message that refuses a typed file name in a field `width` cells
// wide (17 a directory and 92 an extension in an 8-cell field, 24 a
// character no file name holds), or 0 when the name is taken.
int fileNameRefusal(const char* name, int width);

// Edits a file name in a field of the box the caller has drawn. With
// `noPicker` 0 the field starts as "*.*" and F8 opens the file picker.
// `buffer` holds `width` + 1 bytes, or ANY_DIRECTORY_NAME_SIZE while
// anyDirectoryMode is set.
// 1 with a usable name in `buffer`, 0 when the writer cancelled.
int askFileName(int noPicker, int row, int column, int width, char* buffer, int buttonCount,
                const ButtonRange* buttons);
