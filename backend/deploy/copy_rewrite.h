// Rewriting the folder of a copy deployment with new content, and its row with it. The old copy
// waits beside the folder as ".velmor-copy-backup-<uuid>" while the new one is placed, and the
// rewrite is recorded as work in progress beside the library (library_store/pending_work.h) from
// before its first step until its row is written: after a kill, start-up puts the old copy back,
// or, once the new copy stands, finishes the rewrite and writes the row the command was about to
// write, so the row is never left behind its copy.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "fs/reusable_files.h"
#include "fs/tree_contents.h"
#include "platform/file_ops.h"
#include "records/manifest.h"

namespace velmor::deploy {

struct CopyRewrite {
  std::string_view operation;  // the command, for the log
  std::string_view library_skill_id;
  std::string_view deployment_id;
  const std::filesystem::path& target;  // the copy's folder, as its row names it
  const records::SkillManifest& manifest;
  const fs::TreeContents& contents;
  const fs::ReusableFiles* reuse = nullptr;  // files the old copy holds that may be taken over
};

// Replaces the copy (fs::replace_dir_staged with the target's parent as staging and backup
// folder), then records the deployment "ok" with the manifest's hash. Failures: "目标缺少父目录",
// the record's "无法写入操作记录 {}: {}" (nothing changed), the replace's texts (the old copy
// is back), or the database's text of the row write (the new copy stays).
// Requires: DB lock held.
Result<void> rewrite_copy_deployment(db::Connection& connection,
                                     const std::filesystem::path& library_root,
                                     const CopyRewrite& rewrite, platform::FileOps& ops);

}  // namespace velmor::deploy
