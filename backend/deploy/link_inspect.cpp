// inspect_link.
#include "deploy/link_inspect.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/not_found.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "deploy/messages.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// Whether the link at `path` leads to `expected`. Every failure on the way answers no: a link
// that cannot be read or resolved is not proven to be ours.
bool link_leads_to(const stdfs::path& path, const stdfs::path& expected, platform::FileOps& ops) {
  const auto again = ops.lstat(path);
  if (!again || again->type != EntryType::Link) return false;
  auto target = ops.read_link(path);
  if (!target) return false;
  if (!target->native().starts_with('/')) {
    target = path_parent(path).value_or(stdfs::path()) / *target;
  }
  // A literal match needs no disk access, so a link whose folder was deleted still counts.
  if (path_equal_components(*target, expected)) return true;
  const auto canonical_target = ops.canonical(*target);
  const auto canonical_expected = ops.canonical(expected);
  if (!canonical_target || !canonical_expected) return false;
  return path_equal_components(*canonical_target, *canonical_expected);
}

}  // namespace

std::string_view path_kind_name(PathKind kind) {
  switch (kind) {
    case PathKind::Absent:
      return "Absent";
    case PathKind::LinkToSource:
      return "LinkToSource";
    case PathKind::ForeignLink:
      return "ForeignLink";
    case PathKind::RealDir:
      return "RealDir";
    case PathKind::RealFile:
      return "RealFile";
  }
  return "RealFile";
}

Result<PathKind> inspect_link(const stdfs::path& path, const std::optional<stdfs::path>& expected,
                              platform::FileOps& ops) {
  const auto st = ops.lstat(path);
  if (!st) {
    if (is_not_found_errno(st.error())) return PathKind::Absent;
    return fail(fmt::format(msg::kTargetUnreadable, path_text(path), io_error_text(st.error())));
  }
  if (st->type == EntryType::Directory) return PathKind::RealDir;
  if (st->type != EntryType::Link) return PathKind::RealFile;
  if (!expected) return PathKind::ForeignLink;
  return link_leads_to(path, *expected, ops) ? PathKind::LinkToSource : PathKind::ForeignLink;
}

}  // namespace velmor::deploy
