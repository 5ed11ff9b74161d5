// HeadlessProcess: posix_spawn with three pipes and a line reader with time-outs.
#include "support/headless_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

// Runs a child program with its three standard streams on pipes and exchanges one JSON object per
// line with it. Writing goes straight to the child's input, while reading passes through
// read_line, which splits the output into lines and collects standard error on the side.
// wait_answer and wait_event share that one stream: each stores what the other is looking for in
// events_ or pending_, so answers and events may arrive in either order. finish() ends the
// conversation and keeps the exit code, which also tells the destructor that there is nothing left
// to kill.
extern char** environ;

namespace velmor::testing {
namespace {

// Close-on-exec keeps the original descriptors out of the child, which retains just the copies
// made by dup2. If the child inherited the writing end of its own input, closing that input here
// would never give it an end of file.
void make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

void drain_nonblocking(int fd, std::string& into) {
  if (fd < 0) return;
  char chunk[65536];
  while (true) {
    // A zero time-out asks only whether data is ready now, so the read after it does not wait for
    // a child that is silent but still running.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return;
    into.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

HeadlessProcess::HeadlessProcess(const std::map<std::string, std::string>& environment)
    : HeadlessProcess(environment, VELMOR_HEADLESS_BIN) {}

HeadlessProcess::HeadlessProcess(const std::map<std::string, std::string>& environment,
                                 const std::string& program) {
  int in[2], out[2], err[2];
  make_pipe(in);
  make_pipe(out);
  make_pipe(err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::map<std::string, std::string> env = environment;
  if (!env.contains("PATH")) {
    const char* path = std::getenv("PATH");
    env["PATH"] = path != nullptr ? path : "/usr/bin:/bin";
  }
  if (const char* log = std::getenv("VELMOR_LOG"); log != nullptr && !env.contains("VELMOR_LOG")) {
    env["VELMOR_LOG"] = log;
  }
  std::vector<std::string> entries;
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  // These pointers refer into the strings of `entries`, so that vector must be complete before
  // this point and stay unchanged until the spawn.
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = program;
  char* argv[] = {binary.data(), nullptr};
  const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends. While it held a writing end of the output pipe,
  // read_line could never see the end of output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + binary);
  stdin_fd_ = in[1];
  stdout_fd_ = out[0];
  stderr_fd_ = err[0];
  // With the signal ignored, writing to a child that has exited fails with EPIPE, which send_line
  // turns into an exception instead of the test program being killed. The setting covers the whole
  // test process.
  signal(SIGPIPE, SIG_IGN);
}

HeadlessProcess::~HeadlessProcess() {
  // After finish() the child has been reaped and its id may be in use by another process, so the
  // kill is limited to a child without a stored exit code.
  if (!exit_code_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {stdin_fd_, stdout_fd_, stderr_fd_}) {
    if (fd >= 0) close(fd);
  }
}

void HeadlessProcess::send_line(const std::string& line) {
  std::string data = line + "\n";
  size_t done = 0;
  // A pipe may accept just part of the data, so the loop continues from the first unwritten byte.
  while (done < data.size()) {
    const ssize_t n = write(stdin_fd_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("write to velmor-headless failed");
    done += static_cast<size_t>(n);
  }
}

int HeadlessProcess::send(const std::string& command, const nlohmann::json& args) {
  const int id = next_id_++;
  send_line(nlohmann::json{{"id", id}, {"cmd", command}, {"args", args}}.dump());
  return id;
}

nlohmann::json HeadlessProcess::call(const std::string& command, const nlohmann::json& args) {
  return wait_answer(send(command, args));
}

std::optional<std::string> HeadlessProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // One read can bring several lines or part of one. From "a\nb\nc", two calls return "a" and
    // "b", and "c" waits in buffer_ for its newline.
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fds[2] = {{stdout_fd_, POLLIN, 0}, {stderr_fd_, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    // Standard error is emptied while waiting for output, since a child blocked on a full error
    // pipe would never write its answer.
    if (fds[1].revents != 0) drain_nonblocking(stderr_fd_, stderr_buffer_);
    if (fds[0].revents != 0) {
      char chunk[65536];
      const ssize_t n = read(stdout_fd_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
}

nlohmann::json HeadlessProcess::wait_answer(int id, std::chrono::milliseconds timeout) {
  // An earlier wait may have read this answer already: after sending 1 and 2, waiting for 2 can
  // put answer 1 here.
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if ((*it)["id"] == id) {
      nlohmann::json found = std::move(*it);
      pending_.erase(it);
      return found;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Even past the deadline, a zero time-out still lets read_line return a line that is already
    // buffered.
    auto line = read_line(std::max(left, std::chrono::milliseconds(0)));
    if (!line)
      throw std::runtime_error("no answer for id " + std::to_string(id) +
                               "; stderr: " + stderr_text());
    nlohmann::json parsed = nlohmann::json::parse(*line);
    if (parsed.contains("event")) {
      events_.push_back(std::move(parsed));
    } else if (parsed["id"] == id) {
      return parsed;
    } else {
      pending_.push_back(std::move(parsed));
    }
  }
}

std::optional<nlohmann::json> HeadlessProcess::wait_event(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (events_returned_ == events_.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto line = read_line(left);
    if (!line) return std::nullopt;
    nlohmann::json parsed = nlohmann::json::parse(*line);
    if (parsed.contains("event")) {
      events_.push_back(std::move(parsed));
    } else {
      pending_.push_back(std::move(parsed));
    }
  }
  // Events are counted off rather than erased, so events() still lists those already returned.
  return events_[events_returned_++];
}

// Output lines read here are dropped, so answers and events a test needs must be fetched
// beforehand.
int HeadlessProcess::finish() {
  if (exit_code_) return *exit_code_;
  if (stdin_fd_ >= 0) {
    close(stdin_fd_);
    stdin_fd_ = -1;
  }
  // Keep reading so a process with much output cannot block on a full pipe.
  while (read_line(std::chrono::seconds(60))) {
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  drain_nonblocking(stderr_fd_, stderr_buffer_);
  // Death by a signal is reported as in a shell: SIGKILL, number 9, gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return *exit_code_;
}

std::string HeadlessProcess::stderr_text() {
  drain_nonblocking(stderr_fd_, stderr_buffer_);
  return stderr_buffer_;
}

}  // namespace velmor::testing
