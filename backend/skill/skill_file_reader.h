// Reading one file of a skill folder for the web interface: only a regular file that still lies
// inside the folder once every link is followed, and only from a folder that is a skill (it holds
// a regular SKILL.md at its top), so the command cannot serve the user's other files. The file is
// opened and checked first and read in pieces afterwards, so a caller can pass on a file of any
// size without holding it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/unique_fd.h"

namespace velmor::skill {

// An opened skill file. Movable; reads from one thread at a time.
class SkillFile {
 public:
  // Reads the next bytes into `buffer`: how many were read, 0 at the end of the file. Fails with
  // "无法读取技能文件 {}: {}" (the resolved file).
  Result<size_t> read(std::span<uint8_t> buffer);

 private:
  friend Result<SkillFile> open_skill_file_inside(const std::filesystem::path& root,
                                                  std::string_view relative_path);
  SkillFile(UniqueFd fd, std::filesystem::path file) : fd_(std::move(fd)), file_(std::move(file)) {}

  UniqueFd fd_;
  std::filesystem::path file_;
};

// Resolves `root_path` and opens `relative_path` inside it. Fails with "无法读取技能目录 {}: {}"
// (the root as passed; a text too long to be a path gets the system's ENAMETOOLONG text before
// it is made into one), "技能文件位于技能目录之外或不是普通文件" when the resolved root holds no
// regular SKILL.md at its top (following links), or any failure of open_skill_file_inside.
Result<SkillFile> open_skill_file(const std::string& root_path, std::string_view relative_path);

// Opens `relative_path` inside the resolved skill folder `root`. Fails with "技能文件路径不安全"
// (absolute, a ".." component, a control character), "无法读取技能文件 {}: {}" (the relative
// path as passed when it cannot be resolved or is too long to be a path; the resolved file when
// it cannot be opened), or "技能文件位于技能目录之外或不是普通文件".
Result<SkillFile> open_skill_file_inside(const std::filesystem::path& root,
                                         std::string_view relative_path);

// The whole file through open_skill_file. No size limit.
Result<std::vector<uint8_t>> read_skill_file(const std::string& root_path,
                                             std::string_view relative_path);

}  // namespace velmor::skill
