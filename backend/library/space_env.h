// What the space operations (forking, relocating and migrating library skills into space folders,
// publishing snapshots there) work with: the borrowed connection, the library root as held at
// start-up, and the file and link seams.
#pragma once

#include <filesystem>

#include "db/connection.h"
#include "platform/file_ops.h"
#include "platform/link_ops.h"

namespace velmor::library {

// Requires: the DB lock held for `connection` while any operation given this runs.
struct SpaceEnv {
  db::Connection& connection;
  std::filesystem::path library_root;
  platform::LinkOps& links = platform::system_link_ops();
  platform::FileOps& ops = platform::system_file_ops();
};

}  // namespace velmor::library
