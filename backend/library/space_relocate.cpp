// relocate_entity_to_space and the re-pointing of its link deployments.
#include "library/space_relocate.h"

#include <fmt/format.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/io_error.h"
#include "base/log.h"
#include "base/not_found.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "db/audit_trail.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "deploy/link_deploy.h"
#include "deploy/link_inspect.h"
#include "fs/folder_move.h"
#include "fs/folder_trail.h"
#include "fs/messages.h"
#include "library/messages.h"
#include "library/space_target.h"
#include "library_store/library_layout.h"
#include "library_store/pending_work.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;
using records::DeploymentRecord;

// The skill's folder at its new place; moved back when dropped before the relocation completes.
class MovedFolder {
 public:
  // `record` names the move; it stays for start-up when the folder cannot be moved back.
  MovedFolder(stdfs::path from, stdfs::path to, library_store::PendingRecord& record,
              platform::FileOps& ops)
      : from_(std::move(from)), to_(std::move(to)), record_(&record), ops_(&ops) {}
  ~MovedFolder() {
    if (kept_) return;
    if (auto back = fs::move_dir_by_copy(to_, from_, *ops_); !back) {
      logger("library")->warn("relocated folder could not be moved back: {}", back.error().text);
      record_->keep_if_moved_content_waits();
    }
  }
  MovedFolder(const MovedFolder&) = delete;
  MovedFolder& operator=(const MovedFolder&) = delete;
  void keep() { kept_ = true; }

 private:
  stdfs::path from_;
  stdfs::path to_;
  library_store::PendingRecord* record_;
  platform::FileOps* ops_;
  bool kept_ = false;
};

// One link deployment re-created at its target, its old link still waiting beside it.
struct Relink {
  const DeploymentRecord* deployment;
  deploy::PendingLinkDeployment pending;
};

// Whether the deployment's link is to be re-created, and where: its parent folder and name.
// Nothing at the target, a target without a parent or usable name, and a real folder or file
// that a link record may not replace all leave the deployment as it is.
Result<std::optional<std::pair<stdfs::path, std::string>>> relink_place(
    const DeploymentRecord& deployment, const stdfs::path& folder, platform::FileOps& ops) {
  const stdfs::path target = deployment.target_path;
  if (const auto found = ops.lstat(target); !found) {
    if (is_not_found_errno(found.error())) return std::nullopt;
    return fail(io_error_text(found.error()));
  }
  const auto parent = path_parent(target);
  const auto name = path_file_name(target);
  if (!parent || parent->empty() || !name || lossy_utf8(name->native()) != name->native()) {
    return std::nullopt;
  }
  const auto kind = deploy::inspect_link(target, folder, ops);
  if (!kind) return fail(kind.error());
  if (*kind == deploy::PathKind::RealDir || *kind == deploy::PathKind::RealFile) {
    return std::nullopt;
  }
  return std::pair{*parent, name->native()};
}

// Re-creates every link deployment of the skill from its new folder; a link may fall back to a
// copy. The first failure ends the walk and puts back the links re-created so far.
Result<std::vector<Relink>> relink_deployments(const std::vector<DeploymentRecord>& deployments,
                                               const stdfs::path& folder, const SpaceEnv& env) {
  std::vector<Relink> relinks;
  for (const auto& deployment : deployments) {
    if (deployment.mode != DeploymentMode::Symlink) continue;
    auto place = relink_place(deployment, folder, env.ops);
    if (!place) return fail(place.error());
    if (!*place) continue;
    auto pending =
        deploy::begin_link_deployment(folder, (*place)->first, (*place)->second, true,
                                      deploy::ReplacePolicy::ExistingLink, env.links, env.ops);
    if (!pending) return fail(pending.error());
    relinks.push_back(Relink{&deployment, std::move(*pending)});
  }
  return relinks;
}

// Records a link that came out as a copy, or a stored fallback reason that no longer holds.
Result<void> record_relink(db::Connection& connection, const Relink& relink) {
  const DeploymentRecord& stored = *relink.deployment;
  const deploy::LinkDeploymentOutcome& outcome = relink.pending.outcome;
  if (outcome.mode == stored.mode && outcome.fallback_reason == stored.fallback_reason) return {};
  return db::set_deployment_mode(connection, stored.id, outcome.mode, stored.deployed_hash,
                                 outcome.fallback_reason);
}

// Everything a relocation that passed its checks needs.
struct Move {
  records::LibrarySkillRecord skill;
  std::string rel_path;  // the new one
  stdfs::path root;
  stdfs::path source;
  stdfs::path target;
  std::vector<DeploymentRecord> deployments;
};

