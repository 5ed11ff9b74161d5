// read_skill_file.
#include "skill/skill_file_reader.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "base/control_chars.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/file_bytes.h"
#include "base/regular_file.h"
#include "base/resolve_path.h"
#include "skill/messages.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;

bool has_parent_component(std::string_view path) {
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

}  // namespace

Result<std::vector<uint8_t>> read_skill_file(const stdfs::path& root_path,
                                             std::string_view relative_path) {
  const auto root = resolve_path(root_path);
  if (!root) {
    return fail(
        fmt::format(msg::kSkillDirUnreadable, path_text(root_path), io_error_text(root.error())));
  }
  return read_skill_file_contents(*root, relative_path);
}

Result<std::vector<uint8_t>> read_skill_file_contents(const stdfs::path& root,
                                                      std::string_view relative_path) {
  if (relative_path.starts_with('/') || has_parent_component(relative_path) ||
      has_control_character(relative_path)) {
    return fail(std::string(msg::kSkillFilePathUnsafe));
  }
  const auto file = resolve_path(root / relative_path);
  if (!file) {
    return fail(fmt::format(msg::kSkillFileUnreadable, relative_path, io_error_text(file.error())));
  }
  struct stat st {};
  if (!path_starts_with(*file, root) || stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return fail(outside_or_not_regular());
  }
  const auto unreadable = [&](int error) {
    return fail(fmt::format(msg::kSkillFileUnreadable, path_text(*file), io_error_text(error)));
  };
  auto fd = open_regular_file_inside(*file, root);
  if (!fd) {
    if (fd.error().kind == OpenFailure::Kind::Os) return unreadable(fd.error().error);
    return fail(outside_or_not_regular());
  }
  auto bytes = read_to_end(*fd);
  if (!bytes) return unreadable(bytes.error());
  return std::move(*bytes);
}

}  // namespace velmor::skill
