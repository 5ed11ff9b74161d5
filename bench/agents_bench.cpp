// Agent detection and the skill scan. agents_bench.sh runs these and prints the ratios.
//
//   BM_AgentsOneProbe     "--version" of one fake agent program that takes 100 ms to answer
//   BM_AgentsDetect24     the detection of all 24 rows, each row's program taking 100 ms
//   BM_AgentsDetect24Instant  the same with programs that answer at once: what starting 24
//                         processes costs on this machine
//   BM_AgentsDetectKept   the detection of all 24 rows with every version already asked, on the
//                         process's own PATH: the work every command that detects the agents
//                         does, with the PATH folders' listings kept. /0: three rows' folders
//                         and no program; /1: every row's folders and its program (the instant
//                         programs' folder added last to PATH)
//   BM_AgentsDetectAskEach  the same, asking the file system for every name in every PATH folder
//   BM_AgentsScanCold     the scan of 24 agent skill folders and 5 projects (2,000 skills of 10
//                         files) with an empty manifest cache: every file read and hashed
//   BM_AgentsScanWarm     the same scan again with the cache filled: metadata only
//   BM_AgentsFindWalk     `find -printf '%s %T@ %p\n'` over the same folders, a bare stat walk
//
// The tree is made in VELMOR_AGENTS_TREE (or a temp folder removed at exit) on first use; a
// folder that already holds a finished tree is used as it is.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "agents/detection.h"
#include "agents/version_probe.h"
#include "scan/scan_all_agents.h"
#include "bench_skills.h"

namespace {

namespace stdfs = std::filesystem;
using velmor::agents::AGENT_TOOL_SPECS;
using velmor::agents::DetectionContext;
using velmor::bench::empty_manifest_cache;
using velmor::bench::write_bench_skill;
using velmor::bench::write_text;

constexpr int kAgentSkills = 70;    // per agent folder: 24 x 70 = 1,680
constexpr int kProjectSkills = 64;  // per project: 5 x 64 = 320
constexpr int kProjects = 5;
constexpr int kProjectSourceFiles = 200;

struct Tree {
  velmor::bench::BenchFolder folder{"VELMOR_AGENTS_TREE", "velmor-agents-bench"};
  const stdfs::path& root = folder.path();
  stdfs::path home() const { return root / "home"; }
  stdfs::path projects() const { return root / "projects"; }
  stdfs::path library() const { return root / "library"; }

  Tree() {
    if (!stdfs::exists(root / ".made")) make();
  }

