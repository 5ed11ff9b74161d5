// Building the manifest of a skill folder: every regular file below it with its SHA-256, size,
// media type and executable flag, sorted by relative path, and the content hash over the list.
// This is what the program means by the content of a skill.
//
// Blocks on file reads; safe to call from several threads at once. Files whose fingerprint is
// unchanged since the last build of the same resolved folder are not read again.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/result.h"
#include "records/manifest.h"
#include "skill/file_digests.h"
#include "skill/manifest_cache.h"

namespace velmor::skill {

// The manifest of `folder`, using the process's manifest cache. Fails with
// "无法读取技能目录 {}: {}" or "技能路径不是目录: {}" (the folder as passed), a walk failure
// (see walk_skill_folder), "无法读取技能目录 {}: {}" naming a file path that two names not
// valid UTF-8 both turn into (with the system's EILSEQ text), or "无法读取文件 {}: {}" (the
// file's resolved path). No partial manifest is ever returned, and a failure leaves the cache
// as it was.
Result<records::SkillManifest> build_skill_manifest(const std::filesystem::path& folder);

// The manifest of the folder named by `folder`, a text from outside (a command argument). A text
// too long to be a path fails at once with "无法读取技能目录 {}: {}" and the system's
// ENAMETOOLONG text, before it is made into a path; otherwise as build_skill_manifest.
Result<records::SkillManifest> build_skill_manifest_from_text(std::string_view folder);

// The same with a cache of the caller's own.
Result<records::SkillManifest> build_skill_manifest(const std::filesystem::path& folder,
                                                    ManifestCache& cache);

}  // namespace velmor::skill
