// Fetching the release description ("release.json") for the page, which interprets it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/http_transport.h"

namespace velmor::app_update {

// Checks `endpoint` (the address rule with "更新信息" and "release.json"), requests it once and
// answers its body re-written as compact JSON, content unchanged. Fails with the release texts:
// address, client, transport, 404, other status, body read, not JSON.
Result<std::string> fetch_release_json(platform::HttpTransport& http,
                                       std::span<const std::string> trusted_hosts,
                                       std::string_view endpoint);

// `body` decoded as UTF-8 (ill-formed parts replaced) and parsed as one JSON value, re-written
// compactly; nullopt when it is not JSON or nests deeper than 128 levels.
std::optional<std::string> release_body_json(std::string_view body);

}  // namespace velmor::app_update
