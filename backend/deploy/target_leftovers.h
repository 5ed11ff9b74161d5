// The hidden entries that deploy commands leave beside a deployment target while they work, told
// apart by name: a staged copy and the backup of the folder it replaces (".velmor-copy-<id>" and
// ".velmor-copy-backup-<id>", one id tying the two), and an old occupant moved aside under
// "<prefix><id>-<name>", which names the target it came from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor::deploy {

enum class LeftoverKind {
  StagedCopy,    // new content written whole or in part, not yet at its target
  CopyBackup,    // the folder a staged copy replaced
  Switch,        // the old form of a deployment whose mode is being switched
  Replace,       // an occupant replaced by a deployment or a copy refresh
  LinkRepair,    // the link a repair replaced
  LinkReplaced,  // the user's own content at a link deployment's place
};

struct Leftover {
  LeftoverKind kind;
  // The staged copy's id for StagedCopy and CopyBackup, else the name of the target it left.
  std::string key;
};

// What the entry name `name` is, or none for any other name (including a prefix followed by
// something that is not an id in the program's form, which the program never writes).
std::optional<Leftover> classify_leftover(std::string_view name);

// Whether `name` is the backup keep_both makes of the project copy `copy_name` of the deployment
// `deployment_id`: "<copy name>-diverged-backup-<deployment id>-<32 hex digits>".
bool is_diverged_backup_of(std::string_view name, std::string_view copy_name,
                           std::string_view deployment_id);

}  // namespace velmor::deploy
