// A small HTTPS server on 127.0.0.1 for tests of the update requests: a test CA and a server
// certificate for 127.0.0.1 are made at start, answers are fixed per path, and every request is
// recorded. One connection at a time; it stops with the object.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmor::testing {

struct TestResponse {
  TestResponse(int status_code = 200, std::string content = {},
               std::vector<std::pair<std::string, std::string>> extra_headers = {})
      : status(status_code), body(std::move(content)), headers(std::move(extra_headers)) {}

  int status;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct RecordedRequest {
  std::string path;                            // as requested, query included
  std::map<std::string, std::string> headers;  // names in lower case
};

class HttpsTestServer {
 public:
  HttpsTestServer();
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // The answer for `path` (without query); paths without an answer get 404.
  void set(const std::string& path, TestResponse response);
  // "https://127.0.0.1:<port>" + path.
  std::string url(std::string_view path) const;
  // The PEM file of the test CA that issued the server's certificate.
  std::string ca_file() const { return (dir_ / "ca.pem").string(); }
  std::vector<RecordedRequest> requests() const;
  // How many requests asked for `path` (without query).
  int hits(std::string_view path) const;

 private:
  void serve();
  void handle(int client);

  std::filesystem::path dir_;
  void* ssl_context_ = nullptr;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, TestResponse> routes_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace velmor::testing
