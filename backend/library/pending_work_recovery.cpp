// recover_pending_work.
#include "library/pending_work_recovery.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/io_error.h"
#include "base/log.h"
#include "base/not_found.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "db/deployment_rows.h"
#include "db/download_snapshot_rows.h"
#include "db/library_skill_rows.h"
#include "fs/deferred_removals.h"
#include "fs/durable_content.h"
#include "fs/folder_move.h"
#include "fs/staged_copy_names.h"
#include "library_store/library_layout.h"
#include "library_store/pending_work.h"
#include "skill/manifest.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

auto recovery_log() { return logger("velmor_lib::recovery"); }

// The places a record may name, as passed and made canonical.
struct OwnPlaces {
  std::vector<stdfs::path> roots;
  std::vector<stdfs::path> private_dirs;  // .velmor-snapshots and .velmor-backups
  std::vector<stdfs::path> agent_dirs;    // the detected agents' skill folders
};

// `path`, and its canonical form when that differs.
void add_both_forms(const stdfs::path& path, std::vector<stdfs::path>& out,
                    platform::FileOps& ops) {
  out.push_back(path);
  if (auto canonical = ops.canonical(path); canonical && *canonical != path) {
    out.push_back(*canonical);
  }
}

OwnPlaces own_places(const stdfs::path& root, const std::vector<std::string>& agent_skill_dirs,
                     platform::FileOps& ops) {
  OwnPlaces places;
  add_both_forms(root, places.roots, ops);
  for (const std::string& dir : agent_skill_dirs) {
    if (is_plain_absolute(dir)) add_both_forms(dir, places.agent_dirs, ops);
  }
  for (const stdfs::path& r : places.roots) {
    const stdfs::path parent = library_store::library_private_parent(r);
    places.private_dirs.push_back(parent / library_store::kSnapshotsDirName);
    places.private_dirs.push_back(parent / library_store::kBackupsDirName);
  }
  return places;
}

bool strictly_inside(const stdfs::path& path, const std::vector<stdfs::path>& folders) {
  return std::any_of(folders.begin(), folders.end(), [&](const stdfs::path& folder) {
    return path_starts_with(path, folder) && !path_equal_components(path, folder);
  });
}

bool directly_in(const stdfs::path& path, const std::vector<stdfs::path>& folders) {
  const auto parent = path_parent(path);
  return parent && std::any_of(folders.begin(), folders.end(), [&](const stdfs::path& folder) {
           return path_equal_components(*parent, folder);
         });
}

bool is_real_dir(platform::FileOps& ops, const stdfs::path& path) {
  const auto found = ops.lstat(path);
  return found && found->type == platform::EntryType::Directory;
}

bool exists(platform::FileOps& ops, const stdfs::path& path) { return ops.lstat(path).has_value(); }

// Why the record's places are not ours, or nothing when they are.
std::optional<std::string> refusal(const library_store::PendingWork& work, const OwnPlaces& own,
                                   db::Connection& connection, platform::FileOps& ops) {
  if (!is_plain_absolute(work.from) || !is_plain_absolute(work.to)) {
    return "a path is not absolute or holds relative steps";
  }
  const auto from_parent = path_parent(work.from);
  const auto to_parent = path_parent(work.to);
  if (!from_parent || !to_parent) return "a path has no parent";
  if (work.kind == library_store::PendingKind::Move) {
    if (!strictly_inside(work.to, own.roots)) return "a moved folder lies outside the library";
    // A folder moves within the library, or an ingest takes it from an agent's skills folder
    // (scans find skill folders below that folder too).
    if (!strictly_inside(work.from, own.roots) && !strictly_inside(work.from, own.agent_dirs)) {
      return "the old place lies neither in the library nor in an agent's skills folder";
    }
    return std::nullopt;
  }
  const auto to_name = path_file_name(work.to);
  if (!to_name || !path_text(*to_name).starts_with(".velmor-")) {
    return "the hidden place has no hidden name";
  }
  const bool sibling = path_equal_components(*from_parent, *to_parent);
  if (!sibling && !directly_in(work.to, own.private_dirs)) {
    return "the hidden place lies outside the library's private folders";
  }
  if (work.mark == library_store::CommitMark::DeploymentHash) {
    auto row = db::load_deployment_by_path(connection, path_text(work.from));
    if (!row) return row.error().text;
    if (!*row || (*row)->id != work.deployment_id) return "no such deployment at the place";
  } else if (!strictly_inside(work.from, own.roots) ||
             strictly_inside(work.from, own.private_dirs)) {
    return "the skill's place lies outside the library";
  }
  if (!is_real_dir(ops, *to_parent)) return "the folder of the hidden place is not a real folder";
  if (const auto hidden = ops.lstat(work.to);
      hidden && hidden->type != platform::EntryType::Directory) {
    return "the hidden place is not a real folder";
  }
  return std::nullopt;
}

