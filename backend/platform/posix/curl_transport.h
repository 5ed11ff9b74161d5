// HTTP GET through libcurl: HTTP(S) only, no redirects, the proxy variables of the environment,
// and the system's CA store unless a bundle is named (tests name their own test CA).
#pragma once

#include <string>

#include "platform/http_transport.h"

namespace velmor::platform {

class CurlTransport final : public HttpTransport {
 public:
  // `ca_file`: a PEM bundle trusted instead of the system store; empty for the system store.
  explicit CurlTransport(std::string ca_file = {});
  HttpResult get(const HttpRequest& request) override;

 private:
  std::string ca_file_;
};

}  // namespace velmor::platform
