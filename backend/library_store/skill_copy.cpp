// copy_skill_into_dir.
#include "library_store/skill_copy.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_text.h"
#include "fs/folder_replace.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"
#include "fs/target_guard.h"
#include "library_store/messages.h"
#include "skill/manifest.h"
#include "skill/manifest_files.h"

namespace velmor::library_store {

namespace stdfs = std::filesystem;

// Does all the reading of the source before it changes anything at the destination. The manifest
// decides which files are copied, and the located contents are handed with it to the staged
// replacement. The first failing step ends the call with its error, and a parent folder created by
// then is not removed here.
Result<SkillCopy> copy_skill_into_dir(const stdfs::path& source,
                                      const stdfs::path& destination_parent, std::string_view name,
                                      platform::FileOps& ops) {
  auto manifest = skill::build_skill_manifest(source);
  if (!manifest) return fail(manifest.error());
  const auto contents = skill::locate_manifest_files(source, manifest->files);
  if (!contents) return fail(contents.error());
  // Checked before the parent is created, so that a destination inside the source does not even
  // get its folders made there; the target's missing folders are placed by their deepest
  // existing ancestor.
  if (auto apart = fs::guard_source_target(source, destination_parent / name, ops); !apart) {
    return fail(apart.error());
  }
  if (auto made = fs::make_dirs(destination_parent, ops); !made) {
    return fail(fmt::format(fs::msg::kCreateTargetDirFailed, path_text(destination_parent),
                            io_error_text(made.error())));
  }
  // Resolving needs the folder to exist, so it follows make_dirs. If the parent is a link /a/l
  // leading to /b and the name is "x", the target becomes /b/x.
  const auto folder = ops.canonical(destination_parent);
  if (!folder) {
    return fail(fmt::format(msg::kResolveTargetDirFailed, io_error_text(folder.error())));
  }
  const stdfs::path target = *folder / name;
  // The folders exist now, so this check judges the very path about to be replaced.
  if (auto apart = fs::guard_source_target(source, target, ops); !apart) return fail(apart.error());
  if (auto replaced =
          fs::replace_dir_staged(target, *folder, *folder, manifest->files, *contents, ops);
      !replaced) {
    return fail(replaced.error());
  }
  // The manifest is moved out only here because the replacement above still reads its file list.
  return SkillCopy{std::move(*manifest), target};
}

}  // namespace velmor::library_store