Result<bool> is_committed(db::Connection& connection, const library_store::PendingWork& work) {
  switch (work.mark) {
    case library_store::CommitMark::SnapshotRow:
      return db::download_snapshot_recorded(connection, path_text(work.to));
    case library_store::CommitMark::DeploymentHash: {
      auto row = db::load_deployment_by_path(connection, path_text(work.from));
      if (!row) return fail(row.error());
      return *row && (*row)->deployed_hash == work.mark_value;
    }
    case library_store::CommitMark::SkillHash:
    case library_store::CommitMark::SkillRelPath: {
      auto skill = db::library_skill_by_id(connection, work.library_skill_id);
      if (!skill) return fail(skill.error());
      if (!*skill) return false;
      const std::string& stored = work.mark == library_store::CommitMark::SkillHash
                                      ? (*skill)->content_hash
                                      : (*skill)->rel_path;
      return stored == work.mark_value;
    }
  }
  return false;
}

// Settles a replace; false when a step failed and the record must wait. `later`, when given,
// takes the removal of a rewritten copy's old folder, after the new copy is made durable.
bool settle_replace(const library_store::PendingWork& work, bool committed,
                    fs::DeferredRemovals* later, platform::FileOps& ops) {
  if (!exists(ops, work.to)) return true;
  const bool placed = exists(ops, work.from);
  // A copy is rewritten from the library only while unchanged since its deployment, and its old
  // folder is deleted before the row is written: once the new copy stands, the old one may be
  // partly gone already, so the rewrite is finished rather than undone.
  if (work.mark == library_store::CommitMark::DeploymentHash && placed) committed = true;
  if (committed && placed) {
    if (work.mark == library_store::CommitMark::SnapshotRow) return true;
    if (later != nullptr && work.mark == library_store::CommitMark::DeploymentHash) {
      later->add(work.to, work.from);
      return true;
    }
    fs::make_durable(work.from, ops);
    const auto gone = ops.remove_tree(work.to);
    return gone || is_not_found_errno(gone.error());
  }
  if (!committed && placed) {
    // The content at the place is the interrupted command's own, written from a source that
    // still exists; the old content comes back in its stead.
    if (auto gone = ops.remove_tree(work.from); !gone && !is_not_found_errno(gone.error())) {
      recovery_log()->warn("could not remove {}: {}", path_text(work.from),
                           io_error_text(gone.error()));
      return false;
    }
  }
  if (auto back = ops.rename_noreplace(work.to, work.from); !back) {
    recovery_log()->warn("could not move {} back to {}: {}", path_text(work.to),
                         path_text(work.from), io_error_text(back.error()));
    return false;
  }
  return true;
}

// Where a rewritten copy stood when recovery began.
enum class CopyRewriteState {
  NewCopyStands,  // the old copy aside and a folder at the place: the staged copy renamed in
  OldCopyAside,   // the old copy aside and nothing at the place: the rewrite is undone
  Unknown,        // nothing aside: either nothing moved yet or the old copy is already gone
};

CopyRewriteState copy_rewrite_state(const library_store::PendingWork& work,
                                    platform::FileOps& ops) {
  if (!exists(ops, work.to)) return CopyRewriteState::Unknown;
  return is_real_dir(ops, work.from) ? CopyRewriteState::NewCopyStands
                                     : CopyRewriteState::OldCopyAside;
}

// The staged copy of the rewrite still waits beside the place, so it was never renamed in.
bool staged_copy_waits(const library_store::PendingWork& work, platform::FileOps& ops) {
  const auto name = path_file_name(work.to);
  const auto parent = path_parent(work.to);
  if (!name || !parent) return false;
  const std::string backup = path_text(*name);
  const auto id = fs::staged_backup_id(backup);
  return id && exists(ops, *parent / fs::staged_copy_name(*id));
}

// A rewritten copy whose new content stands gets the row its command was about to write: the
// hash it was writing, health "ok". When the old copy was found aside with a folder at the place,
// that folder is the staged copy renamed in, and its files are not read again (a later status
// refresh compares them with that hash). With nothing aside, the folder at the place is read
// unless the staged copy still waits beside it: it is the new copy only when it holds exactly the
// content being written. False when the copy holds anything else.
Result<bool> bring_copy_row_forward(db::Connection& connection,
                                    const library_store::PendingWork& work,
                                    CopyRewriteState state, platform::FileOps& ops) {
  if (state == CopyRewriteState::OldCopyAside || !is_real_dir(ops, work.from)) return false;
  if (state == CopyRewriteState::Unknown) {
    if (staged_copy_waits(work, ops)) return false;
    auto manifest = skill::build_skill_manifest(work.from);
    if (!manifest || manifest->content_hash != work.mark_value) return false;
  }
  if (auto set =
          db::set_deployment_health(connection, work.deployment_id, records::DeploymentHealth::Ok,
                                    work.mark_value, std::nullopt);
      !set) {
    return fail(set.error());
  }
  return true;
}

