// The identity index refresh and the reconcile of cloud claims over large libraries, each made
// once per process in a temp folder.
//
//   BM_IndexRefresh   refresh_library_identity_index for one owner with 1,000 attributed space
//                     skills (their files rewritten each time) and 1,000 stale files holding only
//                     that owner's claim (written again, untimed, before each run; all deleted by
//                     it) among 1,000 files of another owner (left alone). Target: under 1 s.
//   BM_Reconcile      reconcile_library_cloud_claims over 500 new skill folders (five files each)
//                     in 5 workspaces: 300 match the cloud's newest version, 100 an older one, 100
//                     need confirmation. The database is emptied again, untimed, before each run.
//                     Counters: lock_ms (the gathering and the matching: the time under the
//                     database lock), register_ms (the folders read and hashed without the lock).
//                     The matching runs with the space folders moved away, so a result with all
//                     400 links proves that it reads no skill file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cloud/claims_reconcile.h"
#include "cloud/index_refresh.h"
#include "db/db.h"
#include "db/transaction.h"
#include "skill/manifest.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;
using velmor::records::CloudWorkspaceType;

constexpr int kRefreshSkills = 1000;
constexpr int kStaleFiles = 1000;
constexpr int kWorkspaces = 5;
constexpr int kFoldersPerWorkspace = 100;

