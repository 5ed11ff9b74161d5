// HeadlessLibraryTest.
#include "commands/headless_library.h"

#include "db/db.h"
#include "db/db_test_support.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::testing {

namespace stdfs = std::filesystem;

void HeadlessLibraryTest::SetUp() {
  stdfs::create_directories(skills);
  stdfs::create_directories(project);
  stdfs::create_directories(home.app_data());
  auto opened = db::open_database(home.app_data());
  ASSERT_TRUE(opened) << opened.error().text;
  // Stays open for the whole test, beside the host, so rows can be seeded before it starts and
  // inspected while it runs.
  connection.emplace(std::move(*opened));
}

// Kept apart from SetUp so that a test can seed its skills first. The environment must be complete
// before emplace, which hands it to the host.
void HeadlessLibraryTest::start_host() {
  auto env = home.environment();
  env["PATH"] = (home.root() / "no-programs").string();  // no agent program is started
  host.emplace(env);
}

void HeadlessLibraryTest::add_skill(const std::string& id, const std::string& rel_path,
                                    const std::optional<std::string>& created_at) {
  const stdfs::path folder = library / rel_path;
  // Written before the manifest is built, because the hash stored in the row is taken from the
  // folder as it is then.
  write_file(folder / "SKILL.md", "---\nname: " + id + "\n---\n");
  auto manifest = skill::build_skill_manifest(folder);
  ASSERT_TRUE(manifest);
  // The last part of the path: "a/b/demo" gives "demo". It is bound as ?2, which fills both slug
  // and title, just as ?5 fills both times.
  const std::string slug = folder.filename().string();
  auto inserted = connection->execute(
      "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
      "created_at, updated_at) VALUES (?1, ?2, ?3, ?2, ?4, '{}', ?5, ?5)",
      id, slug, rel_path, manifest->content_hash, created_at.value_or(records::now_rfc3339()));
  ASSERT_TRUE(inserted) << inserted.error().text;
}

nlohmann::json HeadlessLibraryTest::deploy(const std::string& skill, nlohmann::json instance_ids,
                                           nlohmann::json roots, nlohmann::json replace) {
  nlohmann::json args = {{"librarySkillId", skill},
                         {"targetInstanceIds", std::move(instance_ids)},
                         {"targetProjectRoots", std::move(roots)}};
  // A null `replace` leaves the key out altogether, so the command sees an absent argument and not
  // an explicit null.
  if (!replace.is_null()) args["replaceConflicts"] = replace;
  return host->call("add_library_skill_deployment", args);
}

std::string HeadlessLibraryTest::sql(const std::string& query) {
  return db::testing::scalar(*connection, query);
}

}  // namespace velmor::testing
