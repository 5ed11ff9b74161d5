// Writing a skill described by a manifest's file list and the files' bytes into a folder.
#pragma once

#include <filesystem>
#include <span>

#include "base/result.h"
#include "fs/reusable_files.h"
#include "fs/tree_contents.h"
#include "platform/file_ops.h"
#include "records/manifest.h"

namespace velmor::fs {

// Creates `destination` ("无法创建暂存目录: {}") and writes each listed file in list order: its
// path must pass check_manifest_path (else that text), its folders are created (the bare OS text
// on failure), and its bytes come from the first content record or source file with exactly its
// path ("内容缺少文件: {}" when none), written as TreeContents::write says. Unlisted content is
// ignored; sizes and digests are not compared. What was written before a failure stays. With
// `reuse`, a reusable file that is still a regular file in the earlier folder, with the
// permissions the write would give it, is linked from there, or copied when it cannot be linked,
// and needs no content; any other is written from its content like the rest.
Result<void> copy_manifest_tree(const std::filesystem::path& destination,
                                std::span<const records::ManifestFile> files,
                                const TreeContents& contents,
                                platform::FileOps& ops = platform::system_file_ops(),
                                const ReusableFiles* reuse = nullptr);

}  // namespace velmor::fs
