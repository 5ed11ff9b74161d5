// The scan_agents command with the library's part of it. library_bench.sh runs these and prints
// the ratios.
//
//   BM_LibraryScanAgentsCold  scan_agents over 24 agent skill folders and 5 projects (2,000
//                             skills of 10 files, 48 of them links into another skill manager's
//                             store and 24 links into the library), with 40 skill folders lying
//                             unregistered in the library root: an empty manifest cache, a fresh
//                             database, every link still to adopt and every root skill to
//                             register (all of it copied, hashed and written)
//   BM_LibraryScanAgentsWarm  the same command again: everything adopted and registered
//   BM_LibraryScanAloneWarm   the agent scan alone (scan_all_agents) over the same tree, warm:
//                             what the command adds on top of it is the library's part
//   BM_LibraryFindWalk        `find -printf '%s %T@ %p\n'` over the same folders (the agent
//                             folders, the projects, the store and the library root)
//
// The command is called as the host calls it, with its shared states, its task runtime and its
// blocking pool. The tree is made in VELMOR_LIBRARY_TREE (or a temp folder removed at exit).
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "agents/registry.h"
#include "commands/app_handle.h"
#include "commands/scan.h"
#include "db/db.h"
#include "library/library_states.h"
#include "platform/path_resolver.h"
#include "agents/detection_context.h"
#include "scan/scan_all_agents.h"
#include "records/command_args.h"
#include "bench_skills.h"

namespace {

namespace stdfs = std::filesystem;
using velmor::agents::AGENT_TOOL_SPECS;
using velmor::bench::empty_manifest_cache;
using velmor::bench::write_bench_skill;
using velmor::bench::write_text;

constexpr int kAgentSkills = 67;      // real folders per agent folder: 24 x 67 = 1,608
constexpr int kForeignPerAgent = 2;   // links into the store per agent: 48
constexpr int kLibraryLinks = 1;      // links into the library per agent: 24
constexpr int kProjectSkills = 64;    // per project: 5 x 64 = 320
constexpr int kProjects = 5;
constexpr int kProjectSourceFiles = 200;
constexpr int kRootSkills = 40;       // unregistered folders in the library root

struct Tree {
  velmor::bench::BenchFolder folder{"VELMOR_LIBRARY_TREE", "velmor-library-bench"};
  const stdfs::path& root = folder.path();
  stdfs::path home() const { return root / "home"; }
  stdfs::path projects() const { return root / "projects"; }
  stdfs::path library() const { return home() / ".agents" / "skills"; }
  stdfs::path store() const { return home() / ".skills-manager" / "skills"; }
  stdfs::path data() const { return root / "data"; }
  stdfs::path empty_bin() const { return root / "bin"; }
  stdfs::path agent_skills(size_t row) const {
    return home() / AGENT_TOOL_SPECS[row].home_dirs.front() / "skills";
  }

  Tree() {
    if (!stdfs::exists(root / ".made")) make();
  }

  void make() {
    int seed = 0;
    for (size_t row = 0; row < AGENT_TOOL_SPECS.size(); ++row) {
      for (int i = 0; i < kAgentSkills; ++i) {
        write_bench_skill(agent_skills(row) / ("s" + std::to_string(i)), ++seed);
      }
      for (int i = 0; i < kForeignPerAgent; ++i) {
        write_bench_skill(store() / ("ext-" + std::to_string(row) + "-" + std::to_string(i)), ++seed);
      }
    }
    velmor::bench::write_bench_projects(projects(), kProjects, kProjectSkills, kProjectSourceFiles,
                                        seed);
    stdfs::create_directories(data());
    stdfs::create_directories(empty_bin());
    write_text(root / ".made", "");
  }

