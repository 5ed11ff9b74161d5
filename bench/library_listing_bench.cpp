// The refreshed library listing over a large library: 1,000 library skills of five files each,
// every one deployed into three agent folders (half the deployments links, half copies). The
// fixture is made once in $VELMOR_LISTING_DIR (a temp folder when unset) and reused; its content
// hashes are computed with a cache of their own, so a fresh process starts with a cold manifest
// cache. library_listing_bench.sh runs the cold figure in fresh processes, the warm one here, and
// a bare `find -printf` stat walk over the same folders.
//
//   BM_ListingRefreshCold   the first refresh of a process (cold manifest cache)
//   BM_ListingRefreshWarm   refreshes of an unchanged library after a first one
//   BM_ListingPlain         the listing without refresh, for comparison
//
// Each reports lock_total_ms and lock_max_ms: how long a second thread, taking the database lock
// over and over during the listing, had to wait in all and at most; that is, how long the listing
// kept other commands waiting.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "db/db.h"
#include "db/transaction.h"
#include "library/library_listing.h"
#include "skill/manifest.h"
#include "watcher/watcher_suppression.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSkills = 1000;
constexpr int kAgents = 3;

void write(const stdfs::path& file, const std::string& content, stdfs::perms perms) {
  stdfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  stdfs::permissions(file, perms);
}

std::string name_of(int i) { return "skill-" + std::to_string(10000 + i).substr(1); }

stdfs::path library_of(const stdfs::path& dir) { return dir / "library"; }
stdfs::path agent_skills(const stdfs::path& dir, int agent) {
  return dir / ("agent-" + std::to_string(agent)) / "skills";
}

// Makes the library, the deployments and their rows, unless a finished fixture is there.
void make_fixture(const stdfs::path& dir) {
  if (stdfs::exists(dir / "ready")) return;
  stdfs::remove_all(dir);
  const auto plain = stdfs::perms::owner_read | stdfs::perms::owner_write |
                     stdfs::perms::group_read | stdfs::perms::others_read;
  const auto runnable = plain | stdfs::perms::owner_exec;
  stdfs::create_directories(dir / "data");
  auto opened = velmor::db::open_database(dir / "data");
  if (!opened) std::abort();
  velmor::db::Connection& db = *opened;
  auto transaction = velmor::db::Transaction::begin(db);
  if (!transaction) std::abort();
  velmor::skill::ManifestCache own_cache;  // keeps the process's cache cold
  for (int i = 0; i < kSkills; ++i) {
    const std::string name = name_of(i);
    const stdfs::path folder = library_of(dir) / name;
    write(folder / "SKILL.md", "---\nname: " + name + "\ndescription: skill " + name + "\n---\n" +
                                   std::string(1500, 'x'), plain);
    write(folder / "scripts" / "run.sh", "#!/bin/sh\necho " + name + "\n", runnable);
    write(folder / "references" / "guide.md", std::string(4000, 'g') + name, plain);
    write(folder / "references" / "api.md", std::string(2500, 'a') + name, plain);
    write(folder / "assets" / "data.json", "{\"skill\":\"" + name + "\"}", plain);
    auto manifest = velmor::skill::build_skill_manifest(folder, own_cache);
    if (!manifest) std::abort();
    const std::string id = "s" + std::to_string(i);
    if (!db.execute("INSERT INTO library_skills (id, slug, rel_path, title, content_hash, "
                    "manifest_json, created_at, updated_at) VALUES (?1, ?2, ?2, ?2, ?3, '{}', "
                    "?4, ?4)",
                    id, name, manifest->content_hash, "2024-01-01T00:00:00." +
                                                          std::to_string(100000 + i).substr(1) +
                                                          "+00:00")) {
      std::abort();
    }
    for (int agent = 0; agent < kAgents; ++agent) {
      const stdfs::path target = agent_skills(dir, agent) / name;
      stdfs::create_directories(target.parent_path());
      const bool link = (i * kAgents + agent) % 2 == 0;
      if (link) {
        stdfs::create_directory_symlink(folder, target);
      } else {
        stdfs::copy(folder, target, stdfs::copy_options::recursive);
      }
      if (!db.execute("INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, "
                      "agent_instance_id, tool_type, mode, deployed_hash, health_status, "
                      "last_checked_at, created_at, updated_at) VALUES (?1, ?2, ?3, "
                      "'agent_global', ?4, 'claude-code', ?5, ?6, 'ok', 'now', 'now', 'now')",
                      id + "-" + std::to_string(agent), id, target.string(),
                      "agent:" + std::to_string(agent), link ? "symlink" : "copy",
                      manifest->content_hash)) {
        std::abort();
      }
    }
  }
  if (!transaction->commit()) std::abort();
  std::ofstream(dir / "ready") << "1";
}

