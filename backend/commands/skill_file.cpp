// Handlers of the skill-folder commands.
#include "commands/skill_file.h"

#include "db/db.h"
#include "db/local_version_rows.h"
#include "records/json.h"
#include "records/library_records.h"
#include "skill/manifest.h"
#include "skill/skill_file_reader.h"
#include "skill/upload_manifests.h"

namespace velmor::commands {

Result<std::string> inspect_skill_manifest(AppHandle& app, const records::CommandArgs& args) {
  auto path = records::read_arg<std::string>(args, "path");
  if (!path) return fail(path.error());
  // Walking and hashing a folder can take long; it runs on the blocking pool, not on the task.
  auto manifest = app.runtime().run_blocking([&] { return skill::build_skill_manifest(*path); });
  if (!manifest) return fail(manifest.error());
  return records::serialize_skill_manifest(*manifest);
}

Result<std::string> prepare_skill_upload(AppHandle& app, const records::CommandArgs& args) {
  auto paths = records::read_arg<std::vector<std::string>>(args, "paths");
  if (!paths) return fail(paths.error());
  auto state = app.states().get<db::DatabaseState>("db", args.command());
  if (!state) return fail(state.error());
  auto manifests =
      app.runtime().run_blocking([&] { return skill::build_manifests_in_order(*paths); });
  std::vector<records::PreparedSkillUpload> prepared;
  {
    auto guard = (*state)->lock();
    if (!guard) return fail(guard.error());
    for (auto& manifest : manifests) {
      if (!manifest) return fail(manifest.error());
      auto version = db::record_local_skill_version(**guard, *manifest);
      if (!version) return fail(version.error());
      prepared.push_back({std::move(*manifest), std::move(*version)});
    }
  }  // the lock is released before the result is written
  return records::to_json(prepared);
}

Result<std::string> read_skill_file(AppHandle& app, const records::CommandArgs& args) {
  auto root_path = records::read_arg<std::string>(args, "rootPath");
  if (!root_path) return fail(root_path.error());
  auto relative_path = records::read_arg<std::string>(args, "relativePath");
  if (!relative_path) return fail(relative_path.error());
  auto bytes = skill::read_skill_file(*root_path, *relative_path);
  if (!bytes) return fail(bytes.error());
  return records::to_json(*bytes);
}

}  // namespace velmor::commands
