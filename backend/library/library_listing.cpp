// list_library_entries: reading, examining outside the lock, and writing back.
#include "library/library_listing.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/path_text.h"
#include "base/shared_work.h"
#include "db/attribution_rows.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "deploy/deploy_env.h"
#include "library/deployment_health.h"
#include "library/library_prune.h"
#include "library/list_item.h"
#include "library_store/library_layout.h"
#include "library_store/row_refresh.h"
#include "scan/skill_dir_times.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentRecord;
using records::LibrarySkillRecord;

// One skill's rows as plain copies, so they stay usable after the database lock is released. A
// refresh examines them without the lock and later compares them with a second read.
struct SkillRows {
  LibrarySkillRecord record;
  std::vector<DeploymentRecord> deployments;
};

// Joins each skill with its deployments, in the order both were read.
std::vector<SkillRows> join_rows(std::vector<LibrarySkillRecord> skills,
                                 std::vector<DeploymentRecord> deployments) {
  // Deployments are grouped once, so each skill needs one lookup instead of a pass over all rows.
  // A group whose skill is not in the list is dropped with the map.
  std::unordered_map<std::string, std::vector<DeploymentRecord>> by_skill;
  for (DeploymentRecord& row : deployments) {
    by_skill[row.library_skill_id].push_back(std::move(row));
  }
  std::vector<SkillRows> rows;
  rows.reserve(skills.size());
  for (LibrarySkillRecord& skill : skills) {
    // The lookup has to come before the skill is moved into its entry, because the key is the
    // skill's own id.
    auto found = by_skill.find(skill.id);
    rows.push_back({std::move(skill), found == by_skill.end() ? std::vector<DeploymentRecord>()
                                                              : std::move(found->second)});
  }
  return rows;
}

// Takes skills the caller has already read, so prune_and_read queries them a second time only when
// pruning calls for it.
Result<std::vector<SkillRows>> read_skill_rows(db::Connection& connection,
                                               std::vector<LibrarySkillRecord> skills) {
  auto deployments = db::all_deployments(connection);
  if (!deployments) return fail(deployments.error());
  return join_rows(std::move(skills), std::move(*deployments));
}

Result<std::vector<SkillRows>> read_skill_rows(db::Connection& connection) {
  auto skills = db::library_skills_all(connection);
  if (!skills) return fail(skills.error());
  return read_skill_rows(connection, std::move(*skills));
}

// Prunes the skills whose folders vanished, then reads what is left.
Result<std::vector<SkillRows>> prune_and_read(deploy::DeployEnv& env) {
  auto skills = db::library_skills_all(env.connection);
  if (!skills) return fail(skills.error());
  // A true answer means the list in hand no longer matches the table, so the skills are read
  // again. Otherwise the list is reused and only the deployments are queried.
  if (prune_missing_among(env, *skills)) return read_skill_rows(env.connection);
  return read_skill_rows(env.connection, std::move(*skills));
}

// The accounts' links: the asking account's by skill, and every account's workspaces by skill.
struct Links {
  std::unordered_map<std::string, records::AttributionRecord> of_owner;
  std::unordered_map<std::string, std::vector<std::string>> workspaces;
};

// Without an owner the first map stays empty, so parts_of finds no link for any skill. The
// workspaces are read either way.
Result<Links> read_links(db::Connection& connection, const std::optional<std::string>& owner) {
  Links links;
  if (owner) {
    auto of_owner = db::attributions_of_owner(connection, *owner);
    if (!of_owner) return fail(of_owner.error());
    links.of_owner = std::move(*of_owner);
  }
  auto workspaces = db::attribution_workspace_pairs(connection);
  if (!workspaces) return fail(workspaces.error());
  links.workspaces = std::move(*workspaces);
  return links;
}

// What a skill's folders held when they were read.
struct Examined {
  // Holds the error when the folder could not be read; health and times then keep their empty
  // defaults.
  Result<library_store::LibraryFolderReading> reading;
  HealthExamination health;
  scan::SkillDirTimes times;
};

Examined examine_skill(const stdfs::path& root, const SkillRows& rows, platform::FileOps& ops) {
  // A failed reading is kept, not reported. write_back turns it into the listing's error, but only
  // if the rows are still the same; otherwise the skill is examined again and this result is not
  // used.
  Examined examined{library_store::read_library_folder(root, rows.record), {}, {}};
  if (!examined.reading) return examined;
  // The deployments are judged against the content the row is about to record.
  LibrarySkillRecord refreshed = rows.record;
  // If the row records hash A and the folder now gives B, the deployments are judged against B,
  // because write_back stores the reading before it applies their health. A reading without a
  // manifest keeps the recorded hash.
  if (examined.reading->manifest) refreshed.content_hash = examined.reading->manifest->content_hash;
  examined.health = examine_deployments(root, refreshed, rows.deployments, ops);
  // A refused path only leaves the times at their defaults here; write_back resolves the folder
  // again and reports the error.
  if (auto folder = library_store::library_entity_path(root, rows.record.rel_path)) {
    examined.times = scan::skill_dir_times(*folder);
  }
  return examined;
}

