// Walking the members and elements of JSON text that the scanner has already accepted. Nothing is
// checked again and nothing is built: values come out as raw spans, one at a time, and skipping a
// value is a flat loop, so no input can make the walk recurse.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmor::records {

// Index just past the valid JSON value that starts at text[at].
size_t skip_json_value(std::string_view text, size_t at);

// The elements of an array span ("[...]"), in order.
class ArrayCursor {
 public:
  explicit ArrayCursor(std::string_view array);
  // Sets `element` to the next element's span; false after the last one.
  bool next(std::string_view& element);

 private:
  std::string_view text_;
  size_t pos_ = 1;
};

// The members of an object span ("{...}"), in document order.
class ObjectCursor {
 public:
  explicit ObjectCursor(std::string_view object);
  // Sets `key` to the member's quoted key and `value` to its value's span; false after the last.
  bool next(std::string_view& key, std::string_view& value);

 private:
  std::string_view text_;
  size_t pos_ = 1;
};

}  // namespace velmor::records
