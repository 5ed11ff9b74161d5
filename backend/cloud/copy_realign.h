// Bringing a library skill's copy deployments to the content a cloud update just installed.
// Links need nothing: they show the library folder itself.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"
#include "records/downloaded_file.h"
#include "records/manifest.h"

namespace velmor::cloud {

// Each copy deployment of the skill, oldest first, judged by its copy status against the
// manifest's content: one with local edits keeps them and is recorded "locally_modified" or
// "diverged" with "目标副本有本地修改或与库分叉，拒绝自动覆盖"; one that is behind or missing is
// rewritten from the files and recorded "ok" with the new hash, unless a link or a file stands at
// its target ("diverged", "目标对象与部署记录不一致"), something unreadable stands where the copy
// went missing, or the rewrite fails (both "behind", "复制部署对齐失败"). A target that cannot be
// inspected is skipped; failed health writes are ignored. The copies are not announced to the
// scan watcher. Each rewrite is recorded as work in progress beside `library_root` until its row
// is written (a record that cannot be written counts as a failed rewrite). Fails only when the
// rows cannot be read. Requires: DB lock held.
Result<void> realign_copy_deployments(db::Connection& connection,
                                      const std::filesystem::path& library_root,
                                      std::string_view library_skill_id,
                                      const records::SkillManifest& manifest,
                                      std::span<const records::DownloadedSkillFile> files,
                                      platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::cloud
