// Files the operating system's file browsers leave in folders; they are never skill content.
#pragma once

#include <filesystem>
#include <string_view>

namespace velmor::skill {

// True when the last component of `path` is desktop.ini, .DS_Store or Thumbs.db (ASCII letters
// in any case), or begins with "._". Other names beginning with "." (.git, .env) are content.
bool is_os_metadata_file(std::string_view path);
bool is_os_metadata_file(const std::filesystem::path& path);

}  // namespace velmor::skill
