/*
 * Times runs as differences between monotonic clock readings, counts file bytes through one reused
 * buffer, and resets the headless platform before registering rooms on it.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/startup.h"
#include "platform/graphics_kit.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/rooms.h"

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Needs at least one value; an even count gives the upper middle, so four values yield the third
  // smallest.
  return v[v.size() / 2];
}

long long readEveryFile(const std::vector<std::string>& files) {
  static uint8_t buffer[LOAD_BUFFER_SIZE];
  long long total = 0;
  for (const std::string& f : files) {
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        ::close(fd);
        return -1;
      }
      // Only 0 ends a file; a short read just goes round again, as does a file larger than the
      // buffer.
      if (n == 0) break;
      total += n;
    }
    ::close(fd);
  }
  return total;
}

void platformSetUp() {
  headlessReset();
  registerRooms();
  setUpWithoutConfiguration();
}
