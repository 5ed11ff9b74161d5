// White space matched on its UTF-8 bytes: every White_Space character is at most three bytes.
#include "base/white_space.h"

#include <array>

namespace velmor {
namespace {

// The multi-byte White_Space characters in UTF-8.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool is_narrow_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The byte length of the white-space character that `text` begins with (end_side false) or ends
// with (end_side true), or 0.
size_t white_space_at(std::string_view text, bool end_side) {
  if (text.empty()) return 0;
  if (is_narrow_space(end_side ? text.back() : text.front())) return 1;
  const auto matches = [&](std::string_view space) {
    return end_side ? text.ends_with(space) : text.starts_with(space);
  };
  for (const std::string_view space : kWideSpaces) {
    if (matches(space)) return space.size();
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (const size_t n = white_space_at(text, false)) text.remove_prefix(n);
  while (const size_t n = white_space_at(text, true)) text.remove_suffix(n);
  return text;
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace velmor
