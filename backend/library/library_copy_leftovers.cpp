// note_library_copy_leftovers.
#include "library/library_copy_leftovers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fs/staged_copy_names.h"
#include "library_store/library_layout.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

bool is_real_folder(const stdfs::path& path, platform::FileOps& ops) {
  const auto found = ops.lstat(path);
  return found && found->type == platform::EntryType::Directory;
}

// The names of `folder`, or none when it is not a real folder or cannot be listed.
std::vector<std::string> names_in(const stdfs::path& folder, platform::FileOps& ops) {
  if (!is_real_folder(folder, ops)) return {};
  auto names = ops.list_dir(folder);
  return names ? std::move(*names) : std::vector<std::string>{};
}

size_t note_in(const stdfs::path& folder, const std::vector<std::string>& names,
               fs::DeferredRemovals& later) {
  size_t noted = 0;
  for (const std::string& name : names) {
    const auto id = fs::staged_copy_id(name);
    if (!id) continue;
    if (std::find(names.begin(), names.end(), fs::staged_backup_name(*id)) != names.end()) continue;
    later.add(folder / name);
    ++noted;
  }
  return noted;
}

}  // namespace

size_t note_library_copy_leftovers(const stdfs::path& given_root, fs::DeferredRemovals& later,
                                   platform::FileOps& ops) {
  // Commands move into the root as resolved, so a root that is itself a link is followed.
  const auto canonical = ops.canonical(given_root);
  if (!canonical) return 0;
  const stdfs::path& root = *canonical;
  size_t noted = note_in(root, names_in(root, ops), later);
  const stdfs::path spaces = library_store::library_spaces_dir(root);
  for (const std::string& space : names_in(spaces, ops)) {
    const stdfs::path folder = spaces / space;
    noted += note_in(folder, names_in(folder, ops), later);
  }
  return noted;
}

}  // namespace velmor::library
