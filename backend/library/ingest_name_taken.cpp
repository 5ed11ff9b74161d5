// The space folder name test.
#include "library/ingest_name_taken.h"

#include <utility>

#include "db/library_skill_rows.h"
#include "library_store/library_layout.h"

namespace velmor::library {

// Builds a test that checks the rel path, the database row and the disk in that order and stops at
// the first hit. The closure owns the workspace id and root, but holds the connection and ops by
// reference, so both must outlive it.
NameTakenFn ingest_name_taken(std::string workspace_id, db::Connection& connection,
                              std::filesystem::path canonical_root, platform::FileOps& ops) {
  return [workspace_id = std::move(workspace_id), &connection,
          canonical_root = std::move(canonical_root), &ops](std::string_view candidate) {
    auto rel_path = library_store::space_rel_path(workspace_id, candidate);
    if (!rel_path) return true;
    if (auto row = db::library_skill_by_rel_path(connection, *rel_path); row && *row) return true;
    auto folder = library_store::library_entity_path(canonical_root, *rel_path);
    if (!folder) return true;
    return ops.stat(*folder).has_value();
  };
}

}  // namespace velmor::library
