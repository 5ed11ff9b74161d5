// The breadth-first walk of the library root.
#include "library/root_skill_walk.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>

#include "base/io_error.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "library/messages.h"
#include "library_store/library_layout.h"
#include "scan/messages.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// A folder waiting to be listed. The root has depth 0 and an empty rel_path; a folder directly in
// it has depth 1.
struct Queued {
  stdfs::path folder;
  std::string rel_path;
  size_t depth = 0;
};

// The test for a leading "." also keeps the walk out of `.spaces`, so skills in space folders are
// not reported as root skills.
bool skipped_name(const std::string& name) {
  return lossy_utf8(name) != name || name.starts_with('.') || name == "node_modules" ||
         name == "__pycache__";
}

bool holds_skill_md(const stdfs::path& folder, platform::FileOps& ops) {
  const auto found = ops.stat(folder / "SKILL.md");
  return found && found->type == EntryType::RegularFile;
}

}  // namespace

std::vector<records::ScanIssue> walk_root_skill_folders(const stdfs::path& canonical_root,
                                                        size_t limit, const RootSkillVisitor& visit,
                                                        platform::FileOps& ops) {
  std::vector<records::ScanIssue> issues;
  std::deque<Queued> queue{Queued{canonical_root, "", 0}};
  size_t counted = 0;
  while (!queue.empty()) {
    // Moved out before the pop, which destroys the front element.
    const Queued at = std::move(queue.front());
    queue.pop_front();
    auto names = ops.list_dir(at.folder);
    if (!names) {
      // Only the root's failure is reported; a deeper folder that cannot be listed is passed over
      // silently.
      if (at.depth == 0) {
        issues.push_back({portable_path_string(canonical_root),
                          std::string(scan::msg::kUnreadableDirectory),
                          fmt::format(msg::kSharedRootUnreadable, io_error_text(names.error().error))});
      }
      continue;
    }
    std::sort(names->begin(), names->end());
    for (const std::string& name : *names) {
      // Leaves only the current folder's loop. With a limit of 0 the visitor is not called at all.
      if (counted >= limit) break;
      if (skipped_name(name)) continue;
      const stdfs::path entry = at.folder / name;
      // Looks at the entry itself and not at a link's target, which is what lets the link test
      // below work.
      const auto own = ops.lstat(entry);
      if (!own) {
        issues.push_back({path_text(entry), std::string(scan::msg::kUnreadableSkill),
                          io_error_text(own.error())});
        continue;
      }
      if (own->type == EntryType::Link) {
        // A link into `.spaces` and a link below the top level are both skipped without an issue.
        if (at.depth == 0 && !library_store::link_points_into_spaces(canonical_root, entry)) {
          issues.push_back({portable_path_string(entry),
                            std::string(msg::kIssueSharedRootLinkSkipped),
                            std::string(msg::kSharedRootLinkSkipped)});
        }
        continue;
      }
      if (own->type != EntryType::Directory) continue;
      // The root's own rel_path is empty, so joining it would give "/a"; "a" at the top and "a/b"
      // below it come out instead.
      std::string rel_path = at.depth == 0 ? name : fmt::format("{}/{}", at.rel_path, name);
      if (holds_skill_md(entry, ops)) {
        // Whether or not the visitor counts the folder, its subfolders are not queued.
        if (visit(RootSkillFolder{entry, std::move(rel_path), name}, issues)) ++counted;
      } else if (at.depth + 1 < kRootListedDepth) {
        // Listing a folder of depth 3 queues its children at depth 4. Listing one of depth 4
        // queues nothing, as 4 + 1 is not below 5, but its children were still tested for
        // SKILL.md.
        queue.push_back(Queued{entry, std::move(rel_path), at.depth + 1});
      }
    }
  }
  return issues;
}

}  // namespace velmor::library
