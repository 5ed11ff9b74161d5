// Shared helpers of the argument-reader tests: run a reader on an argument payload and show the
// outcome as one text ("ok <value as JSON>" or the failure text).
#pragma once

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

#include "records/arg_reader.h"
#include "records/record_write.h"

namespace velmor::records::testing {

// The argument failure as the page must see it, spelled out here independently of the program.
inline std::string invalid_args(std::string_view command, std::string_view key,
                                std::string_view cause) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(cause);
}

inline std::string missing_key(std::string_view command, std::string_view key) {
  return invalid_args(
      command, key,
      "command " + std::string(command) + " missing required key " + std::string(key));
}

template <class T>
std::string required_outcome(std::string_view command, std::string payload, std::string_view key) {
  const auto args = CommandArgs::from_json(std::string(command), std::move(payload));
  const auto value = read_arg<T>(args, key);
  if (!value) return value.error().text;
  return "ok " + to_json(*value);
}

template <class T>
std::string optional_outcome(std::string_view command, std::string payload, std::string_view key) {
  const auto args = CommandArgs::from_json(std::string(command), std::move(payload));
  const auto value = read_optional_arg<T>(args, key);
  if (!value) return value.error().text;
  return "ok " + to_json(*value);
}

struct OutcomeCase {
  std::string name;
  std::string payload;
  std::string want;  // "ok <JSON of the value read>" or the whole failure text
};

}  // namespace velmor::records::testing
