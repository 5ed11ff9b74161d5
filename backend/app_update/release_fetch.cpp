// The release request and the JSON pass-through.
#include "app_update/release_fetch.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app_update/messages.h"
#include "app_update/update_endpoint.h"
#include "app_update/update_url.h"
#include "base/utf8.h"

namespace velmor::app_update {
namespace {

// Deeper documents are refused before parsing, so that writing them back cannot exhaust the
// task's stack.
constexpr int kMaxDepth = 128;

// Counts open brackets without parsing and ignores those inside strings. 128 nested arrays pass
// and the 129th opening bracket fails. Brackets that do not pair up are left for the parser to
// refuse.
bool nesting_within_limit(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character, so that `\"` does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> release_body_json(std::string_view body) {
  const std::string text = lossy_utf8(body);
  if (!nesting_within_limit(text)) return std::nullopt;
  // The `false` turns exceptions off, so bad input gives a discarded value. The ordered type keeps
  // object members in their original order when written back.
  const auto value = nlohmann::ordered_json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  // An indent of -1 writes everything on one line, and `replace` substitutes ill-formed UTF-8
  // where the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<std::string> fetch_release_json(platform::HttpTransport& http,
                                       std::span<const std::string> trusted_hosts,
                                       std::string_view endpoint) {
  const auto url = parse_url(endpoint);
  if (!url) return fail(std::string(msg::kReleaseAddressInvalid));
  if (auto checked = check_update_endpoint(*url, msg::kReleaseFileName,
                                           msg::kReleaseLabel, trusted_hosts);
      !checked) {
    return fail(checked.error());
  }
  // The request uses the text of the parsed address that was just checked, not the caller's raw
  // `endpoint`.
  auto response = http.get(platform::HttpRequest{url_text(*url), "application/json"});
  if (!response) {
    const auto& failure = response.error();
    if (failure.stage == platform::HttpFailureStage::Build) {
      return fail(fmt::format(msg::kClientBuildFailed, failure.text));
    }
    return fail(fmt::format(msg::kReleaseRequestFailed, failure.text));
  }
  // Must come before the range test, which would also catch 404 and give the general status text.
  if (response->status == 404) return fail(std::string(msg::kReleaseNotPublished));
  if (response->status < 200 || response->status > 299) {
    return fail(fmt::format(msg::kReleaseStatusFailed, response->status));
  }
  // Tested before parsing, so a body that broke off is reported as a read failure and not as
  // invalid JSON.
  if (response->body_error) {
    return fail(fmt::format(msg::kReleaseReadFailed, *response->body_error));
  }
  auto json = release_body_json(response->body);
  if (!json) return fail(std::string(msg::kReleaseInvalid));
  return std::move(*json);
}

}  // namespace velmor::app_update
