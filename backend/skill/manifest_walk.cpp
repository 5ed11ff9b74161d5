// The folder walk. A folder is listed whole and its entries visited in listing order; a plain
// sub-folder is opened through its parent's descriptor and needs no path resolution, while links
// are resolved and may lead elsewhere inside the root (or outside it, where they are left out).
// The stack of folders being walked is kept here rather than on the call stack, and only the
// folder on top holds a descriptor (besides folders left through a link): the way back from a
// sub-folder is its "..", checked to be the folder it was entered from.
#include "skill/manifest_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/resolve_path.h"
#include "base/utf8.h"
#include "skill/messages.h"
#include "skill/os_metadata.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;

// The path of a resolved folder inside the resolved root, relative to it: "" for the root itself,
// else ending in "/". Both are canonical, so the root's text is a plain leading part.
std::string relative_prefix(const stdfs::path& root, const stdfs::path& resolved) {
  const std::string& whole = resolved.native();
  const std::string& base = root.native();
  if (whole.size() <= base.size()) return {};
  const size_t skip = base.ends_with('/') ? base.size() : base.size() + 1;
  return whole.substr(skip) + "/";
}

Error scan_failed(std::string_view folder, int error) {
  return Error{
      fmt::format(msg::kScanDirFailed, path_text(std::string(folder)), io_error_text(error))};
}

class Walker {
 public:
  Walker(const stdfs::path& root, VisitedFolders& visited, std::vector<WalkedFile>& out)
      : root_(root), visited_(visited), out_(out) {}

  // Walks the resolved `folder`, whose path relative to the root is `prefix` ("" or ending
  // in "/"), and everything reached from it.
  Result<void> run(const std::string& folder, std::string prefix) {
    if (auto r = enter_by_path(folder, std::move(prefix)); !r) return r;
    while (!frames_.empty()) {
      Frame& top = frames_.back();
      if (top.next == top.entries.size()) {
        if (top.read_error != 0) return fail(io_error_text(top.read_error));
        if (auto r = leave(); !r) return r;
        continue;
      }
      // Taken out of the frame: visiting may push frames and move this one.
      const FolderEntry entry = std::move(top.entries[top.next++]);
      if (auto r = visit(entry.name, entry.type); !r) return r;
    }
    return {};
  }

 private:
  // One folder being walked.
  struct Frame {
    std::vector<FolderEntry> entries;
    size_t next = 0;
    int read_error = 0;  // reported once the entries read before it are visited
    FolderId id;
    // Open while this frame is on top, and while a folder entered by its path is above it.
    UniqueFd fd;
    // Entered by its resolved path (the root, a link's target) rather than from the frame below.
    bool by_path = false;
    // path_ and prefix_ of the frame below, to go back to when this frame is left: their
    // lengths when this folder's texts extend them, the texts themselves otherwise.
    size_t outer_path_length = 0;
    size_t outer_prefix_length = 0;
    std::string outer_path;
    std::string outer_prefix;
  };

  // Lists the folder open as `fd`; false (no frame, no failure) when it was walked before.
  Result<bool> open_frame(UniqueFd fd, std::string_view folder, Frame& frame) {
    const auto id = folder_id(fd.get());
    if (!id) return fail(scan_failed(folder, id.error()));
    if (!visited_.insert(*id).second) return false;
    auto listing = list_folder(fd.get());
    if (!listing) return fail(scan_failed(folder, listing.error()));
    frame.entries = std::move(listing->entries);
    frame.read_error = listing->read_error;
    frame.id = *id;
    frame.fd = std::move(fd);
    return true;
  }

  Result<void> enter_by_path(const std::string& folder, std::string prefix) {
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return fail(scan_failed(folder, errno));
    Frame frame;
    auto opened = open_frame(std::move(fd), folder, frame);
    if (!opened) return fail(opened.error());
    if (!*opened) return {};
    frame.by_path = true;
    frame.outer_path = std::exchange(path_, folder);
    frame.outer_prefix = std::exchange(prefix_, std::move(prefix));
    frames_.push_back(std::move(frame));
    return {};
  }

