/*
 * Lowers the process's file size limit and restores it once, by lift or the destructor.
 */
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (getrlimit(RLIMIT_FSIZE, &old_) != 0) {
    ADD_FAILURE() << "getrlimit failed";
    return;
  }
  // Only the soft limit changes, so it can be raised again without privileges.
  struct rlimit small = old_;
  small.rlim_cur = bytes;
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  if (!active_) {
    std::signal(SIGXFSZ, oldHandler_);
    ADD_FAILURE() << "setrlimit failed";
  }
}

void FileSizeLimit::lift() {
  if (!active_) return;
  setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
  active_ = false;
}
