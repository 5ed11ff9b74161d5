// The write side of identity index files.
#include "cloud/index_writes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/resolve_path.h"
#include "base/uuid.h"
#include "cloud/messages.h"
#include "db/attribution_rows.h"
#include "db/library_skill_rows.h"
#include "fs/make_dirs.h"
#include "library_store/library_layout.h"
#include "records/rfc3339.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;

// Changes index files by reading the whole file, editing its claims in memory and landing the
// result through a temporary sibling. record_index_claim builds a claim from the database and
// passes it to update_index_entry, which makes the folder, resolves the root and hands over to
// update_index_entry_in. Removal goes from clear_index_entry to remove_owner_claims. Both ways
// write through write_index_file_inside, which checks the folder before replace_through_temp puts
// any file there. Two writers of one file could each read the same old claims and lose the other's
// change, so callers must serialise them.
constexpr mode_t kIndexFileMode = 0644;

Error index_dir_failed(const stdfs::path& folder, int error) {
  return Error{fmt::format(msg::kIndexDirFailed, path_text(folder), io_error_text(error))};
}

// Creates the folder of `path` with its missing ancestors and returns it.
Result<stdfs::path> make_index_folder(const stdfs::path& path, platform::FileOps& ops) {
  // A path without a parent has no folder to make, so it fails with its own text before make_dirs
  // is tried.
  const auto parent = path_parent(path);
  if (!parent) return fail(std::string(msg::kIndexPathNoParent));
  if (auto made = fs::make_dirs(*parent, ops); !made) {
    return fail(index_dir_failed(*parent, made.error()));
  }
  return *parent;
}

// Refuses a folder that, links followed, lies outside the claims folder.
Result<void> check_inside(const library_store::ClaimsFolder& folder, const stdfs::path& dir) {
  const auto resolved = resolve_path(dir);
  if (!resolved) return fail(index_dir_failed(dir, resolved.error()));
  // The folder exists and resolves, so there is no system error to report; ELOOP is chosen to give
  // the message a cause.
  if (!path_starts_with(*resolved, folder.claims)) return fail(index_dir_failed(dir, ELOOP));
  return {};
}

// Lands the text of `file` at `path` in its existing folder `dir` through a temporary sibling.
Result<void> replace_through_temp(const stdfs::path& path, const stdfs::path& dir,
                                  const records::IndexFile& file, platform::FileOps& ops) {
  stdfs::path temp_name = path.filename();
  // The last extension is replaced, not extended: "demo.json" becomes "demo.tmp-<uuid>" and
  // "demo.v2.json" becomes "demo.v2.tmp-<uuid>". The new extension is not ".json", so the refresh
  // walk passes a leftover over, and is_index_temporary_name recognises it.
  temp_name.replace_extension("tmp-" + uuid_text());
  // The temporary must stand in the target's own folder: a rename within one folder can replace
  // the file in a single step, while one across file systems would fail.
  const stdfs::path temp = dir / temp_name;
  const std::string text = records::serialize_index_file(file);
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // The name is new: whatever stands there was not made by this call and is never overwritten.
  if (ops.lstat(temp)) {
    return fail(fmt::format(msg::kIndexTempWriteFailed, path_text(temp), io_error_text(EEXIST)));
  }
  // A failed write may leave part of the file behind, so the temporary is unlinked. The result of
  // that unlink is ignored, and the caller gets the error of the write itself.
  if (auto written = ops.write_file(temp, bytes, kIndexFileMode); !written) {
    (void)ops.unlink(temp);
    return fail(fmt::format(msg::kIndexTempWriteFailed, path_text(temp),
                            io_error_text(written.error())));
  }
  if (auto renamed = ops.rename(temp, path); !renamed) {
    (void)ops.unlink(temp);
    return fail(
        fmt::format(msg::kIndexReplaceFailed, path_text(path), io_error_text(renamed.error())));
  }
  return {};
}

}  // namespace

Result<void> write_index_file(const stdfs::path& path, const records::IndexFile& file,
                              platform::FileOps& ops) {
  auto dir = make_index_folder(path, ops);
  if (!dir) return fail(dir.error());
  return replace_through_temp(path, *dir, file, ops);
}

Result<void> write_index_file_inside(const library_store::ClaimsFolder& folder,
                                     const stdfs::path& path, const records::IndexFile& file,
                                     platform::FileOps& ops) {
  auto dir = make_index_folder(path, ops);
  if (!dir) return fail(dir.error());
  // The check comes after the folder is made and before the temporary is written, so a folder that
  // a link leads elsewhere receives no index file.
  if (auto inside = check_inside(folder, *dir); !inside) return inside;
  return replace_through_temp(path, *dir, file, ops);
}

