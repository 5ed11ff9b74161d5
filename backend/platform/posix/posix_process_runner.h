// The process runner on POSIX systems: posix_spawn without a shell, one poll loop for all
// programs of a call.
#pragma once

#include "platform/process_runner.h"

namespace velmor::platform {

// Each program gets /dev/null as standard input, pipes for its two outputs, default signal
// handling, an empty signal mask and a process group of its own, so that a program out of time
// is killed together with everything it started. The outputs of all programs are drained
// together in one poll loop on the calling thread; a program is reaped as soon as it ends
// (through a pidfd where the kernel has them, otherwise by looking every 20 ms).
class PosixProcessRunner : public ProcessRunner {
 public:
  std::vector<ProcessOutcome> run_all(std::span<const ProcessRequest> requests,
                                      const ProcessLimits& limits) override;
};

}  // namespace velmor::platform
