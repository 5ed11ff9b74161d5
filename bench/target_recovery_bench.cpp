// Start-up recovery of deployment targets and the syncs that make new content durable, on 200
// library skills of ten files each, every one linked into an agent's skills folder and copied into
// a project (400 deployment rows in two folders). The tree is made in $VELMOR_TARGET_RECOVERY_DIR
// or in a temp folder.
//
//   BM_RecoverTargets/0  the start-up pass with nothing to do: the rows read, both folders listed
//   BM_RecoverTargets/1  the same with one interrupted link-to-copy switch to undo (the link
//                        aside, a half-written copy), made again before each iteration (untimed)
//   BM_ReadDeploymentRows  the 400 rows read alone, the share of the pass no folder layout changes
//   BM_Command/<c>/<s>   one deploy command on one of the skills, with the sync before its
//                        destructive step (s = 1) and with the sync left out (s = 0): c = 0 a
//                        switch from link to copy and back, c = 1 a push of one changed file into
//                        the project copy, c = 2 a pull of one changed file into the library
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench_skills.h"
#include "db/db.h"
#include "db/deployment_rows.h"
#include "deploy/mode_switch.h"
#include "deploy/project_pull.h"
#include "deploy/project_push.h"
#include "deploy/target_recovery.h"
#include "skill/manifest.h"
#include "watcher/watcher_suppression.h"

namespace {

namespace stdfs = std::filesystem;
using velmor::platform::FileOps;
using velmor::platform::OsResult;

constexpr int kSkills = 200;

// The real calls, except that nothing is ever synced.
class UnsyncedFileOps final : public FileOps {
 public:
  OsResult<velmor::platform::EntryStat> lstat(const stdfs::path& p) override {
    return real_.lstat(p);
  }
  OsResult<velmor::platform::EntryStat> stat(const stdfs::path& p) override {
    return real_.stat(p);
  }
  OsResult<stdfs::path> canonical(const stdfs::path& p) override { return real_.canonical(p); }
  OsResult<stdfs::path> read_link(const stdfs::path& p) override { return real_.read_link(p); }
  std::expected<std::vector<std::string>, velmor::platform::ListFailure> list_dir(
      const stdfs::path& p) override {
    return real_.list_dir(p);
  }
  OsResult<void> make_dir(const stdfs::path& p) override { return real_.make_dir(p); }
  OsResult<void> rename(const stdfs::path& a, const stdfs::path& b) override {
    return real_.rename(a, b);
  }
  OsResult<void> rename_noreplace(const stdfs::path& a, const stdfs::path& b) override {
    return real_.rename_noreplace(a, b);
  }
  OsResult<void> unlink(const stdfs::path& p) override { return real_.unlink(p); }
  OsResult<void> remove_dir(const stdfs::path& p) override { return real_.remove_dir(p); }
  OsResult<void> remove_tree(const stdfs::path& p) override { return real_.remove_tree(p); }
  OsResult<void> write_file(const stdfs::path& p, std::span<const uint8_t> bytes,
                            mode_t permissions) override {
    return real_.write_file(p, bytes, permissions);
  }
  OsResult<void> copy_file(const stdfs::path& a, const stdfs::path& b) override {
    return real_.copy_file(a, b);
  }
  OsResult<void> hard_link(const stdfs::path& a, const stdfs::path& b) override {
    return real_.hard_link(a, b);
  }
  OsResult<void> sync_file_system(const stdfs::path&) override { return {}; }

 private:
  FileOps& real_ = velmor::platform::system_file_ops();
};

struct World {
  velmor::bench::BenchFolder dir{"VELMOR_TARGET_RECOVERY_DIR", "velmor-target-recovery"};
  stdfs::path library = dir.path() / "library";
  stdfs::path agent = dir.path() / "agent" / "skills";
  stdfs::path project = dir.path() / "project";
  stdfs::path copies = project / ".agents" / "skills";
  std::optional<velmor::db::Connection> db;
  velmor::watcher::WatcherSuppression suppression;
  int edits = 0;

  World() {
    for (const stdfs::path& p : {library, agent.parent_path(), project, dir.path() / "data"}) {
      stdfs::remove_all(p);
    }
    stdfs::create_directories(agent);
    stdfs::create_directories(copies);
    stdfs::create_directories(dir.path() / "data");
    auto opened = velmor::db::open_database(dir.path() / "data");
    if (!opened) std::abort();
    db.emplace(std::move(*opened));
    for (int i = 0; i < kSkills; ++i) add_skill(i);
  }

  static std::string name(int i) { return "skill-" + std::to_string(i); }

