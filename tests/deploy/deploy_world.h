// A small world for the deployment tests, on the real disk: a migrated velmor.db, a library with
// skills whose rows carry their folders' real content hashes, one agent instance with a skills
// folder, a projects folder, a hand-driven suppression clock and scripted link creation. Built as
// a plain object so fault sweeps can build a fresh one for every run.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "deploy/deploy_env.h"
#include "records/deployment_record.h"
#include "records/scan_records.h"
#include "support/scripted_link_ops.h"
#include "support/temp_home.h"
#include "support/tree_snapshot.h"
#include "watcher/watcher_suppression.h"

namespace velmor::testing {

// The refusals for what occupies a target that a record or the caller does not cover.
inline constexpr std::string_view kForeignLinkRefused = "目标是外部链接，部署记录未授权替换";
inline constexpr std::string_view kRealDirRefused = "目标是真实目录，无法证明属于本应用，拒绝覆盖";
inline constexpr std::string_view kRealFileRefused =
    "目标是真实文件，本应用从不部署裸文件，拒绝操作";

// What may stand at a deployment target.
enum class Occupant {
  Absent,
  LinkToLibrary,  // a link to the skill's library folder
  ForeignLink,    // a link to `elsewhere`
  RealDir,        // a folder with a file and a link to `elsewhere` inside
  RealFile,
  DanglingLink,
};

class DeployWorld {
 public:
  DeployWorld();

  db::Connection& db() { return *connection_; }
  deploy::DeployEnv env(platform::FileOps& ops = platform::system_file_ops());

  // A library skill at `rel_path` (SKILL.md with `body`, and an executable script) and its row,
  // whose content hash is the folder's.
  void add_skill(const std::string& id, const std::string& rel_path,
                 const std::string& body = "# skill");
  std::filesystem::path skill_folder(const std::string& rel_path) const {
    return library / rel_path;
  }
  // A deployment row written as it is.
  void add_row(const records::DeploymentRecord& row);
  records::DeploymentRecord agent_row(const std::string& id, const std::string& skill_id,
                                      const std::filesystem::path& target,
                                      records::DeploymentMode mode,
                                      const std::string& instance_id = kInstanceId);
  // Puts `occupant` at `target`; a link to the library leads to `library_folder`.
  void place(Occupant occupant, const std::filesystem::path& target,
             const std::filesystem::path& library_folder);
  // Makes every later statement of `sql_event` ("INSERT ON skill_deployments", ...) fail.
  void fail_statements(const std::string& sql_event);

  // Everything on disk below the temp root except the database files, and the working rows.
  TreeSnapshot disk() const;
  std::vector<std::string> rows();
  // The stored row of a deployment, or none.
  std::optional<records::DeploymentRecord> row(const std::string& id);
  std::vector<records::DeploymentRecord> rows_of(const std::string& skill_id);
  // The content hash of a folder, through the program's own manifest.
  static std::string hash_of(const std::filesystem::path& folder);

  // Whether an event at `path` would be dropped now (it lies below the latest announcement).
  bool announced(const std::filesystem::path& path);

  static constexpr const char* kInstanceId = "agent:1";

  TempHome home;
  std::filesystem::path library;
  std::filesystem::path agent_config;
  std::filesystem::path skills;  // agent_config/skills
  std::filesystem::path projects;
  std::filesystem::path elsewhere;  // a folder outside everything, for foreign links
  std::vector<records::AgentInstance> instances;
  ScriptedLinkOps links;
  std::chrono::steady_clock::time_point now =
      std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  watcher::WatcherSuppression suppression;

 private:
  std::optional<db::Connection> connection_;
};

}  // namespace velmor::testing
