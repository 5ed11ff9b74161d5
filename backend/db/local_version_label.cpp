// Version labels of local versions.
#include "db/local_version_label.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace velmor::db {

// Derives the next version label from the labels already in use. Each label is reduced to the
// signed number before its first dot, the highest of these is found, and the next label is built
// one above it; labels without such a number are passed over.
std::optional<std::int64_t> parse_major_version(std::string_view label) {
  std::string_view major = label.substr(0, label.find('.'));
  // from_chars takes a "-" but no "+"; the digits after the sign are checked here so that
  // "+-1" or "-+1" never pass.
  std::string_view digits = major;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  if (major.front() == '+') major.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(major.data(), major.data() + major.size(), value);
  // A digit string too large for 64 bits passes the check above but makes from_chars report an
  // error, so it counts as having no major number.
  if (error != std::errc() || end != major.data() + major.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> highest_major_version(std::span<const std::string> labels) {
  std::optional<std::int64_t> highest;
  for (const std::string& label : labels) {
    const auto major = parse_major_version(label);
    // The comparison is numeric, so "10.0.0" ranks above "9.0.0", which text order would reverse.
    if (major && (!highest || *major > *highest)) highest = major;
  }
  return highest;
}

std::optional<std::string> next_local_version_label(std::span<const std::string> labels) {
  const std::optional<std::int64_t> highest = highest_major_version(labels);
  if (!highest) return std::string("1.0.0");
  // Must come before the addition, because signed overflow is undefined. Otherwise "2.1", "beta"
  // and "10.0.0" give 10 + 1, hence "11.0.0".
  if (*highest == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return fmt::format("{}.0.0", *highest + 1);
}

}  // namespace velmor::db