// Below this many skills a listing is examined on the calling thread alone: handing out the work
// would cost more than it saves.
constexpr size_t kSpreadFromSkills = 16;

// Examines every skill, spread over the calling thread and helpers of the blocking pool: each
// skill's folders are read on their own, and the examination touches no rows.
std::vector<Examined> examine_all(const stdfs::path& root, const std::vector<SkillRows>& rows,
                                  platform::FileOps& ops) {
  // Each index has its own slot, sized beforehand, so the threads write without a lock and the
  // results keep the order of the rows whichever thread finishes first.
  std::vector<std::optional<Examined>> results(rows.size());
  // With 15 skills there are no helpers; from 16 on, helpers_for_spare_cores decides how many join
  // in.
  const size_t helpers = rows.size() < kSpreadFromSkills ? 0 : helpers_for_spare_cores();
  run_shared_work(rows.size(), helpers, [&](size_t index, size_t) {
    // The answer below is true also for a skill whose reading failed, since its error travels in
    // the slot and must not keep the others from being examined.
    results[index].emplace(examine_skill(root, rows[index], ops));
    return true;
  });
  std::vector<Examined> examined;
  examined.reserve(rows.size());
  // Taking each value without a check relies on run_shared_work having handled every index before
  // it returns.
  for (std::optional<Examined>& result : results) examined.push_back(std::move(*result));
  return examined;
}

// Lists the fields that decide whether an earlier examination may be reused. If
// examine_deployments comes to depend on another field, it has to be added here, or a stale result
// would be written back. Fields left out can change between the two reads without a new
// examination.
bool same_deployment(const DeploymentRecord& a, const DeploymentRecord& b) {
  return a.id == b.id && a.target_path == b.target_path && a.mode == b.mode && a.scope == b.scope &&
         a.project_root == b.project_root && a.deployed_hash == b.deployed_hash;
}

// Whether an examination of `then` still holds for the rows as they are `now`.
bool same_inputs(const SkillRows& then, const SkillRows& now) {
  // The four-iterator std::equal also gives false when the numbers of deployments differ. Order
  // counts too: the same deployments read in another order only cost a second examination.
  return then.record.rel_path == now.record.rel_path &&
         then.record.content_hash == now.record.content_hash &&
         std::equal(then.deployments.begin(), then.deployments.end(), now.deployments.begin(),
                    now.deployments.end(), same_deployment);
}

ListItemParts parts_of(LibrarySkillRecord record, std::vector<DeploymentRecord> deployments,
                       const scan::SkillDirTimes& times, const Links& links,
                       const stdfs::path& folder) {
  ListItemParts parts;
  // Both lookups use record.id, so they have to come before the record is moved into the parts.
  if (auto link = links.of_owner.find(record.id); link != links.of_owner.end()) {
    parts.link = link->second;
  }
  if (auto ids = links.workspaces.find(record.id); ids != links.workspaces.end()) {
    parts.workspace_ids = ids->second;
  }
  parts.library_path = path_text(folder);
  parts.created_at_ms = times.created;
  parts.modified_at_ms = times.modified;
  parts.skill = std::move(record);
  parts.deployments = std::move(deployments);
  return parts;
}

// Writes one skill's examination back and returns its entry's parts.
Result<ListItemParts> write_back(deploy::DeployEnv& env, db::DeploymentHealthWriter& writer,
                                 SkillRows now, const Examined& examined, const Links& links) {
  // Ends the listing for a folder that could not be read, before anything of this skill is
  // written.
  if (!examined.reading) return fail(examined.reading.error());
  // The skill's row goes first, because the deployment health is applied against the record
  // returned here, with the content hash that examine_skill already assumed.
  auto record =
      library_store::apply_library_folder_reading(env.connection, now.record, *examined.reading);
  if (!record) return fail(record.error());
  // The entry shows the deployments returned here, not those passed in, since applying health can
  // rewrite a copy or delete the row of a vanished one.
  auto deployments =
      apply_deployment_health(env, writer, *record, now.deployments, examined.health);
  auto folder = library_store::library_entity_path(env.library_root, record->rel_path);
  if (!folder) return fail(folder.error());
  return parts_of(std::move(*record), std::move(deployments), examined.times, links, *folder);
}

