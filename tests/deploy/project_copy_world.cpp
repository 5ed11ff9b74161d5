// ProjectCopyWorld.
#include "deploy/project_copy_world.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "support/fixture_tree.h"

namespace velmor::testing {

namespace stdfs = std::filesystem;

// Builds one library skill, a project copy of it and the deployment row, then drives the two sides
// apart. The constructor derives the copy and the row from the same library folder, so the world
// starts with both sides in step. After that edit() changes files and leaves the rows alone, so
// the recorded hashes stay behind as the baseline for judging a status.
ProjectCopyWorld::ProjectCopyWorld(const std::string& rel_path) : rel_path(rel_path) {
  w.add_skill("s1", rel_path, "---\nname: Demo\ndescription: first\n---\n# demo");
  const auto slash = rel_path.rfind('/');
  copy = project / ".agents" / "skills" /
         (slash == std::string::npos ? rel_path : rel_path.substr(slash + 1));
  // A recursive copy does not make missing parent folders, so .agents/skills has to exist first.
  stdfs::create_directories(copy.parent_path());
  stdfs::copy(folder(), copy, stdfs::copy_options::recursive);
  w.add_row(project_row("d1", "s1", copy));
}

records::DeploymentRecord ProjectCopyWorld::project_row(const std::string& id,
                                                        const std::string& skill_id,
                                                        const stdfs::path& target) {
  auto row = w.agent_row(id, skill_id, target, records::DeploymentMode::Copy);
  row.scope = records::DeploymentScope::Project;
  row.agent_instance_id.reset();
  row.tool_type.reset();
  row.project_id = row.project_root = project.string();
  // Taken from the library folder at the time of the call, so it matches the copy only while
  // neither side has been edited.
  row.deployed_hash = DeployWorld::hash_of(folder());
  return row;
}

void ProjectCopyWorld::edit(Edited edited) {
  const bool library =
      edited == Edited::Library || edited == Edited::Both || edited == Edited::BothAlike;
  const bool own_copy =
      edited == Edited::Copy || edited == Edited::Both || edited == Edited::BothAlike;
  if (library) write_file(folder() / "SKILL.md", "---\nname: Demo\n---\n# edited in the library");
  if (own_copy) {
    write_file(copy / "SKILL.md", edited == Edited::BothAlike
                                      ? "---\nname: Demo\n---\n# edited in the library"
                                      : "---\nname: Renamed\nicon: star\n---\n# edited here");
    // The extra file must stay out of BothAlike, or the two trees would differ despite their equal
    // SKILL.md.
    if (edited != Edited::BothAlike) write_file(copy / "notes" / "todo.md", "project notes");
  }
  if (edited == Edited::CopyDeleted) stdfs::remove_all(copy);
}

std::string ProjectCopyWorld::stored_hash() {
  return db::testing::rows(w.db(), "SELECT content_hash FROM library_skills WHERE id = 's1'")[0];
}

}  // namespace velmor::testing
