// hash_walked_files: one job per file through run_shared_work, one read buffer per worker.
#include "skill/file_digests.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>

#include "base/io_error.h"
#include "base/path_text.h"
#include "base/regular_file.h"
#include "base/sha256.h"
#include "base/shared_work.h"
#include "skill/messages.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;

constexpr size_t kReadPiece = 262'144;
// Below this many bytes to read, helpers would cost more than they save.
constexpr uint64_t kSharedFromBytes = 4 * 1024 * 1024;

std::atomic<bool> g_has_observer{false};
std::mutex g_observer_mutex;
std::function<void(const stdfs::path&)> g_observer;

void notify_content_read(const stdfs::path& file) {
  if (!g_has_observer.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(g_observer_mutex);
  if (g_observer) g_observer(file);
}

std::string read_failure(const stdfs::path& file, int error) {
  return fmt::format(msg::kReadFileFailed, path_text(file), io_error_text(error));
}

// Hashes one walked file in pieces; the size is what was read, which differs from the walked size
// when the file changed in between.
Result<FileDigest> hash_file(const WalkedFile& walked, const stdfs::path& root, uint8_t* buffer) {
  const stdfs::path& file = walked.resolved_path;
  notify_content_read(file);
  auto opened = open_regular_file_inside(file, root, walked.identity);
  if (!opened) {
    // A file that stopped being a plain file inside the folder after the walk: report it as the
    // read failure the kernel gives for a refused link or an unsuitable file.
    return fail(read_failure(file, open_failure_errno(opened.error())));
  }
  const int fd = opened->fd.get();
  Sha256 hasher;
  FileDigest digest;
  bool advised = false;
  while (true) {
    const ssize_t n = read(fd, buffer, kReadPiece);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(read_failure(file, errno));
    }
    if (n == 0) break;
    // Read-ahead for the rest of a file longer than one piece; most skill files fit in one.
    if (!advised && static_cast<size_t>(n) == kReadPiece) {
      posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
      advised = true;
    }
    hasher.update(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
    digest.size += static_cast<uint64_t>(n);
    // A short read that reached the size the file had when it was opened is its end: asking
    // again would only be told so.
    if (static_cast<size_t>(n) < kReadPiece && digest.size >= opened->size) break;
  }
  digest.blob_hash = hasher.finish_hex();
  return digest;
}

}  // namespace

size_t helpers_for_reading(size_t files, uint64_t bytes) {
  if (files < 2 || bytes < kSharedFromBytes) return 0;
  return helpers_for_spare_cores();
}

Result<std::vector<FileDigest>> hash_walked_files(const stdfs::path& root,
                                                  const std::vector<WalkedFile>& walked,
                                                  std::span<const size_t> indices) {
  uint64_t bytes = 0;
  for (const size_t i : indices) bytes += walked[i].size;
  const size_t helpers = helpers_for_reading(indices.size(), bytes);
  std::vector<std::unique_ptr<uint8_t[]>> buffers(helpers + 1);
  std::vector<std::optional<Result<FileDigest>>> outcomes(indices.size());
  run_shared_work(indices.size(), helpers, [&](size_t k, size_t slot) {
    if (!buffers[slot]) buffers[slot] = std::make_unique_for_overwrite<uint8_t[]>(kReadPiece);
    outcomes[k] = hash_file(walked[indices[k]], root, buffers[slot].get());
    return outcomes[k]->has_value();
  });
  // Every file before the first failure was read, as it would have been one after another.
  std::vector<FileDigest> digests;
  digests.reserve(indices.size());
  for (auto& outcome : outcomes) {
    if (!*outcome) return fail(outcome->error());
    digests.push_back(std::move(**outcome));
  }
  return digests;
}

void TEST_set_content_read_observer(std::function<void(const stdfs::path&)> observer) {
  std::lock_guard lock(g_observer_mutex);
  g_observer = std::move(observer);
  g_has_observer.store(static_cast<bool>(g_observer));
}

}  // namespace velmor::skill