// Under the lock: reads the rows again and writes back, skill by skill in list order.
Result<std::vector<ListItemParts>> write_all_back(deploy::DeployEnv& env,
                                                  const std::vector<SkillRows>& then,
                                                  const std::vector<Examined>& examined,
                                                  const std::optional<std::string>& owner) {
  // This second read decides what is listed. Suppose A, B and C were examined, then B's hash
  // changed, C was removed and D was added: A uses its examination, B and D are examined again,
  // and C does not appear.
  auto now = read_skill_rows(env.connection);
  if (!now) return fail(now.error());
  // The links are read only now, as the examination does not depend on them; a change made while
  // the folders were read is thus shown.
  auto links = read_links(env.connection, owner);
  if (!links) return fail(links.error());
  // The keys are views into the ids held by `then`, which must stay unchanged as long as the index
  // is in use.
  std::unordered_map<std::string_view, size_t> index;
  for (size_t i = 0; i < then.size(); ++i) index.emplace(then[i].record.id, i);

  db::DeploymentHealthWriter writer(env.connection);
  std::vector<ListItemParts> parts;
  parts.reserve(now->size());
  for (SkillRows& rows : *now) {
    const auto found = index.find(rows.record.id);
    std::optional<Examined> again;
    // The end check must come first, as then[found->second] needs a real match. It also covers the
    // choice below: whenever there is no match, `again` is filled and found->second is not
    // touched.
    if (found == index.end() || !same_inputs(then[found->second], rows)) {
      again.emplace(examine_skill(env.library_root, rows, env.ops));
    }
    auto entry =
        write_back(env, writer, std::move(rows), again ? *again : examined[found->second], *links);
    // Health writes still held for earlier skills are flushed before the error is returned,
    // because list_refreshed commits even then.
    if (!entry) {
      (void)writer.flush();
      return fail(entry.error());
    }
    parts.push_back(std::move(*entry));
  }
  (void)writer.flush();  // like every health write, a failure here is dropped
  return parts;
}

std::vector<records::LibrarySkillListItem> build_items(std::vector<ListItemParts> parts) {
  std::vector<records::LibrarySkillListItem> items;
  items.reserve(parts.size());
  for (ListItemParts& entry : parts) items.push_back(build_list_item(std::move(entry)));
  return items;
}

Result<std::vector<records::LibrarySkillListItem>> list_as_stored(
    ListingEnv& env, const std::optional<std::string>& owner) {
  std::vector<SkillRows> rows;
  Links links;
  {
    // One hold of the lock covers both reads, so rows and links belong together. They are moved
    // out of the block, and the folder times are read from disk after the lock is released.
    auto guard = env.database.lock();
    if (!guard) return fail(guard.error());
    auto read = read_skill_rows(**guard);
    if (!read) return fail(read.error());
    auto read_links_now = read_links(**guard, owner);
    if (!read_links_now) return fail(read_links_now.error());
    rows = std::move(*read);
    links = std::move(*read_links_now);
  }
  std::vector<ListItemParts> parts;
  parts.reserve(rows.size());
  for (SkillRows& skill : rows) {
    // One refused path fails the whole listing, also without a refresh.
    auto folder = library_store::library_entity_path(env.library_root, skill.record.rel_path);
    if (!folder) return fail(folder.error());
    parts.push_back(parts_of(std::move(skill.record), std::move(skill.deployments),
                             scan::skill_dir_times(*folder), links, *folder));
  }
  return build_items(std::move(parts));
}

Result<std::vector<records::LibrarySkillListItem>> list_refreshed(
    ListingEnv& env, const std::optional<std::string>& owner) {
  std::vector<SkillRows> then;
  {
    auto guard = env.database.lock();
    if (!guard) return fail(guard.error());
    deploy::DeployEnv deploy_env{**guard, env.library_root, env.suppression,
                                 platform::system_link_ops(), env.ops};
    // Pruning runs before the transaction further down is opened, so an error there does not bring
    // back the skills removed here.
    auto read = prune_and_read(deploy_env);
    if (!read) return fail(read.error());
    then = std::move(*read);
  }
  // With enough skills, env.ops is called from several threads at once here, so an implementation
  // passed in must allow that.
  const std::vector<Examined> examined = examine_all(env.library_root, then, env.ops);

  std::vector<ListItemParts> parts;
  {
    auto guard = env.database.lock();
    if (!guard) return fail(guard.error());
    // The environment is built anew because the first one was tied to the connection of a guard
    // that has since been released.
    deploy::DeployEnv deploy_env{**guard, env.library_root, env.suppression,
                                 platform::system_link_ops(), env.ops};
    auto transaction = db::Transaction::begin(**guard);
    if (!transaction) return fail(transaction.error());
    auto written = write_all_back(deploy_env, then, examined, owner);
    // What was written stays, also when a later skill ended the listing with an error.
    auto committed = transaction->commit();
    // The commit has already been tried at this point. If both failed, the skill's error is the
    // one returned.
    if (!written) return fail(written.error());
    if (!committed) return fail(committed.error());
    parts = std::move(*written);
  }
  // The items are built after the guard's block has ended, so other commands need not wait for it.
  return build_items(std::move(parts));
}

}  // namespace

Result<std::vector<records::LibrarySkillListItem>> list_library_entries(
    ListingEnv& env, const std::optional<std::string>& owner_user_id, bool refresh) {
  // Both ways end in parts_of and build_items, so entries have the same form; they differ in
  // whether hashes and health come from the stored rows or from a fresh examination.
  return refresh ? list_refreshed(env, owner_user_id) : list_as_stored(env, owner_user_id);
}

}  // namespace velmor::library
