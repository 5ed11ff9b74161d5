// UTF-8 sequence checking and lossy conversion of byte texts (paths, JSON strings).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmor {

struct Utf8Step {
  size_t length = 1;  // bytes taken: the whole sequence, or the ill-formed part to replace
  bool valid = true;
};

// Looks at the sequence that starts at s[i] (i < s.size()). A well-formed sequence is taken whole;
// otherwise the step is its maximal ill-formed part (at least one byte), which a lossy conversion
// replaces by one U+FFFD, as the Unicode standard recommends.
Utf8Step utf8_step(std::string_view s, size_t i);

// True when every sequence in `bytes` is well-formed.
bool is_valid_utf8(std::string_view bytes);

// `bytes` as valid UTF-8: each ill-formed part becomes one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace velmor
