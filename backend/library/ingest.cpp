// The ingest and its journalled form.
#include "library/ingest.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>

#include "agents/detection.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "base/white_space.h"
#include "db/audit_trail.h"
#include "db/library_skill_rows.h"
#include "db/local_version_rows.h"
#include "db/operation_journal.h"
#include "db/scan_state_rows.h"
#include "db/transaction.h"
#include "fs/make_dirs.h"
#include "library/display_checks.h"
#include "library/ingest_name_taken.h"
#include "library/ingest_placement.h"
#include "library/library_layout.h"
#include "library/messages.h"
#include "library/tag_validation.h"
#include "records/manifest.h"
#include "records/rfc3339.h"
#include "skill/front_matter.h"
#include "skill/skill_file_reader.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::IngestResult;
using records::LibrarySkillRecord;

// The display values the user chose, checked.
struct CheckedOverrides {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> version;
};

// The icon fields of the new row.
struct ChosenIcon {
  std::optional<std::string> icon;
  std::optional<std::string> blob_ref;
  std::optional<records::IconSource> source;
};

Result<void> check_request(const IngestRequest& request) {
  if (request.paths.empty()) return fail(std::string(msg::kIngestNoPaths));
  if (request.paths.size() > kMaxIngestPaths) {
    return fail(fmt::format(msg::kIngestTooManyPaths, kMaxIngestPaths));
  }
  // "skill" is a valid slug, so only the workspace id can be refused here.
  if (auto rel_path = space_rel_path(request.workspace_id, "skill"); !rel_path) {
    return fail(rel_path.error());
  }
  return {};
}

Result<stdfs::path> prepare_library_root(const stdfs::path& root, platform::FileOps& ops) {
  if (auto made = fs::make_dirs(root, ops); !made) {
    return fail(
        fmt::format(msg::kCreateLibraryDirFailed, path_text(root), io_error_text(made.error())));
  }
  auto canonical = ops.canonical(root);
  if (!canonical) {
    return fail(fmt::format(msg::kIngestLibraryDirUnavailable, path_text(root),
                            io_error_text(canonical.error())));
  }
  return std::move(*canonical);
}

// The primary's SKILL.md as text; unreadable or not UTF-8 counts as empty.
std::string primary_skill_md(const stdfs::path& folder) {
  auto bytes = skill::read_skill_file_contents(folder, "SKILL.md");
  if (!bytes) return {};
  std::string text(bytes->begin(), bytes->end());
  return is_valid_utf8(text) ? text : std::string();
}

Result<CheckedOverrides> check_overrides(const records::IngestOverrides& overrides) {
  auto name = check_display_name(overrides.display_name);
  if (!name) return fail(name.error());
  auto description = check_display_description(overrides.display_description);
  if (!description) return fail(description.error());
  auto version = check_semver_version(overrides.display_version);
  if (!version) return fail(version.error());
  if (auto tags = validate_skill_tags(overrides.tags); !tags) return fail(tags.error());
  return CheckedOverrides{std::move(*name), std::move(*description), std::move(*version)};
}

// The user's icon when it is not blank (with its blob reference, if not blank), else the
// author's icon from the front matter, else none.
ChosenIcon choose_icon(const records::IngestOverrides& overrides,
                       const std::optional<std::string>& author_icon) {
  const auto non_blank = [](const std::optional<std::string>& text) -> std::optional<std::string> {
    if (!text) return std::nullopt;
    const std::string_view trimmed = trim_white_space(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  };
  if (auto custom = non_blank(overrides.icon)) {
    return {std::move(custom), non_blank(overrides.icon_blob_ref), records::IconSource::Custom};
  }
  if (auto author = non_blank(author_icon)) {
    return {std::move(author), std::nullopt, records::IconSource::Author};
  }
  return {};
}

// Everything the new row and the answer need that comes from the primary and the overrides.
struct NewSkill {
  LibrarySkillRecord record;
  stdfs::path library_folder;
};

Result<NewSkill> plan_new_skill(IngestEnv& env, const IngestRequest& request,
                                const stdfs::path& canonical_root, const IngestCopy& primary) {
  const skill::SkillFrontMatter front_matter =
      skill::parse_skill_front_matter(primary_skill_md(primary.path));
  std::string base = "skill";
  if (front_matter.slug) {
    base = *front_matter.slug;
  } else if (auto name = path_file_name(primary.path)) {
    base = path_text(*name);
  }
  const std::string slug = safe_dir_name(
      base, ingest_name_taken(request.workspace_id, env.connection, canonical_root, env.ops));
  auto overrides = check_overrides(request.overrides);
  if (!overrides) return fail(overrides.error());
  auto rel_path = space_rel_path(request.workspace_id, slug);
  if (!rel_path) return fail(rel_path.error());
  auto folder = library_entity_path(canonical_root, *rel_path);
  if (!folder) return fail(folder.error());

  const ChosenIcon icon = choose_icon(request.overrides, front_matter.icon);
  LibrarySkillRecord record;
  record.id = uuid_text();
  record.slug = slug;
  record.rel_path = std::move(*rel_path);
  record.title = front_matter.name.value_or(slug);
  record.description = front_matter.description;
  record.version = front_matter.version;
  record.icon = icon.icon;
  record.icon_blob_ref = icon.blob_ref;
  record.icon_source = icon.source;
  record.content_hash = primary.manifest.content_hash;
  record.manifest_json = records::serialize_skill_manifest(primary.manifest);
  record.display_name = std::move(overrides->name);
  record.display_description = std::move(overrides->description);
  record.display_version = std::move(overrides->version);
  record.tags = request.overrides.tags;
  record.created_at = records::now_rfc3339();
  record.updated_at = record.created_at;
  return NewSkill{std::move(record), std::move(*folder)};
}

// Steps with the content in place: the rows in one transaction, or everything put back.
Result<std::vector<std::string>> record_new_skill(IngestEnv& env, const LibrarySkillRecord& record,
                                                  std::span<const IngestCopy> kept,
                                                  IngestPlacement& placement) {
  auto transaction = db::Transaction::begin(env.connection);
  if (!transaction) return fail(transaction.error());
  if (auto inserted = db::insert_library_skill(env.connection, record); !inserted) {
    return fail(fmt::format(msg::kIngestRowWriteFailed, inserted.error().text));
  }
  std::set<std::string> registered_roots;
  std::vector<std::string> registered;
  if (auto done = register_ingested_copies(env.connection, kept, record.id, registered_roots,
                                           placement, registered, env.links, env.ops);
      !done) {
    return fail(fmt::format(msg::kIngestRegisterFailed, done.error().text));
  }
  if (auto committed = transaction->commit(); !committed) {
    return fail(fmt::format(msg::kIngestCommitFailed, committed.error().text));
  }
  return registered;
}

}  // namespace