void write(const stdfs::path& file, const std::string& content) {
  stdfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

stdfs::path temp_folder(const char* name) {
  std::string pattern = (stdfs::temp_directory_path() / name).string() + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

std::string index_claim(const std::string& owner, const std::string& id) {
  return "{\"ownerUserId\": \"" + owner + "\", \"librarySkillId\": \"" + id +
         "\", \"cloudSkillId\": \"c-" + id +
         "\", \"workspaceId\": \"ws\", \"workspaceType\": \"team\", \"baseVersion\": \"v\", "
         "\"baseHash\": \"h\", \"latestCloudVersion\": \"v\", \"latestCloudHash\": \"h\", "
         "\"listingHash\": null, \"updatedAt\": \"2024-01-01T00:00:00+00:00\"}";
}

struct World {
  explicit World(const char* name) : dir(temp_folder(name)) {
    stdfs::create_directories(dir / "data");
    auto opened = velmor::db::open_database(dir / "data");
    if (!opened) std::abort();
    state.emplace(std::move(*opened));
  }
  ~World() { stdfs::remove_all(dir); }
  stdfs::path root() const { return dir / "library"; }
  stdfs::path claims() const { return root() / ".velmor-index" / "claims"; }

  stdfs::path dir;
  std::optional<velmor::db::DatabaseState> state;
};

// 1,000 attributed space skills of owner u1 in ten workspaces; the rows only (the refresh reads
// no skill folder).
void seed_refresh(World& world) {
  auto guard = world.state->lock();
  if (!guard) std::abort();
  auto transaction = velmor::db::Transaction::begin(**guard);
  if (!transaction) std::abort();
  for (int i = 0; i < kRefreshSkills; ++i) {
    const std::string id = "s" + std::to_string(i);
    const std::string rel_path = ".spaces/ws-" + std::to_string(i % 10) + "/skill-" + std::to_string(i);
    if (!(*guard)->execute(
            "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
            "created_at, updated_at) VALUES (?1, ?1, ?2, ?1, 'hash', '{}', 'now', 'now')",
            id, rel_path) ||
        !(*guard)->execute(
            "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, "
            "cloud_skill_id, workspace_id, workspace_type, base_version, base_hash, "
            "latest_cloud_version, latest_cloud_hash) VALUES (?1, 'u1', 'c-' || ?1, 'ws', "
            "'team', 'v1', 'h1', 'v2', 'h2')",
            id)) {
      std::abort();
    }
  }
  if (!transaction->commit()) std::abort();
}

// The stale files (u1 only) and the other owner's files, as a former library left them.
void write_stale(const World& world, bool others) {
  for (int i = 0; i < kStaleFiles; ++i) {
    const std::string space = "old-" + std::to_string(i % 10);
    const std::string rel = ".spaces/" + space + "/gone-" + std::to_string(i);
    write(world.claims() / space / ("gone-" + std::to_string(i) + ".json"),
          "{\"schemaVersion\": 1, \"relPath\": \"" + rel + "\", \"claims\": [" +
              index_claim("u1", "g" + std::to_string(i)) + "]}");
    if (others) {
      write(world.claims() / space / ("theirs-" + std::to_string(i) + ".json"),
            "{\"schemaVersion\": 1, \"relPath\": \"r\", \"claims\": [" +
                index_claim("u2", "t" + std::to_string(i)) + "]}");
    }
  }
}

void BM_IndexRefresh(benchmark::State& bench) {
  World world("velmor-refresh");
  seed_refresh(world);
  write_stale(world, true);
  for (auto _ : bench) {
    bench.PauseTiming();
    write_stale(world, false);
    bench.ResumeTiming();
    auto guard = world.state->lock();
    auto refreshed =
        velmor::cloud::refresh_library_identity_index(**guard, world.root(), "u1");
    if (!refreshed) {
      bench.SkipWithError(refreshed.error().text.c_str());
      return;
    }
  }
  if (stdfs::exists(world.claims() / "old-0" / "gone-0.json") ||
      !stdfs::exists(world.claims() / "old-0" / "theirs-0.json") ||
      !stdfs::exists(world.claims() / "ws-0" / "skill-0.json")) {
    bench.SkipWithError("the refresh left the wrong files");
  }
}
BENCHMARK(BM_IndexRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);

struct ReclaimWorld : World {
  ReclaimWorld() : World("velmor-reconcile") {
    for (int w = 0; w < kWorkspaces; ++w) {
      velmor::records::CloudReclaimWorkspace workspace{"ws-" + std::to_string(w),
                                                       CloudWorkspaceType::Team, {}};
      for (int i = 0; i < kFoldersPerWorkspace; ++i) {
        const std::string slug = "skill-" + std::to_string(i);
        const stdfs::path folder = root() / ".spaces" / workspace.workspace_id / slug;
        write(folder / "SKILL.md", "---\nname: " + slug + "\ndescription: d\n---\n" +
                                       std::string(1500, 'x') + workspace.workspace_id);
        write(folder / "scripts" / "run.sh", "#!/bin/sh\necho " + slug + "\n");
        write(folder / "references" / "guide.md", std::string(4000, 'g') + slug);
        write(folder / "references" / "api.md", std::string(2500, 'a') + slug);
        write(folder / "assets" / "data.json", "{\"skill\":\"" + slug + "\"}");
        auto manifest = velmor::skill::build_skill_manifest(folder);
        if (!manifest) std::abort();
        velmor::records::CloudReclaimSkill skill;
        skill.cloud_skill_id = workspace.workspace_id + "/" + slug;
        skill.slug = slug;
        skill.latest_version_id = "v3";
        skill.latest_hash = i % 5 < 3 ? manifest->content_hash : "newer";
        skill.listing = velmor::records::CloudSkillListing{slug, "cloud text", {}, "3.0.0", {}};
        skill.versions = {{"v1", "1.0.0", "first"},
                          {"v2", "2.0.0", i % 5 == 3 ? manifest->content_hash : "second"}};
        workspace.skills.push_back(std::move(skill));
      }
      workspaces.push_back(std::move(workspace));
    }
  }
  void empty_database() {
    auto guard = state->lock();
    if (!guard || !(*guard)->execute_batch("DELETE FROM library_skill_attributions; "
                                           "DELETE FROM library_skills; "
                                           "DELETE FROM local_audit_events;")) {
      std::abort();
    }
    stdfs::remove_all(root() / ".velmor-index");
  }
  std::vector<velmor::records::CloudReclaimWorkspace> workspaces;
};

void BM_Reconcile(benchmark::State& bench) {
  ReclaimWorld world;
  double lock_ms = 0;
  double register_ms = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    world.empty_database();
    bench.ResumeTiming();
    double registering = 0;
    const stdfs::path spaces = world.root() / ".spaces";
    const stdfs::path away = world.dir / "spaces-away";
    const velmor::cloud::BlockingRunner runner = [&](const std::function<void()>& work) {
      const auto start = Clock::now();
      work();
      registering = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      stdfs::rename(spaces, away);  // the matching must do without the folders
    };
    const auto start = Clock::now();
    auto claims = velmor::cloud::reconcile_library_cloud_claims(*world.state, world.root(), "u1",
                                                                world.workspaces, runner);
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    bench.PauseTiming();
    stdfs::rename(away, spaces);
    bench.ResumeTiming();
    if (!claims || claims->claimed.size() != 400 || claims->needs_confirmation.size() != 100 ||
        claims->created_records != 500 || !claims->errors.empty()) {
      bench.SkipWithError(claims ? "unexpected result" : claims.error().text.c_str());
      return;
    }
    register_ms += registering;
    lock_ms += total - registering;
  }
  bench.counters["lock_ms"] = benchmark::Counter(lock_ms, benchmark::Counter::kAvgIterations);
  bench.counters["register_ms"] =
      benchmark::Counter(register_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Reconcile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
