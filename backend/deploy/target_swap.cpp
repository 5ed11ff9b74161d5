// TargetSwap.
#include "deploy/target_swap.h"

#include <utility>

#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"
#include "fs/durable_content.h"
#include "fs/remove_path.h"

namespace velmor::deploy {

namespace stdfs = std::filesystem;
using platform::EntryType;

// Swaps a target in two stages: the old occupant is renamed aside, and its fate is settled once
// the caller has put new content in place. Both factories lead to one object whose done_ flag
// decides the end: commit sets it and deletes the old occupant, while a destructor that finds it
// unset calls roll_back. An empty aside_ means nothing was moved, so there is nothing to delete or
// put back.
Result<TargetSwap> TargetSwap::begin(const stdfs::path& target, platform::FileOps& ops,
                                     std::string_view prefix) {
  auto staged = fs::stage_for_delete_in_parent(target, prefix, ops);
  if (!staged) return fail(staged.error());
  std::optional<fs::StagedEntry> aside;
  if (*staged) aside = fs::StagedEntry{target, **staged};
  return TargetSwap(target, std::move(aside), ops);
}

TargetSwap TargetSwap::untouched(const stdfs::path& target, platform::FileOps& ops) {
  return TargetSwap(target, std::nullopt, ops);
}

// The source is marked done, so its destructor does not undo the swap this object now answers for.
TargetSwap::TargetSwap(TargetSwap&& other) noexcept
    : target_(std::move(other.target_)),
      aside_(std::move(other.aside_)),
      ops_(other.ops_),
      made_(other.made_),
      done_(std::exchange(other.done_, true)) {}

TargetSwap::~TargetSwap() {
  if (!done_) roll_back();
}

void TargetSwap::commit() {
  done_ = true;
  if (!aside_) return;
  // Until this sync the old occupant may be the only complete content on the disk, so its removal
  // must come after.
  fs::make_durable(target_, *ops_);
  if (auto removed = fs::remove_snapshot(aside_->staged, *ops_); !removed) {
    logger("velmor_lib::commands::library::deployments")
        ->warn("replaced target kept as {}: {}", path_text(aside_->staged), removed.error().text);
  }
}

void TargetSwap::roll_back() {
  done_ = true;
  if (made_ != Made::Nothing) {
    const auto st = ops_->lstat(target_);
    const EntryType want = made_ == Made::Link ? EntryType::Link : EntryType::Directory;
    // Another kind of entry here, such as a link where made_ says Folder, is not the caller's work
    // and stays.
    if (st && st->type == want) {
      if (auto removed = ops_->remove_tree(target_); !removed) {
        logger("velmor_lib::commands::library::deployments")
            ->warn("could not take back {}: {}", path_text(target_),
                   io_error_text(removed.error()));
      }
    }
  }
  if (aside_) fs::restore_staged_paths(std::span(&*aside_, 1), *ops_);
}

}  // namespace velmor::deploy
