// What the deploy and removal operations work with: the borrowed connection, the library root,
// the self-write suppression they announce targets to, and the link and file seams.
#pragma once

#include <filesystem>

#include "db/connection.h"
#include "platform/file_ops.h"
#include "platform/link_ops.h"
#include "watcher/watcher_suppression.h"

namespace velmor::deploy {

// Requires: the DB lock held for `connection` while any operation given this runs.
struct DeployEnv {
  db::Connection& connection;
  std::filesystem::path library_root;
  watcher::WatcherSuppression& suppression;
  platform::LinkOps& links = platform::system_link_ops();
  platform::FileOps& ops = platform::system_file_ops();
};

}  // namespace velmor::deploy
