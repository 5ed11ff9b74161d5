// A library under a temporary home for the registration and adoption tests: the library root
// (.agents/skills), a foreign store (.skills-manager/skills), an agent skill folder, a migrated
// velmor.db, and the rows those features write, read back as text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "records/scan_records.h"
#include "support/temp_home.h"
#include "support/tree_snapshot.h"

namespace velmor::library::testing {

// One library world; every instance has its own home and database.
class LibraryWorld {
 public:
  LibraryWorld();
  db::Connection& db() { return *connection_; }

  std::filesystem::path home() const { return temp_.home(); }
  std::filesystem::path root() const { return home() / ".agents" / "skills"; }
  std::filesystem::path store() const { return home() / ".skills-manager" / "skills"; }
  std::filesystem::path claude_skills() const { return home() / ".claude" / "skills"; }
  std::filesystem::path codex_skills() const { return home() / ".codex" / "skills"; }
  // Two agent instances: claude-code on claude_skills(), codex on codex_skills().
  std::vector<records::AgentInstance> agents() const;

  // "rel_path|slug|title|description|version|icon|icon_source|content_hash" per library skill,
  // by rel_path.
  std::vector<std::string> skill_rows();
  // "target_path|library_skill_id|scope|agent_instance_id|tool_type|mode|deployed_hash|
  // health_status|fallback_reason" per deployment, by target_path.
  std::vector<std::string> deployment_rows();
  // "operation|resource_id|result|metadata_json" per audit event, in insertion order.
  std::vector<std::string> audit_rows();
  // The home folder's tree, without the staging folder beside the library root when it is empty
  // (placing a skill creates it and leaves it for the next one).
  velmor::testing::TreeSnapshot home_snapshot() const;
  // The id of the skill at `rel_path` ("" when none).
  std::string skill_id(std::string_view rel_path);
  // One column of the skill at `rel_path` ("NULL" for null, "" when no such skill).
  std::string skill_column(std::string_view rel_path, std::string_view column);

  velmor::testing::TempHome temp_;
  std::optional<db::Connection> connection_;
};

class LibraryTest : public ::testing::Test, public LibraryWorld {};

// Writes a skill folder: SKILL.md with `skill_md` plus the extra files (path, content).
void write_skill_folder(const std::filesystem::path& folder, std::string_view skill_md,
                        const std::vector<std::pair<std::string, std::string>>& extra = {});

// The stored target of a link ("" when not a link).
std::string link_target(const std::filesystem::path& link);

// True for the program's own RFC 3339 form: "YYYY-MM-DDTHH:MM:SS", an optional fraction of 3, 6
// or 9 digits, "+00:00".
bool is_rfc3339_utc(std::string_view text);

}  // namespace velmor::library::testing
