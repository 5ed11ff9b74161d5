// What every failure of the stored-JSON reader must look like.
#pragma once

#include <string_view>

#include "fuzz/fuzz_targets.h"

namespace velmor::fuzz {

// The message ends with " at line {l} column {c}", in decimal.
inline void check_stored_failure_text(std::string_view text) {
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const size_t at = text.rfind(" at line ");
  fuzz_check(at != std::string_view::npos, "a stored-JSON failure has no position");
  const std::string_view position = text.substr(at + 9);
  const size_t column = position.find(" column ");
  fuzz_check(column != std::string_view::npos && digits(position.substr(0, column)) &&
                 digits(position.substr(column + 8)),
             "a stored-JSON failure's position is not \"line {l} column {c}\"");
}

}  // namespace velmor::fuzz
