// guard_source_target and canonicalize_lenient.
#include "fs/target_guard.h"

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "fs/messages.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// The components of `path` after its leading "/" (when absolute), without empty and "." parts.
std::vector<std::string> components_of(const stdfs::path& path) {
  std::vector<std::string> out;
  const std::string_view text = path.native();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty() && part != ".") out.emplace_back(part);
    start = end + 1;
  }
  return out;
}

// Where `target` will lie once the missing folders on its way are created: the deepest ancestor
// that resolves, with the rest appended as written. The appended parts do not exist, so they
// hold no links, and a ".." among them steps back lexically.
std::optional<stdfs::path> place_by_deepest_ancestor(const stdfs::path& target,
                                                     platform::FileOps& ops) {
  const std::vector<std::string> parts = components_of(target);
  const bool absolute = target.native().starts_with('/');
  for (size_t keep = parts.size(); keep-- > 0;) {
    stdfs::path prefix = absolute ? stdfs::path("/") : stdfs::path(".");
    for (size_t i = 0; i < keep; ++i) prefix /= parts[i];
    auto placed = ops.canonical(prefix);
    if (!placed) continue;
    for (size_t i = keep; i < parts.size(); ++i) {
      if (parts[i] != "..") {
        *placed /= parts[i];
      } else if (auto up = path_parent(*placed)) {
        *placed = *up;
      }
    }
    return std::move(*placed);
  }
  return std::nullopt;
}

std::optional<stdfs::path> canonical_target_of(const stdfs::path& target, platform::FileOps& ops) {
  const auto st = ops.lstat(target);
  std::optional<stdfs::path> out;
  if (st && st->type == EntryType::Link) {
    out = canonicalize_lenient(target, ops);
  } else if (auto resolved = ops.canonical(target)) {
    out = std::move(*resolved);
  } else {
    out = canonicalize_lenient(target, ops);
  }
  if (!out) out = place_by_deepest_ancestor(target, ops);
  return out;
}

}  // namespace

std::optional<stdfs::path> canonicalize_lenient(const stdfs::path& path, platform::FileOps& ops) {
  const auto parent = path_parent(path);
  if (!parent) return std::nullopt;
  auto canonical_parent = ops.canonical(*parent);
  if (!canonical_parent) return std::nullopt;
  const auto name = path_file_name(path);
  if (!name) return std::nullopt;
  return *canonical_parent / *name;
}

Result<void> guard_source_target(const stdfs::path& source, const stdfs::path& target,
                                 platform::FileOps& ops) {
  if (path_equal_components(source, target)) {
    return fail(fmt::format(msg::kSamePath, path_text(source)));
  }
  const auto canonical_source = ops.canonical(source);
  if (!canonical_source) {
    return fail(fmt::format(msg::kSourceUnreachable, path_text(source),
                            io_error_text(canonical_source.error())));
  }
  const auto canonical_target = canonical_target_of(target, ops);
  if (!canonical_target) return {};
  if (path_starts_with(*canonical_target, *canonical_source)) {
    return fail(fmt::format(msg::kTargetInsideSource, path_text(target), path_text(source)));
  }
  if (path_starts_with(*canonical_source, *canonical_target)) {
    return fail(fmt::format(msg::kSourceInsideTarget, path_text(source), path_text(target)));
  }
  return {};
}

}  // namespace velmor::fs
