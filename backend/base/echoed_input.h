// Error texts that quote what the caller sent: a name, an action, a path. The caller may send
// anything, so a quote is cut short and the error line stays readable whatever came in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmor {

inline constexpr size_t kEchoedInputLimit = 1000;  // characters (code points)

// `text` unchanged when it holds at most kEchoedInputLimit characters, else its first
// kEchoedInputLimit characters followed by "…". Never splits a UTF-8 sequence; an ill-formed
// part counts as one character, as a lossy conversion would show it.
std::string echoed_input(std::string_view text);

}  // namespace velmor
