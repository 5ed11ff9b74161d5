// The read side of identity index files.
#include "cloud/index_files.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/file_bytes.h"
#include "base/path_compare.h"
#include "base/resolve_path.h"
#include "library/library_layout.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;

// Turns a library skill's rel path into the place of its index file and reads one owner's claim
// from that file. identity_index_path judges the text of the rel path; find_index_claim resolves
// the root, builds the path below it, resolves that again to follow links, and parses the bytes
// through read_index_file. A failure at any step ends in nullopt, so a caller cannot tell a
// missing file from an unusable one.
bool valid_index_segment(std::string_view segment) {
  return !segment.empty() && segment != "." && segment != ".." &&
         segment.find('\\') == std::string_view::npos;
}

}  // namespace

std::optional<stdfs::path> identity_index_path(const stdfs::path& library_root,
                                               std::string_view rel_path) {
  std::vector<std::string_view> segments;
  size_t start = 0;
  while (true) {
    const size_t slash = rel_path.find('/', start);
    segments.push_back(rel_path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // With S for the spaces folder name, "S/w1/demo" passes. "S/w1/demo/" splits into four segments
  // and is refused here; "S//demo" gives three, but its empty middle one is refused below.
  if (segments.size() != 3 || segments[0] != library::kSpacesDirName) return std::nullopt;
  if (!valid_index_segment(segments[1]) || !valid_index_segment(segments[2])) return std::nullopt;
  // ".json" is appended and does not replace an extension, so a folder "demo.v2" gets
  // "demo.v2.json".
  return library::library_claims_dir(library_root) / segments[1] /
         fmt::format("{}.json", segments[2]);
}

std::optional<records::IndexFile> read_index_file(const stdfs::path& path) {
  const auto bytes = read_regular_file(path);
  if (!bytes) return std::nullopt;
  return records::current_index_file(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::optional<records::IndexClaim> find_index_claim(const stdfs::path& library_root,
                                                    std::string_view rel_path,
                                                    std::string_view owner_user_id) {
  const auto root = resolve_path(library_root);
  if (!root) return std::nullopt;
  const auto path = identity_index_path(*root, rel_path);
  if (!path) return std::nullopt;
  // The claims folder is taken below the resolved root, so a linked `.velmor-index` or claims
  // folder counts as elsewhere too.
  const auto file = resolve_path(*path);
  if (!file || !path_starts_with(*file, library::library_claims_dir(*root))) return std::nullopt;
  const auto content = read_index_file(*file);
  if (!content) return std::nullopt;
  const records::IndexClaim* claim = records::find_claim_of(*content, owner_user_id);
  if (claim == nullptr) return std::nullopt;
  // `claim` points into `content`, which ends with this call, so the claim is handed out by value.
  return *claim;
}

}  // namespace velmor::cloud
