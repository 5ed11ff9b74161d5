// remove_deployed_path.
#include "deploy/deployed_path_removal.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_text.h"
#include "deploy/messages.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// Works on a path already classified as a link; the type that lstat reports is not compared again.
// An entry that vanished since then ends in kLinkUnreadable, not in success.
Result<void> remove_link(const stdfs::path& path, platform::FileOps& ops) {
  const auto st = ops.lstat(path);
  if (!st) {
    return fail(fmt::format(msg::kLinkUnreadable, path_text(path), io_error_text(st.error())));
  }
  // Whether the link leads to a folder only picks the text; the link itself is always unlinked.
  const auto followed = ops.stat(path);
  // A dangling link makes stat fail, which counts as not leading to a folder, so a failed unlink
  // of it is reported with kRemoveLinkFailed.
  const bool to_folder = followed && followed->type == EntryType::Directory;
  if (auto removed = ops.unlink(path); !removed) {
    const std::string cause = io_error_text(removed.error());
    if (to_folder) return fail(fmt::format(msg::kRemoveDirLinkFailed, path_text(path), cause));
    return fail(fmt::format(msg::kRemoveLinkFailed, path_text(path), cause));
  }
  return {};
}

}  // namespace

// Acts on `kind` as given and does not inspect the path again, so the kind must still describe
// what stands there.
Result<void> remove_deployed_path(const stdfs::path& path, PathKind kind, platform::FileOps& ops) {
  switch (kind) {
    case PathKind::Absent:
      return {};
    case PathKind::LinkToSource:
    case PathKind::ForeignLink:
      return remove_link(path, ops);
    case PathKind::RealDir:
      if (auto removed = ops.remove_tree(path); !removed) {
        return fail(
            fmt::format(msg::kRemoveDirFailed, path_text(path), io_error_text(removed.error())));
      }
      return {};
    // Leaves the switch for the refusal below, which a value outside the enum would also reach, so
    // an unexpected kind deletes nothing.
    case PathKind::RealFile:
      break;
  }
  return fail(fmt::format(msg::kRealFileNotRemoved, path_text(path)));
}

}  // namespace velmor::deploy