  // Enters the plain sub-folder `name` of the top frame, whose path is `entry_path`.
  Result<void> enter_sub_folder(const std::string& name, std::string entry_path) {
    Frame& parent = frames_.back();
    auto fd = open_subfolder(parent.fd.get(), name.c_str());
    if (!fd) return fail(scan_failed(entry_path, fd.error()));
    Frame frame;
    auto opened = open_frame(std::move(*fd), entry_path, frame);
    if (!opened) return fail(opened.error());
    if (!*opened) return {};
    frame.outer_path_length = path_.size();
    frame.outer_prefix_length = prefix_.size();
    // Found again through the sub-folder's "..".
    parent.fd = UniqueFd();
    path_ = std::move(entry_path);
    prefix_ += name;
    prefix_ += '/';
    frames_.push_back(std::move(frame));
    return {};
  }

  Result<void> leave() {
    Frame done = std::move(frames_.back());
    frames_.pop_back();
    if (frames_.empty()) return {};
    if (done.by_path) {
      path_ = std::move(done.outer_path);
      prefix_ = std::move(done.outer_prefix);
      return {};
    }
    path_.resize(done.outer_path_length);
    prefix_.resize(done.outer_prefix_length);
    Frame& below = frames_.back();
    auto up = reopen_parent(done.fd.get(), below.id);
    if (!up) return fail(scan_failed(path_, up.error()));
    below.fd = std::move(*up);
    return {};
  }

  Result<void> visit(const std::string& name, unsigned char type) {
    if (is_os_metadata_file(std::string_view(name))) return {};
    // Plain strings: a filesystem path would split itself into components on every entry.
    std::string entry_path = path_;
    if (!entry_path.ends_with('/')) entry_path += '/';
    entry_path += name;
    struct stat st {};
    if (type == DT_DIR) {
      st.st_mode = S_IFDIR;
    } else if (fstatat(frames_.back().fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      return fail(
          fmt::format(msg::kResolvePathFailed, path_text(entry_path), io_error_text(error)));
    }
    if (S_ISLNK(st.st_mode)) return visit_link(entry_path, prefix_ + name);
    if (S_ISDIR(st.st_mode)) return enter_sub_folder(name, std::move(entry_path));
    if (S_ISREG(st.st_mode)) add_file(st, std::move(entry_path), prefix_ + name);
    return {};
  }

  Result<void> visit_link(const std::string& entry_path, const std::string& relative) {
    const auto resolved = resolve_path(entry_path);
    if (!resolved) {
      return fail(fmt::format(msg::kResolvePathFailed, path_text(entry_path),
                              io_error_text(resolved.error())));
    }
    if (!path_starts_with(*resolved, root_)) return {};
    struct stat st {};
    if (stat(resolved->c_str(), &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) {
      return enter_by_path(resolved->native(), relative_prefix(root_, *resolved));
    }
    if (S_ISREG(st.st_mode)) add_file(st, resolved->native(), relative);
    return {};
  }

  void add_file(const struct stat& st, std::string resolved, const std::string& relative) {
    WalkedFile file;
    if (st.st_mtim.tv_sec >= 0) {
      file.modified = static_cast<unsigned __int128>(st.st_mtim.tv_sec) * 1'000'000'000u +
                      static_cast<unsigned __int128>(st.st_mtim.tv_nsec);
    }
    file.resolved_path = std::move(resolved);
    file.relative_path = lossy_utf8(relative);
    file.size = static_cast<uint64_t>(st.st_size);
    file.executable = (st.st_mode & S_IXUSR) != 0;
    file.identity = FileIdentity{st.st_dev, st.st_ino};
    out_.push_back(std::move(file));
  }

  const stdfs::path& root_;
  VisitedFolders& visited_;
  std::vector<WalkedFile>& out_;
  std::vector<Frame> frames_;
  std::string path_;    // the path of the folder on top, as walked
  std::string prefix_;  // its path relative to the root: "" or ending in "/"
};

}  // namespace

Result<void> walk_skill_folder(const stdfs::path& root, const stdfs::path& folder,
                               VisitedFolders& visited, std::vector<WalkedFile>& out) {
  Walker walker(root, visited, out);
  // The resolved root itself needs no second resolution.
  if (folder == root) return walker.run(root.native(), "");
  const auto resolved = resolve_path(folder);
  if (!resolved) {
    return fail(
        fmt::format(msg::kResolveDirFailed, path_text(folder), io_error_text(resolved.error())));
  }
  if (!path_starts_with(*resolved, root)) return {};
  return walker.run(resolved->native(), relative_prefix(root, *resolved));
}

}  // namespace velmor::skill
