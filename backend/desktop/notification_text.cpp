// Character-wise cleaning over UTF-8.
#include "desktop/notification_text.h"

#include <array>
#include <cstdint>

#include "base/utf8.h"
#include "base/white_space.h"
#include "desktop/messages.h"

namespace velmor::desktop {
namespace {

// Turns a raw failure text into one fit to show: a keyword match replaces it whole, otherwise it
// is walked one UTF-8 sequence at a time, filtered, cut and trimmed. Keywords must be lower case,
// because they are searched for in a lower-cased copy.
constexpr std::array<std::string_view, 6> kKeywords = {"token",   "password", "secret",
                                                       "api_key", "apikey",   "cookie"};

// The code point of a well-formed sequence.
std::uint32_t code_point(std::string_view seq) {
  const auto b0 = static_cast<unsigned char>(seq[0]);
  if (seq.size() == 1) return b0;
  // The shift leaves the lead byte's payload bits: for E2 82 AC the mask is 0x0F, giving 2, and
  // the loop then builds 0x82 and 0x20AC.
  std::uint32_t cp = b0 & (0xFF >> (seq.size() + 1));
  for (size_t i = 1; i < seq.size(); ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(seq[i]) & 0x3F);
  return cp;
}

bool is_control(std::uint32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string sanitize_notification_text(std::string_view text, size_t limit) {
  std::string out;
  size_t kept = 0;
  for (size_t i = 0; i < text.size() && kept < limit;) {
    const Utf8Step step = utf8_step(text, i);
    const std::string_view seq = text.substr(i, step.length);
    i += step.length;
    if (!step.valid) {
      // Each ill-formed step becomes one U+FFFD and counts towards the limit.
      out += "\xEF\xBF\xBD";
    } else if (is_control(code_point(seq))) {
      // Skips the count as well: with limit 3, "a\nbcd" gives "abc".
      continue;
    } else {
      out += seq;
    }
    ++kept;
  }
  return out;
}

std::string redact_failure_text(std::string_view text, size_t limit) {
  const std::string lower = ascii_lower(text);
  for (std::string_view keyword : kKeywords) {
    // The whole text is searched before any cut, so a keyword beyond the limit still counts.
    if (lower.find(keyword) != std::string::npos) return std::string(msg::kRedactedNotice);
  }
  // Trimming follows the cut, so leading spaces use up the limit: "  abc" with limit 3 gives "a".
  const std::string cut = sanitize_notification_text(text, limit);
  return std::string(trim_white_space(cut));
}

}  // namespace velmor::desktop
