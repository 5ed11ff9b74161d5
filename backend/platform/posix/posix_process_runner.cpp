// Spawning, draining, reaping and, past the time limit, killing a batch of helper programs.
#include "platform/posix/posix_process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

// Runs a batch of programs and gathers what they print. Children and outcomes are parallel
// vectors: index i is request i in both. Several threads fill them while starting the programs and
// are joined before the poll loop begins, so neither needs a lock. The loop then drains pipes,
// reaps and enforces deadlines on the calling thread until no child is running. The programs
// inherit this process's environment through environ.
extern char** environ;

namespace velmor::platform {
namespace {

using Clock = std::chrono::steady_clock;
using Status = ProcessOutcome::Status;

// Without a pidfd the end of a program that closed its outputs early is noticed by looking.
constexpr std::chrono::milliseconds kReapLookInterval{20};
constexpr size_t kReadPiece = 65536;
// posix_spawn holds the calling thread until the program has been loaded, which under load takes
// milliseconds; starting a batch from a few threads keeps the last program from starting late.
constexpr size_t kSpawnThreads = 8;

// Leaves -1 behind, which makes a second call harmless and takes the descriptor out of the next
// poll.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

struct Child {
  pid_t pid = -1;
  int out_fd = -1;
  int err_fd = -1;
  int pid_fd = -1;
  bool reaped = false;
  Clock::time_point deadline;

  // An exit alone is not the end: a descendant may still hold a pipe open, and the child then
  // counts as running until the pipe closes or the deadline passes.
  bool running() const { return !reaped || out_fd >= 0 || err_fd >= 0; }
};

// Built once per run_all and only read afterwards, so the spawning threads share it. Not copyable,
// because each copy would destroy the same attributes again.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t none;
    sigemptyset(&none);
    // A blocked-signal mask is inherited through exec, so signals blocked in the calling thread
    // would stay blocked in the program.
    posix_spawnattr_setsigmask(&attr_, &none);
    // Dispositions the host may have changed (an ignored SIGPIPE survives exec otherwise).
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig :
         {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2}) {
      sigaddset(&defaults, sig);
    }
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    // Group 0 means a new group whose id is the child's own pid; kill_and_reap relies on that.
    posix_spawnattr_setpgroup(&attr_, 0);
    // Each attribute set above takes effect only if its flag is given here.
    posix_spawnattr_setflags(
        &attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

class FileActions {
 public:
  FileActions(int out_write, int err_write) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // dup2 clears close-on-exec on the copy, so the program keeps descriptors 1 and 2 while the
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions_, out_write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, err_write, STDERR_FILENO);
  }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Starts one program; false when it could not be started (nothing is left open then).
bool spawn_child(const ProcessRequest& request, const SpawnAttributes& attributes, Child& child) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec matters because other threads spawn at the same time: a program that inherited
  // this write end would hold off the end of output here until it exited too.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return false;
  }
  // The pointers borrow the request's strings, which outlive the spawn. The program path is also
  // argv[0], and the list must end with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const std::string& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int spawned;
  {
    const FileActions actions(out_pipe[1], err_pipe[1]);
    spawned = posix_spawn(&child.pid, request.program.c_str(), actions.get(), attributes.get(),
                          argv.data(), environ);
  }
  // While this process held a write end, read would never report the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return false;
  }
  child.out_fd = out_pipe[0];
  child.err_fd = err_pipe[0];
  // Only the read ends are non-blocking, since drain reads until EAGAIN; the program's own ends
  // still block as usual.
  fcntl(child.out_fd, F_SETFL, O_NONBLOCK);
  fcntl(child.err_fd, F_SETFL, O_NONBLOCK);
#ifdef SYS_pidfd_open
  // Stays -1 when the kernel refuses, and the loop then looks for the exit at intervals.
  child.pid_fd = static_cast<int>(syscall(SYS_pidfd_open, child.pid, 0));
#endif
  return true;
}

