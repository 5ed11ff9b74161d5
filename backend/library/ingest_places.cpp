// Accepting and describing the places of an ingest.
#include "library/ingest_places.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "base/echoed_input.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "db/deployment_rows.h"
#include "library/copyable_names.h"
#include "library/messages.h"
#include "library/record_from_folder.h"
#include "skill/manifest.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

// The canonical place of `passed`, which must be a real folder outside the library.
Result<stdfs::path> resolve_place(const PlaceContext& context, const std::string& passed) {
  // Both file-system failures below give the same message, which echoes the path as the caller
  // wrote it, not the resolved one.
  const auto unreadable = [&](int error) {
    return fail(
        fmt::format(msg::kIngestPlaceUnreadable, echoed_input(passed), io_error_text(error)));
  };
  auto canonical = context.ops.canonical(passed);
  if (!canonical) return unreadable(canonical.error());
  // The path is resolved by now, so a passed link to a folder counts as the folder it leads to,
  // and a passed file is refused just below.
  auto entry = context.ops.lstat(*canonical);
  if (!entry) return unreadable(entry.error());
  if (entry->type != platform::EntryType::Directory) {
    return fail(fmt::format(msg::kIngestPlaceNotDir, echoed_input(passed)));
  }
  // The resolved place is compared, so a link outside the library that leads into it is refused
  // too.
  if (path_starts_with(*canonical, context.canonical_root)) {
    return fail(fmt::format(msg::kIngestPlaceInLibrary, echoed_input(passed)));
  }
  return std::move(*canonical);
}

// The first skill folder, by instance and then folder order, that holds the place.
bool find_agent_origin(const PlaceContext& context, IngestCopy& copy) {
  // The first match wins, not the deepest. With skill folders "/s" and "/s/team" listed in that
  // order, "/s/team/x" goes to the instance that lists "/s". A skill folder that cannot be
  // resolved is passed over without an error, and a place under it then has to qualify as a
  // project skill.
  for (const records::AgentInstance& instance : context.instances) {
    for (const std::string& skill_dir : instance.skill_dirs) {
      auto canonical_dir = context.ops.canonical(skill_dir);
      if (!canonical_dir || !path_starts_with(copy.path, *canonical_dir)) continue;
      copy.origin = IngestCopy::Origin::Agent;
      copy.instance_id = instance.instance_id;
      copy.tool_type = instance.tool_type;
      return true;
    }
  }
  return false;
}

// A place outside every agent folder must be a project skill of the last scan, with its root.
Result<void> find_project_origin(const PlaceContext& context, const std::string& passed,
                                 IngestCopy& copy) {
  // The match is on the text as passed, before resolving. If the scan reported "/p/skills/x", then
  // "/p/skills/x/" is refused here although it names the same folder. Agent places have no such
  // limit, since they are matched by their resolved path.
  if (std::find(context.last_scan_paths.begin(), context.last_scan_paths.end(), passed) ==
      context.last_scan_paths.end()) {
    return fail(fmt::format(msg::kIngestPlaceNotScanned, echoed_input(passed)));
  }
  const auto root = context.project_roots.find(passed);
  if (root == context.project_roots.end()) {
    return fail(fmt::format(msg::kIngestProjectRootMissing, echoed_input(passed)));
  }
  // The root has to be resolved like copy.path before the two are compared. With a root "/w" that
  // links to "/data/w", the place is "/data/w/skills/x" and would not lie under the plain text
  // "/w".
  auto canonical_root = context.ops.canonical(root->second);
  if (!canonical_root) {
    return fail(fmt::format(msg::kIngestProjectRootUnresolved, echoed_input(root->second),
                            io_error_text(canonical_root.error())));
  }
  if (!path_starts_with(copy.path, *canonical_root)) {
    return fail(fmt::format(msg::kIngestProjectRootMismatch, echoed_input(passed)));
  }
  copy.origin = IngestCopy::Origin::Project;
  // Resolving first gives two spellings of one root the same text, which register_ingested_copies
  // relies on when it skips a project whose root is already registered.
  copy.project_root = portable_path_string(*canonical_root);
  return {};
}

Result<void> refuse_deployed_place(const PlaceContext& context, const std::string& passed,
                                   const stdfs::path& place) {
  // The result has two layers: the outer one fails on a database error, the inner one is empty
  // when no deployment stands at this place.
  auto row = db::load_deployment_by_path(context.connection, portable_path_string(place));
  if (!row) return fail(row.error());
  if (*row) return fail(fmt::format(msg::kIngestAlreadyDeployed, echoed_input(passed)));
  return {};
}

// Component by component, bytewise: "/a/b" sorts before "/a-b", unlike the plain texts.
bool component_less(const IngestCopy& a, const IngestCopy& b) {
  // For "/a/b" and "/a-b" the root components are equal, then "a" meets "a-b" and is smaller as
  // its prefix. Compared as whole texts, '-' would come before '/' and turn the order round.
  auto left = a.path.begin();
  auto right = b.path.begin();
  for (; left != a.path.end() && right != b.path.end(); ++left, ++right) {
    if (const int order = left->native().compare(right->native()); order != 0) return order < 0;
  }
  // When one path runs out first, the shorter one, a parent folder, goes first. Equal paths give
  // false both ways, as the sort requires.
  return left == a.path.end() && right != b.path.end();
}

}  // namespace

Result<std::vector<IngestCopy>> accept_ingest_places(const PlaceContext& context,
                                                     std::span<const std::string> paths) {
  std::vector<IngestCopy> copies;
  for (const std::string& passed : paths) {
    auto place = resolve_place(context, passed);
    if (!place) return fail(place.error());
    IngestCopy copy;
    copy.path = std::move(*place);
    // The agent check goes first, so a place that is both in an agent's folder and in the scan
    // results counts as an agent place, and registration will replace it with a link instead of
    // leaving it alone.
    if (!find_agent_origin(context, copy)) {
      if (auto project = find_project_origin(context, passed, copy); !project) {
        return fail(project.error());
      }
    }
    if (auto free = refuse_deployed_place(context, passed, copy.path); !free) {
      return fail(free.error());
    }
    // Duplicates are dropped only after all the checks. A project place passed a second time in a
    // spelling the scan did not report therefore fails the whole call instead of being ignored.
    const bool seen = std::any_of(copies.begin(), copies.end(), [&](const IngestCopy& accepted) {
      return path_equal_components(accepted.path, copy.path);
    });
    if (!seen) copies.push_back(std::move(copy));
  }
  std::stable_sort(copies.begin(), copies.end(), component_less);
  return copies;
}

Result<void> describe_ingest_copies(std::span<IngestCopy> copies, platform::FileOps& ops) {
  for (const IngestCopy& copy : copies) {
    if (const auto name = first_uncopyable_name(copy.path, ops)) {
      return fail(fmt::format(msg::kIngestNameNotCopyable, echoed_input(path_text(*name))));
    }
  }
  // A failure in this loop leaves the earlier copies with manifests and the later ones without, so
  // the copies are complete only after success.
  for (IngestCopy& copy : copies) {
    auto manifest = skill::build_skill_manifest(copy.path);
    if (!manifest) return fail(manifest.error());
    if (!lists_top_level_skill_md(*manifest)) {
      return fail(fmt::format(msg::kIngestMissingSkillMd, path_text(copy.path)));
    }
    copy.manifest = std::move(*manifest);
  }
  return {};
}

}  // namespace velmor::library
