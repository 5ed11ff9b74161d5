// Handlers of the icon commands.
#include "commands/icon.h"

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "commands/arg_lists.h"
#include "commands/command.h"
#include "db/library_skill_icon_rows.h"
#include "library/icon_pack.h"
#include "library/icon_template_bytes.h"
#include "library/library_states.h"
#include "library/staged_icons.h"
#include "records/json.h"

namespace velmor::commands {
using records::read_args;

Result<std::string> list_skill_icon_templates(AppHandle&, const records::CommandArgs&) {
  // Neither parameter is read, so there is no argument or state lookup that could fail before the
  // list is written out.
  return records::to_json(library::list_skill_icon_templates());
}

Result<std::string> get_skill_icon_template_bytes(AppHandle& app,
                                                  const records::CommandArgs& args) {
  auto a = read_args<TemplateKeyArgs>(args);
  if (!a) return fail(a.error());
  // The state itself is fetched here, not a locked connection as with_database lends, so taking
  // the lock is left to the library call that receives it.
  auto database = app.states().get<db::DatabaseState>("db", args.command());
  if (!database) return fail(database.error());
  auto cache = app.states().get<AssetCacheDirState>("cacheDir", args.command());
  if (!cache) return fail(cache.error());
  const library::DownloadHost host{app.platform().http, app.platform().download_base};
  // The database state, the download host and the cache folder all go into this one call; its
  // failure text is passed on unchanged.
  auto bytes = library::skill_icon_template_bytes(**database, host, (*cache)->dir, a->key);
  if (!bytes) return fail(bytes.error());
  return records::to_json(*bytes);
}

Result<std::string> save_staged_skill_icon(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<StagedBytesArgs>(args);
  if (!a) return fail(a.error());
  // The reference is computed from the bytes before the database is asked for, so bytes that give
  // no reference fail without reaching with_database.
  auto ref = library::staged_icon_ref_of(a->bytes);
  if (!ref) return fail(ref.error());
  auto stored = with_database(app, args, [&](db::Connection& connection) {
    return library::store_staged_icon(connection, *ref, a->bytes);
  });
  if (!stored) return fail(stored.error());
  // The answer is the reference computed above, not something the store returned. It is sent only
  // after the store succeeded, so a caller does not receive a reference whose write failed.
  return records::to_json(ref->reference);
}

Result<std::string> read_staged_skill_icon(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<StagedReferenceArgs>(args);
  if (!a) return fail(a.error());
  // Parsing comes first: a malformed reference returns its own failure and the database is not
  // touched.
  auto hash = library::parse_staged_icon_ref(a->reference);
  if (!hash) return fail(hash.error());
  auto bytes = with_database(app, args, [&](db::Connection& connection) {
    return library::read_staged_icon(connection, a->reference, *hash);
  });
  if (!bytes) return fail(bytes.error());
  return records::to_json(*bytes);
}

Result<std::string> set_library_skill_icon_record(AppHandle& app,
                                                  const records::CommandArgs& args) {
  auto a = read_args<SkillIconArgs>(args);
  if (!a) return fail(a.error());
  auto written = with_database(app, args, [&](db::Connection& connection) {
    // The optional blob reference is passed on as it came, because absent has a meaning of its own
    // here. Success reports only that the write ran, not that a skill with this id exists.
    return db::set_library_skill_custom_icon(connection, a->library_skill_id, a->icon,
                                             a->icon_blob_ref);
  });
  if (!written) return fail(written.error());
  return null_result();
}

}  // namespace velmor::commands
