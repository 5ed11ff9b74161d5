// clean_staging_leftovers.
#include "sync/staging_cleanup.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_text.h"
#include "sync/messages.h"
#include "sync/library_layout.h"
#include "sync/not_found.h"

namespace velmor::sync {

namespace fs = std::filesystem;

// Empties the library's staging folder, keeping the folder itself, and returns how many entries
// went. The names are listed once up front, then each entry is checked and removed in turn; the
// first failure ends the run, and entries removed before it stay removed.
Result<size_t> clean_staging_leftovers(const fs::path& root, platform::FileOps& ops) {
  const fs::path staging = library_staging_dir(root);
  const auto names = ops.list_dir(staging);
  if (!names) {
    const platform::ListFailure failure = names.error();
    // A listing that breaks off after opening returns the bare system text. Testing this first
    // means that only a failed opening can count as a missing folder, which is a success with 0
    // removed.
    if (!failure.opening) return fail(io_error_text(failure.error));
    if (is_not_found_errno(failure.error)) return size_t{0};
    return fail(
        fmt::format(msg::kScanStagingFailed, path_text(staging), io_error_text(failure.error)));
  }
  size_t removed = 0;
  for (const std::string& name : *names) {
    const fs::path entry = staging / name;
    const auto st = ops.lstat(entry);
    if (!st) {
      return fail(
          fmt::format(msg::kStagingEntryUnreadable, path_text(entry), io_error_text(st.error())));
    }
    // A real folder goes with its content; a link of either kind goes as the link itself.
    if (const auto gone = ops.remove_tree(entry); !gone) {
      return fail(fmt::format(msg::kStagingEntryRemoveFailed, path_text(entry),
                              io_error_text(gone.error())));
    }
    ++removed;
  }
  return removed;
}

}  // namespace velmor::sync
