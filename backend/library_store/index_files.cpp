// The read side of identity index files.
#include "library_store/index_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/path_compare.h"
#include "base/resolve_path.h"
#include "base/unique_fd.h"
#include "library_store/library_layout.h"

namespace velmor::library_store {
namespace {

namespace stdfs = std::filesystem;

// Finds and reads the small JSON file that belongs to a skill in a space folder. A claim lookup
// resolves the library root, builds the file's path from the rel path, checks that the path stays
// in the claims folder, reads a bounded amount and picks the owner's claim. Each step that fails
// ends the lookup with no value, so callers cannot tell the causes apart.
bool valid_index_segment(std::string_view segment) {
  return !segment.empty() && segment != "." && segment != ".." &&
         segment.find('\\') == std::string_view::npos;
}

// The whole content of the regular file at `path` when it holds at most kMaxIndexFileBytes;
// none otherwise. Reads one byte past the limit, so a file growing meanwhile is caught too.
std::optional<std::string> read_bounded(const stdfs::path& path) {
  // c_str() ends at an embedded NUL, so a shorter, different path would be opened.
  if (path.native().find('\0') != std::string::npos) return std::nullopt;
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait; with it the open returns and
  // the type check below refuses the FIFO.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat st {};
  // Asks the open descriptor, not the path, so the file checked is the file read even if the path
  // is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_size < 0 || static_cast<size_t>(st.st_size) > kMaxIndexFileBytes) return std::nullopt;
  // Room for the size the file has now plus one byte, to see its end (or that it grew).
  std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t used = 0;
  while (true) {
    // A full buffer means the file grew after fstat. A 100-byte file gets 101 bytes of room; once
    // these are filled, the buffer doubles to 202, and so on up to the limit plus one.
    if (used == bytes.size()) {
      if (used > kMaxIndexFileBytes) return std::nullopt;
      bytes.resize(std::min(bytes.size() * 2, kMaxIndexFileBytes + 1));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  if (used > kMaxIndexFileBytes) return std::nullopt;
  // Drops the spare room, at least the one extra byte.
  bytes.resize(used);
  return bytes;
}

}  // namespace

std::optional<stdfs::path> identity_index_path(const stdfs::path& library_root,
                                               std::string_view rel_path) {
  std::vector<std::string_view> segments;
  size_t start = 0;
  while (true) {
    const size_t slash = rel_path.find('/', start);
    // Empty pieces are kept, so a doubled slash yields an empty segment that is refused below.
    segments.push_back(
        rel_path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // ".spaces/w1/foo" passes with three segments; a leading or trailing slash makes four and is
  // refused.
  if (segments.size() != 3 || segments[0] != library_store::kSpacesDirName) return std::nullopt;
  if (!valid_index_segment(segments[1]) || !valid_index_segment(segments[2])) return std::nullopt;
  return library_store::library_claims_dir(library_root) / segments[1] /
         fmt::format("{}.json", segments[2]);
}

std::optional<records::IndexFile> read_index_file(const stdfs::path& path) {
  const auto bytes = read_bounded(path);
  if (!bytes) return std::nullopt;
  return records::current_index_file(*bytes);
}

std::optional<ClaimsFolder> resolve_claims_folder(const stdfs::path& library_root) {
  auto root = resolve_path(library_root);
  if (!root) return std::nullopt;
  // Only the root is resolved, not this path: if a folder below it is a link, files there resolve
  // elsewhere and fail the prefix check.
  stdfs::path claims = library_store::library_claims_dir(*root);
  return ClaimsFolder{std::move(*root), std::move(claims)};
}

std::optional<records::IndexFile> read_index_file_inside(const ClaimsFolder& folder,
                                                         const stdfs::path& path) {
  const auto file = resolve_path(path);
  if (!file || !path_starts_with(*file, folder.claims)) return std::nullopt;
  // Opens the resolved path, the same one that was compared with the claims folder.
  return read_index_file(*file);
}

std::optional<records::IndexClaim> find_index_claim(const stdfs::path& library_root,
                                                    std::string_view rel_path,
                                                    std::string_view owner_user_id) {
  const auto folder = resolve_claims_folder(library_root);
  if (!folder) return std::nullopt;
  const auto path = identity_index_path(folder->root, rel_path);
  if (!path) return std::nullopt;
  const auto content = read_index_file_inside(*folder, *path);
  if (!content) return std::nullopt;
  const records::IndexClaim* claim = records::find_claim_of(*content, owner_user_id);
  if (claim == nullptr) return std::nullopt;
  // Returned as a copy, because the parsed content ends with this call.
  return *claim;
}

}  // namespace velmor::library_store
