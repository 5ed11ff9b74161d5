// Building a ScannedSkill.
#include "scan/scanned_skill.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "scan/project_rules.h"
#include "scan/scan_paths.h"
#include "scan/skill_dir_times.h"
#include "skill/front_matter.h"
#include "skill/manifest.h"

namespace velmor::scan {
namespace {

// Reads a skill folder's SKILL.md and turns its text into a full skill record. The caller reads
// first and passes the text on, so the front matter and the content hash come from the same bytes.
// The reader yields either the whole text or an error number, never a partial text. The record
// then combines the text with facts about the folder and with the scope and link of the walk.
std::expected<std::string, int> read_text(const std::string& file) {
  // Non-blocking open, then the descriptor must still be a regular file: a FIFO swapped in since
  // the check would block the scan for good.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  std::string text;
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else {
    char buffer[65536];
    while (true) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        // Zero bytes means the end of the file. A read interrupted by a signal (EINTR) falls
        // through both branches and is tried again.
        break;
      } else if (errno != EINTR) {
        error = errno;
        break;
      }
    }
  }
  close(fd);
  if (error != 0) return std::unexpected(error);
  if (lossy_utf8(text) != text) return std::unexpected(EILSEQ);
  return text;
}

}  // namespace

std::optional<std::expected<std::string, int>> read_skill_md(const std::string& dir) {
  const std::string file = dir + "/SKILL.md";
  struct stat st {};
  // stat follows links, so a SKILL.md that links to a regular file counts. A stat that fails for
  // whatever reason, denied access included, also means "no skill" and not an error.
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return read_text(file);
}

records::ScannedSkill build_scanned_skill(const std::string& dir, const std::string& logical_path,
                                          std::string_view text, const WalkScope& scope,
                                          const LinkContext* link) {
  const skill::SkillFrontMatter front = skill::parse_skill_front_matter(text);
  records::ScannedSkill skill;
  const std::optional<std::string_view> folder_name = path_file_name(std::string_view(dir));
  skill.name = front.name ? *front.name : lossy_utf8(folder_name.value_or(""));
  skill.path = scan_path_text(logical_path);
  skill.slug = front.slug;
  skill.icon = front.icon;
  skill.content_hash = sha256_hex(text);
  // A manifest that cannot be built only leaves the directory hash absent; the skill is still
  // reported.
  if (auto manifest = skill::build_skill_manifest(dir)) {
    skill.directory_hash = std::move(manifest->content_hash);
  }
  skill.version = front.version;
  skill.description = front.description;
  if (scope.tool_id) {
    skill.agent_tool_type = *scope.tool_id;
    skill.source = records::ScannedSkillSource::ToolInstalled;
  } else {
    // The tool is inferred from the canonical folder, not the logical path, because it must be
    // compared with the canonical root.
    skill.agent_tool_type = infer_project_tool_type(dir, scope.root);
    skill.source = records::ScannedSkillSource::Project;
    skill.project_root = scan_path_text(scope.root);
  }
  if (link) {
    if (link->store_name == kLibraryStoreName) {
      // The library link is set only when the skill folder is the link's target itself. With a
      // target of "/lib/a", a skill in "/lib/a/sub" gets none.
      if (path_equal_components(std::string_view(dir), link->target)) {
        skill.library_link = scan_path_text(link->target);
      }
    } else {
      skill.foreign_store = link->store_name;
    }
  }
  const SkillDirTimes times = skill_dir_times(dir);
  skill.created_at = times.created;
  skill.modified_at = times.modified;
  return skill;
}

}  // namespace velmor::scan
