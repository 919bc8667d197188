// corvane [FILE]: the hypertext authoring editor.
#include <cstdio>
#include <cstring>

#include "editor/startup.h"
#include "publish/publish.h"
#include "tools/project_check.h"
#include "ui/rooms.h"

namespace {

const char usage[] =
    "Usage: corvane [FILE]\n"
    "       corvane --check NAME\n"
    "       corvane --publish OUTDIR NAME\n"
    "A full-screen text-mode hypertext authoring editor.\n"
    "\n"
    "FILE names a Homecard, a card or a plain text file in the current\n"
    "directory, without a directory part and without an extension. With\n"
    "no FILE the editor starts with four empty windows.\n"
    "\n"
    "  --check NAME  report what is wrong with the links and card files of\n"
    "                the project whose Homecard is NAME, and exit: 0 when\n"
    "                nothing is, 1 when something is, 2 when NAME cannot\n"
    "                be read\n"
    "  --publish OUTDIR NAME  write the project whose Homecard is NAME\n"
    "                as a website in OUTDIR, and exit: 0 when written\n"
    "  --help        show this text and exit\n"
    "  --version     show the version and exit\n"
    "  --            end of the options: FILE may start with \"-\"\n"
    "\n"
    "Alt-F4 leaves the editor. F1 gives help.\n";

}  // namespace

// Arguments are handled in order, and the first option that does work or reports an error ends the
// process, so `corvane --version --bogus` prints the version and answers 0.
int main(int argc, char** argv) {
  // The editor looks only at the first name; options may come anywhere
  // before "--", and a word that looks like an option but is none is a
  // mistyped one, not a card name.
  char* file = nullptr;
  // Cleared by the first "--"; after it each test for an option fails, so `corvane -- -x` takes
  // "-x" as the file.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if (options && std::strcmp(arg, "--check") == 0) {
      // The following word is taken as the name unexamined, even when it starts with "-".
      if (i + 1 >= argc) {
        std::fputs("corvane: --check needs the name of a Homecard\n", stderr);
        return 2;
      }
      registerRooms();
      return checkCommand(argv[i + 1]);
    } else if (options && std::strcmp(arg, "--publish") == 0) {
      // Two words must follow: in `corvane --publish out HOME` i is 1 and argc 4, so index 3 is
      // still inside.
      if (i + 2 >= argc) {
        std::fputs("corvane: --publish needs a directory and the name of a Homecard\n", stderr);
        return 2;
      }
      registerRooms();
      return publishCommand(argv[i + 1], argv[i + 2]);
    } else if (options && std::strcmp(arg, "--version") == 0) {
      std::printf("corvane %s\n", CORVANE_VERSION);
      // A lone "-" has no second character and so counts as a file name.
      return 0;
    } else if (options && arg[0] == '-' && arg[1]) {
      std::fprintf(stderr, "corvane: unknown option %s\n\n", arg);
      std::fputs(usage, stderr);
      // Later names are passed over without a message, but options after them still count.
      return 2;
    } else if (!file) {
      file = argv[i];
    }
  }
  registerRooms();
  // Without a name `file` is null, so the list ends right after argv[0], matching the count of 1.
  char* editorArgs[] = {argv[0], file, nullptr};
  return corvaneMain(file ? 2 : 1, editorArgs);
}
