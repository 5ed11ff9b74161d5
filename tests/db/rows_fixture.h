// Shared pieces of the row-function tests: a fresh migrated velmor.db per test, small record
// builders and a dump of every working table for "nothing changed" checks.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "support/temp_home.h"

namespace velmor::db::testing {

// A time text in the program's own RFC 3339 form, as callers pass to the inserts.
inline constexpr std::string_view kInsertTime = "2024-05-01T08:30:00+00:00";

class RowsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  Connection& db() { return *connection_; }

  // A library skill row written with plain SQL (not through the functions under test); the
  // slug is the last segment of `rel_path`.
  void add_skill_row(std::string_view id, std::string_view rel_path,
                     std::string_view created_at = kInsertTime);
  // An attribution row written with plain SQL.
  void add_attribution_row(std::string_view skill_id, std::string_view owner,
                           std::string_view cloud_skill_id, std::string_view workspace_id,
                           std::string_view created_at = "2024-05-01 08:30:00");

  // Every row of the working tables, for checking that a refused write changed nothing.
  std::vector<std::string> all_rows();
  // One column of the row of `table` whose `key_column` is `key`, "NULL" for SQL NULL.
  std::string column(std::string_view table, std::string_view column, std::string_view key_column,
                     std::string_view key);

  velmor::testing::TempHome home_;
  std::optional<Connection> connection_;
};

// A record as the library writes a new skill: no overrides, no tags, both times kInsertTime.
records::LibrarySkillRecord skill_record(std::string id, std::string rel_path);

records::DeploymentRecord agent_deployment(std::string id, std::string skill_id, std::string target_path,
                                  std::string agent_instance_id);
records::DeploymentRecord project_deployment(std::string id, std::string skill_id, std::string target_path,
                                    std::string project_root);

// True for the engine's datetime('now') form "YYYY-MM-DD HH:MM:SS".
bool is_engine_time(std::string_view text);

}  // namespace velmor::db::testing
