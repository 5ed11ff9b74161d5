// Numbering of local versions: a folder's versions are labelled "1.0.0", "2.0.0", ... and the
// next label is one major number above the highest major number among the folder's labels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmor::db {

// The label's major number: the text before the first "." (the whole text without one) read as
// a signed decimal: an optional "+" or "-", then one or more ASCII digits and nothing else, within
// the signed 64-bit range. Anything else ("", a lone sign, "beta", " 1") has no major number.
std::optional<std::int64_t> parse_major_version(std::string_view label);

// The largest major number among the labels that have one; absent when none has.
std::optional<std::int64_t> highest_major_version(std::span<const std::string> labels);

// "{N}.0.0" with N one above highest_major_version(labels), or 1 when no label has a major
// number. Absent when the highest major number is already the largest 64-bit value: no label
// above it can be made.
std::optional<std::string> next_local_version_label(std::span<const std::string> labels);

}  // namespace velmor::db
