// Registration of space folders for the reconcile of cloud claims: which skill folders below
// `.spaces`/<workspace id> of the requested workspaces exist on disk without a library record,
// the record each would get, the owner's claim from the identity index, and each workspace's
// cloud skills by slug. The caller decides what to store.
//
// Reads folders and files only: writes nothing and needs no database, so it runs without the DB
// lock (the reconcile runs it on the blocking pool). A folder changing meanwhile is described as
// it was read.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "records/cloud_inputs.h"
#include "records/enums.h"
#include "records/identity_index.h"
#include "records/library_skill_record.h"

namespace velmor::library {

struct SpaceFolderCandidate {
  std::string rel_path;                 // `.spaces`/<workspace id>/<folder name>
  records::LibrarySkillRecord record;   // built from the folder; not stored
  std::string modified_at;              // RFC 3339 (UTC)
  std::optional<records::IndexClaim> claim;
};

struct SpaceRegistrationWorkspace {
  std::string workspace_id;
  records::CloudWorkspaceType workspace_type = records::CloudWorkspaceType::Personal;
  std::vector<SpaceFolderCandidate> folders;  // in the order found
  std::map<std::string, records::CloudReclaimSkill> cloud_skills_by_slug;
};

struct SpaceRegistrationError {
  std::string message;
  std::optional<std::string> rel_path;
};

struct SpaceRegistration {
  std::vector<SpaceRegistrationWorkspace> workspaces;  // those whose space folder was listed
  std::vector<SpaceRegistrationError> errors;          // in the order they arose
  std::vector<std::string> skipped_workspaces;         // ids whose space folder does not exist
};

// The skills by slug, a later skill replacing an earlier one with the same slug.
std::map<std::string, records::CloudReclaimSkill> index_cloud_skills_by_slug(
    std::vector<records::CloudReclaimSkill> skills);

// Workspaces are taken in byte order of their ids. Per workspace: an id the library cannot use
// as a folder name gives the error "非法 workspace_id: {}" (its cloud skills are dropped); a
// missing space folder puts the id into the skipped list; one that cannot be listed gives
// "无法读取空间目录 {}: {}". Inside a space folder, in name order, entries that are not UTF-8,
// begin with ".", do not exist (links followed) or hold no SKILL.md file are skipped; a name
// the library refuses gives its refusal text with the entry's path; rel paths in `known` are
// left out; a record that cannot be built gives its text with the rel path. Fails only with
// "库目录不可用: {}" when the root cannot be resolved.
Result<SpaceRegistration> register_space_folders(const std::filesystem::path& library_root,
                                                 std::vector<records::CloudReclaimWorkspace> workspaces,
                                                 const std::set<std::string>& known,
                                                 std::string_view owner_user_id);

}  // namespace velmor::library
