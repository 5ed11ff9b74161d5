// Finding the files a manifest lists in a folder, for copies that work from a manifest built from
// that folder just before: located for copying piece by piece, or loaded into memory.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "base/result.h"
#include "fs/tree_contents.h"
#include "records/downloaded_file.h"
#include "records/manifest.h"

namespace velmor::skill {

// One DownloadedSkillFile per entry, in manifest order. Each path must pass check_manifest_path
// (else its text); each file is read whole, following links that stay inside the folder. Fails
// with "无法读取文件 {}: {}" (the joined path) for a missing or unreadable file, a file that is not
// a regular file, or one whose links lead outside the folder. Sizes and digests are not compared.
// The manifest's sizes only decide whether helpers of the blocking pool read along (as for
// hashing); the result is the same either way.
Result<std::vector<records::DownloadedSkillFile>> read_manifest_files(
    const std::filesystem::path& folder, std::span<const records::ManifestFile> files);

// One SourceFile per entry, in manifest order, each naming the regular file found for the entry
// with its links followed: found, opened and refused exactly as read_manifest_files does (the
// same texts), but not read, so that a copy can stream it.
Result<std::vector<fs::SourceFile>> locate_manifest_files(
    const std::filesystem::path& folder, std::span<const records::ManifestFile> files);

}  // namespace velmor::skill