Result<void> remove_owner_claims(const library_store::ClaimsFolder& folder, const stdfs::path& path,
                                 std::string_view owner_user_id, platform::FileOps& ops) {
  // A file that counts as absent is a success with nothing to do, not a failure, so a refresh goes
  // on to its next file.
  auto file = library_store::read_index_file_inside(folder, path);
  if (!file) return {};
  const size_t removed = std::erase_if(file->claims, [&](const records::IndexClaim& claim) {
    return claim.owner_user_id == owner_user_id;
  });
  // Without a claim of this owner the file is not rewritten, which spares other owners' files a
  // needless replacement.
  if (removed == 0) return {};
  // With claims of owners A and B, removing A writes the file back with B alone; removing B after
  // that leaves no claims, and the file is unlinked below.
  if (!file->claims.empty()) return write_index_file_inside(folder, path, *file, ops);
  if (auto unlinked = ops.unlink(path); !unlinked) {
    return fail(
        fmt::format(msg::kIndexRemoveFailed, path_text(path), io_error_text(unlinked.error())));
  }
  return {};
}

Result<void> update_index_entry_in(const library_store::ClaimsFolder& folder,
                                   std::string_view rel_path, const records::IndexClaim& claim,
                                   platform::FileOps& ops) {
  const auto path = library_store::identity_index_path(folder.root, rel_path);
  if (!path) return {};
  // An absent file starts as an empty IndexFile. A readable one keeps its other owners' claims,
  // while its schema version and rel path are overwritten below.
  records::IndexFile file =
      library_store::read_index_file_inside(folder, *path).value_or(records::IndexFile{});
  file.schema_version = records::kIndexSchemaVersion;
  file.rel_path = std::string(rel_path);
  // All claims of the owner are erased before the new one is added, so the file ends with exactly
  // one for that owner even if it held duplicates.
  std::erase_if(file.claims, [&](const records::IndexClaim& held) {
    return held.owner_user_id == claim.owner_user_id;
  });
  file.claims.push_back(claim);
  // serialize_index_file orders the claims by owner.
  return write_index_file_inside(folder, *path, file, ops);
}

Result<void> update_index_entry(const stdfs::path& library_root, std::string_view rel_path,
                                const records::IndexClaim& claim, platform::FileOps& ops) {
  // This path on the unresolved root serves to reject rel paths without an index file and to know
  // which folder to make; update_index_entry_in builds the path anew on the resolved root.
  const auto given = library_store::identity_index_path(library_root, rel_path);
  if (!given) return {};
  // The folder first, so that a missing library root is made as the path requires; everything
  // after works on the resolved root.
  auto dir = make_index_folder(*given, ops);
  if (!dir) return fail(dir.error());
  // Resolving must wait until the folder has been made: on a first write the library root may not
  // exist before that.
  const auto root = resolve_path(library_root);
  if (!root) return fail(index_dir_failed(*dir, root.error()));
  return update_index_entry_in(
      library_store::ClaimsFolder{*root, library_store::library_claims_dir(*root)}, rel_path, claim,
      ops);
}

Result<void> clear_index_entry(const stdfs::path& library_root, std::string_view rel_path,
                               std::string_view owner_user_id, platform::FileOps& ops) {
  const auto folder = library_store::resolve_claims_folder(library_root);
  // A root that cannot be resolved holds no file to clear, and unlike an update, clearing does not
  // create one.
  if (!folder) return {};
  const auto path = library_store::identity_index_path(folder->root, rel_path);
  if (!path) return {};
  return remove_owner_claims(*folder, *path, owner_user_id, ops);
}

Result<void> record_index_claim(db::Connection& connection, const stdfs::path& library_root,
                                std::string_view library_skill_id, std::string_view owner_user_id,
                                platform::FileOps& ops) {
  auto skill = db::library_skill_by_id(connection, library_skill_id);
  if (!skill) return fail(skill.error());
  // The outer result carries a database failure, the inner optional a missing row. Only the first
  // is an error; the same holds for the attribution below.
  if (!*skill) return {};
  auto link = db::attribution_of(connection, library_skill_id, owner_user_id);
  if (!link) return fail(link.error());
  if (!*link) return {};
  const records::AttributionRecord& a = **link;
  // The values are positional and must follow the field order of IndexClaim.
  // collect_identity_entries fills the same list, so a change to the fields has to be made in both
  // places.
  const records::IndexClaim claim{std::string(owner_user_id),
                                  (*skill)->id,
                                  a.cloud_skill_id,
                                  a.workspace_id,
                                  a.workspace_type,
                                  a.base_version,
                                  a.base_hash,
                                  a.latest_cloud_version,
                                  a.latest_cloud_hash,
                                  a.listing_hash,
                                  records::now_rfc3339()};
  return update_index_entry(library_root, (*skill)->rel_path, claim, ops);
}

}  // namespace velmor::cloud
