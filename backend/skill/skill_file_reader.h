// Reading one file of a skill folder for the web interface: only a regular file that still lies
// inside the folder once every link is followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velmor::skill {

// Resolves `root_path` and reads `relative_path` inside it. Fails with
// "无法读取技能目录 {}: {}" (the root as passed) or any failure of read_skill_file_contents.
Result<std::vector<uint8_t>> read_skill_file(const std::filesystem::path& root_path,
                                             std::string_view relative_path);

// The bytes of `relative_path` inside the resolved folder `root`. Fails with
// "技能文件路径不安全" (absolute, a ".." component, a control character),
// "无法读取技能文件 {}: {}" (the relative path as passed when it cannot be resolved; the resolved
// file when it cannot be read), or "技能文件位于技能目录之外或不是普通文件". No size limit.
Result<std::vector<uint8_t>> read_skill_file_contents(const std::filesystem::path& root,
                                                      std::string_view relative_path);

}  // namespace velmor::skill
