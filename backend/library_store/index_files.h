// Where identity index files lie and how they are read. A library skill in a space folder
// (rel path `.spaces`/<space>/<name>) may have one file, <root>/.velmor-index/claims/<space>/
// <name>.json, holding per owner account the cloud identity that account gives the skill.
//
// Reading never fails and never writes: a file that is missing, unreadable, not a regular file,
// larger than kMaxIndexFileBytes, unparsable (nested too deeply included), or of another
// schemaVersion counts as absent and is left as it is. No lock; safe on any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "records/identity_index.h"

namespace velmor::library_store {

// A file holds one claim per account, a few hundred bytes each; anything larger is not ours.
inline constexpr size_t kMaxIndexFileBytes = size_t{1} << 20;

// The index file of the skill at `rel_path` below `library_root`, or none when the rel path is
// not exactly `.spaces`/<space>/<name> with <space> and <name> non-empty, not "." or "..", and
// free of backslashes.
std::optional<std::filesystem::path> identity_index_path(const std::filesystem::path& library_root,
                                                         std::string_view rel_path);

// The content of the index file at `path`, or none when it counts as absent. Only a regular file
// is read (a FIFO never blocks the reader).
std::optional<records::IndexFile> read_index_file(const std::filesystem::path& path);

// The claims folder of a library, taken below the resolved root, so that a linked
// `.velmor-index` or claims folder counts as lying elsewhere.
struct ClaimsFolder {
  std::filesystem::path root;    // resolved
  std::filesystem::path claims;  // root/.velmor-index/claims
};

// None when the library root cannot be resolved.
std::optional<ClaimsFolder> resolve_claims_folder(const std::filesystem::path& library_root);

// read_index_file of `path` provided that the path, links followed, leads into the claims
// folder: a link there never makes a file elsewhere count as an index file.
std::optional<records::IndexFile> read_index_file_inside(const ClaimsFolder& folder,
                                                         const std::filesystem::path& path);

// The first claim of `owner_user_id` (compared byte for byte) in the index file of `rel_path`,
// or none. The file is read as read_index_file_inside reads it.
std::optional<records::IndexClaim> find_index_claim(const std::filesystem::path& library_root,
                                                    std::string_view rel_path,
                                                    std::string_view owner_user_id);

}  // namespace velmor::library_store
