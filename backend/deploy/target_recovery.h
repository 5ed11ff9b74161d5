// Start-up recovery of deployment targets that a command stopped half way (a killed process, a
// power loss): each target comes back in its old form or its new one, matching its row, and the
// hidden entries the command staged beside it go.
//
// The folders visited are the parents of every deployment row's target, the detected agents'
// skill folders and the folders commands recorded they stage in (staging_places.h; each record
// goes once its folder was visited with nothing left); a folder that is a link, and any link
// inside, is never entered. A folder without hidden entries costs one listing. What happens to
// each entry:
//  - a staged copy whose target was never emptied is removed (nothing ever saw it);
//  - a staged copy with its backup (the target emptied, the new content not yet placed): the
//    backup goes back to the one copy row in that folder whose target is missing;
//  - a backup alone (the new content is in place) is removed;
//  - an old occupant moved aside goes back when its place is empty. When the place is taken and
//    the row records what is there (a link to the row's library folder, or a copy with the row's
//    hash), the command had finished: the old occupant is removed. Otherwise what stands there is
//    the command's unrecorded work (any link, or a copy of a library skill's content): it is
//    removed and the old occupant goes back. Anything else there stays, and so does the entry;
//  - a link-replaced entry is the user's own content: it only ever goes back to an empty place;
//  - a project copy whose place is empty while keep_both's visible backup of it exists gets the
//    backup back.
// Nothing is ever moved over anything. Failures are logged and passed over; the next start meets
// them again.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "fs/deferred_removals.h"
#include "platform/file_ops.h"

namespace velmor::deploy {

struct TargetRecoveryCounts {
  size_t folders = 0;    // folders listed
  size_t restored = 0;   // old forms put back
  size_t finished = 0;   // entries of completed work removed
  size_t discarded = 0;  // unfinished new content removed
  size_t kept = 0;       // entries left where they are
};

// Only a failed database read is an error: it ends the recovery with the engine's text.
// When `later` is given, copies that were never placed, in folders start-up visits every time,
// are noted there for removal after start-up rather than removed at once (counted as discarded),
// and so are backups alone (counted as finished; `later` makes their folder durable first).
Result<TargetRecoveryCounts> recover_deployment_targets(
    db::Connection& connection, const std::filesystem::path& library_root,
    const std::vector<std::string>& agent_skill_dirs, fs::DeferredRemovals* later = nullptr,
    platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::deploy
