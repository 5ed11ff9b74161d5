// Handlers of the skill-folder commands.
#include "commands/skill_file.h"

#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "commands/arg_lists.h"
#include "commands/command.h"
#include "records/json.h"
#include "records/library_records.h"
#include "skill/manifest.h"
#include "skill/skill_file_reader.h"
#include "skill/upload_manifests.h"

namespace velmor::commands {
using records::read_args;

Result<std::string> inspect_skill_manifest(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<PathArgs>(args);
  if (!a) return fail(a.error());
  // Walking and hashing a folder can take long; it runs on the blocking pool, not on the task.
  auto manifest =
      app.runtime().run_blocking([&] { return skill::build_skill_manifest_from_text(a->path); });
  if (!manifest) return fail(manifest.error());
  return records::serialize_skill_manifest(*manifest);
}

Result<std::string> prepare_skill_upload(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<PathsArgs>(args);
  if (!a) return fail(a.error());
  // The state is looked up before any folder is walked, so a missing one costs no hashing.
  if (auto state = app.states().get<db::DatabaseState>("db", args.command()); !state) {
    return fail(state.error());
  }
  auto manifests =
      app.runtime().run_blocking([&] { return skill::build_manifests_in_order(a->paths); });
  auto prepared = with_database(app, args, [&](db::Connection& connection) {
    return skill::record_upload_versions(connection, std::move(manifests));
  });
  if (!prepared) return fail(prepared.error());
  return records::to_json(*prepared);
}

Result<ResultStream> read_skill_file(AppHandle&, const records::CommandArgs& args) {
  auto a = read_args<SkillFileArgs>(args);
  if (!a) return fail(a.error());
  auto file = skill::open_skill_file(a->root_path, a->relative_path);
  if (!file) return fail(file.error());
  // The bytes are read when the answer is sent, a piece at a time.
  auto opened = std::make_shared<skill::SkillFile>(std::move(*file));
  return byte_array_stream([opened](std::span<uint8_t> buffer) { return opened->read(buffer); });
}

}  // namespace velmor::commands
