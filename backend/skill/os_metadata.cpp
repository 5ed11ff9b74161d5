// is_os_metadata_file.
#include "skill/os_metadata.h"

#include <string>

#include "base/path_compare.h"

namespace velmor::skill {

bool is_os_metadata_file(std::string_view path) {
  const auto name = path_file_name(path);
  if (!name) return false;
  // Only ASCII letters change case; any other byte, including those of other scripts, stays.
  std::string lower(*name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == "desktop.ini" || lower == ".ds_store" || lower == "thumbs.db" ||
         lower.starts_with("._");
}

bool is_os_metadata_file(const std::filesystem::path& path) {
  return is_os_metadata_file(std::string_view(path.native()));
}

}  // namespace velmor::skill
