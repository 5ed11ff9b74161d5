// The rows of a cloud install.
#include "cloud/install_records.h"

#include "cloud/listing_apply.h"
#include "cloud/messages.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "library/record_from_folder.h"
#include "skill/front_matter.h"

namespace velmor::cloud {

// The files must already be in `folder`, since the front matter is read from the SKILL.md there
// and not from the download. The id is set last, over whatever the new record came with, so that
// the row carries the one chosen by the caller.
records::LibrarySkillRecord new_install_record(const std::filesystem::path& folder,
                                               const records::SkillManifest& manifest,
                                               std::string library_skill_id, std::string rel_path,
                                               std::string folder_name) {
  const skill::SkillFrontMatter front =
      skill::parse_skill_front_matter(library::read_skill_md_text(folder));
  records::LibrarySkillRecord record =
      library::new_library_record(manifest, front, std::move(rel_path), std::move(folder_name));
  record.id = std::move(library_skill_id);
  return record;
}

// An early return drops the transaction uncommitted, which undoes the rows written so far. The
// skill's row goes in first because apply_cloud_listing loads it by id and fails when it is
// missing.
Result<void> record_new_install(db::Connection& connection,
                                const records::LibrarySkillRecord& record,
                                const db::AttributionUpsert& attribution,
                                const std::optional<records::CloudSkillListing>& listing) {
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  if (auto inserted = db::insert_library_skill(connection, record); !inserted) return inserted;
  if (auto linked = db::upsert_attribution_row(connection, attribution); !linked) return linked;
  if (auto applied =
          apply_cloud_listing(connection, record.id, attribution.owner_user_id, listing, false);
      !applied) {
    return applied;
  }
  return transaction->commit();
}

Result<void> record_reused_install(db::Connection& connection,
                                   const db::AttributionUpsert& attribution,
                                   const records::SkillManifest& manifest,
                                   const std::filesystem::path& folder,
                                   const std::optional<records::CloudSkillListing>& listing,
                                   bool overwrite_listing) {
  // A view into the attribution, which must stay alive for the whole call.
  const std::string_view id = attribution.library_skill_id;
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  if (auto linked = db::upsert_attribution_row(connection, attribution); !linked) return linked;
  auto record = db::library_skill_by_id(connection, id);
  if (!record) return fail(record.error());
  // The query worked but found no row, for instance because the skill was deleted after it was
  // chosen. The attribution written above goes with the transaction.
  if (!*record) return fail(std::string(msg::kLibrarySkillMissing));
  const skill::SkillFrontMatter front =
      skill::parse_skill_front_matter(library::read_skill_md_text(folder));
  // A front matter name "PDF Tools" becomes the title; without one the row keeps the title it has.
  // Description and version have no such fallback and are passed on even when unset.
  const std::string title = front.name ? *front.name : (*record)->title;
  if (auto updated = db::update_library_skill_content(connection, id, title, front.description,
                                                      front.version, manifest.content_hash,
                                                      records::serialize_skill_manifest(manifest));
      !updated) {
    return updated;
  }
  // The listing comes before the author icon, so a custom icon it sets is already in the row when
  // the author icon is offered and is not replaced by it.
  if (auto applied = apply_cloud_listing(connection, id, attribution.owner_user_id, listing,
                                         overwrite_listing);
      !applied) {
    return applied;
  }
  const library::FrontMatterIcon icon = library::front_matter_icon(front.icon);
  if (auto iconed = db::set_library_skill_author_icon(connection, id, icon.icon); !iconed) {
    return iconed;
  }
  return transaction->commit();
}

}  // namespace velmor::cloud
