// Whole files as bytes: the one write loop, writing a file in one go, reading one back, and
// flushing a folder. Every function reports the errno of the first failing step.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <vector>

#include "base/unique_fd.h"

namespace velmor {

// Writes all of `bytes`, going on after partial and interrupted writes. Returns 0, or the errno
// of the failure (EIO when the system accepts no more bytes without saying why).
int write_fully(int fd, std::span<const std::uint8_t> bytes);

// How write_file_bytes opens and finishes its file.
struct FileWriteMode {
  // Added to O_WRONLY | O_CLOEXEC.
  int flags = O_CREAT | O_TRUNC;
  mode_t mode = 0644;
  // Give the file exactly `mode`: a creation mode is subject to the umask, fchmod is not.
  bool exact_mode = false;
  // fsync the file before closing it.
  bool sync = false;
};

// Opens `path`, writes all of `bytes` and closes it. Returns 0, or the errno of the first failing
// step (a failed close counts only when everything before it worked); a NUL inside the path is
// EINVAL. What was written before a failure stays.
int write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     const FileWriteMode& how = {});

// The rest of the file's content, read to its end; the errno of a failed read otherwise.
std::expected<std::vector<std::uint8_t>, int> read_to_end(const UniqueFd& fd);

// The whole content of the regular file at `path` (opened O_NONBLOCK, so a FIFO never blocks): a
// folder is EISDIR, any other kind of file EINVAL. With `follow_link` false a link as the last
// component is not followed but refused with ELOOP.
std::expected<std::vector<std::uint8_t>, int> read_regular_file(const std::filesystem::path& path,
                                                                bool follow_link = true);

// Flushes a folder's entries to disk (after a rename into it); best effort.
void sync_folder(const std::filesystem::path& folder);

}  // namespace velmor
