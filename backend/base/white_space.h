// Trimming by the Unicode White_Space property (tab to carriage return, blank, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). A byte-order mark is not
// white space.
#pragma once

#include <string_view>

namespace velmor {

// `text` without white space at either end; bytes that are not UTF-8 are never white space.
std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or nothing but white space.
bool is_blank(std::string_view text);

}  // namespace velmor