  void add_skill(int i) {
    const std::string slug = name(i);
    velmor::bench::write_bench_skill(library / slug, i);
    stdfs::create_directory_symlink(library / slug, agent / slug);
    stdfs::copy(library / slug, copies / slug, stdfs::copy_options::recursive);
    auto manifest = velmor::skill::build_skill_manifest(library / slug);
    if (!manifest) std::abort();
    const std::string id = "s" + std::to_string(i);
    bool ok = db->execute("INSERT INTO library_skills (id, slug, rel_path, title, content_hash, "
                          "manifest_json) VALUES (?1, ?2, ?2, ?2, ?3, '{}')",
                          id, slug, manifest->content_hash)
                  .has_value();
    ok = ok && db->execute("INSERT INTO skill_deployments (id, library_skill_id, target_path, "
                           "scope, agent_instance_id, tool_type, mode, deployed_hash, "
                           "health_status, last_checked_at, created_at, updated_at) VALUES "
                           "(?1 || '-link', ?1, ?2, 'agent_global', 'agent:1', 'claude-code', "
                           "'symlink', ?3, 'ok', 'now', 'now', 'now')",
                           id, (agent / slug).string(), manifest->content_hash)
                   .has_value();
    ok = ok && db->execute("INSERT INTO skill_deployments (id, library_skill_id, target_path, "
                           "scope, project_id, project_root, mode, deployed_hash, health_status, "
                           "last_checked_at, created_at, updated_at) VALUES (?1 || '-copy', ?1, "
                           "?2, 'project', ?3, ?3, 'copy', ?4, 'ok', 'now', 'now', 'now')",
                           id, (copies / slug).string(), project.string(), manifest->content_hash)
                   .has_value();
    if (!ok) std::abort();
  }

  velmor::deploy::DeployEnv env(FileOps& ops) {
    return {*db, library, suppression, velmor::platform::system_link_ops(), ops};
  }

  // What a kill during a switch of skill 0 from link to copy leaves.
  void interrupt_a_switch() {
    const stdfs::path target = agent / name(0);
    stdfs::rename(target, agent / ".velmor-switch-0f0e0d0c-0b0a-4908-8706-050403020100-skill-0");
    velmor::bench::write_text(agent / ".velmor-copy-1f1e1d1c-1b1a-4918-8716-151413121110" /
                                  "SKILL.md",
                              "---\nname: skill-0\n---\n");
  }

  void edit(const stdfs::path& file) {
    velmor::bench::write_text(file, "---\nname: x\n---\n# edit " + std::to_string(++edits) + "\n");
  }
};

void BM_RecoverTargets(benchmark::State& state) {
  World w;
  const std::vector<std::string> agent_dirs = {w.agent.string()};
  for (auto _ : state) {
    if (state.range(0) != 0) {
      state.PauseTiming();
      w.interrupt_a_switch();
      state.ResumeTiming();
    }
    auto recovered = velmor::deploy::recover_deployment_targets(*w.db, w.library, agent_dirs);
    if (!recovered) state.SkipWithError(recovered.error().text.c_str());
  }
}
BENCHMARK(BM_RecoverTargets)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadDeploymentRows(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    auto rows = velmor::db::all_deployments(*w.db);
    if (!rows) state.SkipWithError(rows.error().text.c_str());
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_ReadDeploymentRows)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Command(benchmark::State& state) {
  World w;
  UnsyncedFileOps unsynced;
  FileOps& ops = state.range(1) != 0 ? velmor::platform::system_file_ops() : unsynced;
  velmor::deploy::DeployEnv env = w.env(ops);
  using velmor::records::DeploymentMode;
  for (auto _ : state) {
    bool ok = true;
    switch (state.range(0)) {
      case 0:
        ok = velmor::deploy::apply_mode_switch(env, "s0", "s0-link", DeploymentMode::Copy) &&
             velmor::deploy::apply_mode_switch(env, "s0", "s0-link", DeploymentMode::Symlink);
        break;
      case 1:
        state.PauseTiming();
        w.edit(w.library / World::name(1) / "SKILL.md");
        state.ResumeTiming();
        ok = velmor::deploy::push_project_copy(env, "s1", w.project.string()).has_value();
        break;
      default:
        state.PauseTiming();
        w.edit(w.copies / World::name(2) / "SKILL.md");
        state.ResumeTiming();
        ok = velmor::deploy::pull_project_copy(env, "s2", w.project.string()).has_value();
        break;
    }
    if (!ok) state.SkipWithError("the command failed");
  }
}
BENCHMARK(BM_Command)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

}  // namespace