// Reads what is available; closes the descriptor at the end of the output.
void drain(int& fd, std::string& kept, size_t cap, char* buffer) {
  while (fd >= 0) {
    const ssize_t n = read(fd, buffer, kReadPiece);
    if (n > 0) {
      // With a cap of 65536 and 60000 bytes kept, a read of 10000 adds 5536 and drops 4464.
      const size_t room = cap > kept.size() ? cap - kept.size() : 0;
      kept.append(buffer, std::min(room, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Reached at end of output and on any other read error; both finish this stream.
    close_fd(fd);
  }
}

void try_reap(Child& child, bool block) {
  if (child.reaped) return;
  int status = 0;
  pid_t done;
  do {
    // Without blocking, waitpid returns 0 for a program still running and nothing changes. The
    // exit status is not passed on, so a program that exits with an error still counts as
    // Finished.
    done = waitpid(child.pid, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  // ECHILD: someone else reaped it (or SIGCHLD is ignored); either way it is gone.
  if (done == child.pid || (done < 0 && errno == ECHILD)) {
    child.reaped = true;
    close_fd(child.pid_fd);
  }
}

void kill_and_reap(Child& child) {
  // The negative pid addresses the whole group, which can outlive its leader.
  kill(-child.pid, SIGKILL);
  // Once reaped, the pid may belong to an unrelated process, so it is signalled directly only
  // before that.
  if (!child.reaped) kill(child.pid, SIGKILL);
  // Output still in the pipes is dropped; what was drained earlier stays in the outcome.
  close_fd(child.out_fd);
  close_fd(child.err_fd);
  try_reap(child, true);
}

class Batch {
 public:
  Batch(std::vector<Child>& children, std::vector<ProcessOutcome>& outcomes, size_t cap)
      : children_(children), outcomes_(outcomes), cap_(cap), buffer_(kReadPiece) {}

  void run() {
    while (true) {
      expire_overdue();
      // Rebuilt every turn because descriptors close along the way; owners[k] is the child that
      // fds[k] belongs to.
      std::vector<pollfd> fds;
      std::vector<size_t> owners;
      bool must_look = false;
      Clock::time_point wake = Clock::time_point::max();
      for (size_t i = 0; i < children_.size(); ++i) {
        Child& child = children_[i];
        if (!child.running()) continue;
        wake = std::min(wake, child.deadline);
        for (int fd : {child.out_fd, child.err_fd, child.pid_fd}) {
          if (fd < 0) continue;
          fds.push_back(pollfd{fd, POLLIN, 0});
          owners.push_back(i);
        }
        if (!child.reaped && child.pid_fd < 0) must_look = true;
      }
      // No child lowered the wake time, so none is running.
      if (wake == Clock::time_point::max()) return;
      // Rounded up: with 0.4 ms left, rounding down would poll with 0 and spin until the deadline.
      auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
      if (must_look) wait = std::min(wait, kReapLookInterval);
      // A deadline already past gives a negative wait, which poll would take as no time limit; the
      // clamp makes it 0.
      const int ready = poll(fds.data(), fds.size(),
                             static_cast<int>(std::clamp<int64_t>(wait.count(), 0, INT_MAX)));
      if (ready < 0 && errno != EINTR) return;
      for (size_t k = 0; ready > 0 && k < fds.size(); ++k) {
        // Any event counts, since a closed write end may show only as POLLHUP without POLLIN.
        if (fds[k].revents != 0) service(children_[owners[k]], outcomes_[owners[k]], fds[k].fd);
      }
      if (must_look) {
        for (Child& child : children_) {
          if (child.pid_fd < 0) try_reap(child, false);
        }
      }
    }
  }

 private:
  void service(Child& child, ProcessOutcome& outcome, int fd) {
    if (fd == child.out_fd) {
      drain(child.out_fd, outcome.out, cap_, buffer_.data());
    } else if (fd == child.err_fd) {
      drain(child.err_fd, outcome.err, cap_, buffer_.data());
    } else if (fd == child.pid_fd) {
      try_reap(child, false);
    }
  }

  void expire_overdue() {
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < children_.size(); ++i) {
      Child& child = children_[i];
      // Also catches a program that has exited while something else keeps its output open; it is
      // reported as TimedOut.
      if (!child.running() || now < child.deadline) continue;
      kill_and_reap(child);
      outcomes_[i].status = Status::TimedOut;
    }
  }

  std::vector<Child>& children_;
  std::vector<ProcessOutcome>& outcomes_;
  size_t cap_;
  std::vector<char> buffer_;
};

// Starts request i, for i = first, first + step, ...
void spawn_some(std::span<const ProcessRequest> requests, const ProcessLimits& limits,
                const SpawnAttributes& attributes, std::vector<Child>& children,
                std::vector<ProcessOutcome>& outcomes, size_t first, size_t step) {
  // With 10 requests and a step of 8, slice 0 takes requests 0 and 8, slice 1 takes 1 and 9, and
  // slice 2 only 2. No two slices share an index.
  for (size_t i = first; i < requests.size(); i += step) {
    if (spawn_child(requests[i], attributes, children[i])) {
      // The clock starts after the spawn returns, so waiting for a turn in the slice costs a
      // program none of its time.
      children[i].deadline = Clock::now() + limits.time_limit;
      // Set in advance; only running out of time or a failing poll changes it to TimedOut.
      outcomes[i].status = Status::Finished;
    } else {
      // Makes running() false, so the loop skips this child and its pid is never signalled; the
      // status stays NotStarted.
      children[i].reaped = true;
    }
  }
}

void spawn_all(std::span<const ProcessRequest> requests, const ProcessLimits& limits,
               const SpawnAttributes& attributes, std::vector<Child>& children,
               std::vector<ProcessOutcome>& outcomes) {
  // 3 requests give 3 slices, 20 give 8, and none gives 1 empty slice.
  const size_t step = std::clamp<size_t>(requests.size(), 1, kSpawnThreads);
  std::vector<std::thread> helpers;
  size_t first = 1;
  for (; first < step; ++first) {
    try {
      helpers.emplace_back(spawn_some, requests, std::cref(limits), std::cref(attributes),
                           std::ref(children), std::ref(outcomes), first, step);
    } catch (const std::system_error&) {
      break;  // no thread to be had: this thread starts the rest of the slices itself
    }
  }
  spawn_some(requests, limits, attributes, children, outcomes, 0, step);
  // If creating the thread for slice 3 of 8 failed, this thread runs slices 3 to 7 after its own
  // slice 0.
  for (size_t rest = first; rest < step; ++rest) {
    spawn_some(requests, limits, attributes, children, outcomes, rest, step);
  }
  // The helpers hold references to the caller's vectors, and the poll loop reads those without a
  // lock.
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

std::vector<ProcessOutcome> PosixProcessRunner::run_all(std::span<const ProcessRequest> requests,
                                                        const ProcessLimits& limits) {
  std::vector<ProcessOutcome> outcomes(requests.size());
  std::vector<Child> children(requests.size());
  const SpawnAttributes attributes;
  spawn_all(requests, limits, attributes, children, outcomes);
  Batch(children, outcomes, limits.output_cap).run();
  // Only reached early when poll itself fails: nothing may be left running or unreaped.
  for (size_t i = 0; i < children.size(); ++i) {
    if (!children[i].running()) continue;
    kill_and_reap(children[i]);
    outcomes[i].status = Status::TimedOut;
  }
  return outcomes;
}

ProcessRunner& process_runner() {
  static PosixProcessRunner runner;
  return runner;
}

}  // namespace velmor::platform
