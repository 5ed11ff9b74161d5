// Skill folders for the scan benchmarks.
#include "bench_skills.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "skill/manifest_cache.h"

namespace velmor::bench {

namespace stdfs = std::filesystem;

// Builds reproducible skill and project trees for benchmarks, with contents that depend only on
// sizes and seeds. The tree writers go through write_text, which creates missing parent folders,
// and take their text from filler. BenchFolder decides where a tree lives and whether it is
// deleted afterwards, while empty_manifest_cache resets process-wide state between runs.
void write_text(const stdfs::path& file, const std::string& content, bool executable) {
  stdfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  if (executable) stdfs::permissions(file, stdfs::perms::owner_exec, stdfs::perm_options::add);
}

std::string filler(size_t size, int seed) {
  std::string text;
  text.reserve(size);
  for (size_t i = 0; text.size() < size; ++i)
    text += "line " + std::to_string(seed * 7919 + i) + " of a skill file\n";
  // The loop stops at or past `size`, so the last line is cut to give the exact length.
  text.resize(size);
  return text;
}

void write_bench_skill(const stdfs::path& folder, int seed) {
  write_text(folder / "SKILL.md", "---\nname: skill-" + std::to_string(seed) +
                                      "\ndescription: A benchmark skill\nversion: 1.0.0\n---\n" +
                                      filler(300, seed));
  write_text(folder / "scripts" / "run.sh", "#!/bin/sh\n" + filler(600, seed + 1), true);
  for (int i = 0; i < 5; ++i) {
    // The shift gives 512, 1024, 2048 and 4096 bytes, then 512 again for the fifth file.
    write_text(folder / "references" / ("r" + std::to_string(i) + ".md"),
               filler(512u << (i % 4), seed + i));
  }
  for (int i = 0; i < 3; ++i) {
    write_text(folder / "assets" / ("a" + std::to_string(i) + ".txt"), filler(1024, seed + 10 + i));
  }
}

BenchFolder::BenchFolder(const char* env, const char* prefix) {
  if (const char* given = std::getenv(env)) {
    // `owned_` stays false on this path, so the destructor leaves the given folder in place.
    path_ = given;
    return;
  }
  std::string pattern = (stdfs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the X characters inside `pattern` itself, so `path_` can only be taken from
  // it afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
  owned_ = true;
}

BenchFolder::~BenchFolder() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  if (owned_) stdfs::remove_all(path_, ignored);
}

int write_bench_projects(const stdfs::path& projects, int count, int skills, int sources, int seed) {
  for (int p = 0; p < count; ++p) {
    const stdfs::path project = projects / ("p" + std::to_string(p));
    for (int i = 0; i < skills; ++i) {
      const char* place = i % 2 == 0 ? ".claude/skills" : "tools/skills";
      // The seed is raised before use, so the returned value is the last one used: starting at 0,
      // 5 projects of 64 skills return 320.
      write_bench_skill(project / place / ("s" + std::to_string(i)), ++seed);
    }
    for (int i = 0; i < sources; ++i) {
      write_text(project / "src" / ("m" + std::to_string(i % 10)) / ("f" + std::to_string(i) + ".ts"),
                 filler(800, i));
    }
  }
  return seed;
}

void empty_manifest_cache() {
  auto& cache = skill::process_manifest_cache();
  auto entry = std::make_shared<skill::CachedManifest>();
  // Placeholder folders fill the cache up to its capacity; a cache that is already full skips the
  // loop.
  for (size_t i = 0; cache.size() < skill::ManifestCache::kMaxFolders; ++i) {
    cache.store("/nonexistent/fill-" + std::to_string(i), entry);
  }
  // The counter gives each call a name not stored before, since only a new folder triggers the
  // clearing.
  static int clears = 0;
  cache.store("/nonexistent/clear-" + std::to_string(++clears), entry);
  // After the clearing, only the entry that caused it may remain.
  if (cache.size() != 1) std::abort();
}

}  // namespace velmor::bench
