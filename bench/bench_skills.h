// Skill folders for the scan benchmarks, and an emptied manifest cache for their cold runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace velmor::bench {

// Writes `content` to `file` (parents created), executable for its owner when asked.
void write_text(const std::filesystem::path& file, const std::string& content,
                bool executable = false);

// `size` bytes of numbered text lines that differ with `seed`.
std::string filler(size_t size, int seed);

// A skill of ten files (about 9 KiB): SKILL.md with name, description and version, an executable
// script, five references of 512 B to 4 KiB and three 1 KiB assets.
void write_bench_skill(const std::filesystem::path& folder, int seed);

// The folder a benchmark builds its tree in: the one named by the environment variable `env`
// (kept afterwards, so a later run reuses a finished tree), else a new temporary folder whose
// name begins with `prefix`, removed with everything in it when this object goes.
class BenchFolder {
 public:
  BenchFolder(const char* env, const char* prefix);
  ~BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool owned_ = false;
};

// `count` projects p0, p1 ... below `projects`, each with `skills` bench skills (alternately in
// .claude/skills and tools/skills) and `sources` source files of 800 B in ten folders. Returns
// the next seed.
int write_bench_projects(const std::filesystem::path& projects, int count, int skills, int sources,
                         int seed);

// Empties the process's manifest cache (it is cleared wholesale when a new folder arrives at its
// capacity), so the next build of every folder reads and hashes every file.
void empty_manifest_cache();

}  // namespace velmor::bench
