// A small URL parser for update addresses, following the WHATWG URL rules for the parts the
// address check looks at: scheme and host are lower-cased, "." and ".." path segments are
// resolved, and characters outside the path set (a blank, for instance) are percent-encoded, so
// that the check sees the address exactly as a browser or HTTP client would.
//
// Covered: the special schemes with an authority (http, https, ws, wss, ftp), user info, ports,
// ASCII and IPv4 hosts, percent-decoded hosts, backslashes as path separators. Not covered:
// international (IDNA) host names, which fail to parse, and the inner structure of IPv6 literals,
// which are kept as written in lower case. Other schemes parse as opaque addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::app_update {

struct ParsedUrl {
  std::string scheme;                   // lower case, without ":"
  std::string username;                 // percent-encoded
  std::optional<std::string> password;  // present when the address names one, even empty
  std::string host;                     // lower case; empty for opaque addresses
  std::optional<std::uint16_t> port;    // absent when not given or the scheme's default
  std::string path;                     // "/"-separated with dot segments resolved, or opaque
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Parses an absolute address; nullopt when it is not one.
std::optional<ParsedUrl> parse_url(std::string_view input);

// The address in its normalised text form, as it is requested.
std::string url_text(const ParsedUrl& url);

}  // namespace velmor::app_update
