// make_durable.
#include "fs/durable_content.h"

#include <mutex>

#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"

namespace velmor::fs {
namespace {

// The one piece of process state here: where the database lives.
struct DatabaseFile {
  // Guards path, which may be registered on one thread while another makes content durable.
  std::mutex mutex;
  std::filesystem::path path;
};

DatabaseFile& database_file() {
  static DatabaseFile file;
  return file;
}

std::filesystem::path registered_database_file() {
  DatabaseFile& file = database_file();
  std::lock_guard lock(file.mutex);
  // Returns a copy made under the lock, so the slow sync that follows runs without holding it.
  return file.path;
}

void sync_or_warn(const std::filesystem::path& path, platform::FileOps& ops) {
  if (auto synced = ops.sync_file_system(path); !synced) {
    logger("velmor_lib::sync")
        ->warn("could not write {} to storage: {}", path_text(path),
               io_error_text(synced.error()));
  }
}

bool same_file_system(const std::filesystem::path& a, const std::filesystem::path& b,
                      platform::FileOps& ops) {
  const auto first = ops.lstat(a);
  // An entry that cannot be looked at counts as being elsewhere, which costs at most an extra sync
  // and never skips a needed one.
  if (!first) return false;
  const auto second = ops.lstat(b);
  return second && second->device == first->device;
}

}  // namespace

void make_durable(const std::filesystem::path& content, platform::FileOps& ops) {
  sync_or_warn(content, ops);
  const std::filesystem::path database = registered_database_file();
  // Syncing the content's file system already covers a database on the same device, so a second
  // sync runs only when the devices differ. With no database registered, the content alone is
  // synced.
  if (!database.empty() && !same_file_system(content, database, ops)) sync_or_warn(database, ops);
}

void register_database_file(const std::filesystem::path& file) {
  DatabaseFile& registered = database_file();
  std::lock_guard lock(registered.mutex);
  registered.path = file;
}

}  // namespace velmor::fs
