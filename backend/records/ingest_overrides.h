// What the user chose for a skill taken into the library: display texts, icon and tags. Read
// from the optional `overrides` argument of the ingest; the reader checks only JSON types, the
// ingest judges the values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/record_fields.h"

namespace velmor::records {

struct IngestOverrides {
  std::optional<std::string> display_name;
  std::optional<std::string> display_description;
  std::optional<std::string> display_version;
  std::optional<std::string> icon;
  std::optional<std::string> icon_blob_ref;
  std::vector<std::string> tags;  // absent gives none; null is refused

  static constexpr std::string_view kJsonName = "IngestOverrides";
  static constexpr auto json_fields() {
    return std::tuple{field("displayName", &IngestOverrides::display_name),
                      field("displayDescription", &IngestOverrides::display_description),
                      field("displayVersion", &IngestOverrides::display_version),
                      field("icon", &IngestOverrides::icon),
                      field("iconBlobRef", &IngestOverrides::icon_blob_ref),
                      defaulted("tags", &IngestOverrides::tags)};
  }
  bool operator==(const IngestOverrides&) const = default;
};

}  // namespace velmor::records
