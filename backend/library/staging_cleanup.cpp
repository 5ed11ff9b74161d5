// clean_staging_leftovers.
#include "library/staging_cleanup.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/log.h"
#include "base/not_found.h"
#include "base/path_text.h"
#include "library/messages.h"
#include "library_store/library_layout.h"

namespace velmor::library {

namespace stdfs = std::filesystem;

Result<size_t> clean_staging_leftovers(const stdfs::path& root, platform::FileOps& ops) {
  const stdfs::path staging = library_store::library_staging_dir(root);
  // A link in place of the folder leads somewhere that is not ours: it is never listed through.
  if (const auto folder = ops.lstat(staging);
      folder && folder->type != platform::EntryType::Directory) {
    logger("velmor_lib")->warn("{} is not a real folder; left as it is", path_text(staging));
    return size_t{0};
  }
  const auto names = ops.list_dir(staging);
  if (!names) {
    const platform::ListFailure failure = names.error();
    if (!failure.opening) return fail(io_error_text(failure.error));
    if (is_not_found_errno(failure.error)) return size_t{0};
    return fail(
        fmt::format(msg::kScanStagingFailed, path_text(staging), io_error_text(failure.error)));
  }
  size_t removed = 0;
  for (const std::string& name : *names) {
    const stdfs::path entry = staging / name;
    const auto st = ops.lstat(entry);
    if (!st) {
      return fail(
          fmt::format(msg::kStagingEntryUnreadable, path_text(entry), io_error_text(st.error())));
    }
    // Staging only ever holds real folders; a link here was not put by us and stays.
    if (st->type == platform::EntryType::Link) {
      logger("velmor_lib")->warn("link {} in the staging folder left as it is", path_text(entry));
      continue;
    }
    if (const auto gone = ops.remove_tree(entry); !gone) {
      return fail(fmt::format(msg::kStagingEntryRemoveFailed, path_text(entry),
                              io_error_text(gone.error())));
    }
    ++removed;
  }
  return removed;
}

}  // namespace velmor::library
