// Long texts for tests: a piece written many times over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmor::testing {

inline std::string repeated_text(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace velmor::testing
