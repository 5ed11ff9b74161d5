// TreeContents.
#include "fs/tree_contents.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/io_error.h"
#include "base/path_text.h"
#include "fs/messages.h"

namespace velmor::fs {
namespace {

// The first element whose path is exactly `path`, or null.
template <class T>
const T* first_with_path(std::span<const T> items, const std::string& path) {
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const T& item) { return item.path == path; });
  return found == items.end() ? nullptr : &*found;
}

}  // namespace

platform::OsResult<mode_t> TreeContents::permissions(const records::ManifestFile& file,
                                                     platform::FileOps& ops) const {
  if (std::holds_alternative<std::span<const records::DownloadedSkillFile>>(source_)) {
    return file.executable ? mode_t{0755} : mode_t{0644};
  }
  const SourceFile* source =
      first_with_path(std::get<std::span<const SourceFile>>(source_), file.path);
  if (source == nullptr) return std::unexpected(ENOENT);
  const auto st = ops.lstat(source->file);
  if (!st) return std::unexpected(st.error());
  return mode_t{st->permissions & 0777};
}

Result<void> TreeContents::write(const records::ManifestFile& file,
                                 const std::filesystem::path& target,
                                 platform::FileOps& ops) const {
  if (const auto* records = std::get_if<std::span<const records::DownloadedSkillFile>>(&source_)) {
    const records::DownloadedSkillFile* content = first_with_path(*records, file.path);
    if (content == nullptr) return fail(fmt::format(msg::kContentMissing, file.path));
    const mode_t mode = file.executable ? 0755 : 0644;
    if (auto written = ops.write_file(target, content->content, mode); !written) {
      return fail(io_error_text(written.error()));
    }
    return {};
  }
  const SourceFile* source =
      first_with_path(std::get<std::span<const SourceFile>>(source_), file.path);
  if (source == nullptr) return fail(fmt::format(msg::kContentMissing, file.path));
  if (auto copied = ops.copy_file(source->file, target); !copied) {
    return fail(
        fmt::format(msg::kCopyFailed, path_text(source->file), io_error_text(copied.error())));
  }
  return {};
}

}  // namespace velmor::fs
