// read_manifest_files.
#include "skill/manifest_files.h"

#include <fmt/format.h>

#include <cerrno>
#include <optional>

#include "base/file_bytes.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/regular_file.h"
#include "base/resolve_path.h"
#include "base/shared_work.h"
#include "fs/manifest_paths.h"
#include "skill/file_digests.h"
#include "skill/messages.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;

// The regular file `joined` leads to, opened, refusing anything that resolves outside the
// resolved `root` or is not a regular file; the errno otherwise.
struct Opened {
  stdfs::path resolved;
  UniqueFd fd;
};

std::expected<Opened, int> open_inside(const stdfs::path& joined, const stdfs::path& root) {
  auto resolved = resolve_path(joined);
  if (!resolved) return std::unexpected(resolved.error());
  // A link that leads out of the folder is refused as the kernel refuses a link it may not follow.
  if (!path_starts_with(*resolved, root)) return std::unexpected(ELOOP);
  auto fd = open_regular_file_inside(*resolved, root);
  if (!fd) return std::unexpected(open_failure_errno(fd.error()));
  return Opened{std::move(*resolved), std::move(fd->fd)};
}

// Finds entry's file in `folder` and hands it to `take` (Opened → bytes or errno), giving the
// read failure text for either step.
template <class T, class Take>
Result<T> with_entry_file(const stdfs::path& folder, const std::expected<stdfs::path, int>& root,
                          const records::ManifestFile& entry, Take take) {
  if (auto r = fs::check_manifest_path(entry.path); !r) return fail(r.error());
  const stdfs::path joined = folder / entry.path;
  auto opened = root ? open_inside(joined, *root) : std::unexpected(root.error());
  std::expected<T, int> taken =
      opened ? take(std::move(*opened)) : std::expected<T, int>(std::unexpected(opened.error()));
  if (!taken) {
    return fail(fmt::format(msg::kReadFileFailed, path_text(joined), io_error_text(taken.error())));
  }
  return std::move(*taken);
}

Result<records::DownloadedSkillFile> read_one(const stdfs::path& folder,
                                              const std::expected<stdfs::path, int>& root,
                                              const records::ManifestFile& entry) {
  auto bytes = with_entry_file<std::vector<uint8_t>>(
      folder, root, entry, [](Opened opened) { return read_to_end(opened.fd); });
  if (!bytes) return fail(bytes.error());
  return records::DownloadedSkillFile{entry.path, std::move(*bytes)};
}

}  // namespace

Result<std::vector<records::DownloadedSkillFile>> read_manifest_files(
    const stdfs::path& folder, std::span<const records::ManifestFile> files) {
  std::vector<records::DownloadedSkillFile> out;
  if (files.empty()) return out;
  const auto root = resolve_path(folder);
  uint64_t bytes = 0;
  for (const records::ManifestFile& entry : files) bytes += entry.size;
  // Large skills are read on helpers of the blocking pool too; the outcome is the same as reading
  // one file after another: the files in order, or the first failure in list order.
  std::vector<std::optional<Result<records::DownloadedSkillFile>>> outcomes(files.size());
  run_shared_work(files.size(), helpers_for_reading(files.size(), bytes), [&](size_t k, size_t) {
    outcomes[k] = read_one(folder, root, files[k]);
    return outcomes[k]->has_value();
  });
  out.reserve(files.size());
  for (auto& outcome : outcomes) {
    if (!*outcome) return fail(outcome->error());
    out.push_back(std::move(**outcome));
  }
  return out;
}

Result<std::vector<fs::SourceFile>> locate_manifest_files(
    const stdfs::path& folder, std::span<const records::ManifestFile> files) {
  std::vector<fs::SourceFile> out;
  if (files.empty()) return out;
  const auto root = resolve_path(folder);
  out.reserve(files.size());
  for (const records::ManifestFile& entry : files) {
    auto file = with_entry_file<stdfs::path>(folder, root, entry,
                                             [](Opened opened) -> std::expected<stdfs::path, int> {
                                               return std::move(opened.resolved);
                                             });
    if (!file) return fail(file.error());
    out.push_back(fs::SourceFile{entry.path, std::move(*file)});
  }
  return out;
}

}  // namespace velmor::skill
