// A library driven through the headless host, for the command tests: a temp home with the
// library, an agent's skills folder and a project, the program's database opened beside the host
// to seed and inspect rows, and the host itself, started with no agent program on its PATH.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/connection.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor::testing {

class HeadlessLibraryTest : public ::testing::Test {
 protected:
  // Makes the folders and the database; tests seed skills, then call start_host().
  void SetUp() override;
  void start_host();
  // A library skill at `rel_path` whose SKILL.md is named `id` and whose row records its folder's
  // content hash; created now unless `created_at` is given.
  void add_skill(const std::string& id, const std::string& rel_path,
                 const std::optional<std::string>& created_at = std::nullopt);
  nlohmann::json deploy(const std::string& skill, nlohmann::json instance_ids, nlohmann::json roots,
                        nlohmann::json replace = nullptr);
  std::string sql(const std::string& query);

  TempHome home;
  std::filesystem::path library = home.home() / ".agents" / "skills";
  std::filesystem::path skills = home.home() / ".claude" / "skills";
  std::filesystem::path project = home.root() / "work" / "app";
  std::string instance = "claude-code:" + (home.home() / ".claude").string();
  std::optional<db::Connection> connection;
  std::optional<HeadlessProcess> host;
};

}  // namespace velmor::testing
