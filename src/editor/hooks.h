// Functions of higher rooms that the editor calls. The program's entry
// registers them once, before start-up; an unregistered one does nothing.
#pragma once
#include <cstdint>

struct EditorHooks {
  // Help viewer: shows a topic; TOPIC_RETRACE the one shown before.
  void (*showHelp)(int topic) = nullptr;
  // Help file: opens it and reads its index; 1 on success.
  int (*openHelpFile)() = nullptr;
  // Closes the help file (and anything else held open) at exit.
  void (*closeFiles)() = nullptr;
  // The rooms' own state back to its start (before a run).
  void (*resetRooms)() = nullptr;
  // Configuration file: read at start-up.
  void (*readConfiguration)() = nullptr;
  // The file named on the command line, opened by the project room, which
  // decides what it means for the project: 1 when the project list is
  // missing and the writer should be asked to build it.
  int (*openStartupFile)(const char* name) = nullptr;
  // "Project list missing.  Build now?", and the build on Yes.
  void (*askToBuildList)() = nullptr;
  // Writes the project file at exit when a project is loaded.
  void (*writeProjectFile)() = nullptr;
  // Menus: a run of the pull-down menus (a MenuNumber: a main menu, the
  // bar alone or the menu used last); the keyname box of Alt-K.
  void (*runMenu)(int menu) = nullptr;
  void (*keynameBox)() = nullptr;
  // Moving between cards (a navigation code) and setting the bookmark.
  void (*goToCard)(int code) = nullptr;
  void (*setBookmark)() = nullptr;
  // The block commands (a BlockCommand of editor/block_mark.h).
  void (*blockCommand)(int command) = nullptr;
  // The ASCII table (Alt-A): the code chosen, 0 for none.
  uint8_t (*asciiTable)() = nullptr;
  // The Keystroke Macros box (Alt-M).
  void (*macroBox)() = nullptr;
  // Search and replace across the cards (kind: 0 up, 1 down, 2 replace
  // all confirming each, 3 replace all without asking).
  void (*search)(int kind) = nullptr;
  // Add to List (Alt-F3), and Alt-G on an Init or Command card.
  void (*addToList)() = nullptr;
  void (*runCommandAtCursor)() = nullptr;
  // Alt-F2: prints the current card.
  void (*printCard)() = nullptr;
  // File picker: a chosen name into the buffer of `size` bytes; 0 when
  // nothing was chosen.
  int (*pickFile)(char* buffer, int size) = nullptr;
  // FileView (Alt-V).
  void (*fileView)() = nullptr;
  // The tools of the editor's keys: BoxDraw (quiet: without its help
  // screen first), Frame Block, the ruler and Check Card.
  void (*boxDraw)(int quiet) = nullptr;
  void (*frameBlock)() = nullptr;
  void (*showRuler)() = nullptr;
  void (*checkCard)() = nullptr;
  // The Check Project report in a box (Alt-J).
  void (*checkProject)() = nullptr;
  // Graphic cards: shows the current card's picture (viewOnly 1 for a
  // Graphic link followed); 1 when shown and left normally.
  int (*showGraphic)(int viewOnly) = nullptr;
};

extern EditorHooks editorHooks;

// Help through the registered viewer.
void showHelpTopic(int topic);
