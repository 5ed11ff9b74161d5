// Space folder checks.
#include "library/space_target.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/not_found.h"
#include "base/path_text.h"
#include "library/messages.h"

namespace velmor::library {

namespace stdfs = std::filesystem;

// Turns single file-system answers into the pass or refusal that a move into a space folder needs,
// keeping no state between calls.
Result<stdfs::path> canonical_space_root(const stdfs::path& root, platform::FileOps& ops) {
  auto canonical = ops.canonical(root);
  if (!canonical) {
    return fail(fmt::format(msg::kLibraryDirUnavailable, path_text(root),
                            io_error_text(canonical.error())));
  }
  return std::move(*canonical);
}

Result<void> require_entity_folder(const stdfs::path& folder, platform::FileOps& ops) {
  const auto found = ops.stat(folder);
  // A failed stat of whatever cause gives the same refusal as a plain file at this path.
  if (found && found->type == platform::EntryType::Directory) return {};
  return fail(std::string(msg::kSpaceSourceFolderMissing));
}

Result<void> require_free_target(const stdfs::path& target, platform::FileOps& ops) {
  // Looks at the entry itself: a stat would report a dangling link as not found.
  const auto found = ops.lstat(target);
  if (found) {
    return fail(fmt::format(msg::kSpaceTargetOccupied, path_text(target)),
                ErrorKind::AlreadyExists);
  }
  // Only a not-found error proves the place free; another error could hide an entry.
  if (is_not_found_errno(found.error())) return {};
  return fail(io_error_text(found.error()));
}

}  // namespace velmor::library
