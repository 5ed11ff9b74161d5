// Whether a folder name is free in a workspace's space folder: the name test of skills entering
// a space (taken in from scanned folders, or published there as snapshots).
#pragma once

#include <filesystem>
#include <string>

#include "db/connection.h"
#include "library/safe_names.h"
#include "platform/file_ops.h"

namespace velmor::library {

// A NameTakenFn for `.spaces/<workspace_id>/<candidate>` under `canonical_root`. A candidate is
// taken when it makes no valid rel path, when a library skill row has that rel path (a failed
// lookup does not count), or when anything exists at the folder, following links (a dangling
// link does not count). The function borrows `connection` and `ops`: call it only while the
// caller holds the DB lock. Requires: DB lock held while it is called.
NameTakenFn ingest_name_taken(std::string workspace_id, db::Connection& connection,
                              std::filesystem::path canonical_root,
                              platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
