// The update address parser and the address rule. Checks that the normalised text of an address
// parses again to the same text and passes or fails the rule the same way (the rule judges the
// parsed address, the request goes to its text), that a normalised address with an authority holds
// only visible ASCII and no dot segment in any spelling, and that an address the rule accepts is
// https, to a trusted host, without credentials.
#include <array>
#include <string>

#include "app_update/update_endpoint.h"
#include "app_update/update_url.h"
#include "fuzz/fuzz_targets.h"

namespace velmor::fuzz::update_url {
namespace {

using app_update::ParsedUrl;

const std::array<std::string, 2> kTrustedHosts{"updates.velmor.test", "127.0.0.1"};
constexpr std::array<std::string_view, 2> kFileNames{"release.json", "latest.json"};

bool is_dot_segment(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = (c == 'E') ? 'e' : c;
  for (std::string_view dot : {".", "%2e", "..", ".%2e", "%2e.", "%2e%2e"}) {
    if (lower == dot) return true;
  }
  return false;
}

void check_normal_form(const ParsedUrl& url, const std::string& text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    fuzz_check(b > 0x20 && b < 0x7F, "a normalised address holds a blank, control or non-ASCII byte");
  }
  fuzz_check(url.path.starts_with('/'), "a normalised path does not begin with \"/\"");
  size_t start = 1;
  while (start <= url.path.size()) {
    size_t end = url.path.find('/', start);
    if (end == std::string::npos) end = url.path.size();
    fuzz_check(!is_dot_segment(url.path.substr(start, end - start)),
               "a normalised path keeps a dot segment");
    start = end + 1;
  }
}

}  // namespace

void fuzz_one_input(const uint8_t* data, size_t size) {
  const auto url = app_update::parse_url(as_text(data, size));
  if (!url) return;
  const std::string text = app_update::url_text(*url);
  const auto again = app_update::parse_url(text);
  fuzz_check(again.has_value(), "a normalised address does not parse");
  fuzz_check(app_update::url_text(*again) == text, "a normalised address changes when parsed again");
  if (!url->host.empty()) check_normal_form(*url, text);

  for (std::string_view file_name : kFileNames) {
    const bool accepted =
        app_update::check_update_endpoint(*url, file_name, "地址", kTrustedHosts).has_value();
    fuzz_check(accepted == app_update::check_update_endpoint(*again, file_name, "地址", kTrustedHosts)
                               .has_value(),
               "the address rule judges an address and its normalised text differently");
    if (!accepted) continue;
    const std::string expected_start = "https://" + url->host;
    fuzz_check(text.starts_with(expected_start) &&
                   (text.size() == expected_start.size() || text[expected_start.size()] == '/' ||
                    text[expected_start.size()] == ':'),
               "an accepted address is not https to its host without credentials");
    fuzz_check(url->host == kTrustedHosts[0] || url->host == kTrustedHosts[1],
               "an accepted address names an untrusted host");
  }
}

}  // namespace velmor::fuzz::update_url
