// Versions of agent programs already asked, so that an unchanged program is not started again:
// every deployment and cloud install detects the agent tools, and starting each program anew
// costs its whole answer time every time. A program counts as unchanged while the file its path
// leads to keeps its inode, size and modification time. Only answers of programs that finished
// are kept; one that could not be started or ran out of time is asked again next time.
//
// Thread-safe: one mutex guards the map, held only while looking up or storing, never while a
// program runs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/process_runner.h"

namespace velmor::agents {

// What identifies one state of a program file: stat(2) of its path, following links.
struct ProgramFingerprint {
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const ProgramFingerprint&) const = default;
};

// The fingerprint of the file `program` leads to; none when it cannot be read.
std::optional<ProgramFingerprint> fingerprint_program(const std::string& program);

class VersionCache {
 public:
  // At this many programs the cache is emptied before the next one is stored.
  static constexpr size_t kMaxPrograms = 256;

  // The version kept for `program` in exactly this state, if any (which may itself be none: the
  // program finished without printing anything).
  std::optional<std::optional<std::string>> find(const std::string& program,
                                                 const ProgramFingerprint& fingerprint) const;
  void store(const std::string& program, const ProgramFingerprint& fingerprint,
             std::optional<std::string> version);
  size_t size() const;

 private:
  struct Entry {
    ProgramFingerprint fingerprint;
    std::optional<std::string> version;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // guarded by mutex_
};

// The process's cache, used by the running program's detection.
VersionCache& process_version_cache();

// probe_cli_versions through `cache`: programs whose file is unchanged since a finished answer
// are not started; the others are started all at once, and what they answer when they finish is
// kept. Same answers, in the same order, as probe_cli_versions.
std::vector<std::optional<std::string>> probe_cli_versions_cached(
    std::span<const std::string> programs, platform::ProcessRunner& runner,
    const platform::ProcessLimits& limits, VersionCache& cache);

}  // namespace velmor::agents
