// move_dir_by_copy.
#include "fs/folder_move.h"

#include <fmt/format.h>

#include <cerrno>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "fs/durable_content.h"
#include "fs/folder_copy.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;

Result<void> move_dir_by_copy(const stdfs::path& source, const stdfs::path& destination,
                              platform::FileOps& ops) {
  const auto parent = path_parent(destination);
  if (parent && !parent->empty()) {
    if (auto made = make_dirs(*parent, ops); !made) {
      return fail(
          fmt::format(msg::kCreateDirFailed, path_text(*parent), io_error_text(made.error())));
    }
  }
  auto renamed = ops.rename(source, destination);
  if (renamed) return {};
  // Copying after any other refusal (an occupied destination, missing rights) would merge the
  // source into whatever is there; only a move across file systems is done by copying.
  if (renamed.error() != EXDEV) return fail(io_error_text(renamed.error()));

  if (auto copied = copy_dir_staged(source, destination, ops); !copied) {
    return fail(std::move(copied.error().text));
  }
  make_durable(destination, ops);
  if (auto removed = ops.remove_tree(source); !removed) {
    return fail(fmt::format(msg::kMoveSourceRemoveFailed, path_text(source),
                            io_error_text(removed.error())));
  }
  return {};
}

}  // namespace velmor::fs
