// remove_index_temporaries.
#include "cloud/index_temporaries.h"

#include <string>
#include <vector>

#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "library_store/index_files.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;

// Clears leftover temporary files out of the space folders, one level below the claims folder.
// remove_index_temporaries checks each folder on the way down with lstat, lets
// is_index_temporary_name judge the names, and examines each match once more before unlinking it.
// Nothing here compares a file's age or owner, so a temporary that a running index write has not
// yet renamed would match as well.
constexpr std::string_view kTempMarker = ".tmp-";
constexpr size_t kUuidLength = 36;

bool is_real_dir(platform::FileOps& ops, const stdfs::path& path) {
  const auto found = ops.lstat(path);
  return found && found->type == platform::EntryType::Directory;
}

// A folder that cannot be listed counts as empty, so the sweep goes on with the next one.
std::vector<std::string> names_in(platform::FileOps& ops, const stdfs::path& folder) {
  auto names = ops.list_dir(folder);
  return names ? std::move(*names) : std::vector<std::string>();
}

}  // namespace

bool is_index_temporary_name(std::string_view name) {
  // The marker and UUID take 5 + 36 = 41 characters, so a name needs at least 42 to have something
  // before them. This also keeps the subtraction below from wrapping. For "demo.tmp-<uuid>", 45
  // characters long, the marker is expected at 4.
  if (name.size() <= kTempMarker.size() + kUuidLength) return false;
  const size_t marker = name.size() - kUuidLength - kTempMarker.size();
  return name.substr(marker, kTempMarker.size()) == kTempMarker &&
         is_uuid_text(name.substr(marker + kTempMarker.size()));
}

size_t remove_index_temporaries(const stdfs::path& library_root, platform::FileOps& ops) {
  const auto folder = library_store::resolve_claims_folder(library_root);
  if (!folder || !is_real_dir(ops, folder->claims.parent_path()) ||
      !is_real_dir(ops, folder->claims)) {
    return 0;
  }
  size_t removed = 0;
  for (const std::string& space : names_in(ops, folder->claims)) {
    const stdfs::path space_dir = folder->claims / space;
    if (!is_real_dir(ops, space_dir)) continue;
    for (const std::string& name : names_in(ops, space_dir)) {
      if (!is_index_temporary_name(name)) continue;
      const stdfs::path file = space_dir / name;
      const auto found = ops.lstat(file);
      if (!found || found->type != platform::EntryType::RegularFile) continue;
      if (auto gone = ops.unlink(file); !gone) {
        logger("velmor_lib::recovery")
            ->warn("could not remove {}: {}", path_text(file), io_error_text(gone.error()));
        continue;
      }
      ++removed;
    }
  }
  return removed;
}

}  // namespace velmor::cloud
