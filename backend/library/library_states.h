// Shared states that hold a folder path fixed at start-up.
#pragma once

#include <filesystem>

namespace velmor {

// The library root folder.
struct LibraryRootState {
  std::filesystem::path root;
};

// The folder `system-assets` in the application data folder: the cache of icon templates.
struct AssetCacheDirState {
  std::filesystem::path dir;
};

}  // namespace velmor
