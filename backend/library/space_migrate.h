// Start-up clean-up of managed copies (library skills inside a space folder) whose folder was
// deleted outside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"

namespace velmor::library {

inline constexpr std::string_view kManagedCopyRemovedLog = "已级联清理被外部删除的托管副本: {}";

struct ManagedCopyCleanup {
  uint64_t entities_removed = 0;
  uint64_t links_removed = 0;
};

// For every library skill under `.spaces/` whose folder is no longer a directory: removes the
// links that deployed it (copies keep their folders), then, in one transaction, its deployment
// rows and its record. A skill with a link that cannot be removed stays for the next start, and so
// does one named by a record of interrupted work still waiting (pending_work.h). The
// first error ends the run (earlier skills stay removed): the database's text, or the text of
// an unsafe rel path.
Result<ManagedCopyCleanup> cleanup_deleted_managed_copies(
    db::Connection& connection, const std::filesystem::path& library_root,
    platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
