// The one test for control characters in path texts that arrive from outside: a NUL would cut a
// path short at the system call, and the other C0 characters have no business in a skill path.
#pragma once

#include <algorithm>
#include <string_view>

namespace velmor {

// True when `text` holds any of U+0000 to U+001F.
inline bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace velmor
