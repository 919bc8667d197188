// Writes that fail as on a full disk: while a FileSizeLimit lives, no file
// may grow past its size limit (RLIMIT_FSIZE), and the signal such a write
// raises is ignored so the write only fails.
#pragma once
#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit() { lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // Puts the old limit back now.
  void lift();

 private:
  struct rlimit old_ {};
  void (*oldHandler_)(int) = SIG_DFL;
  bool active_ = false;
};
