// Structural scanning of JSON text without building a document: checks the text once and finds
// the members of an object as raw value spans, so large values (byte arrays) can be read later by
// a streaming reader.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velmor::records {

// Values nested deeper than this are refused, so hostile input cannot exhaust the stack.
inline constexpr int kMaxJsonDepth = 256;

struct JsonMember {
  std::string key;         // unescaped
  std::string_view value;  // raw JSON text of the value, without surrounding blanks
};

// Where and why a text is not JSON.
struct ScanFault {
  std::string_view what;  // a short English description
  size_t at = 0;          // byte index of the fault
};

// Checks that `text` starts, after blanks, with one complete JSON value and returns that value's
// span; whatever follows the value is not looked at.
std::expected<std::string_view, ScanFault> scan_json_prefix(std::string_view text);

// Checks that `text` is exactly one JSON value (blanks around it allowed) and returns the value's
// span. Fails with "<fault> at byte <n>".
Result<std::string_view> scan_json_value(std::string_view text);

// Splits a JSON object text into its members in document order (duplicates kept). Fails when the
// text is not valid JSON or not an object.
Result<std::vector<JsonMember>> split_json_object(std::string_view text);

// Unescapes the body of a JSON string given with its quotes; the text must already be valid.
// An escaped lone surrogate becomes U+FFFD.
std::string unescape_json_string(std::string_view quoted);

}  // namespace velmor::records
