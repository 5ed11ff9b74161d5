// The argument lists of the command handlers in this folder, read with records::read_args. They
// live here, not in the handlers' files, so the argument-reader fuzz target reads exactly these.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "records/record_fields.h"

namespace velmor::commands {

struct PathArgs {
  std::string path;
  static constexpr auto arg_fields() { return std::tuple{records::field("path", &PathArgs::path)}; }
};

struct PathsArgs {
  std::vector<std::string> paths;
  static constexpr auto arg_fields() { return std::tuple{records::field("paths", &PathsArgs::paths)}; }
};

struct EndpointArgs {
  std::string endpoint;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("endpoint", &EndpointArgs::endpoint)};
  }
};

struct VersionedEndpointArgs {
  std::string endpoint;
  std::string expected_version;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("endpoint", &VersionedEndpointArgs::endpoint),
                      records::field("expectedVersion", &VersionedEndpointArgs::expected_version)};
  }
};

struct NotificationArgs {
  std::string title;
  std::string message;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("title", &NotificationArgs::title),
                      records::field("message", &NotificationArgs::message)};
  }
};

struct ExportArgs {
  std::string path;
  std::vector<std::uint8_t> bytes;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("path", &ExportArgs::path),
                      records::field("bytes", &ExportArgs::bytes)};
  }
};

struct ScanStateArgs {
  std::map<std::string, int64_t> first_seen;
  std::vector<std::string> last_scan_paths;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("firstSeen", &ScanStateArgs::first_seen),
                      records::field("lastScanPaths", &ScanStateArgs::last_scan_paths)};
  }
};

struct SkillFileArgs {
  std::string root_path;
  std::string relative_path;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("rootPath", &SkillFileArgs::root_path),
                      records::field("relativePath", &SkillFileArgs::relative_path)};
  }
};

struct TokenArgs {
  std::string token;
  static constexpr auto arg_fields() { return std::tuple{records::field("token", &TokenArgs::token)}; }
};

}  // namespace velmor::commands
