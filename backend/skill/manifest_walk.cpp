// The folder walk. A folder is listed through a descriptor opened relative to its parent's, so a
// plain sub-folder needs no path resolution; only links are resolved, and only they can lead
// outside the root.
#include "skill/manifest_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The path of a resolved folder inside the resolved root, relative to it: "" for the root itself,
// else ending in "/". Both are canonical, so the root's text is a plain leading part.
std::string relative_prefix(const stdfs::path& root, const stdfs::path& resolved) {
  const std::string& whole = resolved.native();
  const std::string& base = root.native();
  if (whole.size() <= base.size()) return {};
  const size_t skip = base.ends_with('/') ? base.size() : base.size() + 1;
  return whole.substr(skip) + "/";
}

class Walker {
 public:
  Walker(const stdfs::path& root, VisitedFolders& visited, std::vector<WalkedFile>& out)
      : root_(root), visited_(visited), out_(out) {}

  // Walks the resolved `folder`, whose path relative to the root is `prefix` ("" or ending
  // in "/"). `open_at`/`name` open it relative to its parent's descriptor when it is a plain
  // sub-folder; otherwise it is opened by its path.
  Result<void> walk(const std::string& folder, const std::string& prefix, int open_at = AT_FDCWD,
                    const char* name = nullptr) {
    if (!visited_.insert(folder).second) return {};
    const int fd = open_at == AT_FDCWD
                       ? open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                       : openat(open_at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DirHandle dir(fd < 0 ? nullptr : fdopendir(fd));
    if (!dir) {
      const int error = errno;
      if (fd >= 0) close(fd);
      return fail(fmt::format(msg::kScanDirFailed, path_text(folder), io_error_text(error)));
    }
    while (true) {
      errno = 0;
      const dirent* entry = readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) return fail(io_error_text(errno));
        return {};
      }
      const char* entry_name = entry->d_name;
      if (std::strcmp(entry_name, ".") == 0 || std::strcmp(entry_name, "..") == 0) continue;
      if (auto r = visit(dirfd(dir.get()), folder, prefix, entry_name, entry->d_type); !r) {
        return r;
      }
    }
  }

 private:
  Result<void> visit(int dir_fd, const std::string& folder, const std::string& prefix,
                     const char* name, unsigned char type) {
    if (is_os_metadata_file(std::string_view(name))) return {};
    // Plain strings: a filesystem path would split itself into components on every entry.
    std::string entry_path = folder;
    if (!entry_path.ends_with('/')) entry_path += '/';
    entry_path += name;
    struct stat st {};
    if (type == DT_DIR) {
      st.st_mode = S_IFDIR;
    } else if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      return fail(
          fmt::format(msg::kResolvePathFailed, path_text(entry_path), io_error_text(error)));
    }
    if (S_ISLNK(st.st_mode)) return visit_link(entry_path, prefix + name);
    if (S_ISDIR(st.st_mode)) return walk(entry_path, prefix + name + "/", dir_fd, name);
    if (S_ISREG(st.st_mode)) add_file(st, std::move(entry_path), prefix + name);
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
    if (S_ISDIR(st.st_mode)) return walk(resolved->native(), relative_prefix(root_, *resolved));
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
    out_.push_back(std::move(file));
  }

  const stdfs::path& root_;
  VisitedFolders& visited_;
  std::vector<WalkedFile>& out_;
};

}  // namespace

Result<void> walk_skill_folder(const stdfs::path& root, const stdfs::path& folder,
                               VisitedFolders& visited, std::vector<WalkedFile>& out) {
  const auto resolved = resolve_path(folder);
  if (!resolved) {
    return fail(
        fmt::format(msg::kResolveDirFailed, path_text(folder), io_error_text(resolved.error())));
  }
  if (!path_starts_with(*resolved, root)) return {};
  Walker walker(root, visited, out);
  return walker.walk(resolved->native(), relative_prefix(root, *resolved));
}

}  // namespace velmor::skill
