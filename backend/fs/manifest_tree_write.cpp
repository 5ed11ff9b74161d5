// copy_manifest_tree.
#include "fs/manifest_tree_write.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "fs/make_dirs.h"
#include "fs/manifest_paths.h"
#include "fs/messages.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;

Result<void> copy_manifest_tree(const stdfs::path& destination,
                                std::span<const records::ManifestFile> files,
                                std::span<const records::DownloadedSkillFile> contents,
                                platform::FileOps& ops) {
  if (auto made = make_dirs(destination, ops); !made) {
    return fail(fmt::format(msg::kCreateStagedCopyFailed, io_error_text(made.error())));
  }
  for (const records::ManifestFile& file : files) {
    if (auto safe = check_manifest_path(file.path); !safe) return fail(safe.error());
    const stdfs::path target = destination / file.path;
    if (const auto parent = path_parent(target)) {
      if (auto made = make_dirs(*parent, ops); !made) return fail(io_error_text(made.error()));
    }
    const auto content =
        std::find_if(contents.begin(), contents.end(),
                     [&](const records::DownloadedSkillFile& c) { return c.path == file.path; });
    if (content == contents.end()) return fail(fmt::format(msg::kContentMissing, file.path));
    const mode_t mode = file.executable ? 0755 : 0644;
    if (auto written = ops.write_file(target, content->content, mode); !written) {
      return fail(io_error_text(written.error()));
    }
  }
  return {};
}

}  // namespace velmor::fs
