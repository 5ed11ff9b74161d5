// A helper process a test starts (a private bus, a keyring daemon, a fake desktop service): its
// standard input is fed a text and closed, its output is read line by line, and it is ended by
// its process id when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmor::testing {

class ChildProcess {
 public:
  // Starts argv[0] (searched in PATH) with exactly `environment`; standard error is discarded.
  ChildProcess(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& environment,
               const std::string& input = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of standard output, or nullopt at its end or after `timeout`.
  std::optional<std::string> read_line(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the process to end by itself; the exit code, or 128 + signal.
  int wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  std::string buffer_;
  std::optional<int> exit_code_;
};

// Runs `body` in a forked child and answers its exit code. For code that must meet process-wide
// state afresh (the session bus connection and the Secret Service proxy are per process). The
// test process itself must not have touched D-Bus.
int run_in_child(const std::function<int()>& body);

}  // namespace velmor::testing
