// The skill walk. Folders are canonical throughout, so an entry that is not a link is canonical
// as dir + "/" + name; only links are resolved. Each folder is listed whole and the folders still
// to finish are kept on the walk's own stack, so neither deep folders nor long chains of links
// can exhaust the thread's stack, and no directory stream stays open while the walk goes deeper.
#include "scan/skill_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <memory>
#include <vector>

#include "base/folder_descent.h"
#include "base/path_compare.h"
#include "base/resolve_path.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "scan/messages.h"
#include "scan/project_rules.h"
#include "scan/scan_paths.h"
#include "scan/scanned_skill.h"

namespace velmor::scan {
namespace {

bool is_directory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_utf8(std::string_view text) { return lossy_utf8(text) == text; }

// True when `path` is `base` or lies below it (components compared).
// The names this program gives the entries it stages aside (".velmor-replace-", ...).
constexpr std::string_view kStagedEntryPrefix = ".velmor-";

bool below(std::string_view path, std::string_view base) { return path_starts_with(path, base); }

std::string join(const std::string& dir, std::string_view name) {
  std::string child = dir;
  if (!child.ends_with('/')) child += '/';
  child += name;
  return child;
}

// Where a skill in `dir` is reported: inside a followed link, at the link's place.
std::string logical_path(const std::string& dir, const LinkContext* link) {
  if (link == nullptr) return dir;
  if (dir.size() <= link->target.size() || !below(dir, link->target)) {
    return link->link_path;
  }
  const size_t skip = link->target.ends_with('/') ? link->target.size() : link->target.size() + 1;
  return join(link->link_path, std::string_view(dir).substr(skip));
}

// True when a component of `dir` below the project root is a skipped name.
bool below_skipped_folder(const std::string& dir, const WalkScope& scope) {
  for (std::string_view part : components_below(dir, scope.root)) {
    if (is_project_skip_name(part)) return true;
  }
  return false;
}

class SkillWalker {
 public:
  SkillWalker(const WalkScope& scope, WalkOutput& out) : scope_(scope), out_(out) {}

  // Walks `dir` and everything reached from it, depth first in listing order.
  void run(const std::string& dir, std::shared_ptr<const LinkContext> link) {
    start(dir, std::move(link));
    while (!frames_.empty()) {
      Frame& top = frames_.back();
      if (top.next == top.entries.size()) {
        if (top.read_error != 0) {
          out_.issues.push_back(
              scan_issue_from_io_error(top.dir, top.read_error, msg::kUnreadableDirectory));
        }
        frames_.pop_back();
        continue;
      }
      // Taken out of the frame: visiting may push frames and move this one.
      const FolderEntry entry = std::move(top.entries[top.next++]);
      const std::shared_ptr<const LinkContext> link_of_top = top.link;
      // What the program moves aside while replacing or removing a target is never a skill.
      if (entry.name.starts_with(kStagedEntryPrefix)) continue;
      if (is_project() && (top.blocked || is_project_skip_name(entry.name))) continue;
      visit(join(top.dir, entry.name), entry.type, link_of_top);
    }
  }

 private:
  // One folder whose entries are being visited.
  struct Frame {
    std::string dir;
    std::shared_ptr<const LinkContext> link;
    std::vector<FolderEntry> entries;
    size_t next = 0;
    int read_error = 0;  // reported once the entries read before it are walked
    bool blocked = false;
  };

  bool is_project() const { return !scope_.tool_id; }

  // A folder holding a SKILL.md is a skill and is not entered; any other is listed.
  void start(const std::string& dir, std::shared_ptr<const LinkContext> link) {
    if (is_directory(dir)) {
      if (auto text = read_skill_md(dir)) {
        if (!*text) {
          out_.issues.push_back(
              scan_issue_from_io_error(dir, text->error(), msg::kUnreadableSkill));
          return;
        }
        out_.skills.push_back(
            build_scanned_skill(dir, logical_path(dir, link.get()), **text, scope_, link.get()));
        return;
      }
    }
    list(dir, std::move(link));
  }

  void list(const std::string& dir, std::shared_ptr<const LinkContext> link) {
    const UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto listing = fd.get() < 0 ? std::unexpected(errno) : list_folder(fd.get());
    if (!listing) {
      out_.issues.push_back(
          scan_issue_from_io_error(dir, listing.error(), msg::kUnreadableDirectory));
      return;
    }
    Frame frame;
    frame.blocked = is_project() && below_skipped_folder(dir, scope_);
    frame.dir = dir;
    frame.link = std::move(link);
    frame.entries = std::move(listing->entries);
    frame.read_error = listing->read_error;
    frames_.push_back(std::move(frame));
  }

  void visit(const std::string& child, unsigned char type,
             const std::shared_ptr<const LinkContext>& link) {
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (lstat(child.c_str(), &st) != 0) {
        out_.issues.push_back(scan_issue_from_io_error(child, errno, msg::kUnreadableSkill));
        return;
      }
      type = S_ISLNK(st.st_mode) ? DT_LNK : (S_ISDIR(st.st_mode) ? DT_DIR : DT_REG);
    }
    std::string target = child;
    if (type == DT_LNK) {
      auto resolved = resolve_path(child);
      if (!resolved) {
        out_.issues.push_back(
            scan_issue_from_io_error(child, resolved.error(), msg::kUnreadableSkill));
        return;
      }
      target = resolved->native();
    }
    const bool inside =
        below(target, scope_.root) || (link != nullptr && below(target, link->target));
    if (inside) {
      enter_inside(target, type, link);
    } else {
      follow_outside(child, target, link);
    }
  }

  void enter_inside(const std::string& target, unsigned char type,
                    const std::shared_ptr<const LinkContext>& link) {
    if (type != DT_DIR && !is_directory(target)) return;
    if (!out_.visited.insert(target).second) return;
    const std::optional<std::string_view> name = path_file_name(std::string_view(target));
    if (name && is_utf8(*name)) {
      if (is_project() ? is_project_skip_name(*name) : name->starts_with('.')) return;
    }
    start(target, link);
  }

  void follow_outside(const std::string& child, const std::string& target,
                      const std::shared_ptr<const LinkContext>& link) {
    if (!is_project()) {
      if (scope_.library_root && below(target, *scope_.library_root) && is_directory(target)) {
        follow(child, target, std::string(kLibraryStoreName));
        return;
      }
      if (link == nullptr) {
        for (const ForeignStore& store : scope_.stores) {
          if (!below(target, store.folder)) continue;
          if (is_directory(target))
            follow(child, target, store.name);
          else
            out_.visited.insert(target);
          return;
        }
      }
    }
    out_.issues.push_back(records::ScanIssue{lossy_utf8(child), std::string(msg::kLinkOutsideRoot),
                                             std::string(msg::kLinkOutsideRootMessage)});
  }

  void follow(const std::string& child, const std::string& target, std::string store_name) {
    if (!out_.visited.insert(target).second || has_hidden_name(target)) return;
    start(target,
          std::make_shared<const LinkContext>(LinkContext{child, target, std::move(store_name)}));
  }

  const WalkScope& scope_;
  WalkOutput& out_;
  std::vector<Frame> frames_;
};

}  // namespace

void find_skill_dirs(const std::string& dir, const WalkScope& scope, const LinkContext* link,
                     WalkOutput& out) {
  SkillWalker(scope, out).run(dir, link ? std::make_shared<const LinkContext>(*link) : nullptr);
}

}  // namespace velmor::scan
