// Drives a velmor-headless process over its JSON-lines protocol.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmor::testing {

class HeadlessProcess {
 public:
  // Starts the headless host with exactly `environment` (plus PATH unless given).
  explicit HeadlessProcess(const std::map<std::string, std::string>& environment);
  // The same with another program of the same protocol (such as the crash-point host).
  HeadlessProcess(const std::map<std::string, std::string>& environment,
                  const std::string& program);
  ~HeadlessProcess();
  HeadlessProcess(const HeadlessProcess&) = delete;
  HeadlessProcess& operator=(const HeadlessProcess&) = delete;

  // Writes one raw input line.
  void send_line(const std::string& line);
  // Sends {"id":N,"cmd":...,"args":...} and returns N.
  int send(const std::string& command, const nlohmann::json& args = nlohmann::json::object());
  // Sends a call and waits for its answer line (events met meanwhile are kept).
  nlohmann::json call(const std::string& command,
                      const nlohmann::json& args = nlohmann::json::object());
  // The next output line, or nullopt at end of output or after `timeout`.
  std::optional<std::string> read_line(
      std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The answer with this id; other answers and events read meanwhile are kept for later.
  nlohmann::json wait_answer(int id, std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // The next event not yet returned by this function (events met while waiting for answers
  // included), or nullopt after `timeout`; answers read meanwhile are kept for wait_answer.
  std::optional<nlohmann::json> wait_event(
      std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // Closes the input and waits for the exit code.
  int finish();
  const std::vector<nlohmann::json>& events() const { return events_; }
  // Everything the process wrote on standard error so far (after finish(): all of it).
  std::string stderr_text();

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  int next_id_ = 1;
  std::string buffer_;
  std::string stderr_buffer_;
  std::vector<nlohmann::json> pending_;
  std::vector<nlohmann::json> events_;
  size_t events_returned_ = 0;
  std::optional<int> exit_code_;
};

}  // namespace velmor::testing
