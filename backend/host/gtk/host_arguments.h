// Reading the JSON arguments of the host operations the web interface calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velmor::host::gtk {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// The "options" object of plugin:dialog|open and plugin:dialog|save.
struct DialogOptions {
  std::string title;
  std::string default_path;
  bool directory = false;
  bool multiple = false;
  std::vector<FileFilter> filters;
};

// The text argument `key` of `operation`. Failures:
// "invalid args `{key}` for command `{operation}`: missing required key {key}" or
// "...: expected a string".
[[nodiscard]] Result<std::string> text_argument(std::string_view args_json, std::string_view key,
                                                std::string_view operation);

// The byte array argument `key` (a JSON array of integers 0 to 255), read without building a
// document. Failures name the first bad element.
[[nodiscard]] Result<std::vector<std::uint8_t>> byte_array_argument(std::string_view args_json,
                                                                    std::string_view key,
                                                                    std::string_view operation);

// The optional "options" object; absent or null gives the defaults.
[[nodiscard]] Result<DialogOptions> dialog_options_argument(std::string_view args_json,
                                                            std::string_view operation);

// The optional text argument `key`, or nullopt when it is absent or null.
[[nodiscard]] Result<std::optional<std::string>> optional_text_argument(std::string_view args_json,
                                                                        std::string_view key,
                                                                        std::string_view operation);

}  // namespace velmor::host::gtk
