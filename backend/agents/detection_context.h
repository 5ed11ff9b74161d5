// What the agent detection reads from outside the file system: the profile folder, the
// environment and the way programs are started. Bundled so tests can give a fake home, a fake
// PATH and a runner of their own without touching the process.
#pragma once

#include <filesystem>
#include <optional>

#include "agents/path_folder_cache.h"
#include "agents/registry.h"
#include "agents/version_cache.h"
#include "platform/process_runner.h"

namespace velmor::agents {

struct DetectionContext {
  // The user's profile folder; none means no home folder and no editor folder is looked at.
  std::optional<std::filesystem::path> home;
  EnvLookup env;
  platform::ProcessRunner* runner = nullptr;
  // The "--version" probe: at most 5 s, then the program's group is killed and the version is
  // none; at most 64 KiB kept of each output.
  platform::ProcessLimits probe_limits{};
  // Answers of programs already asked; none asks every program every time.
  VersionCache* version_cache = nullptr;
  // Listings of PATH folders kept between detections; none asks for every name in every folder.
  PathFolderCache* path_cache = nullptr;

  // The running process: its environment (read on each lookup), the process runner, the
  // process's version and PATH folder caches and `home`.
  static DetectionContext for_process(std::optional<std::filesystem::path> home);
};

}  // namespace velmor::agents