  // The state before any scan: the library holds the link targets and the unregistered root
  // skills, every agent's links lead where the user made them, and the database is new.
  void reset() {
    stdfs::remove_all(library());
    stdfs::remove_all(library().parent_path() / ".velmor-staging");
    int seed = 1'000'000;
    for (size_t row = 0; row < AGENT_TOOL_SPECS.size(); ++row) {
      for (int i = 0; i < kForeignPerAgent; ++i) {
        const std::string name = "ext-" + std::to_string(row) + "-" + std::to_string(i);
        const stdfs::path link = agent_skills(row) / name;
        stdfs::remove(link);
        stdfs::create_directory_symlink(store() / name, link);
      }
      for (int i = 0; i < kLibraryLinks; ++i) {
        const std::string name = "lib-" + std::to_string(row) + "-" + std::to_string(i);
        write_bench_skill(library() / name, ++seed);
        const stdfs::path link = agent_skills(row) / name;
        stdfs::remove(link);
        stdfs::create_directory_symlink(library() / name, link);
      }
    }
    for (int i = 0; i < kRootSkills; ++i) {
      write_bench_skill(library() / "shared" / ("r" + std::to_string(i)), ++seed);
    }
    stdfs::remove_all(data());
    stdfs::create_directories(data());
  }
};

Tree& tree() {
  static Tree made;
  return made;
}

class FixedPaths : public velmor::platform::PathResolver {
 public:
  explicit FixedPaths(stdfs::path home, stdfs::path data) : home_(std::move(home)), data_(std::move(data)) {}
  velmor::Result<stdfs::path> app_data_dir() const override { return data_; }
  velmor::Result<stdfs::path> app_cache_dir() const override { return data_; }
  std::optional<stdfs::path> home_dir() const override { return home_; }

 private:
  stdfs::path home_;
  stdfs::path data_;
};

// PATH pointing at an empty folder while a scan runs, so no agent program on this machine is
// started and the agent list is the tree's alone.
class EmptyPath {
 public:
  EmptyPath() {
    if (const char* path = std::getenv("PATH")) saved_ = path;
    setenv("PATH", tree().empty_bin().c_str(), 1);
    for (const char* name : {"CLAUDE_CONFIG_DIR", "CODEX_HOME", "DSH_HOME"}) unsetenv(name);
  }
  ~EmptyPath() {
    if (saved_) setenv("PATH", saved_->c_str(), 1);
  }

 private:
  std::optional<std::string> saved_;
};

// One host: the command's states over the tree's folders.
struct Host {
  FixedPaths paths{tree().home(), tree().data()};
  velmor::AppHandle app;
  explicit Host(velmor::TaskRuntime& runtime)
      : app(velmor::platform::Platform{&paths}, runtime) {
    auto connection = velmor::db::open_database(tree().data());
    if (!connection) std::abort();
    app.states().manage<velmor::db::DatabaseState>(std::move(*connection));
    app.states().manage<velmor::LibraryRootState>(velmor::LibraryRootState{tree().library()});
  }
  size_t scan() {
    nlohmann::json sources = nlohmann::json::array();
    for (int p = 0; p < kProjects; ++p) {
      sources.push_back({{"path", (tree().projects() / ("p" + std::to_string(p))).string()},
                         {"kind", "project"}});
    }
    const auto args = velmor::records::CommandArgs::from_json(
        "scan_agents", nlohmann::json{{"sources", sources}}.dump());
    auto result = velmor::commands::scan_agents(app, args);
    if (!result) std::abort();
    return result->size();
  }
};

velmor::TaskRuntime& runtime() {
  static velmor::TaskRuntime made;
  return made;
}

void BM_LibraryScanAgentsCold(benchmark::State& state) {
  const EmptyPath path;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tree().reset();
    empty_manifest_cache();
    auto host = std::make_unique<Host>(runtime());
    state.ResumeTiming();
    bytes = host->scan();
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LibraryScanAgentsCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LibraryScanAgentsWarm(benchmark::State& state) {
  const EmptyPath path;
  tree().reset();
  Host host(runtime());
  host.scan();
  size_t bytes = 0;
  for (auto _ : state) bytes = host.scan();
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LibraryScanAgentsWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibraryScanAloneWarm(benchmark::State& state) {
  const EmptyPath path;
  const auto context = velmor::agents::DetectionContext::for_process(tree().home());
  std::vector<velmor::records::ScanSource> sources;
  for (int p = 0; p < kProjects; ++p) {
    sources.push_back({(tree().projects() / ("p" + std::to_string(p))).string()});
  }
  velmor::scan::scan_all_agents(sources, tree().library(), context);
  size_t skills = 0;
  for (auto _ : state) {
    skills = velmor::scan::scan_all_agents(sources, tree().library(), context).skills.size();
  }
  state.counters["skills"] = static_cast<double>(skills);
}
BENCHMARK(BM_LibraryScanAloneWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibraryFindWalk(benchmark::State& state) {
  const std::string command = "find '" + tree().home().string() + "' '" +
                              tree().projects().string() + "' -printf '%s %T@ %p\\n' >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  }
}
BENCHMARK(BM_LibraryFindWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
