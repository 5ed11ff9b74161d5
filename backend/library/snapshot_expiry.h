// Expiring download snapshots: all but the newest few of a skill's active snapshots lose their
// folders and are marked expired.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"

namespace velmor::library {

// Expires the active snapshots of `skill_path` beyond the `keep` newest, newest surplus first:
// each has its snapshot folder removed when the path names a directory (a link to one is
// unlinked, never entered; anything else at the path is left) and is then marked "expired". The
// first failure stops the call with the OS error's text (removal) or the engine's (statements);
// rows marked before it stay marked, the failing row and those after it stay active.
// Requires: DB lock held.
Result<void> expire_download_snapshots(db::Connection& connection, std::string_view skill_path,
                                       std::size_t keep,
                                       platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
