// Pushing into and pulling from a project copy of a large skill: 500 files, 50 MiB in all, in a
// library folder and its copy in a project. The fixture is made in $VELMOR_PROJECT_COPY_DIR (kept
// there, so project_copy_bench.sh can time `cp -a` over the same tree) or in a temp folder.
//
//   BM_ProjectPush/N  N files of the library edited in place (untimed), then push_project_copy:
//                     the row refreshed, both manifests built, the changed files read and the
//                     copy replaced by a staged folder (unchanged files taken over from the old
//                     copy)
//   BM_ProjectPull/N  N files of the copy edited (untimed), then pull_project_copy: both
//                     manifests built, the changed files read, the library folder snapshotted and
//                     replaced, the rows rewritten and the snapshot removed
//
// N is 1 (a typical edit: SKILL.md) or 500 (every file changed, so every byte is hashed, read and
// written). Both run as in the program: with a task runtime whose blocking pool helps hash and
// read large folders, and with the process's manifest cache, so files hashed before and not
// changed since are not read again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/task_runtime.h"
#include "bench_skills.h"
#include "db/db.h"
#include "deploy/project_pull.h"
#include "deploy/project_push.h"
#include "skill/manifest.h"
#include "watcher/watcher_suppression.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kFiles = 500;
constexpr size_t kTotal = 50u << 20;

struct World {
  velmor::TaskRuntime runtime;
  velmor::bench::BenchFolder dir{"VELMOR_PROJECT_COPY_DIR", "velmor-project-copy"};
  stdfs::path library = dir.path() / "library";
  stdfs::path project = dir.path() / "project";
  stdfs::path copy = project / ".agents" / "skills" / "big";
  std::vector<stdfs::path> files;  // relative paths, SKILL.md first
  std::optional<velmor::db::Connection> db;
  velmor::watcher::WatcherSuppression suppression;
  int edits = 0;

  World() {
    stdfs::remove_all(library);
    stdfs::remove_all(project);
    stdfs::remove_all(dir.path() / "data");
    std::mt19937_64 random(42);
    const stdfs::path folder = library / "big";
    files.push_back("SKILL.md");
    velmor::bench::write_text(folder / "SKILL.md", "---\nname: big\n---\n# a large skill\n");
    for (int i = 1; i < kFiles; ++i) {
      std::string bytes(kTotal / kFiles, '\0');
      for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
      files.push_back(stdfs::path("part" + std::to_string(i % 10)) /
                      ("file" + std::to_string(i) + ".txt"));
      velmor::bench::write_text(folder / files.back(), bytes);
    }
    stdfs::create_directories(copy.parent_path());
    stdfs::copy(folder, copy, stdfs::copy_options::recursive);
    stdfs::create_directories(dir.path() / "data");
    auto opened = velmor::db::open_database(dir.path() / "data");
    if (!opened) std::abort();
    db.emplace(std::move(*opened));
    auto manifest = velmor::skill::build_skill_manifest(folder);
    if (!manifest) std::abort();
    if (!db->execute("INSERT INTO library_skills (id, slug, rel_path, title, content_hash, "
                     "manifest_json) VALUES ('s1', 'big', 'big', 'big', ?1, '{}')",
                     manifest->content_hash) ||
        !db->execute("INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
                     "project_id, project_root, mode, deployed_hash, health_status, "
                     "last_checked_at, created_at, updated_at) VALUES ('d1', 's1', ?1, "
                     "'project', ?2, ?2, 'copy', ?3, 'ok', 'now', 'now', 'now')",
                     copy.string(), project.string(), manifest->content_hash)) {
      std::abort();
    }
  }

  velmor::deploy::DeployEnv env() { return {*db, library, suppression}; }
  // Overwrites the first bytes of the first `count` files with a new mark.
  void edit(const stdfs::path& folder, int64_t count) {
    const std::string mark = "---\nname: big\n---\n# edit " + std::to_string(++edits) + "\n";
    for (int64_t i = 0; i < count; ++i) {
      std::fstream file(folder / files[static_cast<size_t>(i)],
                        std::ios::in | std::ios::out | std::ios::binary);
      file.write(mark.data(), static_cast<std::streamsize>(mark.size()));
    }
  }
};

void BM_ProjectPush(benchmark::State& state) {
  World w;
  velmor::deploy::DeployEnv env = w.env();
  for (auto _ : state) {
    state.PauseTiming();
    w.edit(w.library / "big", state.range(0));
    state.ResumeTiming();
    auto pushed = velmor::deploy::push_project_copy(env, "s1", w.project.string());
    if (!pushed) state.SkipWithError(pushed.error().text.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_ProjectPush)
    ->Arg(1)
    ->Arg(kFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void BM_ProjectPull(benchmark::State& state) {
  World w;
  velmor::deploy::DeployEnv env = w.env();
  for (auto _ : state) {
    state.PauseTiming();
    w.edit(w.copy, state.range(0));
    state.ResumeTiming();
    auto pulled = velmor::deploy::pull_project_copy(env, "s1", w.project.string());
    if (!pulled) state.SkipWithError(pulled.error().text.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_ProjectPull)
    ->Arg(1)
    ->Arg(kFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
