// Local versions: the history of a skill folder's contents, one row per distinct content,
// numbered "1.0.0", "2.0.0", ... per folder. The upload preparation records a version for the
// content it is about to send, so the same content always carries the same version label.
//
// Every function borrows the caller's connection (DB lock held), opens no transaction and
// prepares its statements anew.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "records/local_version_record.h"
#include "records/manifest.h"

namespace velmor::db {

// The version of `skill_path` with exactly this content, if one was recorded. A stored manifest
// text that cannot be read fails with the conversion error of column 4 carrying the reader's
// message; other failures are the engine's.
Result<std::optional<records::LocalVersionRecord>> find_local_version(
    Connection& connection, std::string_view skill_path, std::string_view content_hash);

// The version of the manifest's folder (its root path) holding the manifest's content: the one
// already recorded, unchanged, or else a new row labelled by next_local_version_label over the
// folder's labels, with a new id, the manifest's compact JSON and the engine's current time.
// Engine failures are an "sqlite error: {}" text; a new row that cannot be read back, or a folder
// whose labels leave no higher number, is "database error: {}" "本地版本写入失败".
Result<records::LocalVersionRecord> record_local_skill_version(
    Connection& connection, const records::SkillManifest& manifest);

// Moves every version of `old_skill_path` to `new_skill_path` (a folder taken into the library
// keeps its history); returns the number of rows moved.
Result<std::int64_t> move_local_version_paths(Connection& connection,
                                              std::string_view old_skill_path,
                                              std::string_view new_skill_path);

}  // namespace velmor::db
