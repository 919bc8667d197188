// corvane [FILE]: the hypertext authoring editor.
#include <cstdio>
#include <cstring>

#include "editor/startup.h"
#include "ui/rooms.h"

namespace {

const char usage[] =
    "Usage: corvane [FILE]\n"
    "A full-screen text-mode hypertext authoring editor.\n"
    "\n"
    "FILE names a Homecard, a card or a plain text file in the current\n"
    "directory, without a directory part and without an extension. With\n"
    "no FILE the editor starts with four empty windows.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Alt-F4 leaves the editor. F1 gives help.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("corvane %s\n", CORVANE_VERSION);
    return 0;
  }
  registerRooms();
  return corvaneMain(argc, argv);
}
