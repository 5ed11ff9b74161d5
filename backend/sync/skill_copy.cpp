// copy_skill_into_dir.
#include "sync/skill_copy.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_text.h"
#include "sync/messages.h"
#include "sync/folder_replace.h"
#include "sync/make_dirs.h"
#include "sync/manifest.h"
#include "sync/manifest_files.h"
#include "sync/target_guard.h"

namespace velmor::sync {

namespace fs = std::filesystem;

Result<SkillCopy> copy_skill_into_dir(const fs::path& source, const fs::path& destination_parent,
                                      std::string_view name, platform::FileOps& ops) {
  auto manifest = build_skill_manifest(source);
  if (!manifest) return fail(manifest.error());
  const auto contents = read_manifest_files(source, manifest->files);
  if (!contents) return fail(contents.error());
  // Checked before the parent is created, so that a destination inside the source does not even
  // get its folders made there; the target's missing folders are placed by their deepest
  // existing ancestor.
  if (auto apart = guard_source_target(source, destination_parent / name, ops); !apart) {
    return fail(apart.error());
  }
  if (auto made = make_dirs(destination_parent, ops); !made) {
    return fail(fmt::format(msg::kCreateTargetDirFailed, path_text(destination_parent),
                            io_error_text(made.error())));
  }
  const auto folder = ops.canonical(destination_parent);
  if (!folder) {
    return fail(fmt::format(msg::kResolveTargetDirFailed, io_error_text(folder.error())));
  }
  const fs::path target = *folder / name;
  if (auto apart = guard_source_target(source, target, ops); !apart) return fail(apart.error());
  if (auto replaced = replace_dir_staged(target, *folder, *folder, manifest->files, *contents, ops);
      !replaced) {
    return fail(replaced.error());
  }
  return SkillCopy{std::move(*manifest), target};
}

}  // namespace velmor::sync
