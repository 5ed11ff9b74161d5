// The PATH search of one detection: PATH is read once, and with a folder cache each folder is
// looked at once (one stat while it is unchanged) whatever the number of programs searched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/path_folder_cache.h"
#include "agents/program_candidates.h"
#include "agents/registry.h"

namespace velmor::agents {

class PathSearch {
 public:
  // Reads PATH through `env`. Without a cache every name is asked for in every folder.
  PathSearch(const EnvLookup& env, PathFolderCache* cache);

  // The first of `name`, `name`.exe, `name`.cmd, `name`.bat that is an existing file in a PATH
  // folder, folders in order; none when PATH is not set or nothing matches. The same answer as
  // asking the file system for every name in every folder now.
  std::optional<ProgramCandidate> find(std::string_view name) const;

 private:
  struct Folder {
    std::string text;  // as PATH spells it; "" is the current folder
    PathFolderView view;
  };
  bool path_set_ = false;
  std::vector<Folder> folders_;
};

}  // namespace velmor::agents
