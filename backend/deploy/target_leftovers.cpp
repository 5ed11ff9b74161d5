// classify_leftover and is_diverged_backup_of.
#include "deploy/target_leftovers.h"

#include <array>
#include <utility>

#include "base/uuid.h"
#include "fs/staged_copy_names.h"
#include "fs/staged_delete.h"

namespace velmor::deploy {
namespace {

// Judges entries by name alone, without touching the disk. One function sorts a name into a
// leftover kind and the key that recovery uses to pair or restore it; the other tests a name
// against one particular copy and deployment.
constexpr size_t kIdLength = 36;

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

constexpr std::array<std::pair<std::string_view, LeftoverKind>, 4> kAsidePrefixes = {{
    {fs::kSwitchPrefix, LeftoverKind::Switch},
    {fs::kReplacePrefix, LeftoverKind::Replace},
    {fs::kLinkRepairPrefix, LeftoverKind::LinkRepair},
    {fs::kLinkReplacedPrefix, LeftoverKind::LinkReplaced},
}};

}  // namespace

std::optional<Leftover> classify_leftover(std::string_view name) {
  if (const auto id = fs::staged_backup_id(name)) {
    return Leftover{LeftoverKind::CopyBackup, std::string(*id)};
  }
  if (const auto id = fs::staged_copy_id(name)) {
    return Leftover{LeftoverKind::StagedCopy, std::string(*id)};
  }
  // A name with this prefix that neither id parser accepted stops here and is not tried against
  // the aside prefixes.
  if (name.starts_with(fs::kStagedCopyPrefix)) return std::nullopt;
  for (const auto& [prefix, kind] : kAsidePrefixes) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    // More than 37 characters must remain, so the id, the hyphen and at least one character of the
    // target's name are present; the size test comes first to keep the index in range.
    if (rest.size() <= kIdLength + 1 || !is_uuid_text(rest.substr(0, kIdLength)) ||
        rest[kIdLength] != '-') {
      return std::nullopt;
    }
    const std::string_view home = rest.substr(kIdLength + 1);
    // Recovery joins this key to the folder, where either name would lead to the folder itself or
    // its parent.
    if (home == "." || home == "..") return std::nullopt;
    return Leftover{kind, std::string(home)};
  }
  return std::nullopt;
}

bool is_diverged_backup_of(std::string_view name, std::string_view copy_name,
                           std::string_view deployment_id) {
  constexpr std::string_view kMarker = "-diverged-backup-";
  constexpr size_t kHexLength = 32;
  const size_t head = copy_name.size() + kMarker.size() + deployment_id.size() + 1;
  // For the copy "notes" and a 36-character id, head is 5 + 17 + 36 + 1 = 59, so only a
  // 91-character name passes. The exact length also keeps the later index in range.
  if (name.size() != head + kHexLength || !name.starts_with(copy_name)) return false;
  name.remove_prefix(copy_name.size());
  if (!name.starts_with(kMarker)) return false;
  name.remove_prefix(kMarker.size());
  if (!name.starts_with(deployment_id) || name[deployment_id.size()] != '-') return false;
  for (const char c : name.substr(deployment_id.size() + 1)) {
    if (!is_lower_hex(c)) return false;
  }
  return true;
}

}  // namespace velmor::deploy
