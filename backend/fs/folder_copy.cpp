// copy_dir_recursive. The folders still to finish are kept on the copy's own stack, so a deep
// source costs no call stack; they are taken depth first in listing order, as a recursive copy
// would, so the same entries are copied before any failure.
#include "fs/folder_copy.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/io_error.h"
#include "base/path_text.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// One folder being copied: its names and how far the copy has got.
struct Frame {
  std::vector<std::string> names;
  size_t next = 0;
  stdfs::path source;
  stdfs::path destination;
};

// Creates `destination` and lists `source` onto the stack.
Result<void> open_frame(const stdfs::path& source, const stdfs::path& destination,
                        platform::FileOps& ops, std::vector<Frame>& frames) {
  if (auto made = make_dirs(destination, ops); !made) {
    return fail(
        fmt::format(msg::kCreateDirFailed, path_text(destination), io_error_text(made.error())));
  }
  auto names = ops.list_dir(source);
  if (!names) return fail(io_error_text(names.error().error));
  frames.push_back(Frame{std::move(*names), 0, source, destination});
  return {};
}

}  // namespace

Result<void> copy_dir_recursive(const stdfs::path& source, const stdfs::path& destination,
                                platform::FileOps& ops) {
  std::vector<Frame> frames;
  if (auto opened = open_frame(source, destination, ops, frames); !opened) return opened;
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next == top.names.size()) {
      frames.pop_back();
      continue;
    }
    const std::string& name = top.names[top.next++];
    const stdfs::path from = top.source / name;
    const stdfs::path to = top.destination / name;
    const auto st = ops.lstat(from);
    if (!st) return fail(io_error_text(st.error()));
    if (st->type == EntryType::Directory) {
      if (auto opened = open_frame(from, to, ops, frames); !opened) return opened;
    } else if (st->type == EntryType::RegularFile) {
      if (auto copied = ops.copy_file(from, to); !copied) {
        return fail(fmt::format(msg::kCopyFailed, path_text(from), io_error_text(copied.error())));
      }
    }
  }
  return {};
}

}  // namespace velmor::fs
