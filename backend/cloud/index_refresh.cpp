// The identity index refresh.
#include "cloud/index_refresh.h"

#include <unordered_set>

#include "base/file_identity.h"
#include "base/path_compare.h"
#include "base/resolve_path.h"
#include "cloud/index_writes.h"
#include "db/attribution_rows.h"
#include "db/library_skill_rows.h"
#include "library_store/index_files.h"
#include "records/rfc3339.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;
using IdentitySet = std::unordered_set<FileIdentity, FileIdentityHash>;

// Brings one owner's claims on disk in line with the database in two phases: write the current
// claims, then prune the owner from the other index files. collect_identity_entries joins skills
// with attributions into entries, refresh_identity_index writes them, and walk_files_recursive
// then finds the files to prune. The order matters: a failed write returns before anything is
// pruned. The walk keeps its own stack of folders instead of recursing, and tells files and
// folders apart by identity, not by path.
struct Frame {
  stdfs::path folder;
  std::vector<std::string> names;
  // Index in `names` of the entry to visit next; once it equals names.size() the folder is
  // finished and its frame is popped.
  size_t next = 0;
};

}  // namespace

Result<std::vector<IdentityEntry>> collect_identity_entries(db::Connection& connection,
                                                            std::string_view owner_user_id) {
  auto skills = db::library_skills_all(connection);
  if (!skills) return fail(skills.error());
  auto links = db::attributions_of_owner(connection, owner_user_id);
  if (!links) return fail(links.error());
  const std::string now = records::now_rfc3339();
  std::vector<IdentityEntry> entries;
  for (const records::LibrarySkillRecord& skill : *skills) {
    const auto link = links->find(skill.id);
    // The path built on an empty root is thrown away; it only tests whether the rel path has an
    // index file at all, so that no entry is made for a skill the write would pass over.
    if (link == links->end() || !library_store::identity_index_path(stdfs::path(), skill.rel_path))
      continue;
    const records::AttributionRecord& a = link->second;
    entries.push_back(IdentityEntry{
        skill.rel_path,
        records::IndexClaim{std::string(owner_user_id), skill.id, a.cloud_skill_id,
                            a.workspace_id, a.workspace_type, a.base_version, a.base_hash,
                            a.latest_cloud_version, a.latest_cloud_hash, a.listing_hash, now}});
  }
  return entries;
}

void walk_files_recursive(const stdfs::path& folder, const stdfs::path& inside,
                          std::vector<stdfs::path>& out, platform::FileOps& ops) {
  const auto start = resolve_path(folder);
  if (!start || !path_starts_with(*start, inside)) return;
  const auto start_id = file_identity(folder);
  auto start_names = ops.list_dir(folder);
  if (!start_id || !start_names) return;
  // The start folder counts as entered from the outset, so a link further down that leads back to
  // it is not followed.
  IdentitySet entered{*start_id};
  IdentitySet listed;
  std::vector<Frame> stack;
  stack.push_back(Frame{folder, std::move(*start_names)});
  while (!stack.empty()) {
    if (stack.back().next == stack.back().names.size()) {
      stack.pop_back();
      continue;
    }
    Frame& top = stack.back();
    // The name is copied and `top` is last used on the next line, because the push_back below may
    // reallocate the stack and leave the reference dangling.
    const std::string name = top.names[top.next++];
    stdfs::path path = top.folder / name;
    const auto entry = ops.lstat(path);
    if (!entry) continue;
    EntryType type = entry->type;
    // lstat describes the link itself, so stat supplies the type of what it points to. A link to a
    // folder must also resolve inside `inside`; a link to a file is not checked for that here.
    if (type == EntryType::Link) {
      const auto target = ops.stat(path);
      if (!target) continue;
      type = target->type;
      if (type == EntryType::Directory) {
        const auto resolved = resolve_path(path);
        if (!resolved || !path_starts_with(*resolved, inside)) continue;
      }
    }
    const auto id = file_identity(path);
    if (type == EntryType::Directory) {
      // A folder without an identity is not entered, since a loop through it could not be noticed.
      // A file without one is still listed further down, where the worst outcome is a repeated
      // path.
      if (!id || !entered.insert(*id).second) continue;
      auto names = ops.list_dir(path);
      if (!names) continue;
      stack.push_back(Frame{std::move(path), std::move(*names)});
      continue;
    }
    // The comparison is exact: "demo.JSON" is passed over, and so is "demo.tmp-<uuid>", whose
    // extension is ".tmp-<uuid>".
    if (stdfs::path(name).extension() != ".json") continue;
    if (id && !listed.insert(*id).second) continue;
    out.push_back(std::move(path));
  }
}

Result<void> refresh_identity_index(const stdfs::path& library_root,
                                    std::string_view owner_user_id,
                                    const std::vector<IdentityEntry>& entries,
                                    platform::FileOps& ops) {
  // The root is resolved once; a root that does not exist yet is made by the first write.
  auto folder = library_store::resolve_claims_folder(library_root);
  for (const IdentityEntry& entry : entries) {
    auto written = folder ? update_index_entry_in(*folder, entry.rel_path, entry.claim, ops)
                          : update_index_entry(library_root, entry.rel_path, entry.claim, ops);
    if (!written) return written;
    // Once a write has made the root, it is resolved here, and the remaining entries take the
    // shorter way through update_index_entry_in.
    if (!folder) folder = library_store::resolve_claims_folder(library_root);
  }
  if (!folder) return {};
  // The files just written are known by what they are, whatever path the walk reaches them by.
  IdentitySet written;
  // Identities are gathered after all the writes, not before: each write renames a new file into
  // place, so an identity read earlier would belong to the replaced file.
  for (const IdentityEntry& entry : entries) {
    const auto path = library_store::identity_index_path(folder->root, entry.rel_path);
    if (!path) continue;
    if (const auto id = file_identity(*path)) written.insert(*id);
  }
  std::vector<stdfs::path> files;
  walk_files_recursive(folder->claims, folder->claims, files, ops);
  // The walk has finished before the first deletion, so pruning cannot disturb a listing in
  // progress. If A and B were just written and the walk finds A, B and C, only C is passed to
  // remove_owner_claims.
  for (const stdfs::path& file : files) {
    const auto id = file_identity(file);
    if (id && written.contains(*id)) continue;
    if (auto pruned = remove_owner_claims(*folder, file, owner_user_id, ops); !pruned) {
      return pruned;
    }
  }
  return {};
}

Result<void> refresh_library_identity_index(db::Connection& connection,
                                            const stdfs::path& library_root,
                                            std::string_view owner_user_id,
                                            platform::FileOps& ops) {
  auto entries = collect_identity_entries(connection, owner_user_id);
  if (!entries) return fail(entries.error());
  return refresh_identity_index(library_root, owner_user_id, *entries, ops);
}

}  // namespace velmor::cloud
