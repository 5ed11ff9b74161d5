// Handlers of the library commands.
#include "commands/library.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "agents/detection_context.h"
#include "commands/arg_lists.h"
#include "commands/deploy_states.h"
#include "deploy/library_entity_removal.h"
#include "library/copy_to_agents.h"
#include "library/display_metadata.h"
#include "library/ingest.h"
#include "library/library_listing.h"
#include "library/library_states.h"
#include "library/space_entity_migration.h"
#include "library/space_fork.h"
#include "library/space_relocate.h"
#include "records/json.h"
#include "watcher/watcher_suppression.h"

namespace velmor::commands {
using records::read_args;

namespace {

// Room reserved per listed skill: its JSON (manifest, deployments, cloud state) rarely takes more.
constexpr size_t kListItemBytes = 4096;

// Lends `work` a SpaceEnv on the locked connection. Fails, without calling `work`, with the
// missing-state text or "poisoned lock: another task failed inside".
template <class F>
std::invoke_result_t<F, const library::SpaceEnv&> with_space_env(AppHandle& app,
                                                                 const records::CommandArgs& args,
                                                                 F&& work) {
  // The root is looked up before the connection is locked, so a missing root fails without taking
  // the lock.
  auto root = app.states().get<LibraryRootState>("root", args.command());
  if (!root) return fail(root.error());
  return with_database(app, args, [&](db::Connection& connection) {
    // The SpaceEnv is a temporary that lasts only for this call, and the connection in it is lent
    // by with_database. Work must therefore return finished results and keep no reference to
    // either. What it returns becomes the return value of the whole helper, so its type has to be
    // a Result that can also carry the lookup failure above.
    return work(library::SpaceEnv{connection, (*root)->root});
  });
}

}  // namespace

Result<std::string> list_library_skills(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ListLibraryArgs>(args);
  if (!a) return fail(a.error());
  // The three states are looked up one by one and the first missing one ends the call, before any
  // listing work starts. The database is taken as a state, not through with_database, because that
  // would hold the lock during the whole listing.
  auto database = app.states().get<db::DatabaseState>("db", args.command());
  if (!database) return fail(database.error());
  auto root = app.states().get<LibraryRootState>("root", args.command());
  if (!root) return fail(root.error());
  auto suppression = app.states().get<watcher::WatcherSuppression>("suppression", args.command());
  if (!suppression) return fail(suppression.error());
  library::ListingEnv env{**database, (*root)->root, **suppression};
  auto items = library::list_library_entries(env, a->owner_user_id, a->refresh_status);
  if (!items) return fail(items.error());
  // Room for the whole answer at once: growing a text of hundreds of kilobytes step by step
  // copies it again at every step.
  std::string text;
  // With 100 entries this reserves 100 * 4096 = 409,600 bytes. It is only an estimate: longer
  // entries make the text grow as usual, and an empty list reserves nothing and is still written
  // by append_json.
  text.reserve(items->size() * kListItemBytes);
  records::append_json(text, *items);
  return text;
}

Result<std::string> remove_from_library(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<LibrarySkillArgs>(args);
  if (!a) return fail(a.error());
  // The removal runs inside the callback because the env is lent by with_deploy_env for that time
  // only; its failure comes back through the same result as a failure to set up the env.
  auto removed = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    return deploy::remove_library_entity_journaled(env, a->library_skill_id);
  });
  if (!removed) return fail(removed.error());
  return null_result();
}

Result<std::string> set_library_skill_display_metadata(AppHandle& app,
                                                       const records::CommandArgs& args) {
  auto a = read_args<DisplayMetadataArgs>(args);
  if (!a) return fail(a.error());
  // The four values are moved out of the arguments, so from here on they must be read from the
  // change. The skill id is not moved, since the callback below still reads it from the arguments.
  const library::DisplayMetadataChange change{std::move(a->display_name),
                                              std::move(a->display_description),
                                              std::move(a->display_version), std::move(a->tags)};
  auto set = with_database(app, args, [&](db::Connection& connection) {
    return library::set_display_metadata(connection, a->library_skill_id, change);
  });
  if (!set) return fail(set.error());
  return null_result();
}

Result<std::string> ingest_skill_into_library(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<IngestArgs>(args);
  if (!a) return fail(a.error());
  // Absent project roots become an empty map and absent overrides a default IngestOverrides, so
  // the ingest code has no missing case to handle. The workspace id gets no default. All four
  // members are moved out of the arguments, so only the request may be used below.
  const library::IngestRequest request{
      std::move(a->paths),
      std::move(a->project_roots).value_or(std::map<std::string, std::string>{}),
      std::move(a->overrides).value_or(records::IngestOverrides{}), std::move(a->workspace_id)};
  auto root = app.states().get<LibraryRootState>("root", args.command());
  if (!root) return fail(root.error());
  // The detection context is built before with_database is entered, so the time it takes does not
  // lengthen the hold on the database lock.
  const auto detection = agents::DetectionContext::for_process(app.platform().paths->home_dir());
  auto result = with_database(app, args, [&](db::Connection& connection) {
    // This handler builds its own IngestEnv from the same two parts that with_space_env combines,
    // the locked connection and the library root. The env lives inside the callback because the
    // connection is lent only there.
    library::IngestEnv env{connection, (*root)->root};
    return library::ingest_skill_folders_journaled(env, detection, request);
  });
  if (!result) return fail(result.error());
  return records::to_json(*result);
}

Result<std::string> fork_library_skill_to_space(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<SpaceTargetArgs>(args);
  if (!a) return fail(a.error());
  // Both lookups and the locking happen in with_space_env, so a failure seen below may come from
  // them or from the fork itself.
  auto forked = with_space_env(app, args, [&](const library::SpaceEnv& env) {
    return library::fork_entity_to_space(env, a->library_skill_id, a->workspace_id);
  });
  if (!forked) return fail(forked.error());
  return records::to_json(*forked);
}

Result<std::string> relocate_library_skill_to_space(AppHandle& app,
                                                    const records::CommandArgs& args) {
  auto a = read_args<SpaceTargetArgs>(args);
  if (!a) return fail(a.error());
  // It takes the same arguments and env as the fork above, but the library call moves the entity
  // instead of copying it.
  auto moved = with_space_env(app, args, [&](const library::SpaceEnv& env) {
    return library::relocate_entity_to_space(env, a->library_skill_id, a->workspace_id);
  });
  if (!moved) return fail(moved.error());
  return records::to_json(*moved);
}

Result<std::string> migrate_library_entities_to_spaces(AppHandle& app,
                                                       const records::CommandArgs& args) {
  auto a = read_args<OwnerArgs>(args);
  if (!a) return fail(a.error());
  auto report = with_space_env(app, args, [&](const library::SpaceEnv& env) {
    return library::migrate_entities_to_spaces(env, a->owner_user_id);
  });
  if (!report) return fail(report.error());
  // The report is reduced to one line of text first, so the caller gets a JSON string and not an
  // object with fields.
  return records::to_json(library::space_migration_summary(*report));
}

Result<std::string> copy_skill_to_agents(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<CopyToAgentsArgs>(args);
  if (!a) return fail(a.error());
  const auto detection = agents::DetectionContext::for_process(app.platform().paths->home_dir());
  // No registered state is looked up in this handler: the copy works from the source path, the
  // agent ids and the detection context alone, so it needs no with_database around it.
  auto copied = library::copy_skill_to_agents(a->source_path, a->agent_instance_ids, detection);
  if (!copied) return fail(copied.error());
  return records::to_json(*copied);
}

}  // namespace velmor::commands
