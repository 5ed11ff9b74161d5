// copy_dir_recursive.
#include "fs/folder_copy.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_text.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"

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

}  // namespace velmor::fs
