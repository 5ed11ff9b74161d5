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
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "skill/manifest_cache.h"

namespace {

namespace stdfs = std::filesystem;
using velmor::agents::AGENT_TOOL_SPECS;

constexpr int kAgentSkills = 67;      // real folders per agent folder: 24 x 67 = 1,608
constexpr int kForeignPerAgent = 2;   // links into the store per agent: 48
constexpr int kLibraryLinks = 1;      // links into the library per agent: 24
constexpr int kProjectSkills = 64;    // per project: 5 x 64 = 320
constexpr int kProjects = 5;
constexpr int kProjectSourceFiles = 200;
constexpr int kRootSkills = 40;       // unregistered folders in the library root

void write(const stdfs::path& file, const std::string& content, bool executable = false) {
  stdfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  if (executable) stdfs::permissions(file, stdfs::perms::owner_exec, stdfs::perm_options::add);
}

std::string filler(size_t size, int seed) {
  std::string text;
  text.reserve(size);
  for (size_t i = 0; text.size() < size; ++i)
    text += "line " + std::to_string(seed * 7919 + i) + " of a skill file\n";
  text.resize(size);
  return text;
}

// SKILL.md and nine more files.
void write_skill(const stdfs::path& folder, int seed) {
  write(folder / "SKILL.md", "---\nname: skill-" + std::to_string(seed) +
                                 "\ndescription: A benchmark skill\nversion: 1.0.0\n---\n" +
                                 filler(300, seed));
  write(folder / "scripts" / "run.sh", "#!/bin/sh\n" + filler(600, seed + 1), true);
  for (int i = 0; i < 5; ++i) {
    write(folder / "references" / ("r" + std::to_string(i) + ".md"),
          filler(512u << (i % 4), seed + i));
  }
  for (int i = 0; i < 3; ++i) {
    write(folder / "assets" / ("a" + std::to_string(i) + ".txt"), filler(1024, seed + 10 + i));
  }
}

struct Tree {
  stdfs::path root;
  bool owned = false;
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
    if (const char* given = std::getenv("VELMOR_LIBRARY_TREE")) {
      root = given;
    } else {
      std::string pattern = (stdfs::temp_directory_path() / "velmor-library-bench-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      root = pattern;
      owned = true;
    }
    if (!stdfs::exists(root / ".made")) make();
  }
  ~Tree() {
    std::error_code ignored;
    if (owned) stdfs::remove_all(root, ignored);
  }

  void make() {
    int seed = 0;
    for (size_t row = 0; row < AGENT_TOOL_SPECS.size(); ++row) {
      for (int i = 0; i < kAgentSkills; ++i) write_skill(agent_skills(row) / ("s" + std::to_string(i)), ++seed);
      for (int i = 0; i < kForeignPerAgent; ++i) {
        write_skill(store() / ("ext-" + std::to_string(row) + "-" + std::to_string(i)), ++seed);
      }
    }
    for (int p = 0; p < kProjects; ++p) {
      const stdfs::path project = projects() / ("p" + std::to_string(p));
      for (int i = 0; i < kProjectSkills; ++i) {
        const char* place = i % 2 == 0 ? ".claude/skills" : "tools/skills";
        write_skill(project / place / ("s" + std::to_string(i)), ++seed);
      }
      for (int i = 0; i < kProjectSourceFiles; ++i) {
        write(project / "src" / ("m" + std::to_string(i % 10)) / ("f" + std::to_string(i) + ".ts"),
              filler(800, i));
      }
    }
    stdfs::create_directories(data());
    stdfs::create_directories(empty_bin());
    write(root / ".made", "");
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
        write_skill(library() / name, ++seed);
        const stdfs::path link = agent_skills(row) / name;
        stdfs::remove(link);
        stdfs::create_directory_symlink(library() / name, link);
      }
    }
    for (int i = 0; i < kRootSkills; ++i) write_skill(library() / "shared" / ("r" + std::to_string(i)), ++seed);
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

// The process's manifest cache, emptied: it is cleared wholesale when a new folder arrives at
// its capacity.
void empty_manifest_cache() {
  auto& cache = velmor::skill::process_manifest_cache();
  auto entry = std::make_shared<velmor::skill::CachedManifest>();
  for (size_t i = 0; cache.size() < velmor::skill::ManifestCache::kMaxFolders; ++i) {
    cache.store("/nonexistent/fill-" + std::to_string(i), entry);
  }
  static int clears = 0;
  cache.store("/nonexistent/clear-" + std::to_string(++clears), entry);
}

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
