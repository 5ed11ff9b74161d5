// Which library skill a cloud install fills and in which folder: the skill the owner already
// links to the cloud skill (wherever it lies), else one of the same content or slug in the
// workspace's space folder when the user confirmed taking it over, else a new skill in a free
// folder of that space folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"
#include "records/library_skill_record.h"

namespace velmor::cloud {

enum class InstallKind { FoundByIdentity, TakenOver, New };

struct InstallChoice {
  InstallKind kind = InstallKind::New;
  std::optional<records::LibrarySkillRecord> reused;  // with its tags; none for a new skill
  std::string folder_name;                            // the reused skill's slug, or the new name
  std::string library_skill_id;                       // the reused skill's id, or a new UUID
};

// What the choice looks at.
struct InstallIdentity {
  std::string_view owner_user_id;
  std::string_view cloud_skill_id;
  std::string_view directory_name;
  std::string_view content_hash;
  std::string_view workspace_id;
  bool confirm_overwrite = false;
};

// Candidates of the same content hash or slug are taken oldest first (created_at, then id), and
// only those whose rel path begins with ".spaces/<workspace id>/" count. An unconfirmed match
// fails with "install-collision:" followed by its id. A new folder is the sanitised directory
// name ("skill" when nothing is left), with "-2", "-3"... when a row or anything on disk holds
// it. Fails with the database error. Writes nothing. Requires: DB lock held.
Result<InstallChoice> choose_install_folder(db::Connection& connection,
                                            const std::filesystem::path& library_root,
                                            const InstallIdentity& identity,
                                            platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::cloud
