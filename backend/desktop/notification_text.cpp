// Character-wise cleaning over UTF-8.
#include "desktop/notification_text.h"

#include <array>
#include <cstdint>

#include "base/utf8.h"
#include "desktop/messages.h"

namespace velmor::desktop {
namespace {

constexpr std::array<std::string_view, 6> kKeywords = {"token",   "password", "secret",
                                                       "api_key", "apikey",   "cookie"};

// The code point of a well-formed sequence.
std::uint32_t code_point(std::string_view seq) {
  const auto b0 = static_cast<unsigned char>(seq[0]);
  if (seq.size() == 1) return b0;
  std::uint32_t cp = b0 & (0xFF >> (seq.size() + 1));
  for (size_t i = 1; i < seq.size(); ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(seq[i]) & 0x3F);
  return cp;
}

bool is_control(std::uint32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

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
      out += "\xEF\xBF\xBD";
    } else if (is_control(code_point(seq))) {
      continue;
    } else {
      out += seq;
    }
    ++kept;
  }
  return out;
}

std::string_view trim_unicode_white_space(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  // Leading: step forward one sequence at a time.
  while (begin < end) {
    const Utf8Step step = utf8_step(text, begin);
    if (!step.valid || !is_white_space(code_point(text.substr(begin, step.length)))) break;
    begin += step.length;
  }
  // Trailing: find the start of the last sequence (continuation bytes are 10xxxxxx).
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const Utf8Step step = utf8_step(text, start);
    if (!step.valid || start + step.length != end ||
        !is_white_space(code_point(text.substr(start, step.length)))) {
      break;
    }
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string redact_failure_text(std::string_view text, size_t limit) {
  const std::string lower = ascii_lower(text);
  for (std::string_view keyword : kKeywords) {
    if (lower.find(keyword) != std::string::npos) return std::string(messages::kRedactedNotice);
  }
  const std::string cut = sanitize_notification_text(text, limit);
  return std::string(trim_unicode_white_space(cut));
}

}  // namespace velmor::desktop
