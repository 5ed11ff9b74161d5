// A stand-in for the download host on 127.0.0.1 (plain HTTP): it serves the 33 checked-in icon
// template pictures under "/system/skill-icons/{digest}.png", counts the requests for each, and
// can answer a template with other bytes, another status, a delay before the answer, a stall
// after the headers or a body cut short. Each connection is served on its own thread, so a slow
// answer never holds up another request; it stops with the object.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmor::testing {

// How the host answers one template.
struct AssetReply {
  int status = 200;
  std::optional<std::string> body;     // none: the template's own picture
  std::chrono::milliseconds delay{0};  // before anything is sent
  std::chrono::milliseconds stall{0};  // after the headers, before the body
  bool cut_short = false;              // declares the whole length, sends half, closes
};

class AssetTestHost {
 public:
  AssetTestHost();
  ~AssetTestHost();
  AssetTestHost(const AssetTestHost&) = delete;
  AssetTestHost& operator=(const AssetTestHost&) = delete;

  // "http://127.0.0.1:<port>", the base address to point the program at.
  std::string base() const;
  // Answers the template `key` ("Icon 01"..) as `reply` from now on.
  void set(std::string_view key, AssetReply reply);
  // Requests for the template's address so far.
  int hits(std::string_view key) const;
  // Every request so far, whatever its path.
  int total_requests() const;

  // The checked-in picture of `key` (assets/skill-icons/icon-NN.png).
  static std::string picture(std::string_view key);
  // The picture's address path: "/system/skill-icons/{digest}.png".
  static std::string path_of(std::string_view key);

 private:
  void serve();
  void handle(int client);
  // Sleeps for `span` unless the host stops first; false when it stopped.
  bool wait(std::chrono::milliseconds span);

  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::map<std::string, AssetReply> replies_;  // by path
  std::map<std::string, int> hits_;            // by path
  int total_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

}  // namespace velmor::testing
