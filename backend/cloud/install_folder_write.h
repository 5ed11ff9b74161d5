// Writing the downloaded files of a cloud install into the library, in a way that can still be
// undone until the install's rows are committed: a new folder is placed through the staging
// folder, a reused skill's folder is swapped for the new content while its old content waits in
// the backup folder beside the library root.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "fs/folder_trail.h"
#include "library_store/pending_work.h"
#include "platform/file_ops.h"
#include "records/downloaded_file.h"
#include "records/manifest.h"
#include "watcher/watcher_suppression.h"

namespace velmor::cloud {

// The written folder and how to take it back. Dropped without keep(), it removes the new content,
// moves the old folder (if one was replaced) back without replacing anything that appeared
// meanwhile, and removes the space folders made on the way. keep() deletes the old folder's
// backup. Failures of either are only logged. A record of the swap in progress (pending_work.h)
// is removed once either is done.
class WrittenFolder {
 public:
  WrittenFolder(std::filesystem::path folder, std::optional<std::filesystem::path> backup,
                std::unique_ptr<fs::FolderTrail> trail, platform::FileOps& ops,
                std::optional<library_store::PendingRecord> pending = std::nullopt);
  ~WrittenFolder();
  WrittenFolder(WrittenFolder&& other) noexcept;
  WrittenFolder(const WrittenFolder&) = delete;
  WrittenFolder& operator=(const WrittenFolder&) = delete;
  WrittenFolder& operator=(WrittenFolder&&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  void keep();
  // Undoes the write now, as dropping does. Returns the backup when the old folder could not be
  // put back, so the caller can say where its content is.
  std::optional<std::filesystem::path> take_back();

 private:
  std::optional<std::filesystem::path> undo();

  std::filesystem::path folder_;
  std::optional<std::filesystem::path> backup_;
  std::unique_ptr<fs::FolderTrail> trail_;
  platform::FileOps* ops_;
  std::optional<library_store::PendingRecord> pending_;
  bool settled_ = false;
};

// What the writers need besides the files.
struct FolderWriteEnv {
  const std::filesystem::path& library_root;
  watcher::WatcherSuppression& suppression;
  platform::FileOps& ops;
};

// Announces the library root and places the files as a new folder at `rel_path`, making the
// space folders it needs. Fails with the texts of place_into_library and of library layout.
Result<WrittenFolder> place_new_install(const FolderWriteEnv& env, std::string_view rel_path,
                                        const records::SkillManifest& manifest,
                                        std::span<const records::DownloadedSkillFile> files);

// Writes the files into the folder of the reused library skill `library_skill_id`. A folder there
// (or a link to one) is announced and swapped for the new content, the old one moved to
// `.velmor-backups` (recorded as work in progress until the caller settles it; a record that
// cannot be written fails with its text and moves nothing)
// ("无法创建库私有目录 {}: {}", "覆盖暂存失败，已清理临时目录: {}", "无法创建覆盖前快照: {}",
// "覆盖替换失败，已恢复原目录: {}"). Nothing at all at the path, for a one-segment rel path or one
// under `.spaces`: the root is announced and a new folder placed there. Anything else, or a rel
// path of more segments outside `.spaces`: "库实体缺失: {}" (the folder path).
Result<WrittenFolder> overwrite_library_entity(const FolderWriteEnv& env,
                                               std::string_view library_skill_id,
                                               std::string_view rel_path,
                                               const records::SkillManifest& manifest,
                                               std::span<const records::DownloadedSkillFile> files);

}  // namespace velmor::cloud
