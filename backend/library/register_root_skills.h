// Registration of root skills: skill folders that appear in the library root without going
// through the program (written there by the user, another tool or an agent) get a library record
// on the next scan. What cannot be registered comes back as scan issues.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/connection.h"
#include "platform/file_ops.h"
#include "records/scan_records.h"

namespace velmor::library {

// At most this many new records per pass; the next pass registers the rest.
inline constexpr size_t kMaxRootRegistrations = 500;

// Walks the library root (see root_skill_walk.h) and inserts a record, with an audit event
// "library_register_shared", for each skill folder whose rel path has none: slug the folder's
// name, rel path its path below the root. Issues besides the walk's own: "unreadable_skill"
// with the failing step's text ("非法 rel_path: {}" for a folder name the library cannot hold,
// the database's, the manifest builder's). A root that cannot be resolved gives no issue at all.
// Never fails; writes no files. Requires: DB lock held; the folders are hashed under it (see
// prepare_root_registration).
std::vector<records::ScanIssue> register_shared_root_skills(
    db::Connection& connection, const std::filesystem::path& library_root,
    platform::FileOps& ops = platform::system_file_ops());

// Builds, into the process's manifest cache, the manifests of the folders the next registration
// pass would register (the walk's folders whose rel path is not in `registered`, at most
// kMaxRootRegistrations), so that the pass under the DB lock only compares file metadata.
// Reads only; needs no lock; every problem is left for the pass to report.
void prepare_root_registration(const std::filesystem::path& library_root,
                               const std::unordered_set<std::string>& registered,
                               platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
