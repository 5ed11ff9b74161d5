// Moving flat library skills (folders directly under the library root) into the space folders of
// the workspaces the signed-in user has them in, and removing the links directly under the root
// that lead into the space folders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "library/space_env.h"

namespace velmor::library {

struct SpaceMigrationReport {
  // One text per flat skill that stayed flat although the user has it in a workspace (attributed
  // to several workspaces, or its relocation failed).
  std::vector<std::string> degraded;
  uint64_t moved = 0;
  uint64_t relinked = 0;   // summed over the relocations
  uint64_t kept_flat = 0;  // flat skills the user has in no workspace
  uint64_t link_backs_removed = 0;
};

// For each flat skill (a rel path without "/" that does not begin with "."), in created_at
// order: without an attribution of `owner_user_id` it is kept flat; when the owner's and every
// other owner's attributions all name one workspace it is relocated there (a failed relocation
// adds "{rel path}：{its text}" and the run goes on); otherwise it stays flat with
// "{}：归属跨多个空间（共 {} 条指针），保持平铺待手动收敛" (rel path, number of all its
// attributions). Then every link directly under the root whose target lies in `.spaces` is
// removed. When anything moved or was removed, the audit row "library_space_migration" is
// written. A library root that cannot be made canonical gives an empty report. Fails only with
// the database's text while reading the skills or an attribution list; what was moved before
// stays moved.
// Requires: DB lock held; no transaction open on the connection.
Result<SpaceMigrationReport> migrate_entities_to_spaces(const SpaceEnv& env,
                                                        std::string_view owner_user_id);

// "moved={} relinked={} kept_flat={} degraded={}" (the number of degraded texts).
std::string space_migration_summary(const SpaceMigrationReport& report);

}  // namespace velmor::library
