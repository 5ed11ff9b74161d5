// Writing, listing and removing the files of the intents folder.
#include "library_store/intent_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "fs/make_dirs.h"
#include "library_store/library_layout.h"
#include "library_store/messages.h"

namespace velmor::library_store {

namespace stdfs = std::filesystem;

namespace {

// Keeps short text records as one file each, under UUID names, in a folder that is made on the
// first write and removed again once empty. A record is written under a dot name and then renamed;
// the listing skips dot names, so a half-written record is never returned.
Error write_failed(const stdfs::path& path, int error) {
  return Error(fmt::format(msg::kPendingRecordWriteFailed, path_text(path), io_error_text(error)));
}

}  // namespace

stdfs::path intents_dir(const stdfs::path& root) {
  return library_private_parent(root) / kIntentsDirName;
}

std::vector<stdfs::path> intent_folders(const stdfs::path& root, platform::FileOps& ops) {
  std::vector<stdfs::path> folders = {intents_dir(root)};
  // The folder is derived from the root as given, so a root reached through a link can yield
  // another path than its canonical form. Both are returned if they differ; if the root cannot be
  // made canonical, only the first is.
  if (auto canonical = ops.canonical(root); canonical && intents_dir(*canonical) != folders[0]) {
    folders.push_back(intents_dir(*canonical));
  }
  return folders;
}

Result<stdfs::path> write_intent_file(const stdfs::path& root, std::string_view suffix,
                                      std::string_view text, platform::FileOps& ops) {
  const stdfs::path folder = intents_dir(root);
  if (auto made = fs::make_dirs(folder, ops); !made)
    return fail(write_failed(folder, made.error()));
  const std::string name = fmt::format("{}{}", uuid_text(), suffix);
  const stdfs::path file = folder / name;
  // For the suffix ".json" the temporary is ".<uuid>.json.tmp", which fails both tests of the
  // listing.
  const stdfs::path temporary = folder / fmt::format(".{}.tmp", name);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto abandon = [&] {
    [[maybe_unused]] auto gone = ops.unlink(temporary);
    // Takes back a folder made just for this write; one that holds other records stays.
    [[maybe_unused]] auto emptied = ops.remove_dir(folder);
  };
  // Mode 0600 lets only the owning user read or write the record.
  if (auto written = ops.write_file(temporary, {bytes, text.size()}, 0600); !written) {
    abandon();
    return fail(write_failed(temporary, written.error()));
  }
  if (auto renamed = ops.rename(temporary, file); !renamed) {
    abandon();
    return fail(write_failed(file, renamed.error()));
  }
  return file;
}

bool remove_intent_file(const stdfs::path& file, platform::FileOps& ops) {
  // A file already gone counts as removed, so a repeated call also returns true.
  if (auto gone = ops.unlink(file); !gone && gone.error() != ENOENT) {
    logger("velmor_lib")
        ->warn("could not remove the record {}: {}", path_text(file), io_error_text(gone.error()));
    return false;
  }
  // A folder still holding other records stays.
  [[maybe_unused]] auto emptied = ops.remove_dir(file.parent_path());
  return true;
}

std::vector<std::string> intent_file_names(const stdfs::path& folder, std::string_view suffix,
                                           platform::FileOps& ops) {
  const auto st = ops.lstat(folder);
  if (!st) return {};
  // lstat does not follow links, so a link in place of the folder is refused here too.
  if (st->type != platform::EntryType::Directory) {
    logger("velmor_lib")->warn("{} is not a folder; its records are not read", path_text(folder));
    return {};
  }
  auto names = ops.list_dir(folder);
  if (!names) return {};
  std::erase_if(*names, [&](const std::string& name) {
    return name.starts_with('.') || !name.ends_with(suffix);
  });
  // Gives the same names the same order on each call, whatever order the folder listing had.
  std::sort(names->begin(), names->end());
  return std::move(*names);
}

}  // namespace velmor::library_store
