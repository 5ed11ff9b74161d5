// A library world for the ingest tests: two agent skill folders (claude, codex), a project with
// its own skills folder, the last scan's paths and project roots, and the one skill content most
// tests take in, written with an executable script and an empty folder so that any place put
// back by copying instead of moving would show.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/result.h"
#include "library/ingest.h"
#include "library/library_fixture.h"
#include "platform/file_ops.h"
#include "support/scripted_link_ops.h"
#include "support/tree_snapshot.h"

namespace velmor::library::testing {

inline constexpr const char* kReportSkillMd =
    "---\nname: Report Writer\nslug: report-writer\ndescription: Writes reports\n"
    "version: 1.0.0\nicon: 📊\n---\n# Report\n";

struct IngestWorld : LibraryWorld {
  IngestWorld();

  std::filesystem::path project() const { return home() / "work" / "app"; }
  std::filesystem::path project_skills() const { return project() / ".agents" / "skills"; }

  // The report skill (or `skill_md` with the same extras) at `folder`.
  void write_report(const std::filesystem::path& folder, const char* skill_md = kReportSkillMd);
  // Makes `place` a project skill of the last scan, belonging to `root` (default: project()).
  void scan_project_place(const std::filesystem::path& place, std::string root = {});

  IngestRequest request(std::vector<std::string> paths, records::IngestOverrides overrides = {},
                        std::string workspace_id = "ws1") const;
  Result<records::IngestResult> ingest(const IngestRequest& request,
                                       platform::FileOps& ops = platform::system_file_ops());
  Result<records::IngestResult> ingest(std::vector<std::string> paths,
                                       platform::FileOps& ops = platform::system_file_ops()) {
    return ingest(request(std::move(paths)), ops);
  }

  // The content hash of a folder, through the program's own manifest.
  static std::string hash_of_folder(const std::filesystem::path& folder);
  // The canonical text of an existing path.
  static std::string canon(const std::filesystem::path& path);
  // The home tree without folders the ingest may have created on the way and left empty
  // (`.spaces/<workspace>` in the library, the staging folder).
  velmor::testing::TreeSnapshot places_snapshot() const;
  // Every row of the library tables (skills, tags, deployments, local versions).
  std::vector<std::string> library_table_rows();

  std::vector<std::string> last_scan_paths;
  std::map<std::string, std::string> project_roots;
  std::vector<records::AgentInstance> instances;
  velmor::testing::ScriptedLinkOps links;
};

}  // namespace velmor::library::testing
