// Opening a skill file: the root, the relative path, the resolved file, then the descriptor.
#include "skill/skill_file_reader.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "base/control_chars.h"
#include "base/echoed_input.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_limit.h"
#include "base/path_text.h"
#include "base/regular_file.h"
#include "base/resolve_path.h"
#include "base/utf8.h"
#include "skill/messages.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;

// Opens one file of a skill folder by its relative path and reads it. open_skill_file resolves the
// root and requires SKILL.md there; open_skill_file_inside then checks the relative text, resolves
// it and opens the result, and read_skill_file drains the descriptor. A caller that goes straight
// to open_skill_file_inside must pass a resolved root, because the containment check compares it
// with a resolved path.
constexpr size_t kReadPiece = 262'144;

bool has_parent_component(std::string_view path) {
  // Whole components are compared, so "a/../b" is caught while "a..b" passes; the last one is
  // tested before the loop ends.
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    if (path.substr(start, slash == std::string_view::npos ? slash : slash - start) == "..") {
      return true;
    }
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

Error outside_or_not_regular() { return Error{std::string(msg::kSkillFileOutsideOrNotRegular)}; }

// A skill folder holds SKILL.md at its top; a link to a file counts, as in the scan.
bool holds_skill_md(const stdfs::path& root) {
  struct stat st {};
  return stat((root / "SKILL.md").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

Result<size_t> SkillFile::read(std::span<uint8_t> buffer) {
  while (true) {
    // Zero means end of file, but an empty buffer can give zero too, so pass a non-empty one.
    const ssize_t n = ::read(fd_.get(), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    return fail(fmt::format(msg::kSkillFileUnreadable, path_text(file_), io_error_text(errno)));
  }
}

Result<SkillFile> open_skill_file(const std::string& root_path, std::string_view relative_path) {
  const auto unreadable = [&](int error) {
    return fail(fmt::format(msg::kSkillDirUnreadable, echoed_input(lossy_utf8(root_path)),
                            io_error_text(error)));
  };
  if (exceeds_path_limit(root_path)) return unreadable(ENAMETOOLONG);
  const auto root = resolve_path(root_path);
  if (!root) return unreadable(root.error());
  if (!holds_skill_md(*root)) return fail(outside_or_not_regular());
  return open_skill_file_inside(*root, relative_path);
}

Result<SkillFile> open_skill_file_inside(const stdfs::path& root, std::string_view relative_path) {
  // Tested before joining: an absolute right-hand side would replace the root in root /
  // relative_path.
  if (relative_path.starts_with('/') || has_parent_component(relative_path) ||
      has_control_character(relative_path)) {
    return fail(std::string(msg::kSkillFilePathUnsafe));
  }
  const auto unresolved = [&](int error) {
    return fail(fmt::format(msg::kSkillFileUnreadable, echoed_input(lossy_utf8(relative_path)),
                            io_error_text(error)));
  };
  if (exceeds_path_limit(relative_path)) return unresolved(ENAMETOOLONG);
  const auto file = resolve_path(root / relative_path);
  if (!file) return unresolved(file.error());
  struct stat st {};
  // A link may lead elsewhere inside the root but not out of it. An empty relative path resolves
  // to the root itself and fails here as a folder.
  if (!path_starts_with(*file, root) || stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return fail(outside_or_not_regular());
  }
  auto fd = open_regular_file_inside(*file, root);
  if (!fd) {
    // The file can change after the stat above, so a refusal that is no system error gets the same
    // text as that check.
    if (fd.error().kind != OpenFailure::Kind::Os) return fail(outside_or_not_regular());
    return fail(
        fmt::format(msg::kSkillFileUnreadable, path_text(*file), io_error_text(fd.error().error)));
  }
  return SkillFile(std::move(fd->fd), std::move(*file));
}

Result<std::vector<uint8_t>> read_skill_file(const std::string& root_path,
                                             std::string_view relative_path) {
  auto file = open_skill_file(root_path, relative_path);
  if (!file) return fail(file.error());
  std::vector<uint8_t> bytes;
  while (true) {
    const size_t start = bytes.size();
    // Grown by a full piece, then cut to what arrived. A 300,000-byte file can come as 262,144,
    // then 37,856, then 0, and that last cut drops the unused piece.
    bytes.resize(start + kReadPiece);
    auto n = file->read(std::span<uint8_t>(bytes).subspan(start));
    if (!n) return fail(n.error());
    bytes.resize(start + *n);
    if (*n == 0) return bytes;
  }
}

}  // namespace velmor::skill
