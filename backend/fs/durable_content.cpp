// make_durable.
#include "fs/durable_content.h"

#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"

namespace velmor::fs {

void make_durable(const std::filesystem::path& content, platform::FileOps& ops) {
  if (auto synced = ops.sync_file_system(content); !synced) {
    logger("velmor_lib::sync")
        ->warn("could not write {} to storage: {}", path_text(content),
               io_error_text(synced.error()));
  }
}

}  // namespace velmor::fs
