// TempHome: mkdtemp under the system temp folder, removed with everything in it afterwards.
#include "support/temp_home.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace velmor::testing {

// Creates a uniquely named folder with the home and XDG folders in it, and deletes the whole tree
// on destruction. The path accessors all derive from `root_`, so they are usable only after it is
// set.
TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmor-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so `root_` is taken from the string afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  for (const auto& dir : {home(), data_home(), cache_home(), config_home(), runtime_dir()}) {
    std::filesystem::create_directories(dir);
  }
  std::filesystem::permissions(runtime_dir(), std::filesystem::perms::owner_all);
}

TempHome::~TempHome() {
  std::error_code ignored;
  // Make everything writable first so that read-only fixtures do not survive the test.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Only folders need this, because deleting an entry takes write permission on its folder.
    // is_directory follows links, so without the link check the permissions of a folder outside
    // the tree could change. The change comes before the iterator moves on, so it can then enter
    // the folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(root_, ignored);
}

std::map<std::string, std::string> TempHome::environment() const {
  return {{"HOME", home().string()},
          {"XDG_DATA_HOME", data_home().string()},
          {"XDG_CACHE_HOME", cache_home().string()},
          {"XDG_CONFIG_HOME", config_home().string()},
          {"XDG_RUNTIME_DIR", runtime_dir().string()}};
}

}  // namespace velmor::testing
