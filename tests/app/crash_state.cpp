// Taking a world state apart into units, hidden entries and the rest.
#include "crash_state.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmor::testing {
namespace {

// Sorts the path keys of a tree snapshot into hidden entries, units and the rest. lay_out() hands
// one key at a time to place(), which cuts it into components, looks for a hidden entry from the
// top down and only then for a unit folder. The answer carries the owner's path and the path
// inside it, and lay_out() files the value under those two. Nothing is remembered between keys, so
// their order does not matter.
constexpr std::array<std::string_view, 5> kPrivateFolders = {
    ".velmor-staging", ".velmor-backups", ".velmor-snapshots", ".velmor-index", ".velmor-intents"};
// Lacks ".velmor-index", because lying in that folder is not by itself enough to hide an entry.
constexpr std::array<std::string_view, 4> kStagingFolders = {
    ".velmor-staging", ".velmor-backups", ".velmor-snapshots", ".velmor-intents"};

bool is_one_of(std::string_view name, auto const& names) {
  for (std::string_view n : names) {
    if (name == n) return true;
  }
  return false;
}

// An empty path gives one empty part, so place() may call back() on the result.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool is_unit_folder(const std::string& folder) {
  return folder == "home/.agents/skills" || folder == "home/.claude/skills" ||
         folder == "home/.codex/skills" || folder == "work/app/.agents/skills" ||
         parent_of(folder) == "home/.agents/skills/.spaces";
}

// Where an entry belongs: the hidden entry or unit it lies in (its path and the entry's path
// inside it), or neither.
struct Placement {
  enum Kind { Hidden, Unit, Rest, Ignored } kind = Rest;
  std::string owner;
  std::string inside;
};

std::string join(const std::vector<std::string>& parts, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (!out.empty()) out += '/';
    out += parts[i];
  }
  return out;
}

Placement place(const std::string& key) {
  const std::vector<std::string> parts = components(key);
  // The outermost match wins: "work/app/.agents/skills/.velmor-staging/a/b" belongs to
  // ".../.velmor-staging/a" with "b" inside.
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& name = parts[i];
    const bool staged_name = name.starts_with(".velmor-") && !is_one_of(name, kPrivateFolders);
    const bool in_staging_folder = i > 0 && is_one_of(parts[i - 1], kStagingFolders);
    const bool index_temp = name.find(".tmp-") != std::string::npos &&
                            std::find(parts.begin(), parts.begin() + i, ".velmor-index") !=
                                parts.begin() + i;
    if (staged_name || in_staging_folder || index_temp) {
      return {Placement::Hidden, join(parts, 0, i + 1), join(parts, i + 1, parts.size())};
    }
  }
  // Dropping the bare folder makes two states that differ only in its presence lay out alike. This
  // must precede the unit search, which would take it for a unit.
  if (is_one_of(parts.back(), kStagingFolders)) return {Placement::Ignored, "", ""};
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string folder = join(parts, 0, i);
    if (!is_unit_folder(folder)) continue;
    // Skipping ".spaces" lets the loop go deeper: "home/.agents/skills/.spaces/w/s/f" matches at i
    // = 5, where the folder is ".../.spaces/w", and gives the unit ".../w/s" with "f" inside.
    if (folder == "home/.agents/skills" && (parts[i] == ".spaces" || parts[i] == ".velmor-index")) {
      continue;
    }
    return {Placement::Unit, join(parts, 0, i + 1), join(parts, i + 1, parts.size())};
  }
  return {Placement::Rest, "", ""};
}

}  // namespace

std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

StateLayout lay_out(const TreeSnapshot& tree) {
  StateLayout layout;
  for (const auto& [key, value] : tree) {
    const Placement p = place(key);
    switch (p.kind) {
      case Placement::Hidden:
        layout.hidden[p.owner][p.inside] = value;
        break;
      case Placement::Unit:
        layout.units[p.owner][p.inside] = value;
        break;
      case Placement::Rest:
        layout.rest[key] = value;
        break;
      case Placement::Ignored:
        break;
    }
  }
  return layout;
}

}  // namespace velmor::testing