Result<IngestResult> ingest_skill_folders(IngestEnv& env, const IngestRequest& request,
                                          std::span<const records::AgentInstance> instances,
                                          std::span<const std::string> last_scan_paths) {
  if (auto valid = check_request(request); !valid) return fail(valid.error());
  auto canonical_root = prepare_library_root(env.library_root, env.ops);
  if (!canonical_root) return fail(canonical_root.error());
  const PlaceContext context{env.connection,  *canonical_root,       instances,
                             last_scan_paths, request.project_roots, env.ops};
  auto copies = accept_ingest_places(context, request.paths);
  if (!copies) return fail(copies.error());
  if (auto described = describe_ingest_copies(*copies); !described) {
    return fail(described.error());
  }
  const IngestCopy& primary = copies->front();
  IngestResult result;
  std::vector<IngestCopy> kept;
  for (IngestCopy& copy : *copies) {
    if (copy.manifest.content_hash == primary.manifest.content_hash) {
      kept.push_back(copy);
    } else {
      result.frozen_paths.push_back(path_text(copy.path));
    }
  }
  auto planned = plan_new_skill(env, request, *canonical_root, kept.front());
  if (!planned) return fail(planned.error());
  const LibrarySkillRecord& record = planned->record;

  auto placement = IngestPlacement::place(*canonical_root, record.rel_path, planned->library_folder,
                                          kept.front(), env.ops);
  if (!placement) return fail(placement.error());
  auto registered = record_new_skill(env, record, kept, *placement);
  if (!registered) return fail(registered.error());  // `placement` restores every place
  placement->commit();

  const std::string library_path = path_text(placement->library_folder());
  for (const std::string& place : *registered) {
    (void)db::move_local_version_paths(env.connection, place, library_path);
  }
  db::audit_library_skill(env.connection, db::audit_operations::kIngest, record.id,
                          {{"frozenPaths", result.frozen_paths},
                           {"ingestedPaths", *registered},
                           {"slug", record.slug}});
  result.library_skill_id = record.id;
  result.slug = record.slug;
  result.library_path = library_path;
  result.ingested_paths = std::move(*registered);
  result.icon = record.icon;
  result.icon_blob_ref = record.icon_blob_ref;
  result.icon_source = record.icon_source;
  result.tags = request.overrides.tags;
  return result;
}

Result<IngestResult> ingest_skill_folders_journaled(IngestEnv& env,
                                                    const agents::DetectionContext& detection,
                                                    const IngestRequest& request) {
  std::vector<records::AgentInstance> instances = agents::collect_agent_instances(detection);
  std::stable_sort(instances.begin(), instances.end(),
                   [](const records::AgentInstance& a, const records::AgentInstance& b) {
                     return a.instance_id.compare(b.instance_id) < 0;
                   });
  auto scan_state = db::read_skill_scan_state(env.connection);
  if (!scan_state) return fail(scan_state.error());
  db::LibraryOperation operation{.operation_type =
                                     std::string(db::operation_types::kLibraryIngest)};
  if (!request.paths.empty()) operation.source_path = request.paths.front();
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  auto result = db::finish_library_operation(
      env.connection, *journal,
      ingest_skill_folders(env, request, instances, scan_state->last_scan_paths),
      db::operation_phases::kCompleted);
  if (!result) return result;
  if (auto owned =
          db::set_library_operation_skill(env.connection, *journal, result->library_skill_id);
      !owned) {
    return fail(fmt::format(msg::kIngestOwnerWriteFailed, owned.error().text));
  }
  return result;
}

}  // namespace velmor::library
