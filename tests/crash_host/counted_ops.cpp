// CountedFileOps and CountedLinkOps.
#include "counted_ops.h"

#include <string>

#include "crash_points.h"

namespace velmor::crash_points {
namespace {

namespace stdfs = std::filesystem;
using platform::OsResult;

// Every call that changes something builds a short text from its operation and paths, hands it to
// step() and then passes its arguments on to the wrapped real object, whose result comes back as
// it is. The order matters: the chosen step ends the process inside step(), so the change it names
// has not happened yet. An empty second path leaves out the arrow, giving "unlink /a/x" against
// "rename /a/x -> /a/y".
void count(std::string_view op, const stdfs::path& path, const stdfs::path& second = {}) {
  std::string what = std::string(op) + " " + path.string();
  if (!second.empty()) what += " -> " + second.string();
  step(what);
}

}  // namespace

OsResult<void> CountedFileOps::make_dir(const stdfs::path& path) {
  count("make_dir", path);
  return real_.make_dir(path);
}

OsResult<void> CountedFileOps::rename(const stdfs::path& from, const stdfs::path& to) {
  count("rename", from, to);
  return real_.rename(from, to);
}

OsResult<void> CountedFileOps::rename_noreplace(const stdfs::path& from, const stdfs::path& to) {
  count("rename_noreplace", from, to);
  return real_.rename_noreplace(from, to);
}

OsResult<void> CountedFileOps::unlink(const stdfs::path& path) {
  count("unlink", path);
  return real_.unlink(path);
}

OsResult<void> CountedFileOps::remove_dir(const stdfs::path& path) {
  count("remove_dir", path);
  return real_.remove_dir(path);
}

OsResult<void> CountedFileOps::remove_tree(const stdfs::path& path) {
  const auto st = real_.lstat(path);
  if (!st) return std::unexpected(st.error());
  // lstat describes a link itself, so a symlink to a directory is unlinked here and what it points
  // to stays.
  if (st->type != platform::EntryType::Directory) return unlink(path);
  auto names = real_.list_dir(path);
  if (!names) return std::unexpected(names.error().error);
  for (const std::string& name : *names) {
    // The first failure ends the removal: entries already gone stay gone, and the directories
    // above are not tried.
    if (auto removed = remove_tree(path / name); !removed) return removed;
  }
  return remove_dir(path);
}

OsResult<void> CountedFileOps::write_file(const stdfs::path& path, std::span<const uint8_t> bytes,
                                          mode_t permissions) {
  count("write_file", path);
  return real_.write_file(path, bytes, permissions);
}

OsResult<void> CountedFileOps::copy_file(const stdfs::path& from, const stdfs::path& to) {
  count("copy_file", from, to);
  return real_.copy_file(from, to);
}

OsResult<void> CountedFileOps::hard_link(const stdfs::path& from, const stdfs::path& to) {
  count("hard_link", from, to);
  return real_.hard_link(from, to);
}

// Not a step: a killed process leaves the same files whether or not they were synced.
OsResult<void> CountedFileOps::sync_file_system(const stdfs::path& path) {
  return real_.sync_file_system(path);
}

OsResult<void> CountedLinkOps::create_dir_symlink(const stdfs::path& target,
                                                  const stdfs::path& link) {
  // The trace names the created link first and its target after the arrow, the reverse of the
  // argument order.
  count("symlink", link, target);
  return real_.create_dir_symlink(target, link);
}

OsResult<void> CountedLinkOps::create_junction(const stdfs::path& target, const stdfs::path& link) {
  count("junction", link, target);
  return real_.create_junction(target, link);
}

}  // namespace velmor::crash_points
