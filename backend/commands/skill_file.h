// Commands of the skill folders: a folder's manifest, and one file of a folder.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "commands/result_stream.h"
#include "records/command_args.h"

namespace velmor::commands {

// Task. Arguments: path (text). Result: the folder's SkillManifest, built on the blocking pool.
// Writes nothing; fails with the manifest builder's text.
Result<std::string> inspect_skill_manifest(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: paths (list of texts). State: DatabaseState. Result: one PreparedSkillUpload
// per path, in order. Manifests are built on the blocking pool without the database lock; then,
// under the lock, each content is recorded as a local version (an unchanged folder gets its
// existing record back). Fails with the first failing path's text; versions recorded for earlier
// paths stay.
Result<std::string> prepare_skill_upload(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: rootPath, relativePath (texts). Result: the file's bytes as an array of
// numbers, streamed: the file is opened and checked here and read piece by piece as the answer
// is sent. Reads only a regular file inside a skill folder; see skill/skill_file_reader.h.
Result<ResultStream> read_skill_file(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
