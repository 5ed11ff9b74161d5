// The update manifest ("latest.json"): the release it offers and, for this platform, where its
// package lies and the package's signature.
//
//   {"version":"1.2.0","notes":"...","pub_date":"2024-03-05T09:07:02Z",
//    "platforms":{"linux-x86_64":{"url":"https://...","signature":"<base64 .sig file>"}}}
//
// A manifest may instead give "url" and "signature" directly. "notes" and "pub_date" may be
// absent; the version may carry leading "v"s.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_update/semver.h"
#include "base/result.h"

namespace velmor::app_update {

struct RemoteRelease {
  Semver version;
  std::optional<std::string> notes;
  std::optional<std::string> date;  // update_date_text form
  std::string download_url;
  std::string signature;  // base64 of the minisign signature file
};

// Reads a manifest body for `platform_key`; fails with the updater's manifest texts.
Result<RemoteRelease> parse_update_manifest(std::string_view body, std::string_view platform_key);

}  // namespace velmor::app_update
