// Copying a whole skill folder into another folder as a staged replacement of whatever is there.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "platform/file_ops.h"
#include "records/manifest.h"

namespace velmor::library_store {

struct SkillCopy {
  records::SkillManifest manifest;  // the source's manifest; its digests describe what was written
  std::filesystem::path path;  // the copy: the resolved destination folder joined with the name
};

// Builds the source's manifest and finds every listed file (the read texts on failure), refuses
// overlapping source and target before anything is created (guard_source_target's texts),
// creates `destination_parent` ("无法创建目标目录 {}: {}"), resolves it ("无法解析目标目录: {}"),
// checks the overlap again on the resolved path, and replaces `<resolved parent>/<name>` with
// replace_dir_staged, staging and backing up in that parent; each file is copied piece by piece
// with its permissions.
Result<SkillCopy> copy_skill_into_dir(const std::filesystem::path& source,
                                      const std::filesystem::path& destination_parent,
                                      std::string_view name,
                                      platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library_store
