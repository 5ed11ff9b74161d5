// copy_dir_recursive, copy_skill_dir and their staged forms. The folders still to finish are kept
// on the copy's own stack, so a deep source costs no call stack; they are taken depth first in
// listing order, as a recursive copy would, so the same entries are copied before any failure.
#include "fs/folder_copy.h"

#include <fmt/format.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"
#include "fs/remove_path.h"
#include "fs/staged_copy_names.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// One folder being copied: its names and how far the copy has got.
struct Frame {
  std::vector<std::string> names;
  // Index of the next name to take; once it equals names.size() the folder is finished.
  size_t next = 0;
  stdfs::path source;
  stdfs::path destination;
};

// Creates `destination` and lists `source` onto the stack.
Result<void> open_frame(const stdfs::path& source, const stdfs::path& destination,
                        platform::FileOps& ops, std::vector<Frame>& frames) {
  // The destination is made before the source is listed, so an empty source folder still gets its
  // counterpart, and one that cannot be listed leaves its destination folder behind.
  if (auto made = make_dirs(destination, ops); !made) {
    return fail(
        fmt::format(msg::kCreateDirFailed, path_text(destination), io_error_text(made.error())));
  }
  auto names = ops.list_dir(source);
  if (!names) return fail(io_error_text(names.error().error));
  frames.push_back(Frame{std::move(*names), 0, source, destination});
  return {};
}

using FolderCopy = Result<void> (*)(const stdfs::path&, const stdfs::path&, platform::FileOps&);

Result<void> copy_staged(const stdfs::path& source, const stdfs::path& destination,
                         platform::FileOps& ops, FolderCopy copy) {
  // The staged copy is a sibling of the destination, so the final rename stays within one folder.
  // A destination without a parent gives the bare hidden name, relative to the working folder.
  const stdfs::path staged =
      path_parent(destination).value_or(stdfs::path()) / staged_copy_name(uuid_text());
  if (auto copied = copy(source, staged, ops); !copied) {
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

// The regular file a linked SKILL.md leads to, when it lies inside the skill folder.
std::optional<stdfs::path> linked_file_inside(const stdfs::path& source, const stdfs::path& link,
                                              platform::FileOps& ops) {
  // Both paths are resolved before they are compared, so the link is judged by where it ends: for
  // /s/demo, a link to docs/main.md resolves to /s/demo/docs/main.md and is taken, while
  // ../other.md resolves to /s/other.md and is refused.
  const auto root = ops.canonical(source);
  const auto file = ops.canonical(link);
  if (!root || !file || !path_starts_with(*file, *root)) return std::nullopt;
  const auto st = ops.lstat(*file);
  if (!st || st->type != EntryType::RegularFile) return std::nullopt;
  return *file;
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
    // next moves on before any descent, so the parent resumes after the subfolder. With names {a,
    // b} and a being a folder, next becomes 1, the frame for a is pushed, worked through and
    // popped, and then b is taken.
    const std::string& name = top.names[top.next++];
    // open_frame may grow the vector and move its frames, which leaves top dangling; from and to
    // are separate objects, and top is fetched anew on each round.
    const stdfs::path from = top.source / name;
    const stdfs::path to = top.destination / name;
    // lstat reports a link as a link, so it matches neither branch below, and a link back to a
    // parent folder cannot make the walk endless.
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

Result<void> copy_dir_staged(const stdfs::path& source, const stdfs::path& destination,
                             platform::FileOps& ops) {
  return copy_staged(source, destination, ops, copy_dir_recursive);
}

Result<void> copy_skill_dir(const stdfs::path& source, const stdfs::path& destination,
                            platform::FileOps& ops) {
  if (auto copied = copy_dir_recursive(source, destination, ops); !copied) return copied;
  const stdfs::path link = source / "SKILL.md";
  // The copy above skipped a linked SKILL.md. A regular one is already copied and a missing one is
  // no error, so only a link needs more work.
  const auto own = ops.lstat(link);
  if (!own || own->type != EntryType::Link) return {};
  const auto file = linked_file_inside(source, link, ops);
  if (!file) return fail(fmt::format(msg::kSkillFileLinkUnusable, path_text(link)));
  if (auto copied = ops.copy_file(*file, destination / "SKILL.md"); !copied) {
    return fail(fmt::format(msg::kCopyFailed, path_text(*file), io_error_text(copied.error())));
  }
  return {};
}

Result<void> copy_skill_dir_staged(const stdfs::path& source, const stdfs::path& destination,
                                   platform::FileOps& ops) {
  // The link check runs as part of the staged copy, so an unusable SKILL.md link fails before the
  // rename and the destination does not appear.
  return copy_staged(source, destination, ops, copy_skill_dir);
}

}  // namespace velmor::fs
