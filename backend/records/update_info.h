// The results of the signed self-update commands: an available update (or null, written by the
// command itself, when there is none) and a downloaded, verified package.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "records/record_fields.h"

namespace velmor::records {

struct AppUpdateInfo {
  std::string current_version;      // the running program's version
  std::string version;              // the version offered
  std::optional<std::string> date;  // the release date the update manifest gives
  std::optional<std::string> body;  // the release notes the update manifest gives

  static constexpr auto json_fields() {
    return std::tuple{field("currentVersion", &AppUpdateInfo::current_version),
                      field("version", &AppUpdateInfo::version),
                      field("date", &AppUpdateInfo::date), field("body", &AppUpdateInfo::body)};
  }
};

struct DownloadedUpdate {
  std::string version;
  std::string file_path;  // where the package was stored
  uint64_t size = 0;      // the package's size in bytes

  static constexpr auto json_fields() {
    return std::tuple{field("version", &DownloadedUpdate::version),
                      field("filePath", &DownloadedUpdate::file_path),
                      field("size", &DownloadedUpdate::size)};
  }
};

}  // namespace velmor::records