  void make() {
    int seed = 0;
    for (const auto& tool : AGENT_TOOL_SPECS) {
      const stdfs::path skills = home() / tool.home_dirs.front() / "skills";
      for (int i = 0; i < kAgentSkills; ++i) {
        write_bench_skill(skills / ("s" + std::to_string(i)), ++seed);
      }
    }
    velmor::bench::write_bench_projects(projects(), kProjects, kProjectSkills, kProjectSourceFiles,
                                        seed);
    stdfs::create_directories(library());
    write_text(root / ".made", "");
  }
};

Tree& tree() {
  static Tree made;
  return made;
}

// One fake program per row in `bin`, each answering "--version" after 100 ms, and one per row
// in `instant` answering at once (links to the small static stand-ins built beside this
// benchmark); removed at exit.
struct Programs {
  stdfs::path bin;
  stdfs::path instant;
  Programs() {
    std::string pattern = (stdfs::temp_directory_path() / "velmor-agents-bin-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    bin = stdfs::path(pattern) / "slow";
    instant = stdfs::path(pattern) / "instant";
    stdfs::create_directories(bin);
    stdfs::create_directories(instant);
    const stdfs::path built = VELMOR_FAKE_AGENT_DIR;
    std::error_code shared_name;  // rows sharing a program name share one link
    for (const auto& tool : AGENT_TOOL_SPECS) {
      stdfs::create_symlink(built / "velmor_fake_agent_100ms", bin / tool.cli, shared_name);
      stdfs::create_symlink(built / "velmor_fake_agent_0ms", instant / tool.cli, shared_name);
    }
  }
  ~Programs() {
    std::error_code ignored;
    stdfs::remove_all(bin.parent_path(), ignored);
  }
};

const Programs& programs() {
  static Programs made;
  return made;
}

// The scan's context: the fake home and no PATH, so no program is started.
DetectionContext scan_context() {
  DetectionContext context = DetectionContext::for_process(tree().home());
  context.env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  return context;
}

DetectionContext detect_context(const stdfs::path& folder) {
  DetectionContext context = DetectionContext::for_process(folder / "no-home");
  const std::string path = folder.string();
  context.env = [path](std::string_view name) -> std::optional<std::string> {
    if (name == "PATH") return path;
    return std::nullopt;
  };
  return context;
}

std::vector<velmor::records::ScanSource> sources() {
  std::vector<velmor::records::ScanSource> list;
  for (int p = 0; p < kProjects; ++p)
    list.push_back({(tree().projects() / ("p" + std::to_string(p))).string()});
  return list;
}

void BM_AgentsOneProbe(benchmark::State& state) {
  const DetectionContext context = detect_context(programs().bin);
  const std::string program = (programs().bin / "claude").string();
  for (auto _ : state) {
    auto version =
        velmor::agents::probe_cli_version(program, *context.runner, context.probe_limits);
    if (!version) state.SkipWithError("no version");
    benchmark::DoNotOptimize(version);
  }
}
BENCHMARK(BM_AgentsOneProbe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void detect_all(benchmark::State& state, const stdfs::path& folder) {
  const DetectionContext context = detect_context(folder);
  size_t found = 0;
  for (auto _ : state) {
    auto instances = velmor::agents::collect_agent_instances(context);
    found = 0;
    for (const auto& instance : instances) found += instance.version ? 1 : 0;
  }
  if (found != AGENT_TOOL_SPECS.size()) state.SkipWithError("not every program answered");
  state.counters["answered"] = static_cast<double>(found);
}

void BM_AgentsDetect24(benchmark::State& state) { detect_all(state, programs().bin); }
BENCHMARK(BM_AgentsDetect24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_AgentsDetect24Instant(benchmark::State& state) { detect_all(state, programs().instant); }
BENCHMARK(BM_AgentsDetect24Instant)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A detection as commands run it: versions answered by the cache (warmed once) and the
// process's PATH. Argument 1: every row installed (its program in a folder added to PATH, its
// configuration and skills folders in the home); 0: three rows' folders only and no program, as
// on a machine where three tools keep their skills.
void detect_with_versions_kept(benchmark::State& state, bool keep_listings) {
  const bool every_row = state.range(0) == 1;
  const stdfs::path home =
      programs().instant.parent_path() / (every_row ? "home-every-row" : "home-three-rows");
  for (size_t row = 0; row < (every_row ? AGENT_TOOL_SPECS.size() : 3); ++row) {
    stdfs::create_directories(home / AGENT_TOOL_SPECS[row].home_dirs.front() / "skills");
  }
  DetectionContext context = DetectionContext::for_process(home);
  const char* process_path = std::getenv("PATH");
  std::string path = process_path ? process_path : "";
  if (every_row) path += ":" + programs().instant.string();
  context.env = [path](std::string_view name) -> std::optional<std::string> {
    if (name == "PATH") return path;
    return std::nullopt;
  };
  if (!keep_listings) context.path_cache = nullptr;
  size_t found = velmor::agents::collect_agent_instances(context).size();
  for (auto _ : state) {
    auto instances = velmor::agents::collect_agent_instances(context);
    found = instances.size();
    benchmark::DoNotOptimize(instances);
  }
  if (found < (every_row ? AGENT_TOOL_SPECS.size() : 3)) state.SkipWithError("rows missing");
  state.counters["instances"] = static_cast<double>(found);
}

void BM_AgentsDetectKept(benchmark::State& state) { detect_with_versions_kept(state, true); }
BENCHMARK(BM_AgentsDetectKept)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_AgentsDetectAskEach(benchmark::State& state) { detect_with_versions_kept(state, false); }
BENCHMARK(BM_AgentsDetectAskEach)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void run_scan(benchmark::State& state, bool cold) {
  const DetectionContext context = scan_context();
  const auto list = sources();
  size_t skills = 0;
  if (!cold) velmor::scan::scan_all_agents(list, tree().library(), context);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      empty_manifest_cache();
      state.ResumeTiming();
    }
    auto result = velmor::scan::scan_all_agents(list, tree().library(), context);
    skills = result.skills.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["skills"] = static_cast<double>(skills);
}

void BM_AgentsScanCold(benchmark::State& state) { run_scan(state, true); }
BENCHMARK(BM_AgentsScanCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AgentsScanWarm(benchmark::State& state) { run_scan(state, false); }
BENCHMARK(BM_AgentsScanWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AgentsFindWalk(benchmark::State& state) {
  const std::string command = "find '" + tree().home().string() + "' '" +
                              tree().projects().string() + "' -printf '%s %T@ %p\\n' >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  }
}
BENCHMARK(BM_AgentsFindWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
