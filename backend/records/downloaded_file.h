// One file of a skill downloaded by the web interface: its path as the manifest spells it and its
// bytes. The `files` argument of the cloud install and update commands is an array of these; the
// bytes are read straight from the argument text (json_read.h, byte arrays).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/record_fields.h"

namespace velmor::records {

struct DownloadedSkillFile {
  std::string path;
  std::vector<uint8_t> content;

  static constexpr std::string_view kJsonName = "DownloadedSkillFile";
  static constexpr auto json_fields() {
    return std::tuple{field("path", &DownloadedSkillFile::path),
                      field("content", &DownloadedSkillFile::content)};
  }
  bool operator==(const DownloadedSkillFile&) const = default;
};

}  // namespace velmor::records
