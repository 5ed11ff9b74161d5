// Arguments are small objects (texts, flags) except the clipboard picture, whose byte array is
// read straight from the raw member text.
#include "host/gtk/host_arguments.h"

#include <fmt/format.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "records/json_scan.h"

namespace velmor::host::gtk {
namespace {

using Json = nlohmann::json;

// Turns the JSON argument text of a host operation into typed values, or into an error naming the
// operation. Text and dialog options go through a parsed document, in which an absent member and a
// null one count the same; the byte array skips the document and is scanned number by number from
// the member's raw text. The public readers build on the helpers here, and an error from a helper
// is handed up with its message unchanged. Each call reads the argument text afresh, so no state
// is kept between calls.
std::unexpected<Error> invalid(std::string_view key, std::string_view operation,
                               std::string_view cause) {
  return fail(fmt::format("invalid args `{}` for command `{}`: {}", key, operation, cause));
}

// Empty text counts as an object without members, so an operation called without arguments reports
// a missing key and not bad JSON. Parsing runs with exceptions off: malformed text comes back as a
// discarded value and gets the same error as an array or a number.
Result<Json> parse_object(std::string_view args_json, std::string_view operation) {
  if (args_json.empty()) return Json::object();
  Json parsed = Json::parse(args_json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return fail(fmt::format("invalid args for command `{}`: expected a JSON object", operation));
  }
  return parsed;
}

// The last occurrence of `key` wins, as for every other command.
Result<std::optional<std::string_view>> raw_member(std::string_view args_json, std::string_view key,
                                                   std::string_view operation) {
  if (args_json.empty()) return std::optional<std::string_view>();
  auto members = records::split_json_object(args_json);
  if (!members) {
    return fail(fmt::format("invalid args for command `{}`: expected a JSON object", operation));
  }
  std::optional<std::string_view> found;
  // Runs through to the end without stopping at a match, which is what lets a later duplicate
  // replace an earlier one.
  for (const auto& member : *members) {
    if (member.key == key) found = member.value;
  }
  return found;
}

// Null gives an empty list, which is how a dialog filter without extensions passes; one item that
// is not a string fails the whole list.
Result<std::vector<std::string>> text_list(const Json& value, std::string_view key,
                                           std::string_view operation) {
  std::vector<std::string> out;
  if (value.is_null()) return out;
  if (!value.is_array()) return invalid(key, operation, "expected a sequence");
  for (const Json& item : value) {
    if (!item.is_string()) return invalid(key, operation, "expected a string");
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

Result<std::optional<std::string>> optional_text_argument(std::string_view args_json,
                                                          std::string_view key,
                                                          std::string_view operation) {
  auto args = parse_object(args_json, operation);
  if (!args) return fail(args.error());
  const auto found = args->find(key);
  if (found == args->end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return invalid(key, operation, "expected a string");
  return std::optional<std::string>(found->get<std::string>());
}

// Adds one rule to the optional reader: nullopt, and so also an explicit null, becomes the missing
// key error.
Result<std::string> text_argument(std::string_view args_json, std::string_view key,
                                  std::string_view operation) {
  auto text = optional_text_argument(args_json, key, operation);
  if (!text) return fail(text.error());
  if (!text->has_value()) {
    return invalid(key, operation, fmt::format("missing required key {}", key));
  }
  return std::move(**text);
}

Result<std::vector<std::uint8_t>> byte_array_argument(std::string_view args_json,
                                                      std::string_view key,
                                                      std::string_view operation) {
  auto raw = raw_member(args_json, key, operation);
  if (!raw) return fail(raw.error());
  if (!raw->has_value()) {
    return invalid(key, operation, fmt::format("missing required key {}", key));
  }
  std::string_view text = **raw;
  // Unlike in text_argument, a null member is not reported as missing: its raw text is present but
  // does not begin with a bracket.
  if (text.empty() || text.front() != '[') return invalid(key, operation, "expected a sequence");
  std::vector<std::uint8_t> bytes;
  size_t at = 1;
  auto skip_blanks = [&] {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r')) {
      ++at;
    }
  };
  skip_blanks();
  // Handles the empty array up front, because the loop below expects a number before each closing
  // bracket.
  if (at < text.size() && text[at] == ']') return bytes;
  // For [7, 20] the first round stores 7 and steps over the comma; the second skips the blank,
  // stores 20 and returns at the bracket.
  while (at < text.size()) {
    skip_blanks();
    const size_t start = at;
    while (at < text.size() &&
           std::string_view(",] \n\t\r").find(text[at]) == std::string_view::npos) {
      ++at;
    }
    const std::string_view element = text.substr(start, at - start);
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(element.data(), element.data() + element.size(), value);
    // The number must fill the element and fit a byte: 255 passes, while 256, -1, 1.5 and the
    // empty element in [1,] fail.
    if (error != std::errc() || end != element.data() + element.size() || value > 255) {
      return invalid(key, operation, fmt::format("invalid element {}, expected u8", element));
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
    skip_blanks();
    if (at < text.size() && text[at] == ']') return bytes;
    ++at;  // the comma
  }
  return invalid(key, operation, "expected a sequence");
}

// Errors about a field inside the object name `options` as the key, not the field itself. Fields
// that are absent or null keep the defaults of DialogOptions.
Result<DialogOptions> dialog_options_argument(std::string_view args_json,
                                              std::string_view operation) {
  auto args = parse_object(args_json, operation);
  if (!args) return fail(args.error());
  DialogOptions options;
  const auto found = args->find("options");
  if (found == args->end() || found->is_null()) return options;
  if (!found->is_object()) return invalid("options", operation, "expected a map");
  const Json& object = *found;
  auto text = [&](const char* name, std::string& out) -> Result<void> {
    const auto item = object.find(name);
    if (item == object.end() || item->is_null()) return {};
    if (!item->is_string()) return invalid("options", operation, "expected a string");
    out = item->get<std::string>();
    return {};
  };
  auto flag = [&](const char* name, bool& out) -> Result<void> {
    const auto item = object.find(name);
    if (item == object.end() || item->is_null()) return {};
    if (!item->is_boolean()) return invalid("options", operation, "expected a boolean");
    out = item->get<bool>();
    return {};
  };
  if (auto r = text("title", options.title); !r) return fail(r.error());
  if (auto r = text("defaultPath", options.default_path); !r) return fail(r.error());
  if (auto r = flag("directory", options.directory); !r) return fail(r.error());
  if (auto r = flag("multiple", options.multiple); !r) return fail(r.error());
  if (const auto filters = object.find("filters"); filters != object.end() && !filters->is_null()) {
    if (!filters->is_array()) return invalid("options", operation, "expected a sequence");
    for (const Json& filter : *filters) {
      if (!filter.is_object()) return invalid("options", operation, "expected a map");
      FileFilter entry;
      // A name that is absent or not a string leaves the filter's name empty and is no error.
      if (const auto name = filter.find("name"); name != filter.end() && name->is_string()) {
        entry.name = name->get<std::string>();
      }
      auto extensions = text_list(filter.value("extensions", Json()), "options", operation);
      if (!extensions) return fail(extensions.error());
      entry.extensions = std::move(*extensions);
      options.filters.push_back(std::move(entry));
    }
  }
  return options;
}

}  // namespace velmor::host::gtk
