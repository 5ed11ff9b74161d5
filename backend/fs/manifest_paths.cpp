// Manifest path rules.
#include "fs/manifest_paths.h"

#include <fmt/format.h>

#include "base/control_chars.h"
#include "base/white_space.h"
#include "fs/messages.h"

namespace velmor::fs {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when one of the parts of `path`, split at any of `separators`, satisfies `bad`.
template <class Bad>
bool any_part(std::string_view path, std::string_view separators, Bad bad) {
  size_t start = 0;
  while (true) {
    const size_t end = path.find_first_of(separators, start);
    // A separator at the end leaves an empty last part, so "a/" is tested as "a" and "".
    if (bad(path.substr(start, end == std::string_view::npos ? end : end - start))) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

}  // namespace

bool passes_strict_path_rule(std::string_view path) {
  // The call to front() below needs a non-empty path, so the blank test comes first.
  if (is_blank(path) || has_control_character(path)) return false;
  if (path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  // Parts are compared whole: "a//b", "a/" and "a/../b" are refused, while "a..b" passes.
  if (any_part(path, "/", [](std::string_view p) { return p.empty() || p == "." || p == ".."; })) {
    return false;
  }
  return !(path.size() >= 2 && path[1] == ':');
}

Result<void> check_manifest_path(std::string_view path) {
  // Splitting at both separators catches "a\..\b" as well as "a/../b". A drive counts only with a
  // slash or backslash after it, so "a:b" passes here, and so do "a//b" and "./a"; the strict rule
  // refuses all three.
  const bool unsafe = path.starts_with("\\\\") ||
                      (path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' &&
                       (path[2] == '/' || path[2] == '\\')) ||
                      any_part(path, "/\\", [](std::string_view p) { return p == ".."; }) ||
                      path.starts_with('/') || has_control_character(path);
  if (unsafe) return fail(fmt::format(msg::kUnsafeManifestPath, path));
  return {};
}

}  // namespace velmor::fs