// The checks, before anything changes. Fills `result`; no move when the skill is already in
// place.
Result<std::optional<Move>> plan_move(const SpaceEnv& env, std::string_view library_skill_id,
                                      std::string_view workspace_id,
                                      records::SpaceRelocateResult& result) {
  auto row = db::library_skill_by_id(env.connection, library_skill_id);
  if (!row) return fail(row.error());
  if (!*row) return fail(std::string(msg::kRelocateEntityMissing));
  Move move;
  move.skill = std::move(**row);
  auto root = canonical_space_root(env.library_root, env.ops);
  if (!root) return fail(root.error());
  move.root = std::move(*root);
  auto rel_path = library_store::space_rel_path(workspace_id, move.skill.slug);
  if (!rel_path) return fail(rel_path.error());
  move.rel_path = std::move(*rel_path);
  auto target = library_store::library_entity_path(move.root, move.rel_path);
  if (!target) return fail(target.error());
  move.target = std::move(*target);
  result.place = {move.skill.id, move.skill.slug, move.rel_path, path_text(move.target)};
  if (move.rel_path == move.skill.rel_path) {
    result.already_in_place = true;
    return std::nullopt;
  }

  auto source = library_store::library_entity_path(move.root, move.skill.rel_path);
  if (!source) return fail(source.error());
  move.source = std::move(*source);
  if (auto present = require_entity_folder(move.source, env.ops); !present) {
    return fail(present.error());
  }
  if (auto free = require_free_target(move.target, env.ops); !free) {
    if (free.error().kind == ErrorKind::AlreadyExists) return fail(free.error());
    return fail(fmt::format(msg::kRelocateMoveFailed, move.skill.rel_path, free.error().text));
  }
  // Read before anything moves, so that a database failure here changes nothing.
  auto deployments = db::deployments_of_skill(env.connection, move.skill.id);
  if (!deployments) return fail(deployments.error());
  move.deployments = std::move(*deployments);
  return move;
}

// Moves the folder, rewrites the rows and re-creates the links; returns how many links were
// re-created. On a failure the guards, dropped in reverse order, put the links back, roll the
// rows back, move the folder back and take away the space folders made for it.
Result<uint64_t> carry_out(const SpaceEnv& env, const Move& move) {
  const auto move_failed = [&](std::string_view cause) {
    return fail(fmt::format(msg::kRelocateMoveFailed, move.skill.rel_path, cause));
  };
  const auto row_failed = [&](const Error& error) {
    return fail(fmt::format(msg::kRelocateRowFailed, move.skill.rel_path, error.text));
  };
  fs::FolderTrail trail(env.ops);
  const stdfs::path space_dir = path_parent(move.target).value_or(move.root);
  if (auto made = trail.make_dirs(space_dir); !made) {
    return move_failed(
        fmt::format(fs::msg::kCreateDirFailed, path_text(space_dir), io_error_text(made.error())));
  }
  // Until the row names the new place, the move is recorded so that start-up can take it back
  // (dropped after the guards below have done so on a failure).
  library_store::PendingWork work;
  work.operation = "relocate_library_skill_to_space";
  work.kind = library_store::PendingKind::Move;
  work.library_skill_id = move.skill.id;
  work.mark = library_store::CommitMark::SkillRelPath;
  work.mark_value = move.rel_path;
  work.from = move.source;
  work.to = move.target;
  auto pending = library_store::record_pending_work(move.root, work, env.ops);
  if (!pending) return move_failed(pending.error().text);
  if (auto moved = fs::move_dir_by_copy(move.source, move.target, env.ops); !moved) {
    return move_failed(moved.error().text);
  }
  MovedFolder moved(move.source, move.target, *pending, env.ops);
  auto transaction = db::Transaction::begin(env.connection);
  if (!transaction) return row_failed(transaction.error());
  if (auto set = db::set_library_skill_rel_path(env.connection, move.skill.id, move.rel_path);
      !set) {
    return row_failed(set.error());
  }
  auto relinks = relink_deployments(move.deployments, move.target, env);
  if (!relinks) return move_failed(relinks.error().text);
  for (const Relink& relink : *relinks) {
    if (auto recorded = record_relink(env.connection, relink); !recorded) {
      return row_failed(recorded.error());
    }
  }
  if (auto committed = transaction->commit(); !committed) return row_failed(committed.error());

  trail.keep();
  moved.keep();
  for (Relink& relink : *relinks) relink.pending.swap.commit();
  return relinks->size();
}

}  // namespace

Result<records::SpaceRelocateResult> relocate_entity_to_space(const SpaceEnv& env,
                                                              std::string_view library_skill_id,
                                                              std::string_view workspace_id) {
  records::SpaceRelocateResult result;
  auto move = plan_move(env, library_skill_id, workspace_id, result);
  if (!move) return fail(move.error());
  if (!*move) return result;
  auto relinked = carry_out(env, **move);
  if (!relinked) return fail(relinked.error());
  result.relinked = *relinked;
  db::audit_library_skill(env.connection, db::audit_operations::kRelocateEntity,
                          result.place.library_skill_id,
                          nlohmann::json{{"from", (*move)->skill.rel_path},
                                         {"relinked", result.relinked},
                                         {"to", result.place.rel_path}});
  return result;
}

}  // namespace velmor::library
