// The file-system calls behind every change the program makes to skill folders, deployment
// targets and the library's private folders. They sit behind one small interface so that tests
// can fail any single call and check that nothing is lost. Every call reports the errno of a
// failure, and none follows a link in its last component unless its contract says so.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace velmor::platform {

// A result that carries the errno of a failure.
template <class T>
using OsResult = std::expected<T, int>;

enum class EntryType { Directory, RegularFile, Link, Other };

struct EntryStat {
  EntryType type = EntryType::Other;
  mode_t permissions = 0;  // the 07777 bits
  std::uint64_t device = 0;  // the file system holding the entry (st_dev)
};

// A listing failure: the errno, and whether it came from opening the folder (as opposed to
// reading its entries).
struct ListFailure {
  int error = 0;
  bool opening = true;
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Metadata of the entry itself (lstat).
  virtual OsResult<EntryStat> lstat(const std::filesystem::path& path) = 0;
  // Metadata of what the path leads to, following links (stat).
  virtual OsResult<EntryStat> stat(const std::filesystem::path& path) = 0;
  // The canonical absolute form with every link followed (realpath).
  virtual OsResult<std::filesystem::path> canonical(const std::filesystem::path& path) = 0;
  // The stored target of a link (EINVAL when the entry is not a link).
  virtual OsResult<std::filesystem::path> read_link(const std::filesystem::path& path) = 0;
  // The names in a folder other than "." and "..", in the order the system lists them.
  virtual std::expected<std::vector<std::string>, ListFailure> list_dir(
      const std::filesystem::path& path) = 0;

  // Creates one folder (EEXIST when anything is there).
  virtual OsResult<void> make_dir(const std::filesystem::path& path) = 0;
  // rename(2): a folder may replace an empty folder, anything else a non-folder.
  virtual OsResult<void> rename(const std::filesystem::path& from,
                                const std::filesystem::path& to) = 0;
  // A rename that never replaces: EEXIST when anything, even a dangling link, is at `to`.
  virtual OsResult<void> rename_noreplace(const std::filesystem::path& from,
                                          const std::filesystem::path& to) = 0;
  // Removes a file or a link itself (unlink).
  virtual OsResult<void> unlink(const std::filesystem::path& path) = 0;
  // Removes an empty folder (rmdir).
  virtual OsResult<void> remove_dir(const std::filesystem::path& path) = 0;
  // Removes the entry at `path` without ever following a link: a folder with everything below
  // it (links inside are unlinked, not entered), anything else as the entry itself. Stops at the
  // first failure, leaving what was not removed yet; ENOENT when nothing is there. Removal may
  // cross into folders mounted below the path.
  virtual OsResult<void> remove_tree(const std::filesystem::path& path) = 0;
  // Creates or truncates a regular file (never through a link) and writes `bytes`; the file ends
  // up with exactly `permissions`.
  virtual OsResult<void> write_file(const std::filesystem::path& path,
                                    std::span<const uint8_t> bytes, mode_t permissions) = 0;
  // Copies the regular file `from` onto `to` as write_file does, keeping the permission bits.
  // EINVAL when `from` is not a regular file; ELOOP when either is a link.
  virtual OsResult<void> copy_file(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;
  // Gives the file at `from` the second name `to` (link(2)): both then name the same content.
  // A link at `from` is linked as the link itself, never followed; EEXIST when anything is at
  // `to`, EXDEV across file systems, EPERM where the file system has no such names.
  virtual OsResult<void> hard_link(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;
  // Writes every pending change of the file system that holds `path` (file contents, folder
  // entries, renames) to its storage, so that it survives a power loss (syncfs). A link in the
  // last component is not followed: its own folder's file system is synced.
  virtual OsResult<void> sync_file_system(const std::filesystem::path& path) = 0;
};

// The real calls. Stateless; safe on any thread.
FileOps& system_file_ops();

}  // namespace velmor::platform
