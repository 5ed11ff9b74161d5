// Copying a folder's regular files and folders into another folder, file by file, directly or
// through a hidden staged copy.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "platform/file_ops.h"

namespace velmor::fs {

// Creates `destination` with its missing parents ("无法创建目录 {}: {}") and copies every folder
// and regular file of `source` into it, keeping file permissions. Links are neither copied nor
// followed; FIFOs, sockets and devices are skipped. Same-named files in the destination are
// overwritten (a link there is not written through: the copy fails), other entries stay. A failed
// listing gives the bare OS text, a failed file copy "无法复制 {}: {}" (the source file); what
// was copied before a failure stays.
Result<void> copy_dir_recursive(const std::filesystem::path& source,
                                const std::filesystem::path& destination,
                                platform::FileOps& ops = platform::system_file_ops());

// Copies `source` as copy_dir_recursive does, but into a hidden ".velmor-copy-<uuid>" sibling of
// `destination`, which is then renamed to `destination` without replacing anything; so the
// destination appears complete or not at all. On failure the partial copy is removed and the
// copy's text returned, or the rename's bare OS text (kind AlreadyExists when something appeared
// at the destination meanwhile).
Result<void> copy_dir_staged(const std::filesystem::path& source,
                             const std::filesystem::path& destination,
                             platform::FileOps& ops = platform::system_file_ops());

// copy_dir_recursive of a skill folder, which must not lose its SKILL.md: a top-level SKILL.md
// that is a link is copied as the regular file it leads to (keeping that file's permissions)
// when that file lies inside `source`; a link to anything else, or one that leads nowhere, fails
// with "SKILL.md 是链接，但未指向技能目录内的普通文件，无法复制: {}" (the link) after the rest was
// copied. Other links are skipped as copy_dir_recursive skips them.
Result<void> copy_skill_dir(const std::filesystem::path& source,
                            const std::filesystem::path& destination,
                            platform::FileOps& ops = platform::system_file_ops());

// copy_dir_staged with copy_skill_dir as the copy.
Result<void> copy_skill_dir_staged(const std::filesystem::path& source,
                                   const std::filesystem::path& destination,
                                   platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::fs
