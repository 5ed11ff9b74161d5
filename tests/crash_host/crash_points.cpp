// The step counter: one atomic count, a trace written with plain write(2) so that nothing is lost
// in a buffer when the process is killed, and SIGKILL for the chosen step.
#include "crash_points.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

namespace velmor::crash_points {
namespace {

struct Counter {
  std::atomic<bool> armed{false};
  std::atomic<long> count{0};
  long kill_at = 0;  // 0: count only
  int trace_fd = -1;
  std::mutex trace_mutex;
};

Counter& counter() {
  static Counter c;
  return c;
}

void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void arm() {
  Counter& c = counter();
  if (const char* at = std::getenv("VELMOR_CRASH_AT_STEP"); at != nullptr) {
    c.kill_at = std::strtol(at, nullptr, 10);
  }
  if (const char* trace = std::getenv("VELMOR_CRASH_TRACE"); trace != nullptr) {
    c.trace_fd = ::open(trace, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  }
  c.armed = true;
}

void step(std::string_view what) {
  Counter& c = counter();
  if (!c.armed) return;
  const long n = ++c.count;
  if (c.trace_fd >= 0) {
    std::string line = std::to_string(n) + "\t";
    for (char ch : what) line += (ch == '\n' || ch == '\t') ? ' ' : ch;
    line += '\n';
    std::lock_guard lock(c.trace_mutex);
    write_all(c.trace_fd, line);
  }
  if (n == c.kill_at) {
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();  // never reached: SIGKILL to oneself is delivered before kill returns
  }
}

}  // namespace velmor::crash_points
