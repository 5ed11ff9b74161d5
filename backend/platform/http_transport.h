// One HTTP GET as the update and download code needs it: bounded in time, never redirected.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

namespace velmor::platform {

struct HttpRequest {
  std::string url;
  std::string accept;  // the Accept header's value; empty sends none
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
  std::chrono::milliseconds total_timeout{std::chrono::seconds(20)};
};

struct HttpResponse {
  long status = 0;
  std::string body;
  // Set when the status line and headers arrived but the body could not be read whole.
  std::optional<std::string> body_error;
};

enum class HttpFailureStage {
  Build,     // the client could not be set up
  Transport  // no status arrived: connection, TLS, time-out, ...
};

struct HttpFailure {
  HttpFailureStage stage = HttpFailureStage::Transport;
  std::string text;
};

using HttpResult = std::expected<HttpResponse, HttpFailure>;

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Sends one GET. A redirect status is answered as it is, never followed. Safe from any thread.
  virtual HttpResult get(const HttpRequest& request) = 0;
};

}  // namespace velmor::platform