// Makes the link at `target` lead to `folder`, replacing it in one rename.
bool relink(const stdfs::path& target, const stdfs::path& folder, platform::LinkOps& links,
            platform::FileOps& ops) {
  const auto parent = path_parent(target);
  if (!parent) return false;
  const stdfs::path temporary = *parent / fmt::format(".velmor-relink-{}", uuid_text());
  if (auto made = links.create_dir_symlink(folder, temporary); !made) return false;
  if (auto swapped = ops.rename(temporary, target); !swapped) {
    [[maybe_unused]] auto gone = ops.unlink(temporary);
    return false;
  }
  return true;
}

// Links of the skill that lead to `moved_to` lead to `back_at` again.
bool relink_back(db::Connection& connection, const library_store::PendingWork& work,
                 platform::LinkOps& links, platform::FileOps& ops) {
  auto rows = db::deployments_of_skill(connection, work.library_skill_id);
  if (!rows) return false;
  bool all = true;
  for (const records::DeploymentRecord& row : *rows) {
    const stdfs::path target(row.target_path);
    const auto found = ops.lstat(target);
    if (!found || found->type != platform::EntryType::Link) continue;
    const auto leads_to = ops.read_link(target);
    if (!leads_to || !path_equal_components(*leads_to, work.to)) continue;
    all = relink(target, work.from, links, ops) && all;
  }
  return all;
}

bool settle_move(db::Connection& connection, const library_store::PendingWork& work, bool committed,
                 const std::vector<stdfs::path>& roots, platform::LinkOps& links,
                 platform::FileOps& ops) {
  if (committed) return true;
  if (exists(ops, work.to)) {
    // Both stand after a copy across file systems, whose new folder is whole once renamed into
    // place while the old one may be half removed, or once an ingest has put its link (or a copy
    // of the moved content where no link can be made) at the old place.
    if (exists(ops, work.from)) {
      if (auto gone = ops.remove_tree(work.from); !gone && !is_not_found_errno(gone.error())) {
        return false;
      }
    }
    if (auto back = fs::move_dir_by_copy(work.to, work.from, ops); !back) {
      recovery_log()->warn("could not move {} back to {}: {}", path_text(work.to),
                           path_text(work.from), back.error().text);
      return false;
    }
  }
  // The space folders made for the move go again when nothing else is in them (also when the
  // kill came before the move itself).
  for (auto parent = path_parent(work.to); parent && strictly_inside(*parent, roots);
       parent = path_parent(*parent)) {
    if (!ops.remove_dir(*parent)) break;
  }
  return relink_back(connection, work, links, ops);
}

}  // namespace

PendingRecovery recover_pending_work(db::Connection& connection, const stdfs::path& root,
                                     const std::vector<std::string>& agent_skill_dirs,
                                     fs::DeferredRemovals* later, platform::LinkOps& links,
                                     platform::FileOps& ops) {
  PendingRecovery counts;
  library_store::clear_record_temporaries(root, ops);
  std::vector<library_store::FoundRecord> records = library_store::read_pending_records(root, ops);
  if (records.empty()) return counts;
  const OwnPlaces own = own_places(root, agent_skill_dirs, ops);
  std::reverse(records.begin(), records.end());
  for (const library_store::FoundRecord& record : records) {
    const std::string file = path_text(record.file);
    if (!record.work) {
      recovery_log()->warn("refused the record {}: {}", file, record.work.error().text);
      ++counts.refused;
      continue;
    }
    const library_store::PendingWork& work = *record.work;
    if (const auto why = refusal(work, own, connection, ops)) {
      recovery_log()->warn("refused the record {} ({}): {}", file, work.operation, *why);
      ++counts.refused;
      continue;
    }
    const auto committed = is_committed(connection, work);
    if (!committed) {
      recovery_log()->warn("record {} waits: {}", file, committed.error().text);
      ++counts.waiting;
      continue;
    }
    const CopyRewriteState rewrite = work.mark == library_store::CommitMark::DeploymentHash
                                         ? copy_rewrite_state(work, ops)
                                         : CopyRewriteState::Unknown;
    const bool settled = work.kind == library_store::PendingKind::Replace
                             ? settle_replace(work, *committed, later, ops)
                             : settle_move(connection, work, *committed, own.roots, links, ops);
    if (!settled) {
      ++counts.waiting;
      continue;
    }
    bool finished = *committed;
    if (!finished && work.mark == library_store::CommitMark::DeploymentHash) {
      auto forward = bring_copy_row_forward(connection, work, rewrite, ops);
      if (!forward) {
        recovery_log()->warn("record {} waits: {}", file, forward.error().text);
        ++counts.waiting;
        continue;
      }
      finished = *forward;
    }
    ++(finished ? counts.finished : counts.rolled_back);
    recovery_log()->info("settled the interrupted {} of {} ({})", work.operation,
                         work.library_skill_id, finished ? "finished" : "rolled back");
    if (auto gone = ops.unlink(record.file); !gone && gone.error() != ENOENT) {
      recovery_log()->warn("could not remove the record {}: {}", file, io_error_text(gone.error()));
    } else {
      [[maybe_unused]] auto emptied = ops.remove_dir(record.file.parent_path());
    }
  }
  return counts;
}

}  // namespace velmor::library
