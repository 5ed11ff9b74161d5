// match_reusable_files.
#include "fs/reusable_files.h"

#include <string_view>
#include <unordered_map>

namespace velmor::fs {

ReusableFiles match_reusable_files(const std::filesystem::path& folder,
                                   std::span<const records::ManifestFile> earlier,
                                   std::span<const records::ManifestFile> files) {
  std::unordered_map<std::string_view, const records::ManifestFile*> by_path;
  by_path.reserve(earlier.size());
  for (const records::ManifestFile& file : earlier) by_path.emplace(file.path, &file);
  ReusableFiles reuse{folder, std::vector<bool>(files.size(), false)};
  for (size_t i = 0; i < files.size(); ++i) {
    const auto found = by_path.find(files[i].path);
    reuse.reusable[i] = found != by_path.end() && found->second->blob_hash == files[i].blob_hash &&
                        found->second->executable == files[i].executable;
  }
  return reuse;
}

}  // namespace velmor::fs
