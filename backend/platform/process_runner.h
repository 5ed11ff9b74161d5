// Starting short-lived helper programs and capturing what they print: the agent detection runs
// each agent tool's program with "--version" through this. Behind an interface so the detection
// can be tested with programs that hang, print too much or never close their output.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace velmor::platform {

// One program to start: the path is used as given (no search), `args` follow the program name.
struct ProcessRequest {
  std::string program;
  std::vector<std::string> args;
};

struct ProcessLimits {
  // How long a program may take, from its start until it has ended and closed both outputs.
  std::chrono::milliseconds time_limit{5000};
  // Bytes kept of each output; the rest is read and dropped so the program never blocks on it.
  size_t output_cap = 65536;
};

struct ProcessOutcome {
  enum class Status { Finished, NotStarted, TimedOut };
  Status status = Status::NotStarted;
  std::string out;  // the first output_cap bytes of standard output
  std::string err;  // the first output_cap bytes of standard error
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Starts every request at once, each with an empty standard input and in a process group of
  // its own, and returns when each has ended and closed both outputs or run out of time; a
  // program out of time has its whole group killed and reaped. Outcomes are in request order.
  // Blocks the calling thread; safe to call from several threads at once.
  virtual std::vector<ProcessOutcome> run_all(std::span<const ProcessRequest> requests,
                                              const ProcessLimits& limits) = 0;
};

// The process's own runner, for callers that are not handed one.
ProcessRunner& process_runner();

}  // namespace velmor::platform
