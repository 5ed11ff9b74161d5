// Random identifiers for rows, staged folders and temporary files.
#pragma once

#include <string>
#include <string_view>

namespace velmor {

// A random UUID v4 as lower-case hyphenated text (36 characters).
std::string uuid_text();

// Whether `text` has the form uuid_text writes: 36 characters, lower-case hex digits with hyphens
// after the 8th, 12th, 16th and 20th.
bool is_uuid_text(std::string_view text);

}  // namespace velmor
