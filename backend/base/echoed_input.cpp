// echoed_input.
#include "base/echoed_input.h"

#include "base/utf8.h"

namespace velmor {

// Walks the text one UTF-8 sequence at a time to find the cut, so a text over the limit in bytes
// but not in characters still returns whole.
std::string echoed_input(std::string_view text) {
  if (text.size() <= kEchoedInputLimit) return std::string(text);  // at most that many characters
  size_t at = 0;
  for (size_t count = 0; at < text.size() && count < kEchoedInputLimit; ++count) {
    at += utf8_step(text, at).length;
  }
  if (at >= text.size()) return std::string(text);
  std::string out(text.substr(0, at));
  out += "…";
  return out;
}

}  // namespace velmor
