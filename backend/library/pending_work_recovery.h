// Finishing or undoing, at start-up, the work that a killed command left recorded (see
// pending_work.h). It runs before anything removes rows whose folders are missing, so a skill
// whose content waits in a hidden place is put back, never pruned.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "db/connection.h"
#include "fs/deferred_removals.h"
#include "platform/file_ops.h"
#include "platform/link_ops.h"

namespace velmor::library {

struct PendingRecovery {
  size_t rolled_back = 0;  // old content put back
  size_t finished = 0;     // rows already committed: the new content stays
  size_t refused = 0;      // unreadable records, or records naming places that are not ours
  size_t waiting = 0;      // a step failed; the record stays for the next start
};

// Handles every record, newest first, so that two interrupted operations on one skill unwind in
// the reverse order of their start. For each readable record whose places are ours:
//  - Replace, rows committed: the hidden old content is deleted (kept when a download snapshot
//    row names it); when nothing stands at the skill's place it goes back there instead.
//  - Replace, not committed: the new content at the place is removed and the old content moved
//    back, never over anything else. A rewritten deployment copy (CommitMark::DeploymentHash)
//    whose new content stands counts as committed: its old folder is deleted before its row is
//    written, and the row is brought forward (the hash the command was writing, health "ok"):
//    at once when the old copy was still aside, else when the copy holds exactly that content
//    (read only when no staged copy of the rewrite waits beside it). With `later` (start-up),
//    the old folder's removal waits for `later`, which first makes the new copy durable; without
//    it the new copy is made durable and the old folder removed here.
//  - Move, not committed: the folder goes back to its old place (a link or copy made there since
//    goes first), the skill's links that lead to the new place lead to the old one again, and
//    the emptied space folders made for the move go.
//  - Move, committed: nothing is left to do.
// A record is removed once its work is settled. A record that cannot be read, or that names a
// place outside the library root (for the skill's folder or a move's new place; a move's old
// place may also lie in one of `agent_skill_dirs`, as an ingest's does), outside
// `.velmor-snapshots` / `.velmor-backups` or a `.velmor-` sibling of the place (for the hidden
// content), or a hidden place that is a link or lies in a linked folder, is refused: logged,
// nothing moved, the record kept. Never fails: each problem is logged and counted.
// Requires: the connection belongs to the caller alone (start-up) or the DB lock is held.
PendingRecovery recover_pending_work(db::Connection& connection, const std::filesystem::path& root,
                                     const std::vector<std::string>& agent_skill_dirs = {},
                                     fs::DeferredRemovals* later = nullptr,
                                     platform::LinkOps& links = platform::system_link_ops(),
                                     platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
