// The results of the signed-update commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "records/record_fields.h"

namespace velmor::records {

// An update that is available.
struct AppUpdateInfo {
  // Plain result records for the update commands, each pairing its members with their JSON keys in
  // json_fields() and comparing member by member.
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;

  // The keys are spelled out because they differ from the C++ names, as with current_version and
  // "currentVersion".
  static constexpr auto json_fields() {
    return std::tuple{field("currentVersion", &AppUpdateInfo::current_version),
                      field("version", &AppUpdateInfo::version),
                      field("date", &AppUpdateInfo::date), field("body", &AppUpdateInfo::body)};
  }
  bool operator==(const AppUpdateInfo&) const = default;
};

// A downloaded and verified update package.
struct DownloadedUpdate {
  std::string version;
  std::string file_path;
  std::uint64_t size = 0;

  // A new member must be added here by hand to get a JSON key, whereas the defaulted operator==
  // includes it by itself.
  static constexpr auto json_fields() {
    return std::tuple{field("version", &DownloadedUpdate::version),
                      field("filePath", &DownloadedUpdate::file_path),
                      field("size", &DownloadedUpdate::size)};
  }
  bool operator==(const DownloadedUpdate&) const = default;
};

}  // namespace velmor::records
