// Writing identity index files: landing a whole file, adding or replacing one account's claim,
// removing one account's claim, and copying an account's current attribution of a skill into
// the skill's file.
//
// A file lands through a temporary sibling <name>.tmp-<uuid> in its folder, renamed over the
// file, so a reader sees the old or the new content and never a part; there is no fsync (the
// file can be rebuilt from the database at any time). Existing files are read as
// read_index_file_inside reads them: a file that counts as absent is never repaired in place,
// only replaced by an update. No lock of their own: callers serialise writers of one file by
// holding the DB lock. Every file change goes through FileOps.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "library_store/index_files.h"
#include "platform/file_ops.h"
#include "records/identity_index.h"

namespace velmor::cloud {

// Writes `file` at `path` (claims ordered by owner). Fails with "索引路径缺少父目录",
// "无法创建索引目录 {}: {}" (parent folder, cause), "无法写入索引临时文件 {}: {}" (temporary
// file, cause; the temporary file is removed) or "无法替换索引文件 {}: {}" (path, cause; the
// temporary file is removed and the old file stays).
Result<void> write_index_file(const std::filesystem::path& path, const records::IndexFile& file,
                              platform::FileOps& ops = platform::system_file_ops());

// write_index_file for a file whose folder, links followed, lies inside the claims folder;
// anything else fails with "无法创建索引目录 {}: {}" (folder, the ELOOP text) and writes nothing.
Result<void> write_index_file_inside(const library_store::ClaimsFolder& folder,
                                     const std::filesystem::path& path,
                                     const records::IndexFile& file,
                                     platform::FileOps& ops = platform::system_file_ops());

// Removes every claim of `owner_user_id` from the index file at `path`, read as
// read_index_file_inside reads it. A file counting as absent, or holding no claim of the owner,
// is left as it is. Remaining claims are written back (write_index_file_inside) with the file's
// stored relPath; a file left without claims is deleted, or the removal fails with
// "无法清理索引文件 {}: {}"; its folders stay.
Result<void> remove_owner_claims(const library_store::ClaimsFolder& folder,
                                 const std::filesystem::path& path, std::string_view owner_user_id,
                                 platform::FileOps& ops = platform::system_file_ops());

// Adds `claim` to the index file of `rel_path`, replacing a claim of the same owner, and sets the
// file's relPath; a file that counts as absent is replaced by a new one holding only `claim`. A
// rel path without an index file succeeds without touching anything. Besides the texts of
// write_index_file, fails with "无法创建索引目录 {}: {}" when the file's folder, links followed,
// lies outside the library's claims folder (nothing is written there).
Result<void> update_index_entry(const std::filesystem::path& library_root,
                                std::string_view rel_path, const records::IndexClaim& claim,
                                platform::FileOps& ops = platform::system_file_ops());

// update_index_entry in a library whose root is resolved already (the refresh resolves it once
// for all its entries).
Result<void> update_index_entry_in(const library_store::ClaimsFolder& folder,
                                   std::string_view rel_path, const records::IndexClaim& claim,
                                   platform::FileOps& ops = platform::system_file_ops());

// remove_owner_claims on the index file of `rel_path`; a rel path without an index file, or a
// library root that cannot be resolved, succeeds without touching anything.
Result<void> clear_index_entry(const std::filesystem::path& library_root,
                               std::string_view rel_path, std::string_view owner_user_id,
                               platform::FileOps& ops = platform::system_file_ops());

// Writes the owner's current attribution of the library skill into the skill's index file, with
// the current time as updatedAt. An unknown skill or a skill without an attribution of that
// owner succeeds without writing. Fails with the database's text or update_index_entry's.
// Requires: DB lock held.
Result<void> record_index_claim(db::Connection& connection,
                                const std::filesystem::path& library_root,
                                std::string_view library_skill_id, std::string_view owner_user_id,
                                platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::cloud