stdfs::path fixture_dir() {
  static const stdfs::path dir = [] {
    if (const char* given = std::getenv("VELMOR_LISTING_DIR")) return stdfs::path(given);
    std::string pattern = (stdfs::temp_directory_path() / "velmor-listing-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return stdfs::path(pattern);
  }();
  make_fixture(dir);
  return dir;
}

// Takes the database lock again and again on its own thread while it lives, adding up how long
// each take had to wait.
class LockProbe {
 public:
  explicit LockProbe(velmor::db::DatabaseState& state)
      : state_(state), thread_([this] { run(); }) {}
  ~LockProbe() {
    stop_ = true;
    thread_.join();
  }
  double total_ms() const { return std::chrono::duration<double, std::milli>(total_).count(); }
  double max_ms() const { return std::chrono::duration<double, std::milli>(max_).count(); }

 private:
  void run() {
    while (!stop_) {
      const auto asked = Clock::now();
      { auto guard = state_.lock(); }
      const auto waited = Clock::now() - asked;
      // Taking a free lock costs well under this; anything longer was a wait for the listing.
      if (waited > std::chrono::microseconds(20)) {
        total_ += waited;
        if (waited > max_) max_ = waited;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  velmor::db::DatabaseState& state_;
  std::atomic<bool> stop_{false};
  Clock::duration total_{};
  Clock::duration max_{};
  std::thread thread_;
};

struct Listing {
  Listing() : dir(fixture_dir()) {
    auto opened = velmor::db::open_database(dir / "data");
    if (!opened) std::abort();
    state.emplace(std::move(*opened));
  }
  // Lists once; false (with the error reported) on failure.
  bool list(benchmark::State& bench, bool refresh) {
    velmor::library::ListingEnv env{*state, library_of(dir), suppression};
    auto items = velmor::library::list_library_entries(env, std::nullopt, refresh);
    if (!items || items->size() != kSkills) {
      bench.SkipWithError(items ? "wrong number of entries" : items.error().text.c_str());
      return false;
    }
    benchmark::DoNotOptimize(items->data());
    return true;
  }
  stdfs::path dir;
  std::optional<velmor::db::DatabaseState> state;
  velmor::watcher::WatcherSuppression suppression;
};

void run_timed(benchmark::State& bench, Listing& listing, bool refresh) {
  double lock_total = 0;
  double lock_max = 0;
  for (auto _ : bench) {
    const auto start = Clock::now();
    bool ok = false;
    {
      LockProbe probe(*listing.state);
      ok = listing.list(bench, refresh);
      lock_total += probe.total_ms();
      lock_max = std::max(lock_max, probe.max_ms());
    }
    bench.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!ok) return;
  }
  bench.counters["lock_total_ms"] =
      benchmark::Counter(lock_total, benchmark::Counter::kAvgIterations);
  bench.counters["lock_max_ms"] = lock_max;
}

void BM_ListingRefreshCold(benchmark::State& bench) {
  Listing listing;
  run_timed(bench, listing, true);
}
BENCHMARK(BM_ListingRefreshCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ListingRefreshWarm(benchmark::State& bench) {
  Listing listing;
  if (!listing.list(bench, true)) return;  // fills the manifest cache
  run_timed(bench, listing, true);
}
BENCHMARK(BM_ListingRefreshWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ListingPlain(benchmark::State& bench) {
  Listing listing;
  run_timed(bench, listing, false);
}
BENCHMARK(BM_ListingPlain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
