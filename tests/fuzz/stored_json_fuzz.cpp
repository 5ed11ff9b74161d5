// The stored-JSON reader with every type the program stores as JSON text: a local version's
// manifest and the two scan-state values. Checks that every failure ends with its position, that
// what was read is written and read back unchanged, and that a text nlohmann also accepts gives
// what nlohmann reads.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "fuzz/stored_text_checks.h"
#include "records/manifest.h"
#include "records/record_write.h"
#include "records/stored_json.h"

namespace velmor::fuzz::stored_json {
namespace {

template <class T>
std::optional<T> read_stored(std::string_view text) {
  auto read = records::parse_stored_json<T>(text);
  if (!read) {
    check_stored_failure_text(read.error().text);
    return std::nullopt;
  }
  auto again = records::parse_stored_json<T>(records::to_json(*read));
  fuzz_check(again.has_value(), "a stored value's written form does not read back");
  fuzz_check(*again == *read, "a stored value's written form reads back changed");
  return std::move(*read);
}

}  // namespace

void fuzz_one_input(const uint8_t* data, size_t size) {
  const std::string_view text = as_text(data, size);
  const auto reference = nlohmann::json::parse(text, nullptr, false);

  if (auto manifest = records::parse_skill_manifest(text)) {
    fuzz_check(records::parse_skill_manifest(records::serialize_skill_manifest(*manifest)) == *manifest,
               "a stored manifest's written form reads back changed");
  } else {
    check_stored_failure_text(manifest.error().text);
  }

  if (auto paths = read_stored<std::vector<std::string>>(text);
      paths && !reference.is_discarded() && reference.is_array()) {
    fuzz_check(reference.get<std::vector<std::string>>() == *paths,
               "stored scan paths differ from nlohmann's");
  }
  if (auto first_seen = read_stored<std::map<std::string, int64_t>>(text);
      first_seen && !reference.is_discarded() && reference.is_object()) {
    std::map<std::string, int64_t> expected;
    for (const auto& [key, value] : reference.items()) expected[key] = value.get<int64_t>();
    fuzz_check(expected == *first_seen, "stored first-seen times differ from nlohmann's");
  }
}

}  // namespace velmor::fuzz::stored_json
