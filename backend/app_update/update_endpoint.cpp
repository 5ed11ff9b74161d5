// The address check: path shape, scheme, host, credentials.
#include "app_update/update_endpoint.h"

#include <fmt/format.h>

#include <algorithm>

#include "app_update/messages.h"

namespace velmor::app_update {
namespace {

bool path_char_allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '/' || c == '_';
}

bool path_allowed(std::string_view path, std::string_view file_name) {
  if (path.empty() || path.front() != '/') return false;
  // The slash belongs to the suffix so that the file name must be a whole segment: for
  // "latest.json", "/x/latest.json" passes and "/x/oldlatest.json" does not.
  const std::string suffix = "/" + std::string(file_name);
  if (!path.ends_with(suffix)) return false;
  // "%" is outside the set, so a path that still holds an escape after parse_url is refused.
  return std::all_of(path.begin(), path.end(), path_char_allowed);
}

}  // namespace

bool is_trusted_https(const ParsedUrl& url, std::span<const std::string> trusted_hosts) {
  // The comparison is exact, with no subdomain matching. parse_url has lower-cased the host, so an
  // entry of `trusted_hosts` containing capitals never matches. An empty host fails whatever the
  // list holds.
  const bool trusted_host =
      !url.host.empty() &&
      std::find(trusted_hosts.begin(), trusted_hosts.end(), url.host) != trusted_hosts.end();
  return url.scheme == "https" && trusted_host && url.username.empty() && !url.password.has_value();
}

Result<void> check_update_endpoint(const ParsedUrl& url, std::string_view file_name,
                                   std::string_view label,
                                   std::span<const std::string> trusted_hosts) {
  if (path_allowed(url.path, file_name) && is_trusted_https(url, trusted_hosts)) return {};
  return fail(fmt::format(msg::kEndpointUntrusted, label, file_name));
}

}  // namespace velmor::app_update
