// copy_dir_recursive and copy_dir_staged.
#include "fs/folder_copy.h"

#include <fmt/format.h>

#include <cerrno>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"
#include "fs/remove_path.h"
#include "fs/staged_copy_names.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;
using platform::EntryType;

Result<void> copy_dir_recursive(const stdfs::path& source, const stdfs::path& destination,
                                platform::FileOps& ops) {
  if (auto made = make_dirs(destination, ops); !made) {
    return fail(
        fmt::format(msg::kCreateDirFailed, path_text(destination), io_error_text(made.error())));
  }
  const auto names = ops.list_dir(source);
  if (!names) return fail(io_error_text(names.error().error));
  for (const std::string& name : *names) {
    const stdfs::path from = source / name;
    const stdfs::path to = destination / name;
    const auto st = ops.lstat(from);
    if (!st) return fail(io_error_text(st.error()));
    if (st->type == EntryType::Directory) {
      if (auto copied = copy_dir_recursive(from, to, ops); !copied) return copied;
    } else if (st->type == EntryType::RegularFile) {
      if (auto copied = ops.copy_file(from, to); !copied) {
        return fail(fmt::format(msg::kCopyFailed, path_text(from), io_error_text(copied.error())));
      }
    }
  }
  return {};
}

Result<void> copy_dir_staged(const stdfs::path& source, const stdfs::path& destination,
                             platform::FileOps& ops) {
  const stdfs::path staged =
      path_parent(destination).value_or(stdfs::path()) / staged_copy_name(uuid_text());
  if (auto copied = copy_dir_recursive(source, staged, ops); !copied) {
    remove_path_best_effort(staged, ops);
    return copied;
  }
  if (auto placed = ops.rename_noreplace(staged, destination); !placed) {
    remove_path_best_effort(staged, ops);
    return fail(io_error_text(placed.error()),
                placed.error() == EEXIST ? ErrorKind::AlreadyExists : ErrorKind::Other);
  }
  return {};
}

}  // namespace velmor::fs
