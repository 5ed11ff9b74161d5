// The ingest test world.
#include "library/ingest_world.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::library::testing {

namespace stdfs = std::filesystem;

// The project's skills folder is made at once because tests create links in it and take its
// canonical path, which needs an existing folder.
IngestWorld::IngestWorld() : instances(agents()) { stdfs::create_directories(project_skills()); }

void IngestWorld::write_report(const stdfs::path& folder, const char* skill_md) {
  write_skill_folder(folder, skill_md, {{"docs/guide.md", "how to"}});
  velmor::testing::write_file(folder / "scripts" / "run.sh", "#!/bin/sh\necho report\n", 0755);
  stdfs::create_directories(folder / "assets");
}

// Stores the text as given, without touching the disk, so a place may be recorded before it is
// written or with a root that does not exist.
void IngestWorld::scan_project_place(const stdfs::path& place, std::string root) {
  last_scan_paths.push_back(place.string());
  project_roots[place.string()] = root.empty() ? project().string() : std::move(root);
}

// Copies project_roots at this moment, so project places must be recorded before the request is
// built.
IngestRequest IngestWorld::request(std::vector<std::string> paths,
                                   records::IngestOverrides overrides,
                                   std::string workspace_id) const {
  return IngestRequest{std::move(paths), project_roots, std::move(overrides),
                       std::move(workspace_id)};
}

Result<records::IngestResult> IngestWorld::ingest(const IngestRequest& request,
                                                  platform::FileOps& ops) {
  IngestEnv env{db(), root(), links, ops};
  return ingest_skill_folders(env, request, instances, last_scan_paths);
}

// A manifest that cannot be built fails the test but does not stop it; the caller gets an empty
// hash.
std::string IngestWorld::hash_of_folder(const stdfs::path& folder) {
  auto manifest = skill::build_skill_manifest(folder);
  EXPECT_TRUE(manifest) << manifest.error().text;
  return manifest ? manifest->content_hash : "";
}

// Throws when the path does not exist, and follows links: for an ingested agent place it yields
// the library folder.
std::string IngestWorld::canon(const stdfs::path& path) { return stdfs::canonical(path).string(); }

velmor::testing::TreeSnapshot IngestWorld::places_snapshot() const {
  velmor::testing::TreeSnapshot tree = home_snapshot();
  // The workspace folder comes before its parent: once an empty ws1 is erased, .spaces counts as
  // empty and goes too.
  for (const char* made :
       {".agents/skills/.spaces/ws1", ".agents/skills/.spaces", ".agents/.velmor-staging"}) {
    const auto entry = tree.find(made);
    const auto next = entry == tree.end() ? tree.end() : std::next(entry);
    // The added slash keeps a sibling whose name merely begins alike from counting as content.
    const bool empty = next == tree.end() || !next->first.starts_with(std::string(made) + "/");
    if (entry != tree.end() && entry->second == "dir" && empty) tree.erase(entry);
  }
  return tree;
}

std::vector<std::string> IngestWorld::library_table_rows() {
  std::vector<std::string> all;
  for (const char* table :
       {"library_skills", "library_skill_tags", "skill_deployments", "local_skill_versions"}) {
    for (std::string& row : db::testing::rows(db(), std::string("SELECT * FROM ") + table)) {
      // The table's name in front tells which table a differing row came from.
      all.push_back(std::string(table) + ": " + row);
    }
  }
  return all;
}

}  // namespace velmor::library::testing
