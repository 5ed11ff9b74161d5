// Building skill manifests: a cold build (every file read and hashed) and a warm rebuild of an
// unchanged folder (only metadata read). manifest_bench.sh builds large trees, points
// VELMOR_MANIFEST_TREE / VELMOR_MANIFEST_WARM_TREE at them and compares the figures with
// openssl, sha256sum and a bare stat walk. Without those variables small trees are made here.
//
//   BM_ManifestCold            fresh cache per iteration; bytes/s over the whole tree
//   BM_ManifestColdOnce        one cold build and nothing else, for timing by hyperfine
//   BM_ManifestColdOnceAlone   the same without a task runtime: every file on one thread
//   BM_ManifestWarm            the cache filled once; every iteration rebuilds the unchanged tree
// As in the program, a task runtime is running (except for the "Alone" build), so a large
// folder's files are hashed on several threads of its blocking pool.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/task_runtime.h"
#include "skill/manifest.h"

namespace {

namespace stdfs = std::filesystem;
using velmor::skill::build_skill_manifest;
using velmor::skill::ManifestCache;

// A tree made in the temp folder, removed at exit.
struct MadeTree {
  stdfs::path root;
  MadeTree(int files, size_t bytes_per_file) {
    std::string pattern = (stdfs::temp_directory_path() / "velmor-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    std::string content(bytes_per_file, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 + 7);
    for (int i = 0; i < files; ++i) {
      const stdfs::path folder = root / ("d" + std::to_string(i % 100));
      stdfs::create_directories(folder);
      std::ofstream(folder / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << content;
    }
  }
  ~MadeTree() {
    std::error_code ignored;
    stdfs::remove_all(root, ignored);
  }
};

stdfs::path tree_from(const char* variable, int files, size_t bytes_per_file) {
  if (const char* given = std::getenv(variable)) return given;
  static MadeTree cold_default(512, 64 * 1024);
  static MadeTree warm_default(10'000, 100);
  return files == 512 ? cold_default.root : warm_default.root;
}

// The program's runtime, whose blocking pool lends helpers to large builds.
void start_runtime() { static velmor::TaskRuntime runtime; }

stdfs::path cold_tree() { return tree_from("VELMOR_MANIFEST_TREE", 512, 64 * 1024); }
stdfs::path warm_tree() { return tree_from("VELMOR_MANIFEST_WARM_TREE", 10'000, 100); }

void BM_ManifestCold(benchmark::State& state) {
  start_runtime();
  const stdfs::path tree = cold_tree();
  uint64_t bytes = 0;
  size_t files = 0;
  for (auto _ : state) {
    ManifestCache cache;
    auto manifest = build_skill_manifest(tree, cache);
    if (!manifest) {
      state.SkipWithError(manifest.error().text.c_str());
      return;
    }
    bytes += manifest->total_size;
    files = manifest->files.size();
    benchmark::DoNotOptimize(manifest->content_hash);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ManifestCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void build_once(benchmark::State& state) {
  const stdfs::path tree = cold_tree();
  for (auto _ : state) {
    ManifestCache cache;
    auto manifest = build_skill_manifest(tree, cache);
    if (!manifest) state.SkipWithError(manifest.error().text.c_str());
  }
}

void BM_ManifestColdOnce(benchmark::State& state) {
  start_runtime();
  build_once(state);
}
BENCHMARK(BM_ManifestColdOnce)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManifestColdOnceAlone(benchmark::State& state) { build_once(state); }
BENCHMARK(BM_ManifestColdOnceAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManifestWarm(benchmark::State& state) {
  start_runtime();
  const stdfs::path tree = warm_tree();
  ManifestCache cache;
  auto first = build_skill_manifest(tree, cache);
  if (!first) {
    state.SkipWithError(first.error().text.c_str());
    return;
  }
  for (auto _ : state) {
    auto manifest = build_skill_manifest(tree, cache);
    benchmark::DoNotOptimize(manifest);
  }
  state.counters["files"] = static_cast<double>(first->files.size());
}
BENCHMARK(BM_ManifestWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
