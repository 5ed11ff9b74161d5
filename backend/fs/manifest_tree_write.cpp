// copy_manifest_tree.
#include "fs/manifest_tree_write.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "fs/make_dirs.h"
#include "fs/manifest_paths.h"
#include "fs/messages.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;

namespace {

// Takes files[i] over from the earlier folder: a second name for it, else a copy of it. A file
// whose permissions differ from those the write would give is written anew, since a second name
// shares them.
bool took_over(const ReusableFiles* reuse, size_t i, const records::ManifestFile& file,
               const TreeContents& contents, const stdfs::path& target, platform::FileOps& ops) {
  if (reuse == nullptr || i >= reuse->reusable.size() || !reuse->reusable[i]) return false;
  const stdfs::path earlier = reuse->folder / file.path;
  const auto st = ops.lstat(earlier);
  if (!st || st->type != platform::EntryType::RegularFile) return false;
  const auto wanted = contents.permissions(file, ops);
  if (!wanted || *wanted != (st->permissions & 07777)) return false;
  if (ops.hard_link(earlier, target)) return true;
  if (ops.copy_file(earlier, target)) return true;
  // A half-copied file would be overwritten by the write that follows; nothing is left to undo.
  return false;
}

}  // namespace

Result<void> copy_manifest_tree(const stdfs::path& destination,
                                std::span<const records::ManifestFile> files,
                                const TreeContents& contents, platform::FileOps& ops,
                                const ReusableFiles* reuse) {
  if (auto made = make_dirs(destination, ops); !made) {
    return fail(fmt::format(msg::kCreateStagedCopyFailed, io_error_text(made.error())));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const records::ManifestFile& file = files[i];
    if (auto safe = check_manifest_path(file.path); !safe) return fail(safe.error());
    const stdfs::path target = destination / file.path;
    if (const auto parent = path_parent(target)) {
      if (auto made = make_dirs(*parent, ops); !made) return fail(io_error_text(made.error()));
    }
    if (took_over(reuse, i, file, contents, target, ops)) continue;
    if (auto written = contents.write(file, target, ops); !written) return written;
  }
  return {};
}

}  // namespace velmor::fs
