// Replacing what stands at a deployment target so that a failure at any later step (a link that
// cannot be made, a copy that breaks off, a row that cannot be written) leaves the target as it
// was: the old occupant first moves aside to a hidden ".velmor-replace-<uuid>-<name>" sibling (or
// another ".velmor-" prefix the caller names) and is deleted only once the caller has recorded
// the new deployment, once the new content is synced. One that outlives a crash still holds the
// old content; start-up puts it back or finishes the swap (deploy/target_recovery.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "fs/staged_delete.h"
#include "platform/file_ops.h"

namespace velmor::deploy {

class TargetSwap {
 public:
  // What the caller put at the target, which a roll-back takes away again (and nothing else).
  enum class Made { Nothing, Link, Folder };

  // Moves the entry at `target` (a link as a link) aside within its parent folder, under
  // `prefix`; nothing moves when nothing is there. Fails with stage_for_delete_in_parent's
  // texts, target unchanged.
  [[nodiscard]] static Result<TargetSwap> begin(const std::filesystem::path& target,
                                                platform::FileOps& ops,
                                                std::string_view prefix = fs::kReplacePrefix);
  // Nothing is moved: the target is known to be free, or holds what must stay.
  static TargetSwap untouched(const std::filesystem::path& target, platform::FileOps& ops);

  TargetSwap(TargetSwap&& other) noexcept;
  TargetSwap(const TargetSwap&) = delete;
  TargetSwap& operator=(const TargetSwap&) = delete;
  TargetSwap& operator=(TargetSwap&&) = delete;
  // Rolls back unless committed.
  ~TargetSwap();

  void made(Made what) { made_ = what; }
  bool moved_aside() const { return aside_.has_value(); }
  // Where the old occupant waits, if one was moved.
  std::optional<std::filesystem::path> aside() const {
    return aside_ ? std::optional(aside_->staged) : std::nullopt;
  }

  // The new content stays and is synced, then the old occupant is deleted. A failed deletion
  // leaves the hidden sibling (logged), never the target.
  void commit();
  // The new content stays and so does the old occupant, under its hidden name: the caller keeps
  // it or deletes it and answers for that.
  void keep_aside() { done_ = true; }
  // Removes what the caller made at the target, if it is still of that kind, then moves the old
  // occupant back without replacing anything that is there. Failures are logged; an occupant
  // that cannot go back keeps its hidden name.
  void roll_back();

 private:
  TargetSwap(std::filesystem::path target, std::optional<fs::StagedEntry> aside,
             platform::FileOps& ops)
      : target_(std::move(target)), aside_(std::move(aside)), ops_(&ops) {}

  std::filesystem::path target_;
  std::optional<fs::StagedEntry> aside_;
  platform::FileOps* ops_;
  Made made_ = Made::Nothing;
  bool done_ = false;
};

}  // namespace velmor::deploy
