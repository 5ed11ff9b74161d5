// Showing a folder in the user's file manager.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace velmor::platform {

class FolderOpener {
 public:
  virtual ~FolderOpener() = default;
  // Starts the desktop's default handler for folders on `folder` without waiting for it; fails
  // with the launcher's error text. Never runs a shell. Main thread only.
  virtual Result<void> open_folder(const std::filesystem::path& folder) = 0;
};

}  // namespace velmor::platform
