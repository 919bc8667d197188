/*
 * Runs an external command once per print job and feeds it the job through a pipe. The command is
 * read from the environment and split again at each call, so nothing is kept between jobs.
 * printCommandFound only looks for the program, while runPrintCommand forks, writes the job,
 * closes the pipe so that the command sees the end of its input, and then waits for it. Every
 * failure on the way comes out as 0.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool executable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Writes all of `job` to `fd`; false when the reader went away first.
bool writeAll(int fd, const std::string& job) {
  size_t done = 0;
  while (done < job.size()) {
    ssize_t n = ::write(fd, job.data() + done, job.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

std::vector<std::string> printCommandWords() {
  const char* command = std::getenv("CORVANE_PRINTER");
  std::string text = command ? command : "lp";
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool printCommandFound() {
  std::vector<std::string> words = printCommandWords();
  if (words.empty()) return false;
  const std::string& program = words[0];
  // A name with a slash is used as a path and not looked up along PATH, the rule execvp follows
  // too.
  if (program.find('/') != std::string::npos) return executable(program);
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry in PATH stands for the current directory: with "/usr/bin::/bin" the second
    // try is "./lp".
    if (executable((dir.empty() ? std::string(".") : dir) + "/" + program)) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

int runPrintCommand(const std::string& job) {
  std::vector<std::string> words = printCommandWords();
  if (words.empty()) return 0;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // execvp needs the closing null. The pointers lead into `words`, which must stay unchanged until
  // the child has started.
  argv.push_back(nullptr);

  int pipeFds[2];
  // Close-on-exec keeps the write end out of the command; holding it open itself, the command
  // would never see the end of its input. The dup2 copy on descriptor 0 does not carry the flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return 0;
  // A command that stops reading early must not end the editor.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  pid_t pid = ::fork();
  if (pid == 0) {
    // Ignored signals stay ignored across exec, so the child restores the defaults before the
    // command starts.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(pipeFds[0], 0);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  // The parent's read end must be closed by now: otherwise a command that quits early would leave
  // a long write blocked on a full pipe instead of failing.
  bool written = pid > 0 && writeAll(pipeFds[1], job);
  ::close(pipeFds[1]);
  int status = 0;
  bool ended = false;
  if (pid > 0) {
    pid_t got;
    while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    ended = got == pid;
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  return written && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}
