/*
 * Runs a child program between giving the terminal up and taking it back, and reads or changes the
 * process's current directory.
 */
#include "platform/child.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/backend.h"

namespace {

const char* nonEmptyVariable(const char* name) {
  // A variable that is set but empty counts as unset, so the next choice is tried.
  const char* value = std::getenv(name);
  return value && value[0] ? value : nullptr;
}

}  // namespace

int runChild(const std::string& program, const std::vector<std::string>& args, bool searchPath,
             const char* farewell, int* error) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers borrow the strings in `args`, which must stay unchanged until the child has
  // ended.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  backendReleaseTerminal();
  if (farewell) backendConsoleWrite(farewell);
  int code = 0;
  int answer = backendRunChild(program.c_str(), argv.data(), searchPath, &code);
  backendRetakeTerminal();
  if (answer < 0 && error)
    *error = code == ENOMEM || code == EAGAIN ? CHILD_NO_MEMORY : CHILD_NOT_FOUND;
  return answer < 0 ? -1 : 0;
}

std::string commandInterpreter() {
  if (const char* comspec = nonEmptyVariable("COMSPEC")) return comspec;
  if (const char* shell = nonEmptyVariable("SHELL")) return shell;
  return "/bin/sh";
}

std::string currentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return buffer.c_str();
    // ERANGE means the path did not fit: the buffer doubles, 256 to 512 and so on, until it does.
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
}

int changeDirectory(const std::string& directory) {
  // An empty name, which currentDirectory gives on failure, answers 0 without a call.
  return !directory.empty() && ::chdir(directory.c_str()) == 0 ? 1 : 0;
}
