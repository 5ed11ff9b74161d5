// One home for the crash tests: a library, an agent tool's skill folder and a project, built once
// per scenario, kept as a template and put back before every run; the runs of the crash-point
// host and of the real program on it; and the state they leave.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "crash_state.h"
#include "db/connection.h"
#include "support/fixture_tree.h"
#include "support/temp_home.h"

namespace velmor::testing {

class CrashWorld {
 public:
  CrashWorld();

  // The world's root (canonical, as the program stores its paths) and its places.
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path library() const { return home() / ".agents" / "skills"; }
  std::filesystem::path agent_skills() const { return home() / ".claude" / "skills"; }
  std::filesystem::path codex_skills() const { return home() / ".codex" / "skills"; }
  std::filesystem::path project() const { return root_ / "work" / "app"; }
  std::filesystem::path project_skills() const { return project() / ".agents" / "skills"; }
  std::string agent_instance() const;  // the claude-code instance of agent_skills()

  // ---- building the world ----
  // Writes a small skill (SKILL.md and an executable script in a subfolder) whose texts carry
  // `version`.
  static void write_skill(const std::filesystem::path& folder, const std::string& version);
  // A library skill at `rel_path` with its row.
  void add_library_skill(const std::string& id, const std::string& rel_path,
                         const std::string& version);
  // The migrated database, opened on first use; closed when the template is kept.
  db::Connection& db();
  // Runs one command in the real program and returns its result; throws unless it succeeded.
  nlohmann::json call(const std::string& command, const nlohmann::json& args);
  // Values the setup learnt (deployment ids) for the command's arguments.
  std::map<std::string, std::string> ids;

  // ---- runs ----
  // Keeps the world as built; restore() puts exactly that back.
  void keep_template();
  void restore();

  struct CrashRun {
    int exit_code = 0;
    std::vector<std::string> trace;  // "<n>\t<step>" lines
    nlohmann::json answer;           // null when killed
  };
  // Runs `command` once in the crash-point host, killed at step `kill_at` (or not at all).
  CrashRun run_crash_host(const std::string& command, const nlohmann::json& args,
                          std::optional<long> kill_at);
  // Starts the real program: its start-up must succeed and it must answer a command. Returns an
  // error text, empty on success.
  std::string restart();

  WorldState capture();

 private:
  std::map<std::string, std::string> environment() const;
  std::string relative(const std::string& absolute) const;

  TempHome temp_;
  std::filesystem::path root_;
  TempDir scratch_;  // the template and the trace, outside the world
  std::optional<db::Connection> connection_;
};

}  // namespace velmor::testing
