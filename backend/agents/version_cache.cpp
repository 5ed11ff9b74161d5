// The cache of "--version" answers.
#include "agents/version_cache.h"

#include <sys/stat.h>

#include "agents/version_probe.h"

namespace velmor::agents {

// Serves version questions from a mutex-guarded map where it can and starts the remaining programs
// as one batch. The cached probe fingerprints each path, looks it up, and queues a miss together
// with the fingerprint just taken; once the batch returns, each answer goes to its program's slot.
// Lookup and store lock separately, so two callers can both miss and start the same program, and
// the later store wins.
std::optional<ProgramFingerprint> fingerprint_program(const std::string& program) {
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0) return std::nullopt;
  // Widening the seconds first keeps the product in 64 bits: 2 s and 5 ns give 2000000005.
  return ProgramFingerprint{st.st_ino, st.st_size,
                            int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::optional<std::optional<std::string>> VersionCache::find(
    const std::string& program, const ProgramFingerprint& fingerprint) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(program);
  // A stale entry counts as a miss and stays until a store overwrites it.
  if (it == entries_.end() || it->second.fingerprint != fingerprint) return std::nullopt;
  return it->second.version;
}

void VersionCache::store(const std::string& program, const ProgramFingerprint& fingerprint,
                         std::optional<std::string> version) {
  std::lock_guard lock(mutex_);
  // Replacing a known program never empties the map; a 257th program does, and is then its only
  // entry.
  if (entries_.size() >= kMaxPrograms && !entries_.contains(program)) entries_.clear();
  entries_[program] = Entry{fingerprint, std::move(version)};
}

size_t VersionCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

VersionCache& process_version_cache() {
  static VersionCache cache;
  return cache;
}

std::vector<std::optional<std::string>> probe_cli_versions_cached(
    std::span<const std::string> programs, platform::ProcessRunner& runner,
    const platform::ProcessLimits& limits, VersionCache& cache) {
  std::vector<std::optional<std::string>> versions(programs.size());
  std::vector<platform::ProcessRequest> requests;
  // For each request: which program it asks for, and the file state seen before it started.
  std::vector<std::pair<size_t, std::optional<ProgramFingerprint>>> asked;
  for (size_t i = 0; i < programs.size(); ++i) {
    const auto fingerprint = fingerprint_program(programs[i]);
    // A program without a fingerprint is still asked, but its answer is not stored.
    if (fingerprint) {
      if (auto kept = cache.find(programs[i], *fingerprint)) {
        versions[i] = std::move(*kept);
        continue;
      }
    }
    requests.push_back(platform::ProcessRequest{programs[i], {"--version"}});
    asked.emplace_back(i, fingerprint);
  }
  if (requests.empty()) return versions;
  const std::vector<platform::ProcessOutcome> outcomes = runner.run_all(requests, limits);
  for (size_t r = 0; r < asked.size(); ++r) {
    const auto& [index, fingerprint] = asked[r];
    const platform::ProcessOutcome& outcome = outcomes[r];
    versions[index] = version_from_outcome(outcome);
    const bool finished = outcome.status == platform::ProcessOutcome::Status::Finished;
    // The fingerprint predates the run, so if the file was replaced meanwhile, the next lookup
    // misses and asks again.
    if (finished && fingerprint) cache.store(programs[index], *fingerprint, versions[index]);
  }
  return versions;
}

}  // namespace velmor::agents
