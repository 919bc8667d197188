// cvread [OPTIONS] PROJECT: the reading program of compiled projects.
#include <cstdio>
#include <cstring>
#include <string>

#include "reader/compiled_project.h"
#include "reader/dump.h"
#include "reader/reader.h"

namespace {

// Printed to stdout when asked for with --help, and to stderr after a mistake on the command line.
const char usage[] =
    "Usage: cvread [--trust] PROJECT\n"
    "       cvread --dump PROJECT\n"
    "Reads a compiled hypertext project.\n"
    "\n"
    "PROJECT is the project's index file NAME.HTX, or NAME alone; its part\n"
    "files NAM_.1, NAM_.2, ... lie beside it.\n"
    "\n"
    "  --dump     print every card's text and links as UTF-8 and exit\n"
    "  --trust    run the project's RUN and RUNBAT commands without asking\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of the options: PROJECT may start with \"-\"\n"
    "\n"
    "Esc leaves the reader; F1 lists its keys.\n";

}  // namespace

// The exit status tells scripts what happened: 2 for a wrong command line, 1 for a project that
// cannot be read, 0 otherwise from here, or what readerMain returns. Options and the project name
// may come in either order.
int main(int argc, char** argv) {
  const char* name = nullptr;
  bool options = true, dump = false, trust = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      // From here on an argument is taken as the project name, whatever it starts with.
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if (options && std::strcmp(arg, "--version") == 0) {
      std::printf("cvread %s\n", CORVANE_VERSION);
      return 0;
    } else if (options && std::strcmp(arg, "--dump") == 0) {
      dump = true;
    } else if (options && std::strcmp(arg, "--trust") == 0) {
      trust = true;
    } else if (options && arg[0] == '-' && arg[1]) {
      // A lone "-" does not get here, as a second character is required; it is taken as a name.
      std::fprintf(stderr, "cvread: unknown option %s\n\n", arg);
      std::fputs(usage, stderr);
      return 2;
    } else if (!name) {
      name = arg;
    } else {
      std::fprintf(stderr, "cvread: one project at a time\n\n");
      std::fputs(usage, stderr);
      return 2;
    }
  }
  if (!name) {
    std::fputs(usage, stderr);
    return 2;
  }
  ReaderProject project;
  std::string error;
  if (!readCompiledProject(indexFileName(name), &project, &error)) {
    std::fprintf(stderr, "cvread: %s\n", error.c_str());
    return 1;
  }
  // Comes before the reader sets up the screen, so the output can be piped; --trust makes no
  // difference to it.
  if (dump) {
    std::fputs(dumpProject(project).c_str(), stdout);
    return 0;
  }
  // project lives in main until this returns, as the reader keeps a pointer to it.
  return readerMain(project, trust);
}
