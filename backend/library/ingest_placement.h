// The file side of taking skill folders into the library: the content placed at its new library
// folder, every kept place turned into a deployment of it (agent places become links, project
// places stay and are only recorded), and the way back to exactly what was there when a later
// step fails.
#pragma once

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "deploy/link_deploy.h"
#include "library/ingest_places.h"
#include "platform/file_ops.h"
#include "platform/link_ops.h"

namespace velmor::library {

// The primary's content standing in the library folder, and the links made since. Until
// commit() the change can be undone: roll_back() (also run when dropped uncommitted) takes away
// every link or fallback copy this ingest made, puts back every folder a link replaced (they
// wait aside under hidden ".velmor-replace-" names, so they come back exactly as they were), and
// then removes the library folder (a project primary, whose place never moved) or moves it back
// to the primary's place (an agent primary), and last the space folders made for it when they
// are empty. Roll-back failures are logged and skipped.
class IngestPlacement {
 public:
  // Places the primary's content at `library_folder` (`rel_path` under `canonical_root`): a
  // project primary is copied from its files through the staging folder, its place untouched;
  // an agent primary is moved. Fails with "无法将技能目录 {} 放入本地库 {}: {}" around the
  // callee's text, with nothing changed: the folders made on the way into the space go again
  // (as they do on roll-back).
  [[nodiscard]] static Result<IngestPlacement> place(const std::filesystem::path& canonical_root,
                                                     std::string_view rel_path,
                                                     std::filesystem::path library_folder,
                                                     const IngestCopy& primary,
                                                     platform::FileOps& ops);

  IngestPlacement(IngestPlacement&& other) noexcept;
  IngestPlacement(const IngestPlacement&) = delete;
  IngestPlacement& operator=(const IngestPlacement&) = delete;
  IngestPlacement& operator=(IngestPlacement&&) = delete;
  ~IngestPlacement();

  const std::filesystem::path& library_folder() const { return library_folder_; }
  // Where register_ingested_copies keeps the links it makes.
  std::vector<deploy::PendingLinkDeployment>& links() { return links_; }

  // The ingest is recorded: the replaced folders are deleted (a failed deletion leaves the
  // hidden sibling, logged).
  void commit();
  void roll_back();

 private:
  IngestPlacement(std::filesystem::path library_folder,
                  std::vector<std::filesystem::path> made_folders, const IngestCopy& primary,
                  platform::FileOps& ops)
      : library_folder_(std::move(library_folder)),
        made_folders_(std::move(made_folders)),
        primary_(&primary),
        ops_(&ops) {}

  std::filesystem::path library_folder_;
  std::vector<std::filesystem::path> made_folders_;  // deepest first
  const IngestCopy* primary_;
  platform::FileOps* ops_;
  std::vector<deploy::PendingLinkDeployment> links_;
  bool done_ = false;
};

// Records the kept copies, in order, as deployments of the new skill `library_skill_id` on the
// caller's open transaction. A project copy gets one "project" row (mode copy) unless its project
// root is already in `registered_roots`, in which case it is skipped; its place is not changed.
// An agent copy's place becomes a link to the library folder (a copy when no link can be made),
// replacing the real folder or a link there but never a file, and gets one "agent_global" row.
// Each registered place's text is appended to `registered`. Failures: "技能目录缺少父目录",
// "技能目录名无效", the link deployment's and guard_source_target's texts, or the database
// error's text; what was made so far stays in `placement` for its roll-back.
// Requires: DB lock held, transaction open.
Result<void> register_ingested_copies(db::Connection& connection, std::span<const IngestCopy> kept,
                                      std::string_view library_skill_id,
                                      std::set<std::string>& registered_roots,
                                      IngestPlacement& placement,
                                      std::vector<std::string>& registered,
                                      platform::LinkOps& links, platform::FileOps& ops);

}  // namespace velmor::library
