// choose_install_folder.
#include "cloud/install_choice.h"

#include <fmt/format.h>

#include "base/uuid.h"
#include "db/library_skill_rows.h"
#include "db/library_skill_tag_rows.h"
#include "deploy/target_lookup.h"
#include "library/ingest_name_taken.h"
#include "library/safe_names.h"
#include "library_store/library_layout.h"

namespace velmor::cloud {
namespace {

using records::LibrarySkillRecord;

// Decides which library folder and skill id a cloud install will use, trying three answers in
// order. A skill already linked to the owner's cloud skill wins; next comes a skill of the same
// content or slug in the workspace's space folder, which needs the caller's confirmation;
// otherwise a new folder name and id are made. space_match supplies the second answer, and reuse
// turns an existing record into a choice.
InstallChoice reuse(InstallKind kind, LibrarySkillRecord record) {
  // Slug and id are copied first because the record is moved into the choice ahead of them; read
  // afterwards, they would come from a moved-from object.
  std::string folder_name = record.slug;
  std::string id = record.id;
  return InstallChoice{kind, std::move(record), std::move(folder_name), std::move(id)};
}

// The oldest skill of the same content or slug inside the workspace's space folder, with tags.
Result<std::optional<LibrarySkillRecord>> space_match(db::Connection& connection,
                                                      const InstallIdentity& identity) {
  // The predicate reports no name as taken, so this is the plain safe form of the wished name, the
  // one to compare with existing slugs.
  const std::string wished =
      library::safe_dir_name(identity.directory_name, [](std::string_view) { return false; });
  auto candidates =
      db::library_skills_by_content_or_slug(connection, identity.content_hash, wished);
  if (!candidates) return fail(candidates.error());
  // The closing slash keeps workspace "w1" from matching folders of "w10".
  const std::string prefix =
      fmt::format("{}/{}/", library_store::kSpacesDirName, identity.workspace_id);
  for (LibrarySkillRecord& candidate : *candidates) {
    if (!candidate.rel_path.starts_with(prefix)) continue;
    auto tags = db::tags_of_library_skill(connection, candidate.id);
    if (!tags) return fail(tags.error());
    // Tags are read just for the candidate that is returned, since the loop ends with the first
    // one in the space folder.
    candidate.tags = std::move(*tags);
    return std::move(candidate);
  }
  return std::nullopt;
}

}  // namespace

Result<InstallChoice> choose_install_folder(db::Connection& connection,
                                            const std::filesystem::path& library_root,
                                            const InstallIdentity& identity,
                                            platform::FileOps& ops) {
  auto linked = db::library_skill_by_cloud_identity(connection, identity.owner_user_id,
                                                    identity.cloud_skill_id);
  if (!linked) return fail(linked.error());
  // confirm_overwrite is not consulted here: a skill linked to this cloud identity is reused
  // without asking.
  if (*linked) return reuse(InstallKind::FoundByIdentity, std::move(**linked));

  auto match = space_match(connection, identity);
  if (!match) return fail(match.error());
  if (*match) {
    // The error text is built from the id of the skill in the way, and no choice is returned.
    if (!identity.confirm_overwrite) return fail(deploy::install_collision_text((*match)->id));
    return reuse(InstallKind::TakenOver, std::move(**match));
  }
  // Here names in use do count, unlike in space_match, so the folder name may differ from the
  // wished one.
  std::string folder_name = library::safe_dir_name(
      identity.directory_name, library::ingest_name_taken(std::string(identity.workspace_id),
                                                          connection, library_root, ops));
  return InstallChoice{InstallKind::New, std::nullopt, std::move(folder_name), uuid_text()};
}

}  // namespace velmor::cloud
