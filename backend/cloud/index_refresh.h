// Refreshing one owner's identity index files from the database: every library skill in a space
// folder that the owner has attributed gets its index file written with the owner's current
// claim (all claims of one refresh share one updatedAt), and every other index file below the
// claims folder loses the owner's claim, or is deleted when no claim remains. Other owners'
// claims are carried over whenever a file is rewritten; files that count as absent, files not
// named *.json and unreadable folders are left untouched.
//
// The command holds the DB lock through the file work as well, so the confirmation, the
// reconcile and the clearing of an attribution, which write index files under that lock, never
// interleave with a refresh. Every file change goes through FileOps.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"
#include "records/identity_index.h"

namespace velmor::cloud {

struct IdentityEntry {
  std::string rel_path;
  records::IndexClaim claim;
};

// The owner's claim of every attributed library skill whose rel path has an index file, in the
// order of creation of the skills, all stamped with one reading of the clock. Fails with the
// database's text. Requires: DB lock held.
Result<std::vector<IdentityEntry>> collect_identity_entries(db::Connection& connection,
                                                            std::string_view owner_user_id);

// The paths of the files named *.json (exactly) below `folder`, depth first in listing order.
// Never fails: a folder that cannot be listed and an entry that cannot be examined are passed
// over. A linked folder is entered only when it resolves to a place inside `inside` and has not
// been entered before (by device and inode), so links never lead the walk out and loops end.
// Each file is listed once, by the first path that reaches it.
void walk_files_recursive(const std::filesystem::path& folder, const std::filesystem::path& inside,
                          std::vector<std::filesystem::path>& out,
                          platform::FileOps& ops = platform::system_file_ops());

// Writes the entries in order (the first failure ends the refresh with its text, before any
// pruning), then removes the owner's claims from every other index file found below the claims
// folder, in the order found (a failing write or deletion ends it with its text; the work done
// stays).
Result<void> refresh_identity_index(const std::filesystem::path& library_root,
                                    std::string_view owner_user_id,
                                    const std::vector<IdentityEntry>& entries,
                                    platform::FileOps& ops = platform::system_file_ops());

// The command's work: collect, then refresh. Requires: DB lock held.
Result<void> refresh_library_identity_index(db::Connection& connection,
                                            const std::filesystem::path& library_root,
                                            std::string_view owner_user_id,
                                            platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::cloud
