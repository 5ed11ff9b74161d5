// Opening folders with the desktop's default handler for inode/directory (GIO).
#pragma once

#include "platform/folder_opener.h"

namespace velmor::platform {

class GioFolderOpener final : public FolderOpener {
 public:
  Result<void> open_folder(const std::filesystem::path& folder) override;
};

}  // namespace velmor::platform
